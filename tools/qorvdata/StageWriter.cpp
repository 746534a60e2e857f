// Stage files (Map/NAME.bfd) from content/stages/NAME/, one a folder.
#include "StageWriter.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "ByteAppend.h"
#include "MapInfoWriter.h"
#include "Registry.h"
#include "StageSourceParts.h"
#include "engine/ByteOrder.h"
#include "engine/Scrambler.h"
#include "world/ComponentRecords.h"
#include "world/StageFileFormat.h"

namespace qorvdata {

// Both kinds of source end up as the same five lists of lines, so the readers at the end work
// alike for a recipe and for separate files. On failure the stage may be partly filled and must
// not be encoded.
bool buildStage(const std::string& folder, const std::string& name, int mapNumber, const StageCatalogue& catalogue,
                StageBuild& stage, std::string& error) {
    using namespace stagesource;
    stage.name = name;
    for (std::string& s : stage.sections) s.clear();
    stage.textures.clear();
    StageLabels labels;
    const std::string gameDir = catalogue.gameDir;
    const std::string recipe = folder + "/stage.txt";
    std::vector<WordLine> lines[5];
    // This order is the index shared by paths, lines and parts, and the reader calls at the end
    // rely on it: 0 is objects and 4 is ground.
    static const char* const files[5] = {"objects.txt", "points.txt", "actors.txt", "mission.txt", "ground.txt"};
    std::string paths[5];
    // A recipe takes precedence: when stage.txt exists, the five separate files in the folder are
    // not read.
    if (std::filesystem::exists(recipe)) {
        StageSourceTexts texts;
        if (!expandStageRecipe(recipe, name, mapNumber, catalogue.skirmishText, texts, error)) return false;
        // Listed by name in the order of files, since StageSourceTexts declares its members in
        // another order, with ground first.
        const std::string* parts[5] = {&texts.objects, &texts.points, &texts.actors, &texts.mission, &texts.ground};
        for (int i = 0; i < 5; ++i) {
            // Messages point at the recipe and the line of the source it made.
            paths[i] = recipe + " (" + files[i] + ")";
            if (!splitWordLines(*parts[i], lines[i], error)) {
                error = paths[i] + ": " + error;
                return false;
            }
        }
    } else {
        for (int i = 0; i < 5; ++i) {
            paths[i] = folder + "/" + files[i];
            if (!readWordLines(paths[i], lines[i], error)) return false;
        }
    }
    // The chain stops at the first reader that fails. labels is passed to readObjects, then
    // readActors, then readMission, so this order decides what the later readers can find in it.
    return readObjects(paths[0], lines[0], name, catalogue, stage, labels, error) &&
           readPoints(paths[1], lines[1], catalogue, stage, error) &&
           readActors(paths[2], lines[2], catalogue, stage, labels, error) &&
           readMission(paths[3], lines[3], name, gameDir, catalogue, labels, stage, error) &&
           readStageGround(paths[4], lines[4], name, mapNumber, catalogue, stage, error);
}

bool encodeStageFile(const StageBuild& stage, std::string& bytes, std::string& error) {
    // The section writers need a FILE, so the stage goes through a temporary file and is read back
    // into bytes. The layout is the version, four sections each led by its length, then the
    // ground.
    FILE* file = std::tmpfile();
    if (!file) {
        error = "no temporary file";
        return false;
    }
    unsigned char word[4];
    storeI32(word, kStageFileVersion);
    // The version is written plainly with fwrite; the section lengths and bodies after it go
    // through scrambledWrite.
    bool ok = std::fwrite(word, 4, 1, file) == 1;
    for (const std::string& section : stage.sections) {
        storeI32(word, static_cast<int32_t>(section.size()));
        // The stage is const, so scrambledWrite gets a copy in a buffer that it may alter.
        std::string copy = section;
        // The body is written as one item of copy.size() bytes. An empty section is therefore only
        // its length of 0, with the body write skipped.
        ok = ok && scrambledWrite(word, 4, 1, file) == 1 &&
             (copy.empty() || scrambledWrite(copy.data(), copy.size(), 1, file) == 1);
    }
    ok = ok && writeGroundSection(file, stage.ground, error);
    // The position after the last write is the file's length, so it must be taken before the
    // rewind. After a failure the size is -1 and bytes ends up empty.
    const long size = ok ? std::ftell(file) : -1;
    bytes.assign(size > 0 ? size_t(size) : 0, '\0');
    // C requires a repositioning between writing and reading on one stream, and the rewind also
    // brings the read back to the start.
    std::rewind(file);
    ok = ok && size > 0 && std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Nothing returns between opening and this line, so the file is closed on success and failure
    // alike, and closing a tmpfile also deletes it.
    std::fclose(file);
    // A reason already given by writeGroundSection is kept; only a silent failure gets the general
    // text.
    if (!ok && error.empty()) error = "cannot write the stage file";
    return ok;
}

namespace {

// The record counts of the databases the component step wrote.
bool readDatabaseCounts(const std::string& gameDir, StageCatalogue& catalogue, std::string& error) {
    std::string data;
    // The order must match both the databases in the file and the slots of componentCounts, since
    // one index k serves all three.
    const int sizes[6] = {ActorHeadInfo::kSize, ActorChestInfo::kSize, ActorArmInfo::kSize,
                          ActorLegInfo::kSize,  ActorBoosterInfo::kSize, ActorItemInfo::kSize};
    if (!readFile(gameDir + "/Data/Component.dat", data) || data.size() < 4) {
        error = "Data/Component.dat is missing";
        return false;
    }
    // After the first four bytes, each database is a scrambled count followed by its records. Only
    // the counts are decoded; the records are jumped over by count times size, so a wrong size
    // would make the next count come from the middle of a record.
    size_t at = 4;
    for (int k = 0; k < 6; ++k) {
        if (at + 4 > data.size()) {
            error = "Data/Component.dat is cut short";
            return false;
        }
        unsigned char word[4];
        for (int i = 0; i < 4; ++i) word[i] = unscrambleByte(static_cast<uint8_t>(data[at + size_t(i)]));
        catalogue.componentCounts[k] = loadI32(word);
        at += 4 + size_t(catalogue.componentCounts[k]) * size_t(sizes[k]);
    }
    if (!readFile(gameDir + "/Data/Item.dat", data) || data.size() < 8) {
        error = "Data/Item.dat is missing";
        return false;
    }
    // Dropping the first four bytes puts the count at 0 and record i at 4 + i * kItemTypeFileSize.
    // The size test above ensures that the count itself is there.
    std::string plain = data.substr(4);
    for (char& c : plain) c = static_cast<char>(unscrambleByte(static_cast<uint8_t>(c)));
    const int32_t count = loadI32(reinterpret_cast<const unsigned char*>(plain.data()));
    catalogue.itemTypeNamed.clear();
    // Stops before a record that does not fit whole, so the list can be shorter than count. A type
    // counts as named when its record's first byte is not zero.
    for (int32_t i = 0; i < count && 4 + size_t(i + 1) * kItemTypeFileSize <= plain.size(); ++i)
        catalogue.itemTypeNamed.push_back(plain[4 + size_t(i) * kItemTypeFileSize] != 0);
    return true;
}

// After the databases and every other texture step; before the packing.
bool writeStages(const GameContext& context) {
    namespace fs = std::filesystem;
    StageCatalogue catalogue;
    catalogue.gameDir = context.outDir;
    catalogue.hasShape = archiveNameCheck(context.outDir + "/Data/Shape.dat");
    catalogue.hasSkeleton = archiveNameCheck(context.outDir + "/Data/Skeleton.dat");
    // Asked at the time of the call rather than from a saved list, so textures added by stages
    // earlier in the loop are considered too.
    catalogue.hasTexture = [](const std::string& name) { return hasDemoTexture(name); };
    std::string error, mapText;
    std::vector<MapInfoSource> maps;
    if (!readFile(context.contentDir + "/tables/skirmish.txt", catalogue.skirmishText)) {
        std::fprintf(stderr, "qorvdata: stages: cannot read tables/skirmish.txt\n");
        return false;
    }
    if (!readDatabaseCounts(context.outDir, catalogue, error) ||
        !readFile(context.contentDir + "/tables/maps.txt", mapText) || !readMapInfoSource(mapText, maps, error)) {
        // readFile gives no reason of its own, so an empty error here gets the general text.
        std::fprintf(stderr, "qorvdata: stages: %s\n", error.empty() ? "cannot read the map table" : error.c_str());
        return false;
    }
    std::vector<fs::path> folders;
    // With the error code, a folder that cannot be listed ends the loop instead of throwing, and
    // whatever was collected is still built.
    std::error_code ec;
    for (fs::directory_iterator it(context.contentDir + "/stages", ec), end; !ec && it != end; it.increment(ec))
        if (it->is_directory()) folders.push_back(it->path());
    // The order of a directory listing is unspecified; sorting makes stages and their textures
    // come in the same order on every run.
    std::sort(folders.begin(), folders.end());
    for (const fs::path& folder : folders) {
        const std::string name = folder.filename().string();
        // The row's position in maps.txt becomes the map number, counted from 0, so moving rows in
        // the table renumbers the stages.
        auto map = std::find_if(maps.begin(), maps.end(), [&](const MapInfoSource& m) { return m.name == name; });
        if (map == maps.end()) {
            std::fprintf(stderr, "qorvdata: stage %s is no map of tables/maps.txt\n", name.c_str());
            return false;
        }
        StageBuild stage;
        std::string bytes;
        if (!buildStage(folder.string(), name, int(map - maps.begin()), catalogue, stage, error) ||
            !encodeStageFile(stage, bytes, error)) {
            std::fprintf(stderr, "qorvdata: %s\n", error.c_str());
            return false;
        }
        // Added only once the stage has been encoded, because the textures are handed over by move
        // and should not be used from stage afterwards.
        for (DemoTexture& texture : stage.textures)
            if (!addDemoTexture(std::move(texture), error)) {
                std::fprintf(stderr, "qorvdata: stage %s: %s\n", name.c_str(), error.c_str());
                return false;
            }
        if (!writeFile(context.outDir + "/Map/" + name + ".bfd", bytes)) return false;
    }
    return true;
}

QORVDATA_REGISTER(GameStep{800, "stage files", writeStages});

}  // namespace
}  // namespace qorvdata
