#pragma once
#include <cstdint>
#include <string>

// The installer keeps the install directory as the default value of this key.
inline constexpr char kInstallDirKey[] = "SOFTWARE\\QorvArena\\dstdir";
// Where the patch archive and list are fetched from, unless the store names another server;
// https, so that what is installed and then run comes from the server it names.
inline constexpr char kPatchServerDefault[] = "https://patch.qorv.example/";
// The install directory's longest text; a longer value is refused, never cut.
inline constexpr size_t kInstallDirMax = 255;

enum class InstallDirRead { ok, keyMissing, unusable };
// The key's default value, up to its first zero byte; unusable when it is longer than
// kInstallDirMax or the store cannot be read.
InstallDirRead readInstallDirValue(std::string& dir);

// The token the command line must be, and the patch server's base address: the store's
// values when set and not empty, else the defaults.
std::string readPatchToken();
std::string readPatchServer();

// The longest download the patcher takes when the server does not say a length: the value
// MaxDownloadBytes under the patcher's settings key (a number of bytes, a dword or a decimal
// string), else 1 GiB. An announced length past it is refused too.
inline constexpr char kMaxDownloadValue[] = "MaxDownloadBytes";
inline constexpr uint64_t kMaxDownloadDefault = uint64_t(1) << 30;
uint64_t readMaxDownloadBytes();

// How long a download may make no real progress (far below any line) before it is given up:
// the value StallSeconds under the patcher's settings key (a dword or a decimal string),
// else a minute.
inline constexpr char kStallSecondsValue[] = "StallSeconds";
inline constexpr long kStallSecondsDefault = 60;
long readStallSeconds();
