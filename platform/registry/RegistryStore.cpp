/*
 * Carries out the open, create, query and set calls on the settings file. A call loads the file
 * into a fresh RegistryFile and works on that copy; a change then goes through saveStore, which
 * formats the whole store and hands it to writeFileAtomically. An open RegistryKey holds only a
 * normalized path, so its section is looked up again at the next call. Failures to load or save
 * pass through fail, which keeps the reason for registryLastError.
 */
#include "platform/registry/RegistryStore.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

#include "platform/base/GamePath.h"

namespace platform {
namespace {

// 4 * 1048576 = 4194304 bytes; a larger file is treated as damaged, which bounds what is read into
// memory.
constexpr size_t kMaxFileSize = 4 << 20;

// A later success does not clear it, so it means something only after a damaged or writeFailed
// result.
std::string lastError;

void fail(const std::string& why) {
    lastError = why;
    // Said once per reason: the game asks the store several times at start-up.
    static std::set<std::string> said;
    if (said.insert(why).second) std::fprintf(stderr, "qorv: %s\n", why.c_str());
}

// A missing store is no failure: a query finds nothing in it and a change starts a new one. A
// damaged store stops the call before any save, so its file is not overwritten.
enum class Load { ok, missing, damaged };

Load loadStore(RegistryFile& store) {
    std::string path = registryFilePath();
    if (path.empty()) return Load::missing;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        // Only a file that is not there counts as an empty store. Other errors, such as denied
        // access, must not, or the next change would write a store without the old values.
        if (errno == ENOENT || errno == ENOTDIR) {
            store = RegistryFile();
            return Load::missing;
        }
        fail("settings store " + path + " cannot be read: " + std::strerror(errno));
        return Load::damaged;
    }
    std::string text;
    char buf[16384];
    size_t n;
    bool tooLarge = false;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        text.append(buf, n);
        if (text.size() > kMaxFileSize) {
            tooLarge = true;
            break;
        }
    }
    // fread returns 0 both at the end and on an error; ferror tells them apart and has to be asked
    // before fclose.
    bool readError = std::ferror(f) != 0;
    std::fclose(f);
    if (readError || tooLarge) {
        fail("settings store " + path + (tooLarge ? " is too large" : " cannot be read"));
        return Load::damaged;
    }
    std::string error;
    if (!store.parse(text, error)) {
        fail("settings store " + path + " is damaged (" + error + "); it is left unchanged");
        return Load::damaged;
    }
    return Load::ok;
}

// Makes the folders from the top down: for /a/b/c.ini first /a, then /a/b. One that already exists
// is no error, and new ones are open to their owner alone. A file in the root or without a slash
// needs none.
bool makeParentDirs(const std::string& file) {
    size_t slash = file.rfind('/');
    if (slash == std::string::npos || slash == 0) return true;
    std::string dir = file.substr(0, slash);
    for (size_t i = 1; i <= dir.size(); ++i) {
        if (i == dir.size() || dir[i] == '/') {
            std::string part = dir.substr(0, i);
            if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
        }
    }
    return true;
}

RegistryStatus saveStore(const RegistryFile& store) {
    std::string path = registryFilePath();
    if (path.empty()) {
        fail("no place for the settings store: neither QORV_REGISTRY, XDG_CONFIG_HOME nor HOME is set");
        return RegistryStatus::writeFailed;
    }
    std::string text = store.format();
    // A new store is for its owner alone; one that exists keeps its mode.
    if (!makeParentDirs(path) || !writeFileAtomically(path, text.data(), text.size(), 0600)) {
        fail("settings store " + path + " cannot be written: " + std::strerror(errno));
        return RegistryStatus::writeFailed;
    }
    return RegistryStatus::ok;
}

// Loads the store and finds the open key's section (null when it has none).
RegistryStatus loadKey(const RegistryKey& key, RegistryFile& store, RegistryKeyData*& data) {
    data = nullptr;
    if (!key.isOpen()) return RegistryStatus::invalid;
    Load load = loadStore(store);
    if (load == Load::damaged) return RegistryStatus::damaged;
    // data points into store, so it is good only while the caller keeps store and adds no key. A
    // missing file leaves store empty, which gives null with status ok.
    data = store.findKey(key.path());
    return RegistryStatus::ok;
}

RegistryStatus setValue(const RegistryKey& key, std::string_view name, uint32_t type, std::string bytes) {
    RegistryFile store;
    RegistryKeyData* data = nullptr;
    RegistryStatus status = loadKey(key, store, data);
    if (status != RegistryStatus::ok) return status;
    // A key removed by someone else since it was opened is written anew, as a handle would.
    if (!data) data = &store.addKey(key.path());
    RegistryFile::setValue(*data, name, type, std::move(bytes));
    return saveStore(store);
}

}  // namespace

// The first usable variable wins, and an empty one counts as unset. A relative XDG_CONFIG_HOME is
// passed over. With an empty result loading reports a missing store and saving fails.
std::string registryFilePath() {
    const char* named = std::getenv("QORV_REGISTRY");
    if (named && *named) return named;
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/') return std::string(config) + "/qorv/registry.ini";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.config/qorv/registry.ini";
    return {};
}

int removeRegistryStoreLeftovers() {
    const std::string path = registryFilePath();
    return path.empty() ? 0 : removeAtomicLeftoversOf(path);
}

std::string registryLastError() { return lastError; }

// Closing the key first means that a failed open leaves it closed; subKey must therefore not be a
// view of this key's own path.
RegistryStatus openRegistryKey(std::string_view subKey, RegistryKey& key) {
    key.close();
    std::string path;
    if (!RegistryFile::normalizeKeyPath(subKey, path)) return RegistryStatus::invalid;
    RegistryFile store;
    Load load = loadStore(store);
    if (load == Load::damaged) return RegistryStatus::damaged;
    // A key that only has keys below it opens too, although it has no section and so no values.
    if (load == Load::missing || !store.keyExists(path)) return RegistryStatus::notFound;
    key.path_ = path;
    return RegistryStatus::ok;
}

RegistryStatus createRegistryKey(std::string_view subKey, RegistryKey& key, bool* created) {
    key.close();
    if (created) *created = false;
    std::string path;
    if (!RegistryFile::normalizeKeyPath(subKey, path)) return RegistryStatus::invalid;
    RegistryFile store;
    Load load = loadStore(store);
    if (load == Load::damaged) return RegistryStatus::damaged;
    // A parent of existing keys is already there: no section is written for it and created stays
    // false.
    if (!store.keyExists(path)) {
        store.addKey(path);
        RegistryStatus saved = saveStore(store);
        // The key is opened, and created set, only after the save has worked.
        if (saved != RegistryStatus::ok) return saved;
        if (created) *created = true;
    }
    key.path_ = path;
    return RegistryStatus::ok;
}

RegistryStatus queryRegistryValue(const RegistryKey& key, std::string_view name, uint32_t* type, void* data,
                                  uint32_t* size) {
    // Without a size the room in the buffer is unknown.
    if (data && !size) return RegistryStatus::invalid;
    RegistryFile store;
    RegistryKeyData* section = nullptr;
    RegistryStatus status = loadKey(key, store, section);
    if (status != RegistryStatus::ok) return status;
    if (!section && !store.keyExists(key.path())) return RegistryStatus::notFound;
    const RegistryValue* value = section ? RegistryFile::findValue(*section, name) : nullptr;
    if (!value) return RegistryStatus::notFound;
    if (type) *type = value->type;
    uint32_t needed = static_cast<uint32_t>(value->data.size());
    // With neither data nor size the call tells only whether the value exists and what type it
    // has.
    if (!size) return RegistryStatus::ok;
    if (!data) {
        *size = needed;
        return RegistryStatus::ok;
    }
    // For a value of 12 bytes and a buffer of 10, size becomes 12 and the caller can try again
    // with enough room.
    if (*size < needed) {
        *size = needed;
        return RegistryStatus::moreData;
    }
    if (needed) std::memcpy(data, value->data.data(), needed);
    *size = needed;
    return RegistryStatus::ok;
}

// Null data with a size of 0 stores an empty string; null data with a size above 0 is refused.
RegistryStatus setRegistryString(const RegistryKey& key, std::string_view name, const void* data,
                                 uint32_t byteSize) {
    if (!data && byteSize) return RegistryStatus::invalid;
    std::string bytes = byteSize ? std::string(static_cast<const char*>(data), byteSize) : std::string();
    return setValue(key, name, kRegistryString, std::move(bytes));
}

RegistryStatus setRegistryDword(const RegistryKey& key, std::string_view name, uint32_t value) {
    // Lowest byte first, the order format expects: 10000 is 0x2710 and becomes 10 27 00 00.
    std::string bytes{static_cast<char>(value & 0xff), static_cast<char>((value >> 8) & 0xff),
                      static_cast<char>((value >> 16) & 0xff), static_cast<char>((value >> 24) & 0xff)};
    return setValue(key, name, kRegistryDword, std::move(bytes));
}

}  // namespace platform
