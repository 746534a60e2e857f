// The sound table file read into the table, with its WAV files on a recording device.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/ClassTag.h"
#include "engine/SoundTable.h"
#include "platform/audio/RecordingSoundSink.h"
#include "platform/base/GamePath.h"
#include "tests/fuzz/FuzzSupport.h"
#include "platform/base/MessageBox.h"

namespace {
platform::audio::RecordingSoundSink* sink;

void quiet(const char*, const char*) {}

// A game folder of its own holding one WAV that the seeds name.
void makeFolder() {
    char pattern[] = "/tmp/qorv-fuzz-sound-XXXXXX";
    if (!mkdtemp(pattern) || chdir(pattern) != 0) std::abort();
    static const unsigned char wav[] = {'R', 'I', 'F', 'F', 40, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                                        16,  0,   0,   0,   1,  0, 1, 0, 0x22, 0x56, 0, 0, 0x44, 0xac, 0, 0,
                                        2,   0,   16,  0,   'd', 'a', 't', 'a', 4, 0, 0, 0, 1, 2, 3, 4};
    std::string dir = "sound";
    mkdir(dir.c_str(), 0755);
    if (!platform::writeFileAtomically("sound/a.wav", wav, sizeof wav)) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzKeepPathsAbsolute(argc, argv);
    makeFolder();
    setErrorDisplayHook(quiet);
    platform::setMessageBoxHook([](const std::string&, const std::string&) {});
    sink = new platform::audio::RecordingSoundSink;
    platform::audio::setSinkOverride(sink);
    initSound();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!platform::writeFileAtomically("Sound.dat", data, size)) return 0;
    initSoundTable("Sound.dat", 100);
    releaseSoundTable();
    sink->events.clear();
    sink->sets.clear();
    return 0;
}
