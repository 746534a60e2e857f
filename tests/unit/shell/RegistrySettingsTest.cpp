/*
 * Checks how settings move between the registry store and the shell's globals: which defaults are
 * written, which values are clamped or refused, and when a message is shown. Each test works on
 * its own registry file in a temporary directory, chosen through the QORV_REGISTRY environment
 * variable. The tests prepare keys with the platform calls, run readCharacterSettings,
 * readServerSelection or writeEndMode, and then compare both the globals and the stored bytes.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/base/GamePath.h"
#include "platform/base/MessageBox.h"
#include "platform/registry/RegistryStore.h"
#include "shell/RegistrySettings.h"
#include "shell/ServerSelection.h"
#include "tests/support/ErrorCapture.h"
#include "tests/support/TempDir.h"

using platform::RegistryKey;
using platform::RegistryStatus;

namespace {

class RegistrySettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("QORV_REGISTRY");
        hadOld_ = old != nullptr;
        // Copied into a string, because the pointer from getenv may no longer be valid once setenv
        // changes the variable.
        if (old) old_ = old;
        ::setenv("QORV_REGISTRY", dir_.file("registry.ini").c_str(), 1);
    }
    // A variable that was not set before is removed, which is different from leaving it set to an
    // empty text.
    void TearDown() override {
        if (hadOld_)
            ::setenv("QORV_REGISTRY", old_.c_str(), 1);
        else
            ::unsetenv("QORV_REGISTRY");
    }
    // Also used on a key that already exists: the clamp table calls it once per case on the same
    // file and keeps the values stored before.
    RegistryKey create(const char* path) {
        RegistryKey key;
        EXPECT_EQ(platform::createRegistryKey(path, key, nullptr), RegistryStatus::ok);
        return key;
    }
    static uint32_t dword(const RegistryKey& key, const char* name) {
        // A value that is missing or cannot be read leaves this pattern in place, so it cannot be
        // mistaken for a stored 0.
        uint32_t v = 0xdeadbeef, size = 4;
        platform::queryRegistryValue(key, name, nullptr, &v, &size);
        return v;
    }
    static std::string bytes(const RegistryKey& key, const char* name) {
        char buffer[128];
        uint32_t size = sizeof buffer;
        if (platform::queryRegistryValue(key, name, nullptr, buffer, &size) != RegistryStatus::ok) return "<none>";
        // Built with the stored size, so padding and terminators take part in the comparison.
        return std::string(buffer, size);
    }
    // Fills the text up with zero bytes to the field's size, the form in which default texts are
    // written.
    static std::string padded(const char* text, size_t size) {
        std::string s(text);
        s.resize(size, '\0');
        return s;
    }
    TempDir dir_;
    std::string old_;
    bool hadOld_ = false;
};

}  // namespace

TEST_F(RegistrySettingsTest, FirstStartCreatesTheCharacterKeyWithDefaults) {
    readCharacterSettings();
    EXPECT_STREQ(ladderAccountName, "QorvPlayer");
    EXPECT_STREQ(registryRoomSettings.roomTitle, "Qorv Ladder Game");
    EXPECT_EQ(registryRoomSettings.roomFragLimit, 10);
    EXPECT_EQ(registryRoomSettings.maxPlayers, 8);

    RegistryKey key;
    ASSERT_EQ(platform::openRegistryKey(kCharacterKey, key), RegistryStatus::ok);
    // The whole 30-byte field is stored, not just the ten letters and their terminator.
    EXPECT_EQ(bytes(key, "Name"), padded("QorvPlayer", 30));
    EXPECT_EQ(bytes(key, "GameName"), padded("Qorv Ladder Game", 32));
    EXPECT_EQ(dword(key, "Map"), 0u);
    EXPECT_EQ(dword(key, "PlayerNum"), 8u);
    EXPECT_EQ(dword(key, "GameType"), 0u);
    EXPECT_EQ(dword(key, "FlagLimit"), 10u);
    EXPECT_EQ(dword(key, "TimeLimit"), 10u);
    EXPECT_EQ(dword(key, "Customize"), 0u);
}

// Stores one value at a time and reads the settings again. The two limits move to the nearer end
// of 5 to 30, while a bad GameType or Map becomes 0 and a PlayerNum of 17 becomes 8.
TEST_F(RegistrySettingsTest, ClampTable) {
    struct Case {
        const char* value;
        uint32_t stored;
        int expected;
        uint32_t storedAfter;  // clamps never write back
    };
    const Case cases[] = {
        {"FlagLimit", 0, 5, 0},      {"FlagLimit", 255, 30, 255}, {"FlagLimit", 17, 17, 17},
        {"TimeLimit", 4, 5, 4},      {"TimeLimit", 31, 30, 31},   {"TimeLimit", 0x105, 5, 0x105},  // low byte 5
        {"GameType", 12, 0, 12},     {"GameType", 11, 11, 11},    {"GameType", 0xff, 0, 0xff},     // -1
        {"Map", 22, 0, 22},          {"Map", 21, 21, 21},         {"Map", 0x80, 0, 0x80},          // -128
        {"PlayerNum", 17, 8, 17},    {"PlayerNum", 0, 0, 0},      {"Customize", 7, 7, 7},
    };
    for (const Case& c : cases) {
        RegistryKey key = create(kCharacterKey);
        // The first read writes the missing values, so the one set next is the only value changed
        // for this case.
        readCharacterSettings();  // complete the key
        ASSERT_EQ(platform::setRegistryDword(key, c.value, c.stored), RegistryStatus::ok);
        readCharacterSettings();
        const RoomSettings& r = registryRoomSettings;
        int got = std::strcmp(c.value, "FlagLimit") == 0   ? r.roomFragLimit
                  : std::strcmp(c.value, "TimeLimit") == 0 ? r.roomTimeLimit
                  : std::strcmp(c.value, "GameType") == 0  ? r.roomGameType
                  : std::strcmp(c.value, "Map") == 0       ? r.mapIndex
                  : std::strcmp(c.value, "PlayerNum") == 0 ? r.maxPlayers
                                                           : r.roomCustomize;
        EXPECT_EQ(got, c.expected) << c.value << " " << c.stored;
        // The registry keeps the bad number, so the clamp has to work again on each read.
        EXPECT_EQ(dword(key, c.value), c.storedAfter) << c.value << " " << c.stored;
    }
}

// Mixes values that are too long, of the wrong type, missing and good in one key, to show that
// each is judged by itself: a bad one gets its default and the good ones beside it stay.
TEST_F(RegistrySettingsTest, UnreadableValuesAreRewrittenWithTheDefault) {
    RegistryKey key = create(kCharacterKey);
    std::string thirty(30, 'n');  // 30 characters and the terminator do not fit the 30-byte field
    ASSERT_EQ(platform::setRegistryString(key, "Name", thirty.c_str(), 31), RegistryStatus::ok);
    // Five bytes are less than the field holds. A rewrite would pad them to 32, so the size shows
    // below that the value was only read.
    ASSERT_EQ(platform::setRegistryString(key, "GameName", "Mine", 5), RegistryStatus::ok);
    ASSERT_EQ(platform::setRegistryString(key, "Map", "x", 2), RegistryStatus::ok);  // wrong type
    ASSERT_EQ(platform::setRegistryDword(key, "GameType", 3), RegistryStatus::ok);
    readCharacterSettings();
    EXPECT_STREQ(ladderAccountName, "QorvPlayer");
    EXPECT_EQ(bytes(key, "Name"), padded("QorvPlayer", 30));
    EXPECT_STREQ(registryRoomSettings.roomTitle, "Mine");
    EXPECT_EQ(bytes(key, "GameName"), std::string("Mine", 5));  // read, not rewritten
    EXPECT_EQ(dword(key, "Map"), 0u);
    EXPECT_EQ(registryRoomSettings.roomGameType, 3);
    EXPECT_EQ(dword(key, "FlagLimit"), 10u);  // missing: written

    // A name that fills the field without its terminator keeps all 30 characters, terminated.
    ASSERT_EQ(platform::setRegistryString(key, "Name", thirty.c_str(), 30), RegistryStatus::ok);
    readCharacterSettings();
    // The 30 characters and a terminator need 31 bytes, so the global must be larger than the
    // registry field.
    EXPECT_EQ(std::string(ladderAccountName), thirty);
}

TEST_F(RegistrySettingsTest, DamagedStoreKeepsTheDefaultsAndTheFile) {
    // The second line is neither a section nor a name with a value, so the store cannot be parsed.
    const std::string text = "[SOFTWARE\\QorvArena\\Character]\nbroken line\n";
    ASSERT_TRUE(platform::writeFileAtomically(dir_.file("registry.ini"), text.data(), text.size()));
    // An earlier name is put in first, so that the default seen afterwards must come from this
    // read.
    std::strcpy(ladderAccountName, "old");
    readCharacterSettings();
    EXPECT_STREQ(ladderAccountName, "QorvPlayer");
    std::string after;
    ASSERT_TRUE(platform::readWholeFile(dir_.file("registry.ini"), after));
    // A damaged file is left byte for byte as it was. Writing the defaults would have replaced
    // whatever could still be recovered from it.
    EXPECT_EQ(after, text);
}

TEST_F(RegistrySettingsTest, ServerSelectionIsReadAndTerminated) {
    RegistryKey key = create(kSelectServerKey);
    // 49 letters and the terminator fill the 50-byte field exactly.
    std::string ladder(49, 'l');
    ASSERT_EQ(platform::setRegistryString(key, "TcpDNS", "game.local", 11), RegistryStatus::ok);
    ASSERT_EQ(platform::setRegistryString(key, "LadderDNS", ladder.c_str(), 50), RegistryStatus::ok);
    ASSERT_EQ(platform::setRegistryDword(key, "TcpPort", 27015), RegistryStatus::ok);
    ASSERT_EQ(platform::setRegistryDword(key, "LadderPort", 27016), RegistryStatus::ok);
    // Clearing first keeps results of an earlier read from passing for this one, which matters
    // below, where refused values must show as empty or 0.
    clearServerSelection();
    ASSERT_TRUE(readServerSelection(2));
    EXPECT_STREQ(serverSelection.tcpHost, "game.local");
    EXPECT_EQ(std::string(serverSelection.ladderHost), ladder);  // longer than TcpDNS, read in full
    EXPECT_EQ(serverSelection.tcpPort, 27015u);
    EXPECT_EQ(serverSelection.ladderPort, 27016u);

    // 50 bytes without a terminator are cut to stay a terminated text; 51 bytes do not fit.
    std::string fifty(50, 'x');
    ASSERT_EQ(platform::setRegistryString(key, "TcpDNS", fifty.c_str(), 50), RegistryStatus::ok);
    ASSERT_EQ(platform::setRegistryString(key, "LadderDNS", (fifty + "y").c_str(), 51), RegistryStatus::ok);
    // A port stored as text has the wrong type. It stays 0, and the read as a whole still
    // succeeds.
    ASSERT_EQ(platform::setRegistryString(key, "TcpPort", "1", 2), RegistryStatus::ok);
    clearServerSelection();
    ASSERT_TRUE(readServerSelection(2));
    // The last of the 50 bytes gives way to the terminator, which leaves 49 letters.
    EXPECT_EQ(std::string(serverSelection.tcpHost), std::string(49, 'x'));
    EXPECT_STREQ(serverSelection.ladderHost, "");
    EXPECT_EQ(serverSelection.tcpPort, 0u);
}

TEST_F(RegistrySettingsTest, MissingServerSelectionShowsTheMessage) {
    struct Case {
        int language;
        const char* utf8;
    };
    const Case cases[] = {
        {2, "     Cannot find Server list.\nSelect Game server in QorvPlay.exe"},
        {1, "     게임서버를 선택하지 않았습니다.\nQorvPlay.exe를 실행후 게임서버를 먼저 선택해 주십시오"},
    };
    for (const Case& c : cases) {
        // Created inside the loop, so that each language starts with no boxes recorded and must
        // show exactly one.
        ErrorCapture capture;
        EXPECT_FALSE(readServerSelection(c.language));
        ASSERT_EQ(capture.boxes().size(), 1u);
        EXPECT_EQ(capture.boxes()[0].header, "User Message ^_^;");
        // The box carries the text in the game's own encoding, so it is converted before it is
        // compared with the UTF-8 text.
        EXPECT_EQ(platform::gameTextToUtf8(capture.boxes()[0].message), c.utf8);
    }
}

TEST_F(RegistrySettingsTest, EndModeOnlyUnderAnExistingLauncherKey) {
    // Without the launcher's key the call must create nothing, neither the key nor the registry
    // file.
    writeEndMode(1);
    RegistryKey key;
    EXPECT_EQ(platform::openRegistryKey(kLauncherKey, key), RegistryStatus::notFound);
    EXPECT_FALSE(platform::gameFileExists(dir_.file("registry.ini")));

    key = create(kLauncherKey);
    writeEndMode(1);
    EXPECT_EQ(dword(key, "EndMode"), 1u);
    // Written over the 1, so the 0 read back cannot come from a value that was missing.
    writeEndMode(0);
    EXPECT_EQ(dword(key, "EndMode"), 0u);
}
