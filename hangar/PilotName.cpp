/*
 * Checks pilot names and converts them between the game's bytes in memory and the UTF-8 names of
 * profile files. profileFileNameOf goes from pilot to file, pilotNameOfFile goes back and accepts
 * a name only if it passes the same rules as a typed one.
 */
#include "hangar/PilotName.h"

#include <strings.h>

#include <cstring>

#include "hangar/ProfileFormat.h"
#include "platform/textinput/TextConversion.h"
#include "shell/BlankText.h"

namespace {
constexpr const char* kGameEncoding = "EUC-KR";
constexpr const char* kFileEncoding = "UTF-8";
constexpr const char* kProfileExtension = ".qvs";
constexpr size_t kExtensionLength = 4;
}  // namespace

int hasForbiddenNameChar(const char* text) { return std::strpbrk(text, "\\/:*?\"<>|") != nullptr; }

bool isUsablePilotName(const std::string& name) {
    if (name.empty() || name.size() > static_cast<size_t>(kPilotNameLimit)) return false;
    // Read as unsigned, since the bytes of Korean characters are above 127 and would be negative,
    // and so refused, as signed char.
    for (unsigned char c : name)
        if (c < 32 || c == 127) return false;
    return !isBlankText(name.c_str()) && !hasForbiddenNameChar(name.c_str());
}

bool profileFileNameOf(const char* pilotName, std::string& fileName) {
    std::string utf8;
    if (!platform::convertEncoding(kGameEncoding, kFileEncoding, pilotName, utf8)) return false;
    fileName = utf8 + kProfileExtension;
    return true;
}

bool isProfileFileName(const std::string& fileName) {
    // Strictly longer than the extension, so a file called just ".qvs" does not count as a pilot
    // without a name.
    return fileName.size() > kExtensionLength &&
           strcasecmp(fileName.c_str() + fileName.size() - kExtensionLength, kProfileExtension) == 0;
}

bool pilotNameOfFile(const std::string& fileName, std::string& pilotName) {
    if (!isProfileFileName(fileName)) return false;
    const std::string stem = fileName.substr(0, fileName.size() - kExtensionLength);
    std::string name, back;
    // Only a name that comes back to the same file name is the pilot's.
    if (!platform::convertEncoding(kFileEncoding, kGameEncoding, stem, name) ||
        !platform::convertEncoding(kGameEncoding, kFileEncoding, name, back) || back != stem)
        return false;
    if (!isUsablePilotName(name)) return false;
    // Written after the last test, so the caller's string is unchanged on false.
    pilotName = name;
    return true;
}
