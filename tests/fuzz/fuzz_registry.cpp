// The settings store's text parser: any bytes give a clear result, and what parses formats
// back to text that parses to the same store.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/registry/RegistryFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::RegistryFile file;
    std::string error;
    if (!file.parse(std::string_view(reinterpret_cast<const char*>(data), size), error)) return 0;
    std::string text = file.format();
    platform::RegistryFile again;
    if (!again.parse(text, error) || again.format() != text) std::abort();
    return 0;
}
