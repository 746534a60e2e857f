#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <map>
#include <string>

#include "patcher/CPatchDlg.h"
#include "patcher/PatchSettings.h"
#include "platform/base/PatchToken.h"
#include "platform/registry/RegistryStore.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/unit/patcher/PatchFixture.h"

namespace {

using PatchDownload = PatchFixture;

const std::string kDownloadErrorText =
    "Serious error(- File Downloading) occured during patch processing. \n\n Please try again.";

std::string bytesOf(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return s;
}

TEST_F(PatchDownload, FullPatchIsAppliedByteForByte) {
    writeBytes(installPath("table.dat"), "0123456789");
    writeBytes(installPath("keep.txt"), "untouched");
    // An odd length, long enough to arrive in many blocks.
    const std::string big = bytesOf(300001);
    const std::string archive = big + "WXYZ" + "tiny";
    LoopbackHttpServer server;
    server.route("/QorvPatch.txt", {200, archive});
    server.route("/PatchInfo.txt", {200, patchList({{"493E1", "big.bin", "CREATE"},
                                                    {"4", "table.dat", "APPEND"},
                                                    {"0x4", "sub\\tiny.txt", "CREATE"}})});
    ::mkdir(installPath("sub").c_str(), 0755);
    auto dialog = makeDialog();
    dialog->setServer(server.baseUrl());
    EXPECT_EQ(dialog->RunPatchJob(), 0);
    EXPECT_EQ(view.messages, (std::vector<std::string>{kCompletedText}));
    EXPECT_EQ(readBytes(installPath("big.bin")), big);
    EXPECT_EQ(readBytes(installPath("table.dat")), "WXYZ456789");
    EXPECT_EQ(readBytes(installPath("sub/tiny.txt")), "tiny");
    EXPECT_EQ(readBytes(installPath("keep.txt")), "untouched");
    EXPECT_FALSE(pathExists(installPath(kPatchArchiveName)));
    EXPECT_FALSE(pathExists(installPath(kPatchListName)));
    ASSERT_EQ(launches.size(), 1u);

    // The list first: it bounds the archive.
    EXPECT_EQ(view.statuses[0], "Now Downloading PatchInfo.txt. Please wait...");
    EXPECT_EQ(view.statuses[1], "Now Downloading QorvPatch._pc. Please wait...");
    EXPECT_EQ(view.statuses[2], "QorvPatch._pc download completed.");
    EXPECT_EQ(view.statuses[3], "   Download completed.");
    EXPECT_EQ(view.progress.front(), 1);

    auto requests = server.requests();
    ASSERT_GE(requests.size(), 2u);
    const auto& last = requests.back();
    EXPECT_EQ(last.method, "GET");
    EXPECT_EQ(last.path, "/QorvPatch.txt");
    EXPECT_EQ(last.version, "HTTP/1.0");
    EXPECT_NE(last.head.find("\r\nContent-Type:application/x-www-form-urlencoded"), std::string::npos);
    EXPECT_NE(last.head.find("\r\nUser-Agent: qorvpatch"), std::string::npos);
    EXPECT_EQ(requests[requests.size() - 2].path, "/PatchInfo.txt");
}

TEST_F(PatchDownload, FailedDownloadChangesNothing) {
    const std::string list = patchList({{"4", "a.txt", "CREATE"}});
    LoopbackHttpServer::Route archiveOk{200, "abcd"};
    LoopbackHttpServer::Route listOk{200, list};
    const struct {
        const char* what;
        bool routeArchive;
        LoopbackHttpServer::Route archive;
        bool routeList;
        LoopbackHttpServer::Route list;
        std::string message;
    } cases[] = {
        {"archive 404", false, {}, true, listOk, "QORV PATCH file NOT existed in server."},
        {"list 404", true, archiveOk, false, {}, "QORV PATCH file NOT existed in server."},
        {"archive 500", true, {500, "oops"}, true, listOk, "QORV PATCH file NOT existed in server."},
        {"archive cut short", true, {200, "abcd", 2}, true, listOk, "Error !! "},
        {"archive longer than its list", true, {200, "abcde"}, true, listOk, "QorvPatch._pc is damaged."},
        {"list cut short", true, archiveOk, true, {200, list, 5}, "Error !! "},
    };
    for (const auto& c : cases) {
        writeBytes(installPath("a.txt"), "old");
        writeBytes(installPath(kPatchListName), "left from before");
        auto before = snapshot(install);
        LoopbackHttpServer server;
        if (c.routeArchive) server.route("/QorvPatch.txt", c.archive);
        if (c.routeList) server.route("/PatchInfo.txt", c.list);
        view = RecordingView();
        launches.clear();
        auto dialog = makeDialog();
        dialog->setServer(server.baseUrl());
        EXPECT_NE(dialog->RunPatchJob(), 0) << c.what;
        EXPECT_EQ(view.messages, (std::vector<std::string>{c.message, kDownloadErrorText})) << c.what;
        EXPECT_EQ(snapshot(install), before) << c.what;
        EXPECT_TRUE(launches.empty()) << c.what;
    }
}

// Downloads come from the configured server only, and stop at their limit (here 1 MB); a
// failed one leaves no file behind, temporary or not.
TEST_F(PatchDownload, DownloadsGoNowhereElseAndStopAtTheirLimit) {
    setPatchSetting(kMaxDownloadValue, "1000000");
    const std::string list = patchList({{"4", "a.txt", "CREATE"}});
    LoopbackHttpServer other;
    other.route("/QorvPatch.txt", {200, "evil"});
    other.route("/PatchInfo.txt", {200, list});
    auto redirect = [](const std::string& to) {
        LoopbackHttpServer::Route r{302, "moved"};
        r.location = to;
        return r;
    };
    LoopbackHttpServer::Route endless{200, std::string(65536, 'e'), -1, false};
    endless.endless = true;
    LoopbackHttpServer::Route endlessWithLength = endless;
    endlessWithLength.sendLength = true;
    endlessWithLength.announcedLength = 1LL << 34;
    const std::string network = "Network error! Can not connect server.";
    const struct {
        const char* what;
        bool archiveRedirects;  // else the list does
        std::string location;   // a redirect to it, or "endless" bodies below
        const LoopbackHttpServer::Route* body;
        std::string message;
    } cases[] = {
        {"archive sent to another port", true, other.baseUrl() + "QorvPatch.txt", nullptr, network},
        {"list sent to another port", false, other.baseUrl() + "PatchInfo.txt", nullptr, network},
        {"archive sent to another host name", true, "http://localhost:" + std::to_string(other.port()) + "/", nullptr,
         network},
        {"archive sent to https elsewhere", true, "https://127.0.0.1:" + std::to_string(other.port()) + "/", nullptr,
         network},
        {"endless archive", true, "", &endless, "QorvPatch._pc is damaged."},
        {"endless archive with a huge length", true, "", &endlessWithLength, "Error !! "},
        {"endless list", false, "", &endless, "Error !! "},
    };
    for (const auto& c : cases) {
        const auto before = snapshot(install);
        LoopbackHttpServer server;
        LoopbackHttpServer::Route answer = c.body ? *c.body : redirect(c.location);
        server.route("/QorvPatch.txt", c.archiveRedirects ? answer : LoopbackHttpServer::Route{200, "abcd"});
        server.route("/PatchInfo.txt", c.archiveRedirects ? LoopbackHttpServer::Route{200, list} : answer);
        view = RecordingView();
        launches.clear();
        auto dialog = makeDialog();
        dialog->setServer(server.baseUrl());
        EXPECT_NE(dialog->RunPatchJob(), 0) << c.what;
        EXPECT_EQ(view.messages, (std::vector<std::string>{c.message, kDownloadErrorText})) << c.what;
        EXPECT_EQ(snapshot(install), before) << c.what;
        EXPECT_TRUE(launches.empty()) << c.what;
        EXPECT_LT(server.endlessBytesSent(), 1000000u + (64u << 20)) << c.what << ": the client stopped reading";
    }
    EXPECT_TRUE(other.requests().empty());
}

// Without a limit of the settings, an endless archive still stops once it passes the bytes its
// list announces: it is not written on towards the gibibyte.
TEST_F(PatchDownload, AnArchivePastItsListsSizesIsStoppedThere) {
    LoopbackHttpServer server;
    LoopbackHttpServer::Route endless{200, std::string(65536, 'e'), -1, false};
    endless.endless = true;
    server.route("/QorvPatch.txt", endless);
    server.route("/PatchInfo.txt", {200, patchList({{"10", "a.txt", "CREATE"}, {"6", "b.txt", "CREATE"}})});
    const auto before = snapshot(install);
    auto dialog = makeDialog();
    dialog->setServer(server.baseUrl());
    EXPECT_NE(dialog->RunPatchJob(), 0);
    EXPECT_EQ(view.messages, (std::vector<std::string>{"QorvPatch._pc is damaged.", kDownloadErrorText}));
    EXPECT_EQ(snapshot(install), before);
    EXPECT_LT(server.endlessBytesSent(), 32u << 20) << "the client read on";
}

TEST_F(PatchDownload, ARefusedPatchRemovesItsDownloads) {
    writeBytes(installPath("b.txt"), "keep me");
    LoopbackHttpServer server;
    server.route("/QorvPatch.txt", {200, "abcdEFGH"});
    server.route("/PatchInfo.txt", {200, patchList({{"4", "a.txt", "CREATE"}, {"4", "b.txt", "create"}})});
    auto dialog = makeDialog();
    dialog->setServer(server.baseUrl());
    EXPECT_NE(dialog->RunPatchJob(), 0);
    ASSERT_EQ(view.messages.size(), 2u);
    EXPECT_EQ(view.messages[0], "File data error occured in PatchInfo.txt.");
    EXPECT_FALSE(pathExists(installPath(kPatchArchiveName)));
    EXPECT_FALSE(pathExists(installPath(kPatchListName)));
    EXPECT_EQ(readBytes(installPath("a.txt")), "abcd") << "records before the bad one stay applied";
    EXPECT_EQ(readBytes(installPath("b.txt")), "keep me");
    EXPECT_TRUE(launches.empty());
}

TEST_F(PatchDownload, TheLimitComesFromTheSettingsOrIsAGibibyte) {
    EXPECT_EQ(readMaxDownloadBytes(), kMaxDownloadDefault);
    EXPECT_EQ(kMaxDownloadDefault, 1073741824u);
    const struct {
        const char* text;
        uint64_t limit;
    } cases[] = {
        {"5000", 5000}, {"8589934592", 8589934592u}, {"0", kMaxDownloadDefault},
        {"-5", kMaxDownloadDefault}, {"lots", kMaxDownloadDefault}, {"", kMaxDownloadDefault},
    };
    for (const auto& c : cases) {
        setPatchSetting(kMaxDownloadValue, c.text);
        EXPECT_EQ(readMaxDownloadBytes(), c.limit) << c.text;
    }
    platform::RegistryKey key;
    ASSERT_EQ(platform::createRegistryKey(platform::kPatchSettingsKey, key, nullptr), platform::RegistryStatus::ok);
    ASSERT_EQ(platform::setRegistryDword(key, kMaxDownloadValue, 123456), platform::RegistryStatus::ok);
    EXPECT_EQ(readMaxDownloadBytes(), 123456u);
}

// What a killed run left under temporary names goes at the next start; nothing else does.
TEST_F(PatchDownload, AStartRemovesWhatAStoppedRunLeft) {
    ::mkdir(installPath("sub").c_str(), 0755);
    writeBytes(installPath("QorvPatch._pc.qorvtmp-Ab12Cd"), "half a download");
    writeBytes(installPath("sub/big.bin.qorvtmp-000000"), "half a target");
    writeBytes(installPath("notes.tmp"), "mine");
    writeBytes(installPath("sub/big.bin.qorvtmp-short"), "mine");
    LoopbackHttpServer server;  // nothing on it: the job fails after the clean-up
    auto dialog = makeDialog();
    dialog->setServer(server.baseUrl());
    EXPECT_NE(dialog->RunPatchJob(), 0);
    EXPECT_EQ(snapshot(install), (std::map<std::string, std::string>{
                                     {"notes.tmp", "mine"}, {"sub/", ""}, {"sub/big.bin.qorvtmp-short", "mine"}}));
}

TEST_F(PatchDownload, UnreachableServer) {
    int port;
    {
        LoopbackHttpServer closed;
        port = closed.port();
    }
    auto dialog = makeDialog();
    dialog->setServer("http://127.0.0.1:" + std::to_string(port));
    EXPECT_NE(dialog->RunPatchJob(), 0);
    EXPECT_EQ(view.messages, (std::vector<std::string>{"Network error! Can not connect server.", kDownloadErrorText}));
    EXPECT_TRUE(snapshot(install).empty());
}

TEST_F(PatchDownload, InstallDirectoryMustBeUsable) {
    const std::string registryError =
        "Serious error(- Registry checking) occured during patch processing. \n\n Please try again.";
    const std::string values[] = {"", "game", install + "/missing", std::string(300, 'x'), install + "/file"};
    writeBytes(installPath("file"), "");
    LoopbackHttpServer server;
    for (const auto& value : values) {
        setInstallDirValue(value);
        view = RecordingView();
        auto dialog = makeDialog();
        dialog->setServer(server.baseUrl());
        EXPECT_NE(dialog->RunPatchJob(), 0) << value;
        EXPECT_EQ(view.messages, (std::vector<std::string>{"Please install Qorv.", registryError})) << value;
    }
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(PatchDownload, MissingInstallKey) {
    ::setenv("QORV_REGISTRY", root.file("empty.ini").c_str(), 1);
    ::setenv("LC_ALL", "ko_KR.UTF-8", 1);
    auto dialog = makeDialog();
    EXPECT_NE(dialog->RunPatchJob(), 0);
    EXPECT_EQ(view.messages,
              (std::vector<std::string>{"Qorv가 인스톨 되어 있지 않습니다.",
                                        "레지스트리가 손상되었습니다. \n\n 패치를 다시 실행하시거나 Qorv를 다시 "
                                        "인스톨 해주시기 바랍니다."}));
    ::unsetenv("LC_ALL");
}

TEST(PatchProgress, ArchivePositionTable) {
    const struct {
        uint64_t saved;
        int position;
    } cases[] = {
        {0, 0},           {79999, 0},          {80000, 1},          {4000000, 50},
        {7440000, 93},    {7520000, 94},       {9599999, 94},       {9600000, 96},
        {11999999, 96},   {12000000, 98},      {14399999, 98},      {14400000, 99},
        {1000000000000ull, 99}, {~0ull, 99},
    };
    for (const auto& c : cases) EXPECT_EQ(archiveProgressPosition(c.saved), c.position) << c.saved;
}

}  // namespace
