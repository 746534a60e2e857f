/*
 * Turns the text table of skirmish stages into skirmish.dat and makes small sample files of the
 * same format. The game step reads the text, readSkirmishSource checks it row by row into fixed
 * arrays of integers, and buildSkirmishInfo lays those out behind the header and count. The seed
 * maker skips the text and feeds made-up rows straight to buildSkirmishInfo. Both are hooked in by
 * the registrations at the end.
 */
#include "SkirmishWriter.h"

#include <cstdio>
#include <cstring>
#include <sstream>

#include "Registry.h"
#include "TableSource.h"

namespace qorvdata {
namespace {

// Up to eight character indices into the row at first (count before them).
bool readCharacters(const SourceRow& row, size_t field, SkirmishRow& r, int countAt, std::string& error) {
    // The list "4 0 7" stores the count 3, then 4, 0, 7 and five times -1, so unused places never
    // look like character 0.
    std::istringstream list(row.fields[field]);
    int count = 0, v = 0;
    for (int i = 0; i < 8; ++i) r.value[countAt + 1 + i] = -1;
    while (list >> v) {
        if (count >= 8 || v < 0 || v > 8) {
            error = "line " + std::to_string(row.line) + ": up to eight characters 0-8 expected";
            return false;
        }
        r.value[countAt + 1 + count++] = v;
    }
    // The loop stops at the end of the text or at a word such as "x"; just the first sets eof. An
    // empty field also ends there and gives a count of 0.
    if (!list.eof()) {
        error = "line " + std::to_string(row.line) + ": character indices expected";
        return false;
    }
    r.value[countAt] = count;
    return true;
}

}  // namespace

bool buildSkirmishInfo(const std::vector<SkirmishRow>& rows, std::string& out) {
    out.assign(kSkirmishHeaderSize, '\0');
    std::memcpy(&out[0], kSkirmishHeader, std::strlen(kSkirmishHeader));
    out.resize(kSkirmishCountOffset, '\0');
    appendInt32(out, static_cast<int32_t>(rows.size()));
    for (const SkirmishRow& r : rows)
        for (int32_t v : r.value) appendInt32(out, v);
    return true;
}

bool readSkirmishSource(const std::string& text, std::vector<SkirmishRow>& out, std::string& error) {
    std::vector<SourceRow> rows;
    if (!readTableSource(text, 6, rows, error)) return false;
    out.clear();
    for (const SourceRow& row : rows) {
        SkirmishRow r{};
        int stage = 0, type = 0, time = 0, frag = 0;
        if (!sourceInt(row, 0, stage, error) || !sourceInt(row, 1, type, error) || !sourceInt(row, 2, time, error) ||
            !sourceInt(row, 3, frag, error))
            return false;
        // The rows accepted so far give the number the next one must carry: the third row has to
        // say stage 2, so gaps, repeats and swaps are refused.
        if (stage != static_cast<int>(out.size()) || type < 0 || type > 14) {
            error = "line " + std::to_string(row.line) + ": stages in order with a game type 0-14 expected";
            return false;
        }
        r.value[0] = stage;
        r.value[SKIRMISH_GAME_TYPE] = type;
        r.value[SKIRMISH_TIME_LIMIT] = time;
        r.value[SKIRMISH_FRAG_LIMIT] = frag;
        if (!readCharacters(row, 4, r, SKIRMISH_BLUE_COUNT, error) ||
            !readCharacters(row, 5, r, SKIRMISH_RED_COUNT, error))
            return false;
        out.push_back(r);
    }
    return true;
}

namespace {

bool writeSkirmishInfo(const GameContext& context) {
    std::string path = context.contentDir + "/tables/skirmish.txt";
    std::string source, bytes, error;
    std::vector<SkirmishRow> rows;
    if (!readFile(path, source)) {
        std::fprintf(stderr, "qorvdata: cannot read %s\n", path.c_str());
        return false;
    }
    if (!readSkirmishSource(source, rows, error)) {
        std::fprintf(stderr, "qorvdata: %s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    buildSkirmishInfo(rows, bytes);
    return writeFile(context.outDir + "/initdata/skirmish.dat", bytes);
}

bool skirmishSeeds(const std::string& dir) {
    std::vector<SkirmishRow> rows(2);
    // Row 1 holds 100, 101, 102 and so on, so a value tells its row and place.
    for (int i = 0; i < 2; ++i)
        for (int v = 0; v < kSkirmishRowInts; ++v) rows[static_cast<size_t>(i)].value[v] = i * 100 + v;
    std::string two, none;
    buildSkirmishInfo(rows, two);
    buildSkirmishInfo({}, none);
    // Cutting 7 bytes drops the last integer and three bytes of the one before, so the file ends
    // inside a value.
    return writeFile(dir + "/two.dat", two) && writeFile(dir + "/none.dat", none) &&
           writeFile(dir + "/truncated.dat", two.substr(0, two.size() - 7));
}

QORVDATA_REGISTER(GameStep{20, "skirmish table", writeSkirmishInfo});
QORVDATA_REGISTER(SeedMaker{"skirmish", skirmishSeeds});

}  // namespace
}  // namespace qorvdata
