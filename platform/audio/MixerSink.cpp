/*
 * Plays sound effects and one music track through SDL_mixer. Samples are converted once to the
 * device's format and stored as a set with several voices; playing a voice ties it to a mixer
 * channel, where an effect applies its volume and pan. A channel records which set and voice last
 * took it, and that record decides whether a voice still sounds. A released set stays in memory
 * until its voices fall silent, and later calls sweep it away.
 */
#include "platform/audio/MixerSink.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstring>

namespace platform::audio {
namespace {
// Used both to open the device and as the conversion target; they must agree, since chunks are
// handed to the mixer raw.
constexpr int kOutRate = 44100;
constexpr int kFirstChannels = 32;
constexpr int kMaxChannels = 256;  // bounds the overlap of all sounds together

// Called by the mixer while it mixes, so the gains come through atomics. Left and right are loaded
// separately, so one block may pair an old left with a new right. len is in bytes: 4096 bytes are
// 1024 stereo frames.
void SDLCALL gainEffect(int, void* stream, int len, void* udata) {
    auto* gains = static_cast<MixerSink::Gains*>(udata);
    float left = gains->left.load(std::memory_order_relaxed);
    float right = gains->right.load(std::memory_order_relaxed);
    if (left == 1.0f && right == 1.0f) return;
    MixerSink::applyGains(static_cast<int16_t*>(stream), len / static_cast<int>(2 * sizeof(int16_t)), left, right);
}
}  // namespace

// Samples alternate left and right, and the cast drops the fraction: 1001 at gain 0.5 becomes 500.
// Gains must not exceed 1, or a loud sample could leave the 16-bit range.
void MixerSink::applyGains(int16_t* s, int frames, float left, float right) {
    for (int i = 0; i < frames; ++i) {
        s[2 * i] = static_cast<int16_t>(static_cast<float>(s[2 * i]) * left);
        s[2 * i + 1] = static_cast<int16_t>(static_cast<float>(s[2 * i + 1]) * right);
    }
}

std::unique_ptr<MixerSink> MixerSink::open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
    // No format changes allowed: the gain effect works on 16-bit stereo.
    if (Mix_OpenAudioDevice(kOutRate, AUDIO_S16SYS, 2, 1024, nullptr, 0) != 0) {
        // Gives back the subsystem started above, so a failed open leaves nothing running.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Mix_Init(MIX_INIT_MP3);
    std::unique_ptr<MixerSink> sink(new MixerSink());
    int got = Mix_AllocateChannels(kFirstChannels);
    // Each Channel is allocated on its own because a registered effect holds the address of its
    // gains, which must not move when the vector grows.
    for (int i = 0; i < got; ++i) sink->channels_.push_back(std::make_unique<Channel>());
    Mix_VolumeMusic(MIX_MAX_VOLUME);
    return sink;
}

// Channels are halted before the chunks they read are freed, and chunks and music go before the
// mixer closes.
MixerSink::~MixerSink() {
    Mix_HaltChannel(-1);
    closeMusic();
    for (auto& [id, s] : sets_) freeSet(s);
    sets_.clear();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Returns the new set's id, or 0 when the format, size, voice count or conversion is refused.
int MixerSink::createVoices(const PcmFormat& format, const uint8_t* samples, size_t size, int voiceCount) {
    sweepReleased();
    if (!formatSupported(format) || voiceCount <= 0) return 0;
    // Drops a partial last frame: with a blockAlign of 4, 10 bytes become 8.
    size -= size % static_cast<size_t>(format.blockAlign);
    // Keeps the size within an int even after growing sixteenfold in conversion.
    if (size == 0 || size > 0x7fffffff / 16) return 0;

    SDL_AudioCVT cvt;
    SDL_AudioFormat from = format.bitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
    int built = SDL_BuildAudioCVT(&cvt, from, static_cast<Uint8>(format.channels), format.sampleRate, AUDIO_S16SYS, 2,
                                  kOutRate);
    if (built < 0) return 0;
    Set s;
    if (built == 0) {
        s.data.assign(samples, samples + size);
    } else {
        cvt.len = static_cast<int>(size);
        // SDL converts in place, so the buffer must hold the largest intermediate result, len
        // times len_mult.
        s.data.resize(size * static_cast<size_t>(cvt.len_mult));
        std::memcpy(s.data.data(), samples, size);
        cvt.buf = s.data.data();
        if (SDL_ConvertAudio(&cvt) != 0) return 0;
        // The conversion's working room is more than its result: only the result is kept.
        s.data.resize(static_cast<size_t>(cvt.len_cvt));
        s.data.shrink_to_fit();
    }
    if (s.data.empty()) return 0;
    // The chunk points into s.data without copying it, so that buffer must not be resized while
    // the chunk lives. Moving the vector into the map keeps its buffer.
    s.chunk = Mix_QuickLoad_RAW(s.data.data(), static_cast<Uint32>(s.data.size()));
    if (!s.chunk) return 0;
    s.voices.resize(static_cast<size_t>(voiceCount));
    int id = nextSet_++;
    sets_.emplace(id, std::move(s));
    return id;
}

// A released set counts as missing here, so it can no longer be played, adjusted or stopped while
// it rings out.
MixerSink::Set* MixerSink::findSet(int set) {
    auto it = sets_.find(set);
    if (it == sets_.end() || it->second.released) return nullptr;
    return &it->second;
}

MixerSink::Voice* MixerSink::voiceOf(Set* s, int voice) {
    if (!s || voice < 0 || voice >= static_cast<int>(s->voices.size())) return nullptr;
    return &s->voices[static_cast<size_t>(voice)];
}

// A voice's channel number only says where it last played. If set 3 finished on channel 5 and set
// 4 then took it, the channel's record names set 4 and set 3's voice is silent.
bool MixerSink::voiceSounding(int set, int voice, const Voice& v) {
    if (v.channel < 0 || v.channel >= static_cast<int>(channels_.size())) return false;
    const Channel& c = *channels_[static_cast<size_t>(v.channel)];
    return c.set == set && c.voice == voice && Mix_Playing(v.channel);
}

void MixerSink::setGains(const Voice& v, Gains& gains) {
    double left, right;
    gainsOfPan(v.pan, left, right);
    double volume = gainOfVolume(v.volume);
    gains.left.store(static_cast<float>(volume * left), std::memory_order_relaxed);
    gains.right.store(static_cast<float>(volume * right), std::memory_order_relaxed);
}

// A silent voice just keeps its new values; playVoice applies them at its next start.
void MixerSink::regainIfSounding(int set, int voice, const Voice& v) {
    if (voiceSounding(set, voice, v)) setGains(v, channels_[static_cast<size_t>(v.channel)]->gains);
}

void MixerSink::setVoiceVolume(int set, int voice, int hundredthsDb) {
    if (Voice* v = voiceOf(findSet(set), voice)) {
        v->volume = hundredthsDb;
        regainIfSounding(set, voice, *v);
    }
}

void MixerSink::setVoicePan(int set, int voice, int pan) {
    if (Voice* v = voiceOf(findSet(set), voice)) {
        v->pan = pan;
        regainIfSounding(set, voice, *v);
    }
}

// Takes the first idle channel, else doubles the pool, 32 to 64 and so on up to kMaxChannels, and
// returns the first new one. Gives -1 when the pool cannot grow.
int MixerSink::freeChannel() {
    for (size_t i = 0; i < channels_.size(); ++i)
        if (!Mix_Playing(static_cast<int>(i))) return static_cast<int>(i);
    if (channels_.size() >= static_cast<size_t>(kMaxChannels)) return -1;
    int want = static_cast<int>(channels_.size()) * 2;
    if (want > kMaxChannels) want = kMaxChannels;
    int got = Mix_AllocateChannels(want);
    size_t first = channels_.size();
    while (channels_.size() < static_cast<size_t>(got)) channels_.push_back(std::make_unique<Channel>());
    return channels_.size() > first ? static_cast<int>(first) : -1;
}

void MixerSink::playVoice(int set, int voice) {
    sweepReleased();
    Set* s = findSet(set);
    Voice* found = voiceOf(s, voice);
    if (!found) return;
    Voice& v = *found;
    // A voice that still sounds restarts on its own channel, so it never overlaps itself.
    int ch = voiceSounding(set, voice, v) ? v.channel : freeChannel();
    if (ch < 0) return;  // every channel busy: this play is dropped
    Channel& c = *channels_[static_cast<size_t>(ch)];
    // Halting first runs the channel's end, which drops its effects; then the new effect is
    // in place before the first sample is mixed.
    Mix_HaltChannel(ch);
    Mix_UnregisterAllEffects(ch);
    setGains(v, c.gains);
    c.set = set;
    c.voice = voice;
    v.channel = ch;
    Mix_RegisterEffect(ch, gainEffect, nullptr, &c.gains);
    if (Mix_PlayChannel(ch, s->chunk, 0) < 0) {
        Mix_UnregisterAllEffects(ch);
        v.channel = -1;
    }
}

void MixerSink::stopVoices(int set) {
    Set* s = findSet(set);
    if (!s) return;
    for (size_t i = 0; i < s->voices.size(); ++i)
        if (voiceSounding(set, static_cast<int>(i), s->voices[i])) Mix_HaltChannel(s->voices[i].channel);
}

// Sounding voices play to their end; a silent set is freed at once by the sweep. Releasing twice
// queues the id only once.
void MixerSink::releaseVoices(int set) {
    auto it = sets_.find(set);
    if (it == sets_.end()) return;
    if (!it->second.released) pending_.push_back(set);
    it->second.released = true;
    sweepReleased();
}

// The chunk goes first because it refers to the samples in data.
void MixerSink::freeSet(Set& s) {
    if (s.chunk) Mix_FreeChunk(s.chunk);
    s.chunk = nullptr;
    s.data.clear();
    s.data.shrink_to_fit();
}

void MixerSink::sweepReleased() {
    for (size_t k = 0; k < pending_.size();) {
        auto it = sets_.find(pending_[k]);
        bool sounding = false;
        if (it != sets_.end()) {
            Set& s = it->second;
            for (size_t i = 0; i < s.voices.size() && !sounding; ++i)
                sounding = voiceSounding(it->first, static_cast<int>(i), s.voices[i]);
            if (!sounding) {
                freeSet(s);
                sets_.erase(it);
            }
        }
        if (sounding) {
            ++k;
        } else {
            // The last id fills the gap and k stays, so that id is checked next: with 7, 8, 9
            // pending and 7 silent, the list becomes 9, 8.
            pending_[k] = pending_.back();
            pending_.pop_back();
        }
    }
}

int MixerSink::playingVoices() {
    int n = 0;
    for (size_t i = 0; i < channels_.size(); ++i) n += Mix_Playing(static_cast<int>(i)) ? 1 : 0;
    return n;
}

// Counts released sets too while they still sound.
int MixerSink::liveSets() {
    sweepReleased();
    return static_cast<int>(sets_.size());
}

// The previous track is closed first, so a failed load leaves no music open.
bool MixerSink::openMusic(const std::string& file) {
    closeMusic();
    music_ = Mix_LoadMUS(file.c_str());
    return music_ != nullptr;
}

void MixerSink::closeMusic() {
    if (!music_) return;
    Mix_HaltMusic();
    Mix_FreeMusic(music_);
    music_ = nullptr;
}

void MixerSink::startMusic() {
    if (music_) Mix_PlayMusic(music_, 0);
}

// Also true for a track opened but not yet started; false when none is open.
bool MixerSink::musicAtEnd() { return music_ && !Mix_PlayingMusic(); }

}  // namespace platform::audio
