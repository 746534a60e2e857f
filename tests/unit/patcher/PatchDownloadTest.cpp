/*
 * Runs the whole job against loopback servers: the install folder is read, the list is fetched and
 * checked, the archive is fetched as far as the records need it, and the records are applied. A
 * failure shows its own message and then a general one naming the stage, and a failed download
 * leaves the folder as it was. Other tests pin the bounds on list, archive and stall time, the
 * settings they come from, and the clean-up at the start. Settings, view and launches last for a
 * whole test, so tables reset them or order their rows to suit.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "patcher/CPatchDlg.h"
#include "patcher/PatchListReader.h"
#include "patcher/PatchSettings.h"
#include "platform/base/PatchToken.h"
#include "platform/registry/RegistryStore.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/unit/patcher/PatchFixture.h"

namespace {

using PatchDownload = PatchFixture;

// Follows the specific message whenever the download stage fails, so those tests expect exactly
// two messages.
const std::string kDownloadErrorText =
    "Serious error(- File Downloading) occured during patch processing. \n\n Please try again.";

std::string bytesOf(size_t n) {
    std::string s(n, '\0');
    // The i / 251 term breaks the pattern's period of 256: byte 0 is 0, but byte 256 is 1. Blocks
    // that were swapped, repeated or lost therefore show up in the comparison.
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return s;
}

// A record with every line as long as the list allows: the size in 14 digits, a name of 126
// characters (the "./" parts fall away) and the command padded with blanks.
std::string longestRecord(uint32_t size, const std::string& name, const std::string& command) {
    // Room for 14 digits and the terminating zero. Leading zeros do not change the value.
    char sizeText[16];
    std::snprintf(sizeText, sizeof sizeText, "%014X", static_cast<unsigned>(size));
    // The name must be shorter than kPatchNameLineMax and the command no longer than
    // kPatchCommandLineMax, or the subtractions below would wrap round.
    std::string padded;
    while (padded.size() + name.size() < kPatchNameLineMax) padded += "./";
    padded = padded.substr(0, kPatchNameLineMax - name.size()) + name;
    // An odd amount of padding is cut in the middle of a "./", and the lone dot would become part
    // of the name. For "a.txt" 126 - 5 = 121 characters are needed: sixty "./" and a dot, which is
    // turned into a slash, so the path ends in "//a.txt" and still means the same file.
    if (padded[padded.size() - name.size() - 1] == '.') padded[padded.size() - name.size() - 1] = '/';
    std::string cmd = command + std::string(kPatchCommandLineMax - command.size(), ' ');
    return std::string(sizeText) + "\r\n" + padded + "\r\n" + cmd + "\r\n";
}

// Counts what the job shows, for lists too long to keep every status of.
class CountingView : public RecordingView {
public:
    // Messages are still kept by the base class; only statuses and progress are reduced.
    long long statusCount = 0;
    void setProgress(int) override {}
    void setStatus(const std::string&) override { ++statusCount; }
};

TEST_F(PatchDownload, FullPatchIsAppliedByteForByte) {
    writeBytes(installPath("table.dat"), "0123456789");
    writeBytes(installPath("keep.txt"), "untouched");
    // An odd length, long enough to arrive in many blocks.
    const std::string big = bytesOf(300001);
    // The payloads stand in list order without separators. 493E1 is 300001 in hexadecimal, so
    // "WXYZ" begins at offset 300001 and "tiny" at 300005.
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

    // Four statuses for the downloads and one for each of the three records. The archive is
    // announced first, although the list is requested first, as the order of the requests below
    // shows.
    ASSERT_EQ(view.statuses.size(), 7u);
    EXPECT_EQ(std::vector<std::string>(view.statuses.begin(), view.statuses.begin() + 4),
              (std::vector<std::string>{"Now Downloading QorvPatch._pc. Please wait...",
                                        "QorvPatch._pc download completed.",
                                        "Now Downloading PatchInfo.txt. Please wait...", "   Download completed."}));
    // 1, then the table over the archive's blocks, 100 twice; then 30, 70, 100 a record, and
    // 30, 100 at the end of the list.
    ASSERT_GE(view.progress.size(), 14u);
    EXPECT_EQ(view.progress.front(), 1);
    // The 13 are 100 twice, three records of three values each, and 30, 100 for the end of the
    // list. How many values come before them depends on how the archive's bytes arrive, so they
    // are not compared.
    const std::vector<int> tail(view.progress.end() - 13, view.progress.end());
    EXPECT_EQ(tail, (std::vector<int>{100, 100, 30, 70, 100, 30, 70, 100, 30, 70, 100, 30, 100}));

    auto requests = server.requests();
    ASSERT_GE(requests.size(), 2u);
    const auto& last = requests.back();
    EXPECT_EQ(last.method, "GET");
    EXPECT_EQ(last.path, "/QorvPatch.txt");
    EXPECT_EQ(last.version, "HTTP/1.0");
    EXPECT_NE(last.head.find("\r\nContent-Type:application/x-www-form-urlencoded"), std::string::npos);
    EXPECT_NE(last.head.find("\r\nUser-Agent: qorvpatch"), std::string::npos);
    // The list is fetched before the archive, since it decides how many bytes of the archive are
    // wanted.
    EXPECT_EQ(requests[requests.size() - 2].path, "/PatchInfo.txt");
}

TEST_F(PatchDownload, FailedDownloadChangesNothing) {
    const std::string list = patchList({{"4", "a.txt", "CREATE"}});
    LoopbackHttpServer::Route archiveOk{200, "abcd"};
    LoopbackHttpServer::Route listOk{200, list};
    // A missing file and a server error give the same message, while a body that ends before its
    // announced length gives another. In every row one of the two files is in order, which shows
    // that a single failure is enough to change nothing.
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
        {"list cut short", true, archiveOk, true, {200, list, 5}, "Error !! "},
    };
    for (const auto& c : cases) {
        writeBytes(installPath("a.txt"), "old");
        // A list from an earlier run must survive too, so a download may take its final name only
        // when both have succeeded.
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
    // 2^34 has only zeros in its low 32 bits, so a length cut to 32 bits would be taken for 0 and
    // pass the limit.
    endlessWithLength.announcedLength = 1LL << 34;
    const std::string tooLong = "PatchInfo.txt is too long.";
    const std::string network = "Network error! Can not connect server.";
    // A redirect to another port of the same address counts as another server, and so does
    // "localhost", although it leads to the same machine: hosts are compared as names.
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
        {"endless list", false, "", &endless, tooLong},
        {"list with a huge length", false, "", &endlessWithLength, tooLong},
    };
    for (const auto& c : cases) {
        const auto before = snapshot(install);
        LoopbackHttpServer server;
        // Rows with a body send that body; the others redirect to location. The file not under
        // test is served normally.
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
        // The server counts what it sent, and socket buffers take in more than the client reads.
        // The 8 MiB on top of the limit leaves room for that, while a client that read on would
        // soon pass it.
        EXPECT_LT(server.endlessBytesSent(), 1000000u + (8u << 20)) << c.what << ": the client read on";
    }
    // Not one request may reach the second server, so the redirect is refused before it is
    // followed and not after looking at the answer.
    EXPECT_TRUE(other.requests().empty());
}

// The whole job, download and apply, on lists and archives that follow the patch format: each
// record's payload is the next bytes of the archive, what follows the last one is ignored (and
// not read on for ever), and size lines are read as hexadecimal up to the first other
// character.
TEST_F(PatchDownload, EveryPatchOfTheFormatIsApplied) {
    LoopbackHttpServer::Route endless{200, std::string(65536, 'e'), -1, false};
    endless.endless = true;
    LoopbackHttpServer::Route endlessWithLength = endless;
    endlessWithLength.sendLength = true;
    endlessWithLength.announcedLength = 1LL << 34;
    const std::string letters = "abcdefghijklmnopqrstuvwxyz";
    using Files = std::map<std::string, std::string>;
    // "1 A" is 26 like "1A", because blanks are dropped before the digits are read. "zz" has no
    // digit at all and counts as 0: CREATE then makes an empty file, and APPEND leaves its target
    // alone. In the first row without end, 16 and 6 bytes are wanted, so 22 are enough however
    // many the server offers.
    const struct {
        const char* what;
        std::string list;
        LoopbackHttpServer::Route archive;
        Files files;  // after the job, beside the old "b.txt" with "0123456789"
    } cases[] = {
        {"bytes after the last payload", patchList({{"4", "a.txt", "CREATE"}}), {200, "abcdTRAILER"},
         {{"a.txt", "abcd"}}},
        {"size 1A", patchList({{"1A", "a.txt", "CREATE"}}), {200, letters + "!"}, {{"a.txt", letters}}},
        {"size 0x1A", patchList({{"0x1A", "a.txt", "CREATE"}}), {200, letters}, {{"a.txt", letters}}},
        {"size 1 A", patchList({{"1 A", "a.txt", "CREATE"}}), {200, letters}, {{"a.txt", letters}}},
        {"size zz creates an empty file", patchList({{"4", "a.txt", "CREATE"}, {"zz", "c.txt", "CREATE"}}),
         {200, "abcd"}, {{"a.txt", "abcd"}, {"c.txt", ""}}},
        {"size zz appends nothing", patchList({{"zz", "b.txt", "APPEND"}, {"2", "a.txt", "CREATE"}}),
         {200, "xyTRAILER"}, {{"a.txt", "xy"}}},
        {"an archive without end", patchList({{"10", "a.txt", "CREATE"}, {"6", "b.txt", "APPEND"}}), endless,
         {{"a.txt", std::string(16, 'e')}, {"b.txt", "eeeeee6789"}}},
        {"an archive without end, of a huge length", patchList({{"4", "a.txt", "CREATE"}}), endlessWithLength,
         {{"a.txt", "eeee"}}},
        {"an empty list and no archive", "", {200, ""}, {}},
    };
    for (const auto& c : cases) {
        // Files of the row before would otherwise turn up in this row's snapshot.
        for (const auto& entry : std::filesystem::directory_iterator(install)) std::filesystem::remove_all(entry);
        writeBytes(installPath("b.txt"), "0123456789");
        Files expected = {{"b.txt", "0123456789"}};
        // A row that names b.txt replaces the old contents expected here; in the other rows it
        // must come out unchanged.
        for (const auto& [name, bytes] : c.files) expected[name] = bytes;
        LoopbackHttpServer server;
        server.route("/QorvPatch.txt", c.archive);
        server.route("/PatchInfo.txt", {200, c.list});
        view = RecordingView();
        launches.clear();
        auto dialog = makeDialog();
        dialog->setServer(server.baseUrl());
        EXPECT_EQ(dialog->RunPatchJob(), 0) << c.what;
        EXPECT_EQ(view.messages, (std::vector<std::string>{kCompletedText})) << c.what;
        EXPECT_EQ(snapshot(install), expected) << c.what << ": the downloads go, the targets are written";
        EXPECT_EQ(launches.size(), 1u) << c.what;
        EXPECT_LT(server.endlessBytesSent(), 8u << 20) << c.what << ": the archive was read on";
    }
}

// What no server of the format sends is still bounded: a list past its own bound (told as too
// long), and a list announcing more payload bytes than a download may have (the setting, else a
// gibibyte), which is refused before the archive is asked for.
TEST_F(PatchDownload, ListsBeyondTheBoundsAreRefusedBeforeTheArchive) {
    const std::string dataError = "File data error occured in PatchInfo.txt.";
    const std::string tooLong = "PatchInfo.txt is too long.";
    LoopbackHttpServer::Route endless{200, std::string(65536, '\n'), -1, false};
    endless.endless = true;
    // Lists of records of the longest lines, 2^20 of them (the bound) and one byte more. The
    // longest is taken whole, to be refused for the payloads it announces.
    std::string block;
    // The server repeats this block up to the announced length, so a list of the greatest size
    // need not be built in memory. Each record announces FFFFFFFF bytes, which makes the sum fail
    // however well formed the list is.
    for (int i = 0; i < 400; ++i) block += longestRecord(0xFFFFFFFF, "a.txt", "CREATE");
    LoopbackHttpServer::Route longest{200, block};
    longest.endless = true;
    longest.announcedLength = static_cast<long long>(kPatchListMaxBytes);
    LoopbackHttpServer::Route pastLongest = longest;
    pastLongest.announcedLength = static_cast<long long>(kPatchListMaxBytes) + 1;
    // The two halves make 536870912 + 536870913 = 1073741825, one byte past the default. 3E9 is
    // 1001 and 3E8 is 1000, so the limit itself is still allowed. Once set, a limit stays for the
    // later rows; rows that want the default have to come first.
    const struct {
        const char* what;
        const char* limit;  // the setting, or null for none
        LoopbackHttpServer::Route list;
        bool refused;
        std::string message;
    } cases[] = {
        {"a list without end", nullptr, endless, true, tooLong},
        {"a list of 2^20 records of the longest lines", nullptr, longest, true, dataError},
        {"a list announced one byte longer", nullptr, pastLongest, true, tooLong},
        {"FFFFFFFF bytes", nullptr, {200, patchList({{"FFFFFFFF", "a.txt", "CREATE"}})}, true, dataError},
        {"two records past a gibibyte", nullptr,
         {200, patchList({{"20000000", "a.txt", "CREATE"}, {"20000001", "b.txt", "CREATE"}})}, true, dataError},
        {"one byte past the setting", "1000", {200, patchList({{"3E9", "a.txt", "CREATE"}})}, true, dataError},
        {"just the setting", "1000", {200, patchList({{"3E8", "a.txt", "CREATE"}})}, false, ""},
    };
    for (const auto& c : cases) {
        for (const auto& entry : std::filesystem::directory_iterator(install)) std::filesystem::remove_all(entry);
        if (c.limit) setPatchSetting(kMaxDownloadValue, c.limit);
        LoopbackHttpServer server;
        server.route("/QorvPatch.txt", {200, std::string(1000, 'x')});
        server.route("/PatchInfo.txt", c.list);
        view = RecordingView();
        launches.clear();
        auto dialog = makeDialog();
        dialog->setServer(server.baseUrl());
        const int exitCode = dialog->RunPatchJob();
        bool archiveAsked = false;
        // The requests are searched by path, since the list was asked for in any case and a mere
        // count would not tell the two apart.
        for (const auto& r : server.requests()) archiveAsked = archiveAsked || r.path == "/QorvPatch.txt";
        if (c.refused) {
            EXPECT_NE(exitCode, 0) << c.what;
            EXPECT_EQ(view.messages, (std::vector<std::string>{c.message, kDownloadErrorText})) << c.what;
            EXPECT_TRUE(snapshot(install).empty()) << c.what;
            EXPECT_FALSE(archiveAsked) << c.what;
            // The first status announces the archive, so none may appear while the list has not
            // passed its checks.
            EXPECT_TRUE(view.statuses.empty()) << c.what;
        } else {
            EXPECT_EQ(exitCode, 0) << c.what;
            EXPECT_EQ(readBytes(installPath("a.txt")), std::string(1000, 'x')) << c.what;
        }
        // As the longest list is read whole, the margin for socket buffers is added to the list's
        // own bound here.
        EXPECT_LT(server.endlessBytesSent(), kPatchListMaxBytes + (8u << 20)) << c.what << ": the list was read on";
    }
}

// A list is as long as its records make it: past the old bound of 4 MiB (some 26,000 records of
// the longest lines), every record is applied.
TEST_F(PatchDownload, ListsPastFourMebibytesAreAppliedWhole) {
    ::mkdir(installPath("data").c_str(), 0755);
    writeBytes(installPath("old.dat"), "old");
    constexpr int kRecords = 27000;
    constexpr int kNewFiles = 1000;  // one a 27th record; the others append nothing to old.dat
    std::string list, archive;
    for (int i = 0; i < kRecords; ++i) {
        if (i % 27 == 0) {
            // Records 0, 27, 54 and so on make new files: 27000 / 27 = 1000 of them, f0 to f999.
            // Each takes one archive byte, the letter of its number modulo 26, so f999 holds 'l'
            // (999 % 26 = 11).
            list += longestRecord(1, "data/f" + std::to_string(i / 27), "CREATE");
            archive += static_cast<char>('a' + i / 27 % 26);
        } else {
            // Size 0 takes nothing from the archive and must leave old.dat as it is, 26000 times
            // over.
            list += longestRecord(0, "old.dat", "APPEND");
        }
    }
    // Makes sure longestRecord really reaches the bound on a record; otherwise this list could be
    // shorter than the test claims.
    ASSERT_EQ(list.size(), static_cast<size_t>(kRecords) * kPatchRecordMaxBytes);
    ASSERT_GT(list.size(), 4u << 20);
    LoopbackHttpServer server;
    server.route("/QorvPatch.txt", {200, archive});
    server.route("/PatchInfo.txt", {200, list});
    CountingView counting;
    auto dialog = makeDialog(counting);
    dialog->setServer(server.baseUrl());
    EXPECT_EQ(dialog->RunPatchJob(), 0);
    EXPECT_EQ(counting.messages, (std::vector<std::string>{kCompletedText}));
    // The four are the statuses of the two downloads, so 27004 in all.
    EXPECT_EQ(counting.statusCount, 4 + kRecords) << "a status for each record";
    EXPECT_EQ(readBytes(installPath("old.dat")), "old");
    for (int f : {0, 1, kNewFiles - 1})
        EXPECT_EQ(readBytes(installPath("data/f" + std::to_string(f))),
                  std::string(1, static_cast<char>('a' + f % 26)));
    // 1000 new files, old.dat and the entry of the data folder make 1002. Downloads or temporary
    // files left behind would raise the count.
    EXPECT_EQ(snapshot(install).size(), kNewFiles + 2u) << "the new files, the old one and their folder alone";
}

// A download that makes no real progress, bytes trickling far below any line for the whole
// stall time (here a second, from the settings), is given up, and nothing is changed.
TEST_F(PatchDownload, ADownloadWithoutRealProgressIsGivenUp) {
    setPatchSetting(kStallSecondsValue, "1");
    writeBytes(installPath("a.txt"), "old");
    const auto before = snapshot(install);
    const std::string payload(2000, 'p');
    LoopbackHttpServer::Route trickle{200, payload};
    // Bytes keep coming, so a timeout that waits only for silence would never end this download;
    // the rate has to be judged. 7D0 is 2000, the full payload.
    trickle.trickleMs = 10;  // 100 bytes a second: the whole archive would take 20 s
    LoopbackHttpServer server;
    server.route("/QorvPatch.txt", trickle);
    server.route("/PatchInfo.txt", {200, patchList({{"7D0", "a.txt", "CREATE"}})});
    CPatchDlg dialog(view, "qorvpatch");
    // This dialog is made without makeDialog, so the launcher that records its calls is set here;
    // the check that nothing was launched depends on it.
    dialog.setLauncher([this](const std::string& program, const std::string& folder) {
        launches.emplace_back(program, folder);
    });
    dialog.setServer(server.baseUrl());
    EXPECT_NE(dialog.RunPatchJob(), 0);
    EXPECT_EQ(view.messages, (std::vector<std::string>{"Error !! ", kDownloadErrorText}));
    EXPECT_EQ(snapshot(install), before);
    EXPECT_TRUE(launches.empty());
    EXPECT_LT(server.trickledBytesSent(), payload.size()) << "the download ran to its end";
}

// A value out of range is replaced by the default and not moved to the nearest bound: 86401 gives
// 60, just as 0, -3 and a word do.
TEST_F(PatchDownload, TheStallTimeComesFromTheSettingsOrIsAMinute) {
    EXPECT_EQ(readStallSeconds(), 60);
    const struct {
        const char* text;
        long seconds;
    } cases[] = {{"5", 5}, {"0", 60}, {"-3", 60}, {"slow", 60}, {"86401", 60}};
    for (const auto& c : cases) {
        setPatchSetting(kStallSecondsValue, c.text);
        EXPECT_EQ(readStallSeconds(), c.seconds) << c.text;
    }
}

// A list the job refuses part way: the records before the bad one stay applied, and both
// downloads stay on disk as they came, for only a finished patch or a target that cannot be
// written deletes them.
TEST_F(PatchDownload, ARefusedPatchKeepsItsDownloads) {
    writeBytes(installPath("b.txt"), "keep me");
    // The lower-case command makes the second record bad. Its size is valid, so only the command
    // can be the reason for the refusal.
    const std::string list = patchList({{"4", "a.txt", "CREATE"}, {"4", "b.txt", "create"}});
    LoopbackHttpServer server;
    server.route("/QorvPatch.txt", {200, "abcdEFGH"});
    server.route("/PatchInfo.txt", {200, list});
    auto dialog = makeDialog();
    dialog->setServer(server.baseUrl());
    EXPECT_NE(dialog->RunPatchJob(), 0);
    // A refusal leaves the dialog open even though the job returns a failure.
    EXPECT_FALSE(dialog->ended());
    EXPECT_EQ(view.messages,
              (std::vector<std::string>{"File data error occured in PatchInfo.txt.",
                                        "Serious error(- New version file patching ) occured during patch "
                                        "processing. \n\n Please try again."}));
    // The archive was fetched as far as the list's records before the bad one reach.
    EXPECT_EQ(snapshot(install), (std::map<std::string, std::string>{{kPatchArchiveName, "abcd"},
                                                                      {kPatchListName, list},
                                                                      {"a.txt", "abcd"},
                                                                      {"b.txt", "keep me"}}));
    EXPECT_TRUE(launches.empty());
}

TEST_F(PatchDownload, TheLimitComesFromTheSettingsOrIsAGibibyte) {
    EXPECT_EQ(readMaxDownloadBytes(), kMaxDownloadDefault);
    EXPECT_EQ(kMaxDownloadDefault, 1073741824u);
    // 8589934592 is 2^33 and would not survive in 32 bits. Zero, a negative number and a word fall
    // back to the default, so no setting switches the limit off.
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
    // The setting may also be stored as a number instead of text, and both kinds have to be read.
    ASSERT_EQ(platform::setRegistryDword(key, kMaxDownloadValue, 123456), platform::RegistryStatus::ok);
    EXPECT_EQ(readMaxDownloadBytes(), 123456u);
}

// What a killed run left under temporary names goes at the next start; nothing else does.
TEST_F(PatchDownload, AStartRemovesWhatAStoppedRunLeft) {
    ::mkdir(installPath("sub").c_str(), 0755);
    // The mark is ".qorvtmp-" and six characters after it, looked for in subfolders too. "Ab12Cd"
    // and "000000" fit and are deleted; "short" has five characters and stays, as does a plain
    // .tmp file.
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
        // The server is destroyed at the end of this block, which leaves a port nobody listens on,
        // so the connection is refused at once.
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
    // Among the unusable values are a relative path, a folder that does not exist, a name of 300
    // characters and a regular file. All of them give the same two messages.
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
    // The folder is checked before anything is fetched, so no row may reach the server.
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(PatchDownload, MissingInstallKey) {
    ::setenv("QORV_REGISTRY", root.file("empty.ini").c_str(), 1);
    ::setenv("LC_ALL", "ko_KR.UTF-8", 1);
    auto dialog = makeDialog();
    EXPECT_NE(dialog->RunPatchJob(), 0);
    // LC_ALL was chosen because it outranks the other locale variables, whatever they hold. It is
    // unset again at the end, since the environment is shared by the whole test program.
    EXPECT_EQ(view.messages,
              (std::vector<std::string>{"Qorv가 인스톨 되어 있지 않습니다.",
                                        "레지스트리가 손상되었습니다. \n\n 패치를 다시 실행하시거나 Qorv를 다시 "
                                        "인스톨 해주시기 바랍니다."}));
    ::unsetenv("LC_ALL");
}

// Up to 7520000 bytes there is one step for each 80000: 79999 gives 0, 80000 gives 1, and 4000000
// gives 50. After that the bar moves only at 9600000, 12000000 and 14400000, to 96, 98 and 99. It
// stays at 99 even for the largest 64-bit count, so 100 is left for the finished download and a
// huge count must not overflow.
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
