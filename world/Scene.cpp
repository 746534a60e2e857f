/*
 * Empty scene methods; the 0 from stepBy reports the end.
 */
#include "world/Scene.h"

Scene::~Scene() = default;

void Scene::openBy(const char*, const char*) {}

int Scene::stepBy(float) { return 0; }

void Scene::renderBy(int, int, int, int) {}
