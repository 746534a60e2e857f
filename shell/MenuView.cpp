#include "shell/MenuView.h"

int pointInPolygon(int x, int y, const HitPolygon& polygon) {
    long long px = x - 320;
    long long py = 240 - y;
    int count = polygon.count < 0 ? 0 : polygon.count > 4 ? 4 : polygon.count;
    for (int i = 0; i < count; ++i) {
        long long side = static_cast<long long>(polygon.x[i + 1] - polygon.x[i]) * (py - polygon.y[i]) +
                         (px - polygon.x[i]) * static_cast<long long>(polygon.y[i] - polygon.y[i + 1]);
        if (side > 0) return 0;
    }
    return 1;
}
