#pragma once
#include <cstdint>

// The HUD's mission speakers and texts; an entry is valid when its first word is not 0.
inline constexpr int kMissionSpeakerCapacity = 100;
inline constexpr int kMissionTextCapacity = 1000;
struct MissionSpeaker {
    int32_t isValid;
    char name[132];
};
static_assert(sizeof(MissionSpeaker) == 136);
struct MissionText {
    int32_t isValid;
    char text[260];
};
static_assert(sizeof(MissionText) == 264);

// One mission message for the HUD: who speaks, which mission text, and two values.
struct MissionMessage {
    int32_t speaker;
    int32_t text;
    int32_t valueA;
    int32_t valueB;
    int32_t valueBAgain;  // the HUD ages this copy
};

// The last 32 mission messages. Entry n lives at n mod 32; the HUD shows the entries from the
// read count up to the write count. When the writer catches up with the reader the oldest
// entry is dropped.
struct MissionMessageRing {
    static constexpr int kCapacity = 32;

    MissionMessage messages[kCapacity]{};
    int32_t writeCount{};
    int32_t readCount{};

    void clear();
    void addBy(int speaker, int text, int valueA, int valueB);
    const MissionMessage& at(int count) const;
};
