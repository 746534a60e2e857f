// The demo's sound effects and the sound table.
#include "SoundData.h"

#include <cstdio>
#include <cstring>
#include <istream>

#include "Registry.h"
#include "Synth.h"
#include "TableSource.h"
#include "engine/ByteOrder.h"
#include "engine/Scrambler.h"
#include "engine/SoundTable.h"

namespace qorvdata {
namespace {
constexpr int kWavRate = 22050;

// Each byte is scrambled by its value alone, not its position, so a record can be written field by
// field.
void putScrambled(std::string& out, const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) out += static_cast<char>(scrambleByte(p[i]));
}

void putId(std::string& out, int32_t id) {
    uint8_t b[kSoundInfoIdSize];
    storeI32(b, id);
    putScrambled(out, b, sizeof b);
}

// One "wave" line of the source: the file to write and the sweep that fills it.
struct WaveSource {
    std::string file;
    synth::Wave wave;
    double startHz, endHz, seconds;
};

bool parseWave(const std::string& kind, synth::Wave& wave) {
    if (kind == "tone") wave = synth::Wave::tone;
    else if (kind == "square") wave = synth::Wave::square;
    else if (kind == "noise") wave = synth::Wave::noise;
    else return false;
    return true;
}

bool readSoundSources(const std::string& path, std::vector<WaveSource>& waves,
                      std::vector<std::pair<int, std::string>>& table) {
    return forEachSourceLine(path, [&](const std::string& word, std::istream& in) {
        if (word == "wave") {
            WaveSource w;
            std::string kind;
            // The kind is looked at only after all five words were read, and a wave that fails is
            // not stored, so unset numbers go no further.
            bool ok = static_cast<bool>(in >> w.file >> kind >> w.startHz >> w.endHz >> w.seconds) &&
                      parseWave(kind, w.wave) && w.seconds > 0 && w.seconds < 10;
            if (ok) waves.push_back(w);
            return ok;
        }
        if (word == "sound") {
            int id;
            std::string file;
            // The path must be shorter than its field. One that filled it would lose its end in
            // soundTableBytes, which keeps the last byte zero.
            bool ok = static_cast<bool>(in >> id >> file) && id >= 0 && id < kSoundTableSize &&
                      file.size() < static_cast<size_t>(kSoundInfoPathSize);
            if (ok) table.emplace_back(id, file);
            return ok;
        }
        return false;
    });
}

bool buildSounds(const GameContext& context) {
    std::vector<WaveSource> waves;
    std::vector<std::pair<int, std::string>> table;
    if (!readSoundSources(context.contentDir + "/sound/sounds.txt", waves, table)) return false;
    // The seed follows the place in the list: the first wave gets 1, the second 2. A line put in
    // between shifts the seeds of those after it.
    uint32_t seed = 1;
    for (const auto& w : waves) {
        auto samples = synth::sweep(w.wave, w.startHz, w.endHz, w.seconds, kWavRate, seed++);
        if (!writeFile(context.outDir + "/" + w.file, synth::wavBytes(samples, kWavRate, true))) return false;
    }
    // Written last, so a sound file that fails to write leaves the table unwritten.
    return writeFile(context.outDir + "/Data/Sound.dat", soundTableBytes(table));
}

QORVDATA_REGISTER(GameStep{20, "sounds", buildSounds});

// Seeds: the table's edge cases, and WAV files of the shapes the parser must handle.
bool soundSeeds(const std::string& dir) {
    // A record takes 4 + 256 bytes, so a cut at 100 falls inside the path and loses the end id
    // too.
    std::string truncated = soundTableBytes({{3, "sound/a.wav"}});
    truncated.resize(100);
    // The entries go to soundTableBytes directly, since readSoundSources would refuse the
    // out-of-range id. In outside.dat and two.dat a second record follows the first, so reading
    // past one record is tried as well.
    return writeFile(dir + "/empty.dat", soundTableBytes({})) &&
           writeFile(dir + "/two.dat", soundTableBytes({{0, "sound/a.wav"}, {399, "sound\\B.WAV"}})) &&
           writeFile(dir + "/outside.dat", soundTableBytes({{400, "sound/a.wav"}, {7, "sound/a.wav"}})) &&
           writeFile(dir + "/repeat.dat", soundTableBytes({{5, "sound/a.wav"}, {5, "sound/a.wav"}})) &&
           writeFile(dir + "/truncated.dat", truncated);
}
QORVDATA_REGISTER(SeedMaker{"sound", soundSeeds});

bool wavSeeds(const std::string& dir) {
    auto samples = synth::sweep(synth::Wave::tone, 440, 880, 0.01, kWavRate, 1);
    std::string plain = synth::wavBytes(samples, kWavRate, false);
    std::string listed = synth::wavBytes(samples, kWavRate, true);
    // The header was made for the full samples, so it promises 31 bytes more than the file has.
    std::string cut = plain.substr(0, plain.size() - 31);
    std::string odd = plain;
    // Offset 36 lies behind the 12-byte RIFF head and a 24-byte fmt chunk, just before the data
    // chunk. The insert is a chunk of odd length 3 with its padding byte: 4 + 4 + 3 + 1 = 12
    // bytes. The length is passed because the text contains zeros.
    odd.insert(36, std::string("junk\x03\0\0\0abc\0", 12));
    return writeFile(dir + "/plain.wav", plain) && writeFile(dir + "/list.wav", listed) &&
           writeFile(dir + "/cut.wav", cut) && writeFile(dir + "/odd.wav", odd);
}
QORVDATA_REGISTER(SeedMaker{"wav", wavSeeds});

}  // namespace

std::string soundTableBytes(const std::vector<std::pair<int, std::string>>& entries) {
    std::string out;
    for (const auto& [id, file] : entries) {
        putId(out, id);
        char path[kSoundInfoPathSize] = {};
        // Copying one byte less than the field into a zeroed buffer keeps the terminator; a longer
        // path is cut to fit.
        std::strncpy(path, file.c_str(), sizeof path - 1);
        putScrambled(out, path, sizeof path);
    }
    putId(out, -1);
    return out;
}

}  // namespace qorvdata
