// The demo's music loops, synthesised and encoded to mp3.
#include <lame/lame.h>

#include <cstdio>
#include <istream>

#include "MusicData.h"
#include "Registry.h"
#include "Synth.h"
#include "TableSource.h"

namespace qorvdata {

// Fills out only when all steps succeed; on failure it keeps what it held. Once lame_init has
// succeeded, each path runs to lame_close.
bool encodeMp3(const std::vector<int16_t>& samples, std::string& out) {
    lame_global_flags* gf = lame_init();
    if (!gf) return false;
    lame_set_num_channels(gf, 1);
    lame_set_in_samplerate(gf, kMusicRate);
    lame_set_out_samplerate(gf, kMusicRate);
    lame_set_mode(gf, MONO);
    lame_set_brate(gf, 64);
    lame_set_quality(gf, 5);
    bool ok = lame_init_params(gf) >= 0;
    // LAME's worst case for one call: 1.25 bytes a sample plus 7200. One second, 44100 samples,
    // gets 55125 + 7200 = 62325 bytes.
    std::vector<unsigned char> buffer(samples.size() * 5 / 4 + 7200);
    int written = 0;
    if (ok) {
        written = lame_encode_buffer(gf, samples.data(), samples.data(), static_cast<int>(samples.size()),
                                     buffer.data(), static_cast<int>(buffer.size()));
        ok = written >= 0;
    }
    if (ok) {
        // The encoder holds back samples until a frame is full; the flush writes these last frames
        // behind the bytes already there, so it must come before the close.
        int tail = lame_encode_flush(gf, buffer.data() + written, static_cast<int>(buffer.size()) - written);
        ok = tail >= 0;
        if (ok) out.assign(reinterpret_cast<const char*>(buffer.data()), static_cast<size_t>(written + tail));
    }
    lame_close(gf);
    return ok;
}

namespace {

struct Track {
    int root = 0, bpm = 0, pattern = 0, bars = 0;
    std::string file;
};

bool buildMusic(const GameContext& context) {
    std::vector<Track> tracks;
    bool read = forEachSourceLine(context.contentDir + "/music/tracks.txt", [&](const std::string& word, std::istream& in) {
        Track t;
        // The file name is read last and as the rest of the line, so it may hold spaces. The
        // limits on tempo (40 to 240) and bars (1 to 16) bound the length of the tune, and with it
        // the sample buffer.
        bool ok = word == "track" && (in >> t.root >> t.bpm >> t.pattern >> t.bars) &&
                  std::getline(in >> std::ws, t.file) && !t.file.empty() && t.bpm >= 40 && t.bpm <= 240 && t.bars > 0 &&
                  t.bars <= 16;
        if (ok) tracks.push_back(t);
        return ok;
    });
    if (!read) return false;
    // Stops at the first track that fails; files of earlier tracks stay written.
    for (const auto& t : tracks) {
        std::string mp3;
        if (!encodeMp3(synth::tune(t.root, t.bpm, t.pattern, t.bars, kMusicRate), mp3)) {
            std::fprintf(stderr, "qorvdata: cannot encode %s\n", t.file.c_str());
            return false;
        }
        if (!writeFile(context.outDir + "/" + t.file, mp3)) return false;
    }
    return true;
}

QORVDATA_REGISTER(GameStep{21, "music", buildMusic});

}  // namespace
}  // namespace qorvdata
