/*
 * Holds the lists that registrars fill before main runs, and the file helpers that the writers
 * share. Each list is created on its first use, so a registrar in another source file can add to
 * it whatever the start-up order.
 */
#include "Registry.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

#include "platform/base/GamePath.h"

namespace qorvdata {

std::vector<Command>& commands() {
    static std::vector<Command> list;
    return list;
}
std::vector<GameStep>& gameSteps() {
    static std::vector<GameStep> list;
    return list;
}
std::vector<SeedMaker>& seedMakers() {
    static std::vector<SeedMaker> list;
    return list;
}

bool makeDirs(const std::string& dir) {
    std::string partial;
    for (size_t i = 0; i <= dir.size(); ++i) {
        if (i == dir.size() || dir[i] == '/') {
            // For "/a/b" the empty part before the first slash is skipped, then "/a" and "/a/b"
            // are made. A path that already exists is no error, so repeated calls succeed.
            if (!partial.empty() && ::mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) return false;
        }
        if (i < dir.size()) partial += dir[i];
    }
    return true;
}

bool writeFile(const std::string& path, const void* data, size_t size) {
    size_t slash = path.rfind('/');
    if (slash != std::string::npos && !makeDirs(path.substr(0, slash))) return false;
    if (!platform::writeFileAtomically(path, data, size)) {
        std::fprintf(stderr, "qorvdata: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

bool writeFile(const std::string& path, const std::string& bytes) { return writeFile(path, bytes.data(), bytes.size()); }

bool readFile(const std::string& path, std::string& out) { return platform::readWholeFile(path, out); }

}  // namespace qorvdata
