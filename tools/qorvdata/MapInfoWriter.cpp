/*
 * Turns the map table source into the bytes of mapinfo.dat and makes seeds in the same format.
 * readMapInfoSource checks the numbering, converts the texts and wraps each description;
 * buildMapInfo then checks sizes and appends the complemented fields after the header and count.
 * writeMapInfo runs the two in that order and writes nothing unless both succeed. mapInfoSeeds
 * calls buildMapInfo directly, so its descriptions are not wrapped.
 */
#include "MapInfoWriter.h"

#include <cstdio>
#include <cstring>

#include "Registry.h"
#include "engine/ByteOrder.h"
#include "TableSource.h"
#include "shell/MapInfo.h"

namespace qorvdata {
namespace {

// 'A' (65) becomes 190. Bytes past the text stay 0, the complement of 255, which marks its end.
// The text must not be longer than size, as the loop does not check; buildMapInfo does so
// beforehand.
std::string invertedField(const std::string& text, size_t size) {
    std::string field(size, '\0');
    for (size_t i = 0; i < text.size(); ++i) field[i] = static_cast<char>(255 - static_cast<uint8_t>(text[i]));
    return field;
}

}  // namespace

// Fills each line with as many words as fit. Empty text gives an empty result and true; after
// false, out may hold part of the text or too many lines.
bool wrapMapText(const std::string& text, std::string& out) {
    out.clear();
    std::string line;
    int lines = 0;
    size_t from = 0;
    while (from < text.size()) {
        size_t end = text.find(' ', from);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(from, end - from);
        from = end + 1;
        // Repeated blanks give empty words; skipping them leaves one blank between words.
        if (word.empty()) continue;
        // The 1 is the joining blank: a line of 25 takes a word of 3 (29 in all), but a word of 4
        // would make 30 and starts a new line.
        if (!line.empty() && line.size() + 1 + word.size() > kMapTextLineChars) {
            // The old count decides the bar, so the first line gets none and each later one is
            // preceded by it.
            out += (lines++ ? "|" : "") + line;
            line.clear();
        }
        if (word.size() > kMapTextLineChars) return false;
        line += (line.empty() ? "" : " ") + word;
    }
    if (!line.empty()) out += (lines++ ? "|" : "") + line;
    return lines <= kMapTextLines;
}

// On failure out keeps the header, the count and the maps before the bad one, so callers must drop
// it.
bool buildMapInfo(const std::vector<MapInfoSource>& maps, std::string& out, std::string& error) {
    out.assign(kMapInfoHeaderSize, '\0');
    std::memcpy(&out[0], kMapInfoHeader, std::strlen(kMapInfoHeader));
    out[kMapInfoMarkOffset] = static_cast<char>(kMapInfoMark);
    unsigned char count[4];
    storeU32(count, static_cast<uint32_t>(maps.size()));
    out.append(reinterpret_cast<const char*>(count), 4);
    for (size_t i = 0; i < maps.size(); ++i) {
        const MapInfoSource& m = maps[i];
        // A 0xff byte would read back as the end of the text.
        bool badByte = m.name.find('\xff') != std::string::npos || m.description.find('\xff') != std::string::npos;
        // These checks must precede invertedField, which relies on the sizes. An empty description
        // passes and becomes a field of zeros.
        if (m.name.empty() || m.name.size() > kMapInfoNameSize || m.description.size() > kMapInfoDescriptionSize ||
            badByte || m.name.find('\0') != std::string::npos) {
            error = "map " + std::to_string(i) + ": name of 1-32 bytes and description of at most 80 expected";
            return false;
        }
        out += invertedField(m.name, kMapInfoNameSize);
        out += invertedField(m.description, kMapInfoDescriptionSize);
    }
    return true;
}

bool readMapInfoSource(const std::string& text, std::vector<MapInfoSource>& out, std::string& error) {
    std::vector<SourceRow> rows;
    if (!readTableSource(text, 3, rows, error)) return false;
    out.clear();
    for (const SourceRow& row : rows) {
        int index = 0;
        if (!sourceInt(row, 0, index, error)) return false;
        MapInfoSource m;
        // The next index must equal the number of maps read so far: after 0 and 1 only 2 is
        // accepted, so gaps and duplicates both fail.
        if (index != static_cast<int>(out.size()) || !toGameText(row.fields[1], false, m.name, error) ||
            !toGameText(row.fields[2], false, m.description, error)) {
            error = "line " + std::to_string(row.line) + ": maps must be numbered in order, in ASCII";
            return false;
        }
        std::string wrapped;
        // A bar in the source would act as a line break that wrapMapText does not count, so it is
        // refused before wrapping. A wrapped text has at most 29 + 1 + 29 = 59 bytes.
        if (m.description.find('|') != std::string::npos || !wrapMapText(m.description, wrapped)) {
            error = "line " + std::to_string(row.line) + ": the text must fit " + std::to_string(kMapTextLines) +
                    " lines of " + std::to_string(kMapTextLineChars) + " characters";
            return false;
        }
        m.description = wrapped;
        out.push_back(m);
    }
    return true;
}

namespace {

bool writeMapInfo(const GameContext& context) {
    std::string path = context.contentDir + "/tables/maps.txt";
    std::string source, bytes, error;
    std::vector<MapInfoSource> maps;
    if (!readFile(path, source)) {
        std::fprintf(stderr, "qorvdata: cannot read %s\n", path.c_str());
        return false;
    }
    if (!readMapInfoSource(source, maps, error) || !buildMapInfo(maps, bytes, error)) {
        std::fprintf(stderr, "qorvdata: %s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    return writeFile(context.outDir + "/initdata/mapinfo.dat", bytes);
}

bool mapInfoSeeds(const std::string& dir) {
    std::string two, none, error;
    // The second map fills both fields to their limits. Its 80 letters without a blank would fail
    // wrapMapText, hence the direct call.
    if (!buildMapInfo({{"Dunes   ", "Sand and wind"}, {std::string(32, 'n'), std::string(80, 'd')}}, two, error) ||
        !buildMapInfo({}, none, error))
        return false;
    return writeFile(dir + "/two.dat", two) && writeFile(dir + "/none.dat", none) &&
           writeFile(dir + "/truncated.dat", two.substr(0, two.size() - 5));
}

QORVDATA_REGISTER(GameStep{20, "map information", writeMapInfo});
QORVDATA_REGISTER(SeedMaker{"mapinfo", mapInfoSeeds});

}  // namespace
}  // namespace qorvdata
