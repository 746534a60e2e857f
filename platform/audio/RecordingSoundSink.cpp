/*
 * Appends an event for each call that is carried out, in call order, and keeps beside that list
 * the sets by id and two music flags. Volume, pan, play and stop don't look the set up, so calls
 * with an unknown or released id are recorded too.
 */
#include "platform/audio/RecordingSoundSink.h"

namespace platform::audio {

int RecordingSoundSink::createVoices(const PcmFormat& format, const uint8_t* samples, size_t size, int voiceCount) {
    // A refused call returns before an id is taken and leaves no event. Ids start at 1, so 0 can
    // only mean failure.
    if (!formatSupported(format) || size == 0 || voiceCount <= 0) return 0;
    int id = nextSet_++;
    sets[id] = Set{format, std::vector<uint8_t>(samples, samples + size), voiceCount, false};
    events.push_back({Kind::create, id, -1, static_cast<int>(size), {}});
    return id;
}

void RecordingSoundSink::setVoiceVolume(int set, int voice, int hundredthsDb) {
    events.push_back({Kind::volume, set, voice, hundredthsDb, {}});
}

void RecordingSoundSink::setVoicePan(int set, int voice, int pan) { events.push_back({Kind::pan, set, voice, pan, {}}); }

void RecordingSoundSink::playVoice(int set, int voice) { events.push_back({Kind::play, set, voice, 0, {}}); }

void RecordingSoundSink::stopVoices(int set) { events.push_back({Kind::stop, set, -1, 0, {}}); }

void RecordingSoundSink::releaseVoices(int set) {
    auto it = sets.find(set);
    // The set stays in the map with its samples, so tests can still inspect it after release.
    if (it != sets.end()) it->second.released = true;
    events.push_back({Kind::release, set, -1, 0, {}});
}

bool RecordingSoundSink::openMusic(const std::string& file) {
    events.push_back({Kind::openMusic, 0, -1, 0, file});
    // A refused open also ends an earlier stream, since open replaces it.
    musicOpen = !refuseMusic;
    musicEnded = false;
    return musicOpen;
}

void RecordingSoundSink::closeMusic() {
    events.push_back({Kind::closeMusic, 0, -1, 0, {}});
    musicOpen = false;
}

void RecordingSoundSink::startMusic() {
    events.push_back({Kind::startMusic, 0, -1, 0, {}});
    musicEnded = false;
}

std::vector<RecordingSoundSink::Event> RecordingSoundSink::eventsOf(Kind kind) const {
    std::vector<Event> out;
    for (const auto& e : events)
        if (e.kind == kind) out.push_back(e);
    return out;
}

// Released sets drop out at once here, unlike in the mixer sink, where they count until they have
// finished playing.
int RecordingSoundSink::liveSets() const {
    int n = 0;
    for (const auto& [id, s] : sets) n += s.released ? 0 : 1;
    return n;
}

}  // namespace platform::audio
