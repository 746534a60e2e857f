/*
 * The first non-empty variable decides alone: LC_ALL=en_US with LANG=ko_KR gives false, and so
 * does a longer code such as kok.
 */
#include "patcher/PatchLanguage.h"

#include <cstdlib>
#include <string_view>

bool IsKoreanSystem() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (!value || !*value) continue;
        std::string_view locale(value);
        return locale.substr(0, 2) == "ko" && (locale.size() == 2 || locale[2] == '_' || locale[2] == '.' || locale[2] == '@');
    }
    return false;
}
