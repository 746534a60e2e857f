#pragma once
#include <cstdio>

// Text lines of the mesh and animation sources: up to 255 characters each, the line feed not
// included (a carriage return stays part of the line); the rest of a longer line is skipped.
constexpr int kTextLineSize = 256;
bool readTextLineFrom(FILE* file, char (&line)[kTextLineSize]);

// Splits in place at any of the separators; returns the number of words (at most maxWords).
int splitWordsBy(char* text, const char* separators, char** words, int maxWords);
