/*
 * Checks a registry kept in a text file, from the calls on keys and values down to the text
 * itself. The fixture redirects the store through an environment variable, so tests can act
 * through the platform calls and then read or replace the file behind their back. Other tests
 * cover the choice of the file's path from the environment and the in-memory format and parse
 * round trip. The variables are process-wide, so each test that changes them saves them first and
 * puts them back.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/base/GamePath.h"
#include "platform/registry/RegistryStore.h"
#include "tests/support/TempDir.h"

using platform::RegistryKey;
using platform::RegistryStatus;

namespace {

// Points the store at a file of a fresh folder and restores the environment afterwards.
class RegistryStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The text is copied before setenv runs, because the pointer from getenv need not stay
        // valid after the variable changes. hadOld_ keeps an unset variable apart from one set to
        // an empty text.
        const char* old = std::getenv("QORV_REGISTRY");
        hadOld_ = old != nullptr;
        if (old) old_ = old;
        // The folder "sub" does not exist yet, so unless writeText makes it first, the store's own
        // first save has to create it.
        file_ = dir_.file("sub/registry.ini");
        ::setenv("QORV_REGISTRY", file_.c_str(), 1);
    }
    void TearDown() override {
        if (hadOld_)
            ::setenv("QORV_REGISTRY", old_.c_str(), 1);
        else
            ::unsetenv("QORV_REGISTRY");
    }
    // Reads the file without the registry calls, so a test sees what was really saved and not what
    // a query would answer.
    std::string fileText() {
        std::string text;
        platform::readWholeFile(file_, text);
        return text;
    }
    // Puts text in place without the registry calls, as an editor would. The folder is made first
    // because a test may call this before the store has saved anything.
    void writeText(const std::string& text) {
        std::filesystem::create_directories(dir_.file("sub"));
        ASSERT_TRUE(platform::writeFileAtomically(file_, text.data(), text.size()));
    }

    TempDir dir_;
    std::string file_;
    std::string old_;
    bool hadOld_ = false;
};

// Asks twice: the call without a buffer yields the size, the second fills a string of that size.
// Failures come back as marker texts, so a comparison in a test shows which of the two calls
// failed.
std::string queryBytes(const RegistryKey& key, const char* name, uint32_t* type = nullptr) {
    uint32_t size = 0;
    if (platform::queryRegistryValue(key, name, type, nullptr, &size) != RegistryStatus::ok) return "<missing>";
    std::string out(size, '\0');
    if (platform::queryRegistryValue(key, name, type, out.data(), &size) != RegistryStatus::ok) return "<failed>";
    out.resize(size);
    return out;
}

}  // namespace

TEST_F(RegistryStoreTest, CreateSetAndQueryThroughTheFile) {
    RegistryKey key;
    bool created = false;
    ASSERT_EQ(platform::createRegistryKey("SOFTWARE\\QorvArena\\Character", key, &created), RegistryStatus::ok);
    EXPECT_TRUE(created);
    // Every byte value occurs once, zero, quote, backslash and line breaks included, so the value
    // survives only if the file escapes what its own syntax uses.
    std::string bytes;
    for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
    ASSERT_EQ(platform::setRegistryString(key, "Name", bytes.data(), static_cast<uint32_t>(bytes.size())),
              RegistryStatus::ok);
    ASSERT_EQ(platform::setRegistryDword(key, "Map", 0xfffffffeu), RegistryStatus::ok);

    // A second handle, other spellings: keys and value names are case-blind.
    RegistryKey again;
    // created still holds true from the first call, so the check below also proves that the call
    // writes false for an existing key.
    ASSERT_EQ(platform::createRegistryKey("software\\qorvarena\\CHARACTER", again, &created), RegistryStatus::ok);
    EXPECT_FALSE(created);
    uint32_t type = 0;
    EXPECT_EQ(queryBytes(again, "NAME", &type), bytes);
    EXPECT_EQ(type, platform::kRegistryString);
    // size counts bytes and goes both ways: the room in the buffer on entry, the stored length on
    // return.
    uint32_t dword = 0, size = 4;
    ASSERT_EQ(platform::queryRegistryValue(again, "map", &type, &dword, &size), RegistryStatus::ok);
    EXPECT_EQ(type, platform::kRegistryDword);
    EXPECT_EQ(dword, 0xfffffffeu);

    // Replacing a value keeps one entry under its first spelling.
    ASSERT_EQ(platform::setRegistryDword(again, "MAP", 3), RegistryStatus::ok);
    std::string text = fileText();
    EXPECT_NE(text.find("[SOFTWARE\\QorvArena\\Character]"), std::string::npos);
    EXPECT_NE(text.find("\"Map\"=dword:00000003"), std::string::npos);
    // This search is case-sensitive, so it would find a second entry, or a renamed one, under the
    // later spelling.
    EXPECT_EQ(text.find("MAP"), std::string::npos);
}

TEST_F(RegistryStoreTest, QuerySizeRules) {
    RegistryKey key;
    ASSERT_EQ(platform::createRegistryKey("K", key, nullptr), RegistryStatus::ok);
    ASSERT_EQ(platform::setRegistryString(key, "Ten", "0123456789", 10), RegistryStatus::ok);  // no terminator

    struct Case {
        uint32_t bufferSize;
        bool withBuffer;
        RegistryStatus status;
        uint32_t sizeAfter;
        bool copied;
    };
    // With room for 9 of the 10 bytes the answer is moreData, size becomes 10 and the buffer stays
    // untouched, so a caller can enlarge it and ask again. With room for 50, size shrinks to the
    // 10 bytes really stored.
    const Case cases[] = {
        {0, false, RegistryStatus::ok, 10, false},    // size asked only
        {9, true, RegistryStatus::moreData, 10, false},
        {10, true, RegistryStatus::ok, 10, true},
        {50, true, RegistryStatus::ok, 10, true},
    };
    for (const Case& c : cases) {
        // The filler makes a partial copy visible, and the byte at index 10 would show a
        // terminator added after the ten stored characters.
        char buffer[64];
        std::memset(buffer, '#', sizeof buffer);
        uint32_t size = c.bufferSize;
        uint32_t type = 0;
        EXPECT_EQ(platform::queryRegistryValue(key, "Ten", &type, c.withBuffer ? buffer : nullptr, &size), c.status)
            << c.bufferSize;
        EXPECT_EQ(size, c.sizeAfter) << c.bufferSize;
        EXPECT_EQ(std::string(buffer, 10), c.copied ? "0123456789" : std::string(10, '#')) << c.bufferSize;
        EXPECT_EQ(buffer[10], '#') << "nothing past the stored bytes";
    }
    char buffer[4];
    // A buffer without a size says nothing about its room, so the call is refused.
    EXPECT_EQ(platform::queryRegistryValue(key, "Ten", nullptr, buffer, nullptr), RegistryStatus::invalid);
    uint32_t size = 4;
    EXPECT_EQ(platform::queryRegistryValue(key, "Missing", nullptr, buffer, &size), RegistryStatus::notFound);
}

TEST_F(RegistryStoreTest, OpenFindsOnlyExistingKeys) {
    RegistryKey key;
    EXPECT_EQ(platform::openRegistryKey("SOFTWARE\\QorvArena\\Launcher", key), RegistryStatus::notFound);
    EXPECT_FALSE(key.isOpen());
    ASSERT_EQ(platform::createRegistryKey("SOFTWARE\\QorvArena\\Character", key, nullptr), RegistryStatus::ok);
    // key holds an open key by now; the lookup must still fail and not answer from the old handle.
    EXPECT_EQ(platform::openRegistryKey("SOFTWARE\\QorvArena\\Launcher", key), RegistryStatus::notFound);
    // A key above a stored one exists, as intermediate keys did.
    EXPECT_EQ(platform::openRegistryKey("Software\\QorvArena", key), RegistryStatus::ok);
    // This path is a prefix of the stored one as text, but it ends inside the name "QorvArena".
    // Parents therefore have to match by whole parts between backslashes.
    EXPECT_EQ(platform::openRegistryKey("SOFTWARE\\Qorv", key), RegistryStatus::notFound);
    EXPECT_EQ(platform::openRegistryKey("", key), RegistryStatus::invalid);
    // Brackets enclose the key lines of the file, and this path containing them is refused.
    EXPECT_EQ(platform::openRegistryKey("A\\[B]", key), RegistryStatus::invalid);
}

TEST_F(RegistryStoreTest, ReadsHandWrittenTextWithCrLfAndComments) {
    writeText(
        "; made by hand\r\n"
        "# another comment\r\n"
        "\r\n"
        "[SOFTWARE\\QorvArena\\SelectServer]\r\n"
        "\"TcpDNS\"=sz:\"127.0.0.1\\x00\"\r\n"
        "\"TcpPort\"=dword:00002710\r\n"
        "\"Odd \\\"name\\\\\"=type(3):\"\\x01\\xff\"\r\n");
    RegistryKey key;
    ASSERT_EQ(platform::openRegistryKey("SOFTWARE\\QorvArena\\SelectServer", key), RegistryStatus::ok);
    // The escaped zero counts as data: nine characters and the zero make 10 bytes, hence the
    // explicit length.
    EXPECT_EQ(queryBytes(key, "TcpDNS"), std::string("127.0.0.1\0", 10));
    uint32_t port = 0, size = 4;
    ASSERT_EQ(platform::queryRegistryValue(key, "TcpPort", nullptr, &port, &size), RegistryStatus::ok);
    // The dword digits are hexadecimal: 0x2710 is 10000.
    EXPECT_EQ(port, 10000u);
    uint32_t type = 0;
    // In the file the quote and the backslash of this name are escaped. The query uses the plain
    // characters, and the case of the letters still does not matter.
    EXPECT_EQ(queryBytes(key, "odd \"NAME\\", &type), "\x01\xff");
    EXPECT_EQ(type, 3u);
}

// Damage anywhere in the file makes the whole store unusable: even a create for an unrelated key
// fails, because saving it would mean rewriting text that could not be read.
TEST_F(RegistryStoreTest, DamagedFileIsAnErrorAndIsLeftAlone) {
    const char* damaged[] = {
        "\"v\"=dword:00000001\n",                 // value before any key
        "[K]\n\"v\"=dword:1\n",                   // short dword
        "[K]\n\"v\"=sz:\"open\n",                 // unterminated quote
        "[K]\n\"v\"=sz:\"\\q\"\n",                // unknown escape
        "[K]\n\"v\"=sz:\"\\x4\"\n",               // half an escape
        "[K]\n\"v\"=float:\"1\"\n",               // unknown type
        "[K]\n\"v\"=type(99999999999):\"\"\n",    // type number too large
        "[K\n",                                   // unclosed key
        "[]\n",                                   // empty key path
        "[K]\nv=sz:\"x\"\n",                      // unquoted name
        "[K]\n\"v\"=sz:\"x\" trailing\n",         // text after the value
    };
    for (const char* text : damaged) {
        writeText(text);
        // A new handle for each text, so isOpen below speaks only of these two calls.
        RegistryKey key;
        EXPECT_EQ(platform::openRegistryKey("K", key), RegistryStatus::damaged) << text;
        // Create is the call that would normally save, so it is the one that puts the file's
        // content to the test.
        EXPECT_EQ(platform::createRegistryKey("Other", key, nullptr), RegistryStatus::damaged) << text;
        EXPECT_FALSE(key.isOpen());
        EXPECT_EQ(fileText(), text) << "a damaged store is never overwritten";
        EXPECT_NE(platform::registryLastError().find("damaged"), std::string::npos) << text;
    }
    // An open handle meets a file damaged later: its writes fail and change nothing.
    writeText("[K]\n");
    // The key is opened while the file is still good. Both calls after the replacement must notice
    // the new content, so an open handle does not spare the store from looking at the file again.
    RegistryKey key;
    ASSERT_EQ(platform::openRegistryKey("K", key), RegistryStatus::ok);
    writeText("[K]\ngarbage\n");
    EXPECT_EQ(platform::setRegistryDword(key, "v", 1), RegistryStatus::damaged);
    uint32_t v = 0, size = 4;
    EXPECT_EQ(platform::queryRegistryValue(key, "v", nullptr, &v, &size), RegistryStatus::damaged);
    EXPECT_EQ(fileText(), "[K]\ngarbage\n");
}

TEST(RegistryFilePath, EnvironmentChoosesTheFile) {
    // A null field means the variable is unset and "" that it is set but empty. For QORV_REGISTRY
    // both lead on to the next choice.
    struct Env {
        const char* registry;
        const char* xdg;
        const char* home;
        const char* expected;
    };
    const Env cases[] = {
        {"/tmp/r.ini", "/x", "/h", "/tmp/r.ini"},
        {nullptr, "/x", "/h", "/x/qorv/registry.ini"},
        {nullptr, "relative", "/h", "/h/.config/qorv/registry.ini"},  // a relative XDG value is ignored
        {nullptr, nullptr, "/h", "/h/.config/qorv/registry.ini"},
        {"", nullptr, "/h", "/h/.config/qorv/registry.ini"},
        {nullptr, nullptr, nullptr, ""},
    };
    // The order must match the values array in the loop below, since both are indexed by the same
    // i.
    const char* names[] = {"QORV_REGISTRY", "XDG_CONFIG_HOME", "HOME"};
    std::string saved[3];
    bool had[3];
    for (int i = 0; i < 3; ++i) {
        const char* v = std::getenv(names[i]);
        had[i] = v != nullptr;
        if (v) saved[i] = v;
    }
    for (const Env& e : cases) {
        const char* values[] = {e.registry, e.xdg, e.home};
        for (int i = 0; i < 3; ++i) {
            if (values[i])
                ::setenv(names[i], values[i], 1);
            else
                ::unsetenv(names[i]);
        }
        // The checks in this loop are EXPECT, not ASSERT: a failing case does not leave the test
        // before the variables are restored. With none of the three set, the path is empty.
        EXPECT_EQ(platform::registryFilePath(), e.expected);
    }
    for (int i = 0; i < 3; ++i) {
        if (had[i])
            ::setenv(names[i], saved[i].c_str(), 1);
        else
            ::unsetenv(names[i]);
    }
}

TEST(RegistryFileText, FormatThenParseKeepsEverything) {
    // Works in memory only, so the fixture and its file are not needed.
    platform::RegistryFile file;
    auto& a = file.addKey("A\\B");
    // The length is given because the text holds a zero byte, at which a plain literal would end:
    // x, zero, quote, backslash, line feed and 0x80 make 6.
    platform::RegistryFile::setValue(a, "s", platform::kRegistryString, std::string("x\0\"\\\n\x80", 6));
    platform::RegistryFile::setValue(a, "", platform::kRegistryDword, std::string("\x01\x02\x03\x04", 4));
    // One byte under the dword type does not fill the eight digits of the dword form. Both the
    // type and the length of one byte must still come back, as checked below.
    platform::RegistryFile::setValue(a, "short dword", platform::kRegistryDword, "\x01");
    file.addKey("Empty");
    std::string text = file.format();
    platform::RegistryFile back;
    std::string error;
    ASSERT_TRUE(back.parse(text, error)) << error;
    // Equal text after a second format covers keys, names, types and data at once; the checks
    // after it make sure that the content itself is right and not merely stable.
    EXPECT_EQ(back.format(), text);
    ASSERT_NE(back.findKey("a\\b"), nullptr);
    auto* s = platform::RegistryFile::findValue(*back.findKey("a\\b"), "S");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->data, std::string("x\0\"\\\n\x80", 6));
    auto* shortDword = platform::RegistryFile::findValue(*back.findKey("A\\B"), "short dword");
    ASSERT_NE(shortDword, nullptr);
    EXPECT_EQ(shortDword->type, platform::kRegistryDword);
    EXPECT_EQ(shortDword->data, "\x01");
    EXPECT_TRUE(back.keyExists("EMPTY"));
}

TEST_F(RegistryStoreTest, TheStoreIsItsOwnersAloneAndKeepsTheModeItWasGiven) {
    RegistryKey key;
    ASSERT_EQ(platform::createRegistryKey("SOFTWARE\\QorvArena\\Game", key, nullptr), RegistryStatus::ok);
    // The mask keeps the permission bits and drops the file type. A missing file gives 0, which
    // matches none of the expected modes.
    auto modeOf = [&] {
        struct stat st {};
        return ::stat(file_.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0u;
    };
    EXPECT_EQ(modeOf(), 0600u) << "a new store";
    ASSERT_EQ(platform::setRegistryDword(key, "Volume", 80), RegistryStatus::ok);
    EXPECT_EQ(modeOf(), 0600u) << "saved again";
    ::chmod(file_.c_str(), 0640);
    // 0640 differs from the mode of a new store, so it can only remain if the save carries over
    // the mode of the file it finds.
    ASSERT_EQ(platform::setRegistryDword(key, "Volume", 90), RegistryStatus::ok);
    EXPECT_EQ(modeOf(), 0640u) << "the owner's own choice stays";
}

TEST_F(RegistryStoreTest, LeftoversOfStoppedSavesOfTheStoreAloneAreRemoved) {
    writeText("");
    // Both names have the same ending and differ only in the file they belong to, so matching by
    // the ending alone would remove one too many.
    const std::string mine = file_ + ".qorvtmp-Ab12Cd", other = dir_.file("sub/notes.ini.qorvtmp-Ab12Cd");
    for (const std::string& path : {mine, other}) {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
    }
    // The result is the number of files removed.
    EXPECT_EQ(platform::removeRegistryStoreLeftovers(), 1);
    EXPECT_FALSE(std::filesystem::exists(mine));
    EXPECT_TRUE(std::filesystem::exists(other));
    EXPECT_TRUE(std::filesystem::exists(file_));
}
