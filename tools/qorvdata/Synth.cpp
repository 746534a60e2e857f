/*
 * Computes sounds as 16-bit mono samples and wraps them as the bytes of a WAV file. sweep and tune
 * work in doubles and pass each sample through clip; wavBytes takes the result of either. Noise
 * generators are local and seeded from the arguments, so equal arguments give equal samples. The
 * rate given to wavBytes must be the one the samples were made with, or pitch and length change.
 */
#include "Synth.h"

#include <algorithm>
#include <cmath>

namespace qorvdata::synth {
namespace {
constexpr double kPi = 3.14159265358979323846;

int16_t clip(double v) { return static_cast<int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767.0)); }

struct Noise {
    uint32_t state;
    double next() {
        state = state * 1664525u + 1013904223u;
        // The low bits of such a generator repeat quickly, so the upper 24 are used; dividing by
        // 2^23 and taking 1 away gives -1 up to just under 1.
        return static_cast<double>(state >> 8) / 8388608.0 - 1.0;
    }
};

// Notes follow MIDI numbering: 69 is 440 Hz and twelve steps double it, so 81 is 880 Hz.
double noteHz(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

void put16(std::string& s, int v) {
    s += static_cast<char>(v & 0xff);
    s += static_cast<char>((v >> 8) & 0xff);
}
void put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xff);
}
}  // namespace

std::vector<int16_t> sweep(Wave wave, double startHz, double endHz, double seconds, int rate, uint32_t seed) {
    size_t n = static_cast<size_t>(seconds * rate);
    std::vector<int16_t> out(n);
    Noise noise{seed | 1u};
    double phase = 0.0, low = 0.0;
    for (size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / static_cast<double>(n);
        double hz = startHz + (endHz - startHz) * t;
        // The ramp lasts 4 ms, about 88 samples at 22050 Hz, so the sound does not start with a
        // click.
        double attack = std::min(1.0, static_cast<double>(i) / (0.004 * rate));
        // The exponential alone would still be near 0.018 at the end; the cubic factor brings it
        // down to zero.
        double env = attack * std::exp(-4.0 * t) * (1.0 - t * t * t);
        // The phase is summed step by step because hz changes; multiplying the time by the current
        // hz would make the pitch move too fast.
        phase += hz / rate;
        phase -= std::floor(phase);
        double v = 0.0;
        switch (wave) {
            case Wave::tone: v = std::sin(2.0 * kPi * phase); break;
            case Wave::square: v = (phase < 0.5 ? 0.6 : -0.6); break;
            case Wave::noise: {
                // The cap keeps the filter stable: at 22050 Hz it is reached near 3509 Hz, above
                // which the noise passes unfiltered.
                double a = std::min(1.0, 2.0 * kPi * hz / rate);
                low += a * (noise.next() - low);
                v = low * 2.5;
                break;
            }
        }
        out[i] = clip(0.7 * env * v);
    }
    return out;
}

std::vector<int16_t> tune(int rootNote, int beatsPerMinute, int pattern, int bars, int rate) {
    static const int kProgressions[3][4] = {{0, -4, 3, -2}, {0, 5, -2, 3}, {0, -5, -4, -2}};
    static const int kArpeggio[4] = {0, 3, 7, 12};
    const int(&chords)[4] = kProgressions[((pattern % 3) + 3) % 3];
    double beat = 60.0 / beatsPerMinute;
    // Four beats a bar: 4 bars at 120 beats a minute and 22050 Hz make 176400 samples. The
    // progression takes four bars, so a multiple of four ends it whole before the loop.
    size_t n = static_cast<size_t>(bars * 4 * beat * rate);
    std::vector<double> mix(n, 0.0);
    Noise noise{0x9e3779b9u + static_cast<uint32_t>(pattern)};
    for (size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / rate;
        double beats = t / beat;
        int bar = static_cast<int>(beats / 4.0);
        int chord = chords[bar % 4];
        double inBeat = beats - std::floor(beats);
        // Bass: a soft saw on the chord's root, one note per beat.
        double bassHz = noteHz(rootNote - 12 + chord);
        double bassPhase = std::fmod(t * bassHz, 1.0);
        mix[i] += 0.22 * (2.0 * bassPhase - 1.0) * std::exp(-3.0 * inBeat);
        // Arpeggio in eighths.
        double eighths = beats * 2.0;
        int step = static_cast<int>(eighths);
        double inStep = eighths - step;
        double arpHz = noteHz(rootNote + 12 + chord + kArpeggio[(step + pattern) % 4]);
        mix[i] += 0.12 * std::sin(2.0 * kPi * t * arpHz) * std::exp(-5.0 * inStep);
        // Kick on every beat, hat on the off-beats.
        double kickT = inBeat * beat;
        // The kick's pitch starts near 63 Hz and settles at 50 as the exponential dies away.
        mix[i] += 0.5 * std::sin(2.0 * kPi * (50.0 * kickT + 400.0 * kickT * std::exp(-kickT * 30.0) / 30.0)) *
                  std::exp(-kickT * 12.0);
        if (inStep > 0.0 && step % 2 == 1) mix[i] += 0.05 * noise.next() * std::exp(-inStep * 25.0);
    }
    std::vector<int16_t> out(n);
    // The parts peak at 0.22 + 0.12 + 0.5 + 0.05 = 0.89, so after scaling the sum stays under 0.72
    // and clip does not distort it.
    for (size_t i = 0; i < n; ++i) out[i] = clip(mix[i] * 0.8);
    return out;
}

std::string wavBytes(const std::vector<int16_t>& samples, int rate, bool withInfo) {
    std::string info;
    if (withInfo) {
        const std::string text = "qorvdata";
        std::string body = "INFO";
        body += "ISFT";
        put32(body, static_cast<uint32_t>(text.size() + 1));
        body += text;
        body += '\0';
        // Chunks are padded to an even length: 21 bytes become 22 here, while the text's own size
        // stays 9.
        if (body.size() % 2) body += '\0';
        info = "LIST";
        put32(info, static_cast<uint32_t>(body.size()));
        info += body;
    }
    uint32_t dataSize = static_cast<uint32_t>(samples.size() * 2);
    std::string s = "RIFF";
    // Leaves out the first 8 bytes of the file: 100 samples without the info chunk give 4 + 24 + 0
    // + 8 + 200 = 236.
    put32(s, static_cast<uint32_t>(4 + 24 + info.size() + 8 + dataSize));
    s += "WAVE";
    s += "fmt ";
    put32(s, 16);
    put16(s, 1);
    put16(s, 1);
    put32(s, static_cast<uint32_t>(rate));
    put32(s, static_cast<uint32_t>(rate * 2));
    put16(s, 2);
    put16(s, 16);
    s += info;
    s += "data";
    put32(s, dataSize);
    for (int16_t v : samples) put16(s, v);
    return s;
}

}  // namespace qorvdata::synth
