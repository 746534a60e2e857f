#pragma once
#include <climits>
#include <cerrno>
#include <cstdlib>
#include <string>

// Paths as the job checks them: everything it writes lies below the install directory.

// The path with every link resolved; empty (error set) when it cannot be.
inline std::string realPath(const std::string& path, int* error = nullptr) {
    char buf[PATH_MAX];
    if (!::realpath(path.c_str(), buf)) {
        if (error) *error = errno;
        return {};
    }
    return buf;
}

// path is root or lies below it (both with links resolved).
inline bool isInside(const std::string& path, const std::string& root) {
    if (root == "/") return !path.empty() && path[0] == '/';
    return path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/');
}
