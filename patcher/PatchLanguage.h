#pragma once

// Korean texts on a Korean system: the first set of LC_ALL, LC_MESSAGES and LANG names
// the Korean language (ko, ko_KR, ko_KP, with any code set).
bool IsKoreanSystem();
