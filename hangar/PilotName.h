#pragma once
#include <string>

// Pilot names: game bytes (KS X 1001 or ASCII) in memory and in the files, UTF-8 in the names
// of the profile files on disk.

// 1 when the text holds a character a file name may not: \ / : * ? " < > |
int hasForbiddenNameChar(const char* text);

// Whether a name read from the save folder could have been typed: not blank, no forbidden or
// control character, at most kPilotNameLimit bytes.
bool isUsablePilotName(const std::string& name);

// The profile file's name for a pilot, false when the name has no UTF-8 form.
bool profileFileNameOf(const char* pilotName, std::string& fileName);

// Whether a file of the save folder is a profile file by its name: it ends in ".qvs", in any case.
bool isProfileFileName(const std::string& fileName);

// The pilot a file of the save folder names: its name without the extension ".qvs" (in any
// case), in game bytes. False for other files and for names that are not usable.
bool pilotNameOfFile(const std::string& fileName, std::string& pilotName);
