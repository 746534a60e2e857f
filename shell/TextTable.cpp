/*
 * Fills textTable from the message file of the chosen language. loadTextMessages reads the whole
 * file and parseTextMessages splits it into lines; skipped lines take no number, and the count
 * returned decides whether the table is complete.
 */
#include "shell/TextTable.h"

#include <cstring>
#include <string>

#include "platform/base/GamePath.h"
#include "shell/StartupTableFile.h"

TextTableLine textTable[kTextTableLines] = {};

int parseTextMessages(std::string_view text, TextTableLine* table, int capacity) {
    // The copies below stop at 127 bytes, so this zero fill also supplies each text's terminator.
    for (int i = 0; i < capacity; ++i) std::memset(table[i], 0, kTextTableLineSize);
    int count = 0;
    size_t start = 0;
    while (start < text.size() && count < capacity) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        // Removing the CR first lets a line of only CR LF count as empty.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.substr(0, 2) == "//") continue;
        size_t n = line.size() < kTextTableLineSize - 1 ? line.size() : kTextTableLineSize - 1;
        std::memcpy(table[count], line.data(), n);
        ++count;
    }
    return count;
}

bool loadTextMessages(const char* dataFolder, int language) {
    // The name is joined on without a separator, so a folder path has to end in one; null means
    // the working folder.
    std::string path = std::string(dataFolder ? dataFolder : "") + (language == 1 ? "msgkor.dat" : "msgeng.dat");
    std::string text;
    if (!platform::readWholeFile(path, text)) {
        reportStartupTableError("Text Message Data File Not Found", path, false);
        return false;
    }
    if (parseTextMessages(text, textTable, kTextTableLines) < kTextTableLinesUsed) {
        reportStartupTableError("Text Message Data File Not Found", path, true);
        return false;
    }
    return true;
}
