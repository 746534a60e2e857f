#pragma once
#include <cstddef>
#include <string_view>

// A save that failed is told as two lines of the text table: what could not be saved, then
// why (from the errno of the write that failed).
inline constexpr int kNewPilotNotSavedLine = 191;
inline constexpr int kProfileNotSavedLine = 192;
inline constexpr int kSettingsNotSavedLine = 193;
inline constexpr int kPilotListNotSavedLine = 194;
inline constexpr int kRecordingNotSavedLine = 195;
inline constexpr int kNoSpaceLine = 196;
inline constexpr int kNotAllowedLine = 197;
inline constexpr int kWriteFailedLine = 198;

// The line that says why a write failed with this errno.
int writeFailureLine(int error);
// "<what> <why>" into out, cut to its size, never inside a Korean character.
void formatSaveFailure(char* out, size_t size, int whatLine, int error);
// The file and the system's words for the error on standard error, for the player's log.
void reportWriteFailure(std::string_view gamePath, int error);
// Both: the report, then the menus' notice box with the text. Unlike showNotice it lets a
// game-connect start go on: the game still runs, only the file was not written.
void showSaveFailure(int whatLine, int error, std::string_view gamePath);
