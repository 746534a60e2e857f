#pragma once
// The real game in a mount namespace of its own, in which folders of its game folder are a
// disk that has filled up (a small tmpfs) or read-only (the folder bound over itself,
// read-only). Root makes the namespace with unshare; anyone else tries a user namespace of its
// own; where neither may mount, the tests that need one are skipped with the reason.
// What the game sees in its namespace is read through /proc/PID/root while it runs.
#include <sys/types.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

struct FolderMount {
    enum Kind { full, readOnly };
    std::string folder;  // below the game folder
    Kind kind;
    int kilobytes = 4;  // the room of a full one
};

// The unshare options that give this process a mount namespace of its own in which it may
// mount a tmpfs; empty when there are none.
inline const std::vector<std::string>& mountNamespaceOptions() {
    static const std::vector<std::string> options = [] {
        TempDir probe;
        const std::vector<std::vector<std::string>> tries = {{"--mount"}, {"--user", "--map-root-user", "--mount"}};
        for (const auto& o : tries) {
            std::string command = "unshare";
            for (const std::string& w : o) command += " " + w;
            command += " --propagation private -- /bin/sh -c 'mount -t tmpfs -o size=4k tmpfs \"$0\"' '" + probe.path() +
                       "' >/dev/null 2>&1";
            if (std::system(command.c_str()) == 0) return o;
        }
        return std::vector<std::string>{};
    }();
    return options;
}

inline bool canMountFolders() { return !mountNamespaceOptions().empty(); }
inline constexpr const char* kNoMountReason =
    "skipped: no mount namespace can be made here (unshare --mount, or --user --map-root-user --mount), so no "
    "full or read-only folder for the game";

inline constexpr const char* kUnshare = "/usr/bin/unshare";

// The arguments of kUnshare that run program, in the game folder, with the folders mounted.
inline std::vector<std::string> mountedRunArguments(const std::vector<FolderMount>& mounts, const std::string& program) {
    std::string shell = "set -e; ";
    for (const FolderMount& m : mounts) {
        const std::string f = "'" + m.folder + "'";
        if (m.kind == FolderMount::full)
            shell += "mount -t tmpfs -o size=" + std::to_string(m.kilobytes) + "k tmpfs " + f + "; ";
        else
            shell += "mount --bind " + f + " " + f + "; mount -o remount,bind,ro " + f + " " + f + "; ";
    }
    shell += "exec \"$0\"";
    std::vector<std::string> args = mountNamespaceOptions();
    for (const char* a : {"--propagation", "private", "--", "/bin/sh", "-c"}) args.push_back(a);
    args.push_back(shell);
    args.push_back(program);
    return args;
}

// A path as the running program with that process id sees it in its namespace.
inline std::string seenBy(pid_t pid, const std::string& absolutePath) {
    return "/proc/" + std::to_string(pid) + "/root" + absolutePath;
}
