#include "patcher/PatchSettings.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/base/PatchToken.h"
#include "platform/registry/RegistryStore.h"

namespace {

// A value's bytes up to the first zero byte; false when missing or longer than maxBytes.
platform::RegistryStatus readText(std::string_view keyPath, std::string_view name, size_t maxBytes, std::string& out) {
    platform::RegistryKey key;
    platform::RegistryStatus status = platform::openRegistryKey(keyPath, key);
    if (status != platform::RegistryStatus::ok) return status;
    uint32_t size = 0;
    status = platform::queryRegistryValue(key, name, nullptr, nullptr, &size);
    if (status != platform::RegistryStatus::ok) return status;
    std::vector<char> data(size + 1, '\0');
    status = platform::queryRegistryValue(key, name, nullptr, data.data(), &size);
    if (status != platform::RegistryStatus::ok) return status;
    out.assign(data.data());
    return out.size() > maxBytes ? platform::RegistryStatus::moreData : platform::RegistryStatus::ok;
}

std::string settingOr(std::string_view name, const char* fallback) {
    std::string value;
    if (readText(platform::kPatchSettingsKey, name, 4096, value) == platform::RegistryStatus::ok && !value.empty())
        return value;
    return fallback;
}

}  // namespace

InstallDirRead readInstallDirValue(std::string& dir) {
    dir.clear();
    platform::RegistryKey key;
    if (platform::openRegistryKey(kInstallDirKey, key) != platform::RegistryStatus::ok)
        return InstallDirRead::keyMissing;
    std::string value;
    platform::RegistryStatus status = readText(kInstallDirKey, "", kInstallDirMax, value);
    // A key without a default value gives an empty directory, as the installer's store did.
    if (status == platform::RegistryStatus::notFound) return InstallDirRead::ok;
    if (status != platform::RegistryStatus::ok) return InstallDirRead::unusable;
    dir = value;
    return InstallDirRead::ok;
}

std::string readPatchToken() { return settingOr(platform::kPatchTokenValue, platform::kPatchTokenDefault); }

std::string readPatchServer() { return settingOr(platform::kPatchServerValue, kPatchServerDefault); }

namespace {

// A positive number under the patcher's settings key, a dword or a decimal string; zero when
// missing or not such a number.
uint64_t readSettingNumber(const char* name) {
    platform::RegistryKey key;
    if (platform::openRegistryKey(platform::kPatchSettingsKey, key) != platform::RegistryStatus::ok) return 0;
    uint32_t type = 0, size = 0;
    if (platform::queryRegistryValue(key, name, &type, nullptr, &size) != platform::RegistryStatus::ok || size == 0 ||
        size > 64)
        return 0;
    unsigned char data[65] = {};
    if (platform::queryRegistryValue(key, name, &type, data, &size) != platform::RegistryStatus::ok) return 0;
    uint64_t value = 0;
    if (type == platform::kRegistryDword && size == 4) {
        value = uint64_t(data[0]) | uint64_t(data[1]) << 8 | uint64_t(data[2]) << 16 | uint64_t(data[3]) << 24;
    } else {
        const char* text = reinterpret_cast<const char*>(data);
        char* end = nullptr;
        errno = 0;
        value = std::strtoull(text, &end, 10);
        if (end == text || errno != 0 || text[0] == '-') value = 0;
    }
    return value;
}

}  // namespace

uint64_t readMaxDownloadBytes() {
    // Zero or nonsense would mean no limit at all: the default stands instead.
    const uint64_t value = readSettingNumber(kMaxDownloadValue);
    return value > 0 ? value : kMaxDownloadDefault;
}

long readStallSeconds() {
    // Never zero, which would mean no stall time at all.
    const uint64_t value = readSettingNumber(kStallSecondsValue);
    return value > 0 && value <= 86400 ? static_cast<long>(value) : kStallSecondsDefault;
}
