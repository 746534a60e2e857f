/*
 * Gives the patch tests a throwaway world: a game folder, a folder beside it, and a registry file,
 * all under one temporary directory. SetUp fixes the paths and the environment before the first
 * registry write, and the other fixture methods build on those paths. Tests place downloads, run a
 * dialog through apply, then compare folder snapshots, recorded view calls and recorded launches.
 */
#include "tests/unit/patcher/PatchFixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <filesystem>

#include "patcher/PatchSettings.h"
#include "platform/base/PatchToken.h"
#include "platform/registry/RegistryStore.h"

namespace fs = std::filesystem;

// Replaces any earlier contents. The assertions need a void function and leave just this helper,
// so a failed write marks the test as failed while the caller carries on.
void writeBytes(const std::string& path, const std::string& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    std::fclose(f);
}

std::string readBytes(const std::string& path) {
    std::string out;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    // The marker keeps a missing file distinct from an empty one, which gives "".
    if (!f) return "<missing>";
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    std::fclose(f);
    return out;
}

void setPatchSetting(const char* name, const std::string& value) {
    platform::RegistryKey key;
    ASSERT_EQ(platform::createRegistryKey(platform::kPatchSettingsKey, key, nullptr), platform::RegistryStatus::ok);
    // The length counts the terminating zero: "abc" is passed as 4.
    ASSERT_EQ(platform::setRegistryString(key, name, value.c_str(), static_cast<uint32_t>(value.size() + 1)),
              platform::RegistryStatus::ok);
}

bool pathExists(const std::string& path) {
    struct stat st {};
    // lstat looks at the link itself, so a dangling symbolic link still counts as existing.
    return ::lstat(path.c_str(), &st) == 0;
}

std::map<std::string, std::string> snapshot(const std::string& dir) {
    std::map<std::string, std::string> files;
    for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator(); ++it) {
        std::string rel = it->path().lexically_relative(dir).string();
        // Links come first because the two checks below follow them: a link to a file would
        // otherwise be recorded by its target's contents. Directories get a trailing slash, so an
        // empty one shows up too.
        if (it->is_symlink())
            files[rel] = "-> " + fs::read_symlink(it->path()).string();
        else if (it->is_regular_file())
            files[rel] = readBytes(it->path().string());
        else if (it->is_directory())
            files[rel + "/"] = "";
        else
            files[rel] = "<special>";
    }
    return files;
}

std::string patchList(const std::vector<std::vector<std::string>>& records) {
    std::string out;
    // {"4", "a", "CREATE"} becomes "4\r\na\r\nCREATE\r\n". The number of lines is not checked, so
    // a test can pass a broken record.
    for (const auto& r : records)
        for (const auto& line : r) out += line + "\r\n";
    return out;
}

void PatchFixture::SetUp() {
    char real[PATH_MAX];
    ASSERT_NE(::realpath(root.path().c_str(), real), nullptr);
    install = std::string(real) + "/game";
    outside = std::string(real) + "/outside";
    ASSERT_EQ(::mkdir(install.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(outside.c_str(), 0755), 0);
    ::setenv("QORV_REGISTRY", (std::string(real) + "/registry.ini").c_str(), 1);
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_MESSAGES");
    ::setenv("LANG", "C", 1);
    // The test servers are on this machine; a proxy of the developer's must not see them.
    ::setenv("no_proxy", "127.0.0.1", 1);
    // Comes last, since it writes to the registry and the variable naming the store must be set by
    // then.
    setInstallDirValue(install);
}

void PatchFixture::TearDown() { ::unsetenv("QORV_REGISTRY"); }

void PatchFixture::setInstallDirValue(const std::string& value) {
    platform::RegistryKey key;
    ASSERT_EQ(platform::createRegistryKey(kInstallDirKey, key, nullptr), platform::RegistryStatus::ok);
    ASSERT_EQ(platform::setRegistryString(key, "", value.c_str(), static_cast<uint32_t>(value.size() + 1)),
              platform::RegistryStatus::ok);
}

void PatchFixture::putDownloads(const std::string& archive, const std::string& list) {
    writeBytes(installPath(kPatchArchiveName), archive);
    writeBytes(installPath(kPatchListName), list);
}

std::unique_ptr<CPatchDlg> PatchFixture::makeDialog() { return makeDialog(view); }

std::unique_ptr<CPatchDlg> PatchFixture::makeDialog(PatchView& shownIn) {
    auto dialog = std::make_unique<CPatchDlg>(shownIn, "qorvpatch");
    // The callback records the launch in this fixture and captures it by pointer, so the dialog
    // must not outlive the fixture.
    dialog->setLauncher([this](const std::string& program, const std::string& folder) {
        launches.emplace_back(program, folder);
    });
    dialog->setHttpTimeouts(5, 5);
    return dialog;
}

int PatchFixture::apply(CPatchDlg& dialog) {
    // An EXPECT, as a function returning int cannot use ASSERT; ApplyPatch runs even when this
    // check fails.
    EXPECT_EQ(dialog.ReadInstallDir(), 1);
    return dialog.ApplyPatch();
}
