// Applying a patch: N new small files (64 bytes each) in one folder, written by the patch
// job's own apply from downloads already in place, first with no window and then through the
// real progress dialog on a private X server. A linear apply keeps its rate per file as N
// grows; every file's name is looked up case-blind in a folder that grows with each record.
// The list of a million records (the longest lines, each an APPEND of nothing) shows the
// memory the apply needs for the longest lists.
//
//   TMPDIR=/dev/shm bench_patchapply   (the folders go where TempDir puts them)
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "patcher/CPatchDlg.h"
#include "patcher/DialogPatchView.h"
#include "patcher/PatchListReader.h"
#include "patcher/PatchSettings.h"
#include "patcher/PatchView.h"
#include "platform/dialog/ProgressDialog.h"
#include "platform/registry/RegistryStore.h"
#include "tests/support/TempDir.h"
#include "tests/support/XDisplay.h"

namespace {

constexpr size_t kPayload = 64;

class QuietView : public PatchView {
public:
    std::string lastMessage;
    void setProgress(int) override {}
    void setStatus(const std::string&) override {}
    void showMessage(const std::string& text) override { lastMessage = text; }
    void startTimer(unsigned, unsigned) override {}
    void stopTimer(unsigned) override {}
    void endDialog(int) override {}
};

bool writeFile(const std::string& path, const std::string& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

// An install folder with its registry store and the downloads of a patch in place.
struct Install {
    TempDir root;
    std::string dir = root.file("game");

    bool make(const std::string& archive, const std::string& list) {
        return make(archive, [&](std::FILE* f) { return std::fwrite(list.data(), 1, list.size(), f) == list.size(); });
    }
    template <typename WriteList>
    bool make(const std::string& archive, WriteList writeList) {
        ::setenv("QORV_REGISTRY", root.file("registry.ini").c_str(), 1);
        ::setenv("LANG", "C", 1);
        platform::RegistryKey key;
        if (::mkdir(dir.c_str(), 0755) != 0 || ::mkdir((dir + "/data").c_str(), 0755) != 0 ||
            platform::createRegistryKey(kInstallDirKey, key, nullptr) != platform::RegistryStatus::ok ||
            platform::setRegistryString(key, "", dir.c_str(), static_cast<uint32_t>(dir.size() + 1)) !=
                platform::RegistryStatus::ok)
            return false;
        if (!writeFile(dir + "/data/old.dat", "old") || !writeFile(dir + "/" + kPatchArchiveName, archive))
            return false;
        std::FILE* f = std::fopen((dir + "/" + kPatchListName).c_str(), "wb");
        if (!f) return false;
        const bool ok = writeList(f);
        return std::fclose(f) == 0 && ok;
    }
};

void newFilesPatch(int files, std::string& archive, std::string& list) {
    archive.clear();
    list.clear();
    for (int i = 0; i < files; ++i) {
        list += formatPatchRecord(kPayload, "data\\f" + std::to_string(i), "CREATE");
        archive += std::string(kPayload, static_cast<char>('a' + i % 26));
    }
}

double maxResidentMiB() {
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// One apply, timed by hand: the folders are made and removed outside the time.
template <typename List, typename MakeView>
void applyOnce(benchmark::State& state, const std::string& archive, const List& list, long long records,
               MakeView makeView) {
    for (auto _ : state) {
        Install install;
        if (!install.make(archive, list)) {
            state.SkipWithError("cannot make the install folder");
            return;
        }
        auto view = makeView();
        CPatchDlg dialog(*view, "qorvpatch");
        dialog.setLauncher([](const std::string&, const std::string&) {});
        const auto start = std::chrono::steady_clock::now();
        const bool applied = dialog.ReadInstallDir() == 1 && dialog.ApplyPatch() == 1 && dialog.exitCode() == 0;
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!applied) {
            state.SkipWithError("the patch was not applied");
            return;
        }
    }
    state.counters["records/s"] = benchmark::Counter(static_cast<double>(records), benchmark::Counter::kIsRate);
    state.counters["maxRSS_MiB"] = maxResidentMiB();
}

void BM_ApplyNewFiles(benchmark::State& state) {
    const int files = static_cast<int>(state.range(0));
    std::string archive, list;
    newFilesPatch(files, archive, list);
    applyOnce(state, archive, list, files, [] { return std::make_unique<QuietView>(); });
}
BENCHMARK(BM_ApplyNewFiles)
    ->Arg(1000)
    ->Arg(30000)
    ->Arg(170000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

// The same through the real window: its updates must not cost a paint each.
void BM_ApplyNewFilesInTheDialog(benchmark::State& state) {
    static XvfbServer server;
    static std::string why;
    static const bool display = [] {
        if (!server.start(800, 600, why)) return false;
        ::setenv("DISPLAY", server.display().c_str(), 1);
        ::setenv("GDK_BACKEND", "x11", 1);
        ::setenv("NO_AT_BRIDGE", "1", 1);
        return platform::dialogInit();
    }();
    if (!display) {
        state.SkipWithError(("no display: " + why).c_str());
        return;
    }
    // The completion box is answered by itself.
    platform::setDialogMessageObserver([](const std::string&, const std::string&) {});
    const int files = static_cast<int>(state.range(0));
    std::string archive, list;
    newFilesPatch(files, archive, list);
    applyOnce(state, archive, list, files, [] { return std::make_unique<DialogPatchView>("qorvpatch"); });
    platform::setDialogMessageObserver(nullptr);
}
BENCHMARK(BM_ApplyNewFilesInTheDialog)->Arg(1000)->Arg(30000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// A million records of the longest lines (160 MB of list), each an APPEND of nothing to one
// file: the list is read a block at a time, so the memory stays that of a short one. The list
// is written to its file record by record, so the peak memory is the apply's own.
void BM_ApplyAMillionRecords(benchmark::State& state) {
    const long long records = state.range(0);
    std::string name = "data/old.dat";
    while (name.size() < kPatchNameLineMax) name = "./" + name;
    name = name.substr(name.size() - kPatchNameLineMax);
    const std::string record = "00000000000000\r\n" + name + "\r\nAPPEND        \r\n";
    auto writeList = [&](std::FILE* f) {
        for (long long i = 0; i < records; ++i)
            if (std::fwrite(record.data(), 1, record.size(), f) != record.size()) return false;
        return true;
    };
    applyOnce(state, "", writeList, records, [] { return std::make_unique<QuietView>(); });
}
BENCHMARK(BM_ApplyAMillionRecords)->Arg(1000000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
