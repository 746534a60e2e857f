/*
 * Builds the bytes and game folders that stage-file tests read back. The section builders turn
 * lists of records into plain bytes, each list behind its count word, and StageFolder wraps such
 * sections into a file under Map, either followed by a ground without layers or ending right after
 * the fourth section. Its own Stage is pointed at that folder, so a test writes first and loads
 * afterwards. Counts can differ from the number of records, which lets a test write a section that
 * claims more or fewer than it holds.
 */
#pragma once
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/ByteOrder.h"
#include "engine/Scrambler.h"
#include "tests/support/ErrorCapture.h"
#include "tests/support/TempDir.h"
#include "tools/qorvdata/GroundSectionWriter.h"
#include "world/Stage.h"
#include "world/StageFileFormat.h"

namespace stagefiletest {

inline std::string word(int32_t v) {
    unsigned char b[4];
    storeI32(b, v);
    return std::string(reinterpret_cast<char*>(b), 4);
}

// A plain section part: a count word (the records' number unless given) and the records.
template <typename Record, typename Encode>
std::string counted(const std::vector<Record>& records, int recordSize, Encode encode, int32_t count = INT32_MIN) {
    // INT32_MIN marks "no count given", so it is the one count this helper cannot write. Passing 5
    // with two records gives the word 5 followed by two records.
    std::string out = word(count == INT32_MIN ? static_cast<int32_t>(records.size()) : count);
    for (const Record& r : records) {
        // The buffer starts zeroed, so bytes the encoder does not set come out as 0 on each run.
        std::string bytes(static_cast<size_t>(recordSize), '\0');
        encode(r, reinterpret_cast<unsigned char*>(bytes.data()));
        out += bytes;
    }
    return out;
}

inline std::string playSection(const std::vector<PlayPointRecord>& points, int32_t count = INT32_MIN) {
    return counted(points, kPlayPointRecordSize, encodePlayPointRecord, count);
}

inline PlayPointRecord playPoint(int kind, int type = 0, Vector3 at = {0, 0, 0}, float pitch = 0, float yaw = 0,
                                 int link = -1) {
    PlayPointRecord p{};
    p.kind = kind;
    p.itemType = type;
    p.link = link;
    p.position = at;
    p.pitch = pitch;
    p.yaw = yaw;
    return p;
}

inline std::string missionSection(const std::vector<MissionCommand>& commands, const std::vector<WayPoint>& points,
                                  const std::vector<Trigger>& triggers) {
    // An empty list still writes its count word, so three empty lists make 12 bytes.
    return counted(commands, kMissionCommandSize, encodeMissionCommand) +
           counted(points, kWayPointRecordSize, encodeWayPoint) + counted(triggers, kTriggerRecordSize, encodeTrigger);
}

inline std::string actorSection(const std::vector<ActorTypeInfo>& types, const std::vector<ActorSpawnInfo>& spawns,
                                int32_t typeCount = INT32_MIN, int32_t spawnCount = INT32_MIN) {
    return counted(types, kActorTypeInfoSize, encodeActorTypeInfo, typeCount) +
           counted(spawns, kActorSpawnInfoSize, encodeActorSpawnInfo, spawnCount);
}

inline ActorTypeInfo actorTypeInfo(const char* name, int characterPlusOne, int team, int part, int item0,
                                   int item4 = -1) {
    ActorTypeInfo t{};
    std::snprintf(t.name, sizeof t.name, "%s", name);
    t.character = characterPlusOne;
    t.team = team;
    for (int& p : t.parts) p = part;
    // Each item starts as 2, then slots 0 and 4 are overwritten; the order matters, since the loop
    // would wipe them.
    for (int& i : t.items) i = 2;
    t.items[0] = item0;
    t.items[4] = item4;
    return t;
}

// A record image whose name is the given text, the rest zero.
template <typename Record>
std::string namedRecord(const char* name) {
    std::string bytes(sizeof(Record::bytes), '\0');
    // Copies the text without its terminator; the zero fill supplies it, so the name must be
    // shorter than the record.
    std::memcpy(bytes.data(), name, std::strlen(name));
    return bytes;
}

// A game folder with a Map folder and a Stage (without its set-up) reading from it.
struct StageFolder {
    // The order of members matters: cd is initialised from dir, and destruction runs backwards, so
    // cd goes before the folder it points into.
    TempDir dir;
    ScopedChdir cd{dir.path()};
    ErrorCapture errors;
    std::unique_ptr<Stage> stage = std::make_unique<Stage>();

    StageFolder() {
        std::snprintf(stage->mapFolder, sizeof stage->mapFolder, "Map");
        std::filesystem::create_directories(dir.file("Map"));
        stage->setStageNameBy("s");
    }
    // Map/S.bfd of the given sections 1 to 4 and nothing after them, so a read past the
    // fourth section meets the end of the file.
    void writeWithoutGround(const std::vector<std::string>& sections) {
        std::string bytes = word(kStageFileVersion);
        // Sections not given are written as length 0, so an empty list makes 4 + 4 * 4 = 20 bytes.
        for (size_t i = 0; i < 4; ++i) {
            const std::string section = i < sections.size() ? sections[i] : std::string();
            // The length word is scrambled together with its section, while the version word in
            // front stays plain.
            std::string plain = word(static_cast<int32_t>(section.size())) + section;
            for (char& c : plain) c = static_cast<char>(scrambleByte(static_cast<uint8_t>(c)));
            bytes += plain;
        }
        FILE* file = std::fopen(dir.file("Map/S.bfd").c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    // Map/S.bfd with the given sections 1 to 4 (plain bytes) and an empty ground.
    void write(const std::vector<std::string>& sections, const std::string& name = "S.bfd") {
        qorvdata::GroundSectionSource ground;
        ground.textureFolder = "T";
        ground.viewRange = 1000;
        std::string error;
        ASSERT_TRUE(qorvdata::writeStageFileWithGround(dir.file("Map/" + name), sections, ground, error)) << error;
    }
    // A database of n records of each part kind and of items, names "P0", "P1", ... .
    void giveComponents(int n) {
        // Clears each record before naming it, so nothing of an earlier fill remains behind the
        // name. The tables must have room for n records.
        auto fill = [n](auto& table) {
            table.count = n;
            for (int i = 0; i < n; ++i) {
                std::memset(table.records[i].bytes, 0, sizeof table.records[i].bytes);
                std::snprintf(reinterpret_cast<char*>(table.records[i].bytes), 64, "P%d", i);
            }
        };
        fill(stage->actorHeadInfo);
        fill(stage->actorChestInfo);
        fill(stage->actorArmInfo);
        fill(stage->actorLegInfo);
        fill(stage->actorBoosterInfo);
        fill(stage->actorItemInfo);
    }
};

}  // namespace stagefiletest
