#pragma once

// The word the game passes as the patch downloader's whole command line, and where both
// programs look for a replacement of it. The registry value, when set and not empty, wins;
// the game and the downloader must read the same one.
namespace platform {

inline constexpr char kPatchTokenDefault[] = "qvpatch";

// Settings of the downloader under HKEY_CURRENT_USER.
inline constexpr char kPatchSettingsKey[] = "SOFTWARE\\QorvArena\\Patch";
inline constexpr char kPatchTokenValue[] = "Token";
inline constexpr char kPatchServerValue[] = "Server";

}  // namespace platform
