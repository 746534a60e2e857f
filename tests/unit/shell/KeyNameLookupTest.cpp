// Key names are matched whole: a name read from qorv.cfg with a NUL byte inside names no key,
// however good the part before the NUL.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "shell/ConfigFile.h"
#include "shell/KeyNameTable.h"

using namespace std::string_literals;

namespace {
struct Lookup {
    std::string name;
    int code;
};

const Lookup kLookups[] = {
    {"F1", 59},        {"PGUP", 201},           {"SHIFT", 272},  // a virtual-key name only
    {"F1\0junk"s, -1},                                           // the name before the NUL is no match
    {"F1\0"s, -1},                                               // a NUL at the end is a byte of the name too
    {"\0F1"s, -1},     {"LEFT-BUTTON\0X"s, -1}, {"", -1},
};
}  // namespace

TEST(KeyNameLookup, TheWholeNameMustMatch) {
    for (const Lookup& l : kLookups) EXPECT_EQ(keyCodeFromName(l.name), l.code) << l.name.size() << " bytes";
}

// The fire binding's first key, written as each name in the file: a name that is none leaves the
// binding as it was (the default left button), as any unknown name does.
TEST(KeyNameLookup, AConfigurationNameWithANulLeavesTheBinding) {
    ConfigRecords defaults{};
    setDefaultConfig(defaults);
    const std::string file = formatConfig(defaults);
    const std::string line = "set_key fire1 LEFT-BUTTON\n";
    const size_t at = file.find(line);
    ASSERT_NE(at, std::string::npos);
    for (const Lookup& l : kLookups) {
        if (l.name.empty()) continue;  // an empty value is the file's own unbound key
        std::string text = file;
        text.replace(at, line.size(), "set_key fire1 " + l.name + "\n");
        ConfigRecords read{};
        setDefaultConfig(read);
        ASSERT_TRUE(parseConfig(text, read));
        EXPECT_EQ(read.keys.keys[2 * ACTION_FIRE], l.code >= 0 ? l.code : 250) << l.name.size() << " bytes";
    }
}
