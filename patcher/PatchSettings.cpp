#include "patcher/PatchSettings.h"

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
