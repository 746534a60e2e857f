#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

// What applying a patch changed in the install, kept until the patch is whole, so that a stop
// puts the install back as it was. Before a target is written, its old file is kept (a second
// link to it, or a copy where no link can be made) and the record goes into a journal; a
// target that did not exist is noted as new. Both live in a folder of the install, so a run
// that was killed is put back by the next one.
class PatchUndo {
public:
    static constexpr char kFolderName[] = "QorvPatch.undo";

    // The install directory the patch writes in.
    void attach(const std::string& installDir);
    const std::string& folder() const { return folder_; }

    // What a stopped or killed run left: its records put back and its folder removed. The
    // number of records put back.
    uint64_t restoreLeftover(const std::function<void()>& tick = {});
    // Starts an empty journal (after putting back any left over); false with errno set.
    bool begin();
    // Before target (a path of a regular file or of none) is written; false with errno set.
    bool keep(const std::string& target);
    // Every record put back, the newest first, then the folder removed; tick is called now
    // and then, so a window stays alive through a long one.
    void rollback(const std::function<void()>& tick = {});
    // The patch stays: what it wrote is put on the disk, then the folder is removed. False
    // (errno set) when the journal could not be removed, which the next run would then undo.
    bool commit();

private:
    bool writeRecord(const std::string& record);
    uint64_t putBack(const std::function<void()>& tick);
    bool removeFolder();
    std::string journalPath() const { return folder_ + "/journal"; }
    std::string backupPath(uint64_t n) const { return folder_ + "/" + std::to_string(n); }

    std::string installDir_;
    std::string folder_;
    std::FILE* journal_ = nullptr;
    uint64_t next_ = 0;
};
