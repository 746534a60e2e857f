// The demo's music loops, synthesised and encoded to mp3.
#include <lame/lame.h>

#include <cstdio>
#include <sstream>

#include "MusicData.h"
#include "Registry.h"
#include "Synth.h"

namespace qorvdata {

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
    std::vector<unsigned char> buffer(samples.size() * 5 / 4 + 7200);
    int written = 0;
    if (ok) {
        written = lame_encode_buffer(gf, samples.data(), samples.data(), static_cast<int>(samples.size()),
                                     buffer.data(), static_cast<int>(buffer.size()));
        ok = written >= 0;
    }
    if (ok) {
        int tail = lame_encode_flush(gf, buffer.data() + written, static_cast<int>(buffer.size()) - written);
        ok = tail >= 0;
        if (ok) out.assign(reinterpret_cast<const char*>(buffer.data()), static_cast<size_t>(written + tail));
    }
    lame_close(gf);
    return ok;
}

namespace {

bool buildMusic(const GameContext& context) {
    std::string path = context.contentDir + "/music/tracks.txt";
    std::string text;
    if (!readFile(path, text)) {
        std::fprintf(stderr, "qorvdata: cannot read %s\n", path.c_str());
        return false;
    }
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        std::istringstream in(line);
        std::string word;
        if (!(in >> word) || word[0] == '#') continue;
        int root = 0, bpm = 0, pattern = 0, bars = 0;
        std::string file;
        bool ok = word == "track" && (in >> root >> bpm >> pattern >> bars) && std::getline(in >> std::ws, file) &&
                  !file.empty() && bpm >= 40 && bpm <= 240 && bars > 0 && bars <= 16;
        if (!ok) {
            std::fprintf(stderr, "qorvdata: %s:%d: bad line\n", path.c_str(), number);
            return false;
        }
        std::string mp3;
        if (!encodeMp3(synth::tune(root, bpm, pattern, bars, kMusicRate), mp3)) {
            std::fprintf(stderr, "qorvdata: cannot encode %s\n", file.c_str());
            return false;
        }
        if (!writeFile(context.outDir + "/" + file, mp3)) return false;
    }
    return true;
}

QORVDATA_REGISTER(GameStep{21, "music", buildMusic});

}  // namespace
}  // namespace qorvdata
