#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/registry/RegistryFile.h"

namespace platform {

// The per-user settings store that stands where HKEY_CURRENT_USER stood: keys with typed
// values kept in one text file (RegistryFile.h). The file is $QORV_REGISTRY when set, else
// $XDG_CONFIG_HOME/qorv/registry.ini, else ~/.config/qorv/registry.ini. Every call reads the
// file afresh, and every change rewrites it atomically, so other programs see it at once.
// Key paths are given below HKEY_CURRENT_USER, as "SOFTWARE\QorvArena\Character".

enum class RegistryStatus {
    ok,
    notFound,      // no such key or value
    moreData,      // the buffer is too small; the size holds the bytes needed
    invalid,       // bad arguments or a bad key path
    damaged,       // the store's file cannot be read or parsed; it is left as it is
    writeFailed,   // the store's file could not be written; it is left as it was
};

// An open key: only its path, as handles were. Closing is optional.
class RegistryKey {
public:
    bool isOpen() const { return !path_.empty(); }
    const std::string& path() const { return path_; }
    void close() { path_.clear(); }

private:
    friend RegistryStatus openRegistryKey(std::string_view, RegistryKey&);
    friend RegistryStatus createRegistryKey(std::string_view, RegistryKey&, bool*);
    std::string path_;
};

// Opens an existing key.
RegistryStatus openRegistryKey(std::string_view subKey, RegistryKey& key);

// Opens the key, creating it (and the store's file and folder) when missing; created tells
// which happened.
RegistryStatus createRegistryKey(std::string_view subKey, RegistryKey& key, bool* created);

// The value's type and bytes with the size rules of the original store:
// data null: only *size = bytes needed (ok); *size too small: moreData, *size = bytes needed,
// the buffer untouched; else the bytes are copied and *size = their count. type may be null.
// A string is returned exactly as set: terminated only when its writer counted the terminator.
RegistryStatus queryRegistryValue(const RegistryKey& key, std::string_view name, uint32_t* type, void* data,
                                  uint32_t* size);

// Stores byteSize bytes of data as a string value (the writer decides whether the terminator
// and any padding belong to it).
RegistryStatus setRegistryString(const RegistryKey& key, std::string_view name, const void* data,
                                 uint32_t byteSize);
RegistryStatus setRegistryDword(const RegistryKey& key, std::string_view name, uint32_t value);

// The file the calls use now.
std::string registryFilePath();

// Removes what stopped saves of the store left beside it; how many files.
int removeRegistryStoreLeftovers();

// The reason of the last damaged or writeFailed result, for a log line.
std::string registryLastError();

}  // namespace platform
