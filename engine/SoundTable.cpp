#include "engine/SoundTable.h"

#include <cmath>

#include "engine/ByteOrder.h"
#include "engine/ClassTags.h"
#include "engine/Scrambler.h"
#include "engine/SoundSettings.h"
#include "platform/base/GamePath.h"

SoundBuffer* soundTable[kSoundTableSize];
int effectVolume = -1000;

static_assert(kSoundInfoSize == kSoundInfoIdSize + kSoundInfoPathSize, "sound table record");

namespace {
// Percentages are scaled by the single-precision value nearest 0.01, which lies just below
// it, so a product that would be whole comes out one lower once truncated. The products
// are taken in double: in single precision they would round back up to the whole number.
const double kPercentScale = static_cast<double>(0.01f);
constexpr int kMasterFloor = -1000;
constexpr int kSilence = -10000;
constexpr double kPanSpread = 1500.0;

int truncated(double v) {
    if (!(v > -2.0e9)) return -2000000000;  // also NaN
    if (v > 2.0e9) return 2000000000;
    return static_cast<int>(v);
}

SoundBuffer* tableEntry(int soundId) {
    if (!soundEnabled || soundId < 0 || soundId >= kSoundTableSize) return nullptr;
    return soundTable[soundId];
}
}  // namespace

int masterVolumeOf(int configuredVolume, int percent) {
    int r = truncated(static_cast<double>(configuredVolume) * percent * kPercentScale);
    if (r < 0) return kMasterFloor;
    if (r > 100) return 0;
    return 10 * r + kMasterFloor;
}

int playVolumeOf(int percent, int master) {
    if (percent < 0) return kMasterFloor;
    if (percent > 100) return master;
    return truncated(percent * kPercentScale * (master - kSilence)) + kSilence;
}

int distanceVolumeOf(double distance, double range, int master) {
    int v = truncated((1.0 - distance / range) * (master - kSilence) + kSilence);
    if (v > 0) return 0;
    return v < kSilence ? kSilence : v;
}

int panOf(const double u[3], const double dir[3], bool reverse) {
    // The world is drawn through a right-handed view, whose right on the screen is
    // direction x up: side = (0, 1, 0) x u, normalised, points there for a source seen on the
    // right, and a positive pan sounds right. A source on the listener or straight above or
    // below it has no side: it is centred.
    double sx = u[2], sz = -u[0];
    double len = std::sqrt(sx * sx + sz * sz);
    if (!(len >= 1e-8) || !std::isfinite(len)) return 0;
    double dot = (sx * dir[0] + sz * dir[2]) / len;
    if (!std::isfinite(dot)) return 0;
    int pan = truncated(kPanSpread * dot);
    if (pan > 10000) pan = 10000;
    if (pan < -10000) pan = -10000;
    return reverse ? -pan : pan;
}

SoundInfoRead readSoundInfo(FILE* file, SoundInfo& info) {
    info = SoundInfo{};
    uint8_t id[kSoundInfoIdSize];
    size_t n = scrambledRead(id, 1, sizeof id, file);
    if (n == 0) return SoundInfoRead::end;
    if (n < sizeof id) return SoundInfoRead::truncated;
    info.id = loadI32(id);
    if (info.id < 0) return SoundInfoRead::end;
    if (scrambledRead(info.path, 1, sizeof info.path, file) < sizeof info.path) return SoundInfoRead::truncated;
    info.path[kSoundInfoPathSize - 1] = '\0';
    return SoundInfoRead::record;
}

int initSoundTable(const char* path, int volumePercent) {
    if (!soundEnabled) return 0;
    FILE* f = platform::openGameFile(path, "rb");
    if (!f) soundTag.errorTermination("can't open file %s - initSoundTable()", path);
    const int result = initSoundTableFrom(f, path, volumePercent);
    std::fclose(f);
    return result;
}

int initSoundTableFrom(FILE* f, const char* path, int volumePercent) {
    if (!soundEnabled) return 0;
    releaseSoundTable();
    setEffectVolumeBy(volumePercent);
    bool reportedId = false;
    bool empty = true;
    SoundInfo info;
    SoundInfoRead r;
    while ((r = readSoundInfo(f, info)) == SoundInfoRead::record) {
        empty = false;
        if (info.id >= kSoundTableSize) {
            if (!reportedId) soundTag.errorMessage("sound id %d out of range in %s - initSoundTable()", info.id, path);
            reportedId = true;
            continue;
        }
        // A repeated id replaces the earlier sound instead of leaking it.
        deleteSoundBuffer(soundTable[info.id]);
        soundTable[info.id] = createSoundBufferFrom(info.path);
    }
    // Not even the end record: a table of no byte is as damaged as one cut inside a record.
    const bool noByte = empty && r == SoundInfoRead::end && std::ftell(f) == 0;
    if (r == SoundInfoRead::truncated) soundTag.errorMessage("%s ends inside a record - initSoundTable()", path);
    if (noByte) soundTag.errorMessage("%s is empty - initSoundTable()", path);
    return 1;
}

void releaseSoundTable() {
    for (auto& entry : soundTable) {
        deleteSoundBuffer(entry);
        entry = nullptr;
    }
}

void setEffectVolumeBy(int percent) { effectVolume = masterVolumeOf(soundSettings.effectVolume, percent); }

void playSoundBy(int soundId, int volumePercent) {
    SoundBuffer* sound = tableEntry(soundId);
    if (!sound) return;
    setSoundBufferVolumeBy(sound, playVolumeOf(volumePercent, effectVolume));
    // A voice keeps the pan of its last 3D play, and the same sound is played both ways (a
    // weapon's fire sound is plain for the local player, 3D for the others): a plain play is
    // centred, or the player's own gun would sound from where another's last fired.
    if (sound->pan[sound->nextVoice] != 0)
        playSoundBufferPanBy(sound, 1, 0);
    else
        playSoundBuffer(sound);
}

void play3DSoundAt(int soundId, const double eye[3], const double source[3], const double direction[3], double range) {
    SoundBuffer* sound = tableEntry(soundId);
    if (!sound || !(range > 0.0)) return;
    double u[3] = {source[0] - eye[0], source[1] - eye[1], source[2] - eye[2]};
    double d = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    if (!(d < range)) return;  // also NaN
    if (d > 0.0)
        for (double& c : u) c /= d;
    int pan = panOf(u, direction, soundSettings.stereoReverse != 0);
    setSoundBufferVolumeBy(sound, distanceVolumeOf(d, range, effectVolume));
    playSoundBufferPanBy(sound, pan <= 0 ? 1 : 2, pan);
}

void play3DSoundBy(int soundId, const Vector3& eye, const Vector3& source, const Vector3& direction, float range) {
    const double e[3] = {eye.x, eye.y, eye.z};
    const double s[3] = {source.x, source.y, source.z};
    const double d[3] = {direction.x, direction.y, direction.z};
    play3DSoundAt(soundId, e, s, d, range);
}

void playSoundFileBy(const char* path, int volumePercent) {
    if (!soundEnabled) return;
    SoundBuffer* sound = createSoundBufferFrom(path);
    if (!sound) return;
    setSoundBufferVolumeBy(sound, playVolumeOf(volumePercent, effectVolume));
    playSoundBuffer(sound);
    deleteSoundBuffer(sound);
}
