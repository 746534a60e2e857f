#pragma once
#include <string>
#include <vector>

namespace platform {

// Starts a program with the given arguments, never through a shell: no argument is
// interpreted. The child inherits the environment and, when workingDir is empty, the
// current folder. Returns the child's process id, or -1 with the reason in error.
// The caller may wait for it (waitProgram) or leave it running past its own end.
int spawnProgram(const std::string& program, const std::vector<std::string>& args,
                 const std::string& workingDir = {}, std::string* error = nullptr);

// Waits for a child started by spawnProgram; its exit code, or -1 when it did not exit normally.
int waitProgram(int pid);

// The absolute path of this process's own program file; empty when it cannot be read.
std::string ownProgramPath();

}  // namespace platform
