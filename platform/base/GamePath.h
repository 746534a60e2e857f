#pragma once
#include <sys/types.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Game paths are written with '\' and in any case. Turns '\' into '/' and, where the exact
// name is missing, matches each component case-blind (ASCII letters only). Components that
// match nothing are kept as given, so a new file is created under the name the game chose.
std::string resolveGamePath(std::string_view gamePath);

// fopen of a resolved game path.
FILE* openGameFile(std::string_view gamePath, const char* mode);

bool gameFileExists(std::string_view gamePath);

// Folders of the game: whether one can be entered, making one (its parent must exist; true
// when it exists afterwards), and the names of the regular files in one, in the order the
// system lists them (false when it cannot be read).
bool gameFolderExists(std::string_view gamePath);
bool makeGameFolder(std::string_view gamePath);
bool listGameFolderFiles(std::string_view gamePath, std::vector<std::string>& names);
// Deletes one file (never a folder); false when it is still there.
bool removeGameFile(std::string_view gamePath);

// The temporary file of an atomic write is named "<target>.qorvtmp-XXXXXX" (six letters or
// digits) beside its target. A name of exactly that form, and nothing else, is a leftover of a
// write that was stopped before its rename.
inline constexpr char kAtomicTempMark[] = ".qorvtmp-";
bool isAtomicTempName(std::string_view fileName);
// Removes such leftovers (regular files only, never through a link) in a folder, and in its
// folders down to depth levels below it; how many were removed.
int removeAtomicLeftovers(std::string_view gameFolder, int depth = 0);
// Removes the leftovers of one file's writes only.
int removeAtomicLeftoversOf(std::string_view gamePath);

// A new file's mode: read and write for all, less the process's umask.
inline constexpr mode_t kGameFileMode = static_cast<mode_t>(-1);

// Writes to a temporary name beside the target and renames it over the target on commit,
// so a crash never leaves half a file. Not committed means the target is untouched. A target
// that is a symbolic link is written through to the file it names (the link stays); a file
// replaced keeps its mode, a new one gets newFileMode. Every call that fails leaves errno as
// the failed system call set it (platform/base/WriteFailure.h tells the player's kind of it).
class AtomicFileWriter {
public:
    AtomicFileWriter() = default;
    explicit AtomicFileWriter(std::string_view gamePath, mode_t newFileMode = kGameFileMode);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    bool open(std::string_view gamePath, mode_t newFileMode = kGameFileMode);
    FILE* file() const { return file_; }
    bool commit();   // flush, sync, rename, sync the folder; false (target untouched) on any failure
    // A file that goes on growing after its first bytes: flushes them and puts the file under
    // its name, then hands over the still open file (the caller closes it). Exclusive refuses a
    // target that exists (existed is set then); otherwise one is replaced. Null on any failure,
    // the target untouched.
    FILE* publishOpen(bool exclusive, bool* existed = nullptr);
    void discard();

private:
    FILE* file_ = nullptr;
    std::string target_;
    std::string temp_;
    bool failed_ = false;
};

// False, with errno telling why, when the file could not be written whole.
bool writeFileAtomically(std::string_view gamePath, const void* data, size_t size,
                         mode_t newFileMode = kGameFileMode);

// Whole file into memory; false when it cannot be opened or read.
bool readWholeFile(std::string_view gamePath, std::string& out);

}  // namespace platform
