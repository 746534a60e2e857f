#pragma once
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ClassTag.h"

// Reports in a fuzz run are expected: they are swallowed, and a termination unwinds to the
// target instead of ending the process.
struct FuzzTerminated {};

inline void fuzzIgnoreReport(const char*, const char*) {}
[[noreturn]] inline void fuzzThrowTermination() { throw FuzzTerminated{}; }

inline void fuzzInstallHooks() {
    setErrorDisplayHook(fuzzIgnoreReport);
    setTerminationHook(fuzzThrowTermination);
}

// libFuzzer takes its corpus folders, input files and flag paths as given, often relative to
// the folder it was started in. A target that makes a game folder of its own the working
// folder calls this first: every such path becomes absolute, and crash files go where they
// would have gone, not into the game folder that goes with the run.
inline void fuzzKeepPathsAbsolute(int* argc, char*** argv) {
    static std::vector<std::string> args;
    static std::vector<char*> pointers;
    const std::string here = std::filesystem::current_path().string() + "/";
    auto absolute = [&](std::string_view path) {
        return path.empty() || path[0] == '/' || path[0] == '@' ? std::string(path) : here + std::string(path);
    };
    static constexpr std::string_view kPathFlags[] = {
        "artifact_prefix", "exact_artifact_path", "dict", "merge_control_file", "features_dir",
        "data_flow_trace", "mutation_graph_file", "merge_inner", "stop_file",
    };
    bool hasArtifactPrefix = false;
    args.assign(*argv, *argv + *argc);
    for (size_t i = 1; i < args.size(); ++i) {
        std::string& arg = args[i];
        if (arg.empty() || arg[0] != '-') {
            arg = absolute(arg);
            continue;
        }
        const size_t equals = arg.find('=');
        if (equals == std::string::npos) continue;
        // A copy: the argument is rewritten below, and a view into it would read freed memory.
        const std::string flag = arg.substr(1, equals - 1);
        if (flag == "seed_inputs") {
            std::string list, rest = arg.substr(equals + 1);
            for (size_t start = 0; start <= rest.size();) {
                size_t comma = rest.find(',', start);
                if (comma == std::string::npos) comma = rest.size();
                if (!list.empty()) list += ',';
                list += absolute(std::string_view(rest).substr(start, comma - start));
                start = comma + 1;
            }
            arg = arg.substr(0, equals + 1) + list;
            continue;
        }
        for (std::string_view pathFlag : kPathFlags)
            if (flag == pathFlag) arg = arg.substr(0, equals + 1) + absolute(std::string_view(arg).substr(equals + 1));
        hasArtifactPrefix = hasArtifactPrefix || flag == "artifact_prefix";
    }
    if (!hasArtifactPrefix) args.push_back("-artifact_prefix=" + here);
    pointers.clear();
    for (std::string& arg : args) pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    *argc = static_cast<int>(args.size());
    *argv = pointers.data();
}

// The input as a read-only file (null for an empty input).
inline FILE* fuzzOpenBytes(const uint8_t* data, size_t size) {
    if (size == 0) return nullptr;
    return fmemopen(const_cast<uint8_t*>(data), size, "rb");
}

// The parts one after another as the whole of the open file fd; false when it cannot be
// written. Plain system calls: a stream's set-up for every input costs more than the write.
// The old bytes are written over and only what is left past the end is cut, so the file keeps
// the memory it has instead of freeing it all and taking it again.
inline bool fuzzWriteFile(int fd, std::initializer_list<std::string_view> parts) {
    bool ok = fd >= 0;
    off_t at = 0;
    for (std::string_view part : parts) {
        while (ok && !part.empty()) {
            const ssize_t n = pwrite(fd, part.data(), part.size(), at);
            ok = n > 0;
            if (ok) {
                part.remove_prefix(static_cast<size_t>(n));
                at += n;
            }
        }
    }
    return ok && ftruncate(fd, at) == 0;
}

// A file each input is written into, open for the whole run: only for a file nothing under
// test replaces or removes. -1 when it cannot be made.
inline int fuzzOpenInputFile(const char* path) { return open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0666); }

// The parts as the whole file at path, opened for this write only: for a file the code under
// test may replace.
inline bool fuzzWriteFile(const char* path, std::initializer_list<std::string_view> parts) {
    const int fd = fuzzOpenInputFile(path);
    if (fd < 0) return false;
    const bool ok = fuzzWriteFile(fd, parts);
    return close(fd) == 0 && ok;
}

// A reserved block for readers that are lent their memory, as a manager's pool lends it.
alignas(16) inline unsigned char fuzzReservedMemory[1 << 20];

// One run: read gets the input as a file, and a termination ends the run quietly.
template <typename Read>
int fuzzReadBytes(const uint8_t* data, size_t size, Read read) {
    fuzzInstallHooks();
    FILE* file = fuzzOpenBytes(data, size);
    if (!file) return 0;
    try {
        read(file);
    } catch (const FuzzTerminated&) {
    }
    std::fclose(file);
    return 0;
}

// A game folder of the run's own, with its data and save folders, removed when the run ends.
// It is kept in memory where the system offers a folder for it: targets that write each input
// as a file then run at memory speed.
struct FuzzGameFolder {
    std::string root;
    explicit FuzzGameFolder(const char* name) {
        const char* base = access("/dev/shm", W_OK | X_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string pattern = std::string(base) + "/fuzz-" + name + "-XXXXXX";
        root = mkdtemp(pattern.data());
        std::filesystem::create_directories(root + "/initdata");
        std::filesystem::create_directories(root + "/save");
    }
    ~FuzzGameFolder() {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    FuzzGameFolder(const FuzzGameFolder&) = delete;
    FuzzGameFolder& operator=(const FuzzGameFolder&) = delete;
};
