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
#include "platform/base/MessageBox.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {
platform::audio::RecordingSoundSink* sink;

void quiet(const char*, const char*) {}

// A game folder of its own (in memory where the system offers it) holding one WAV that the
// seeds name; the table itself is read from the input's bytes.
void makeFolder() {
    static FuzzGameFolder folder("sound");
    if (chdir(folder.root.c_str()) != 0) std::abort();
    static const unsigned char wav[] = {'R', 'I', 'F', 'F', 40, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                                        16,  0,   0,   0,   1,  0, 1, 0, 0x22, 0x56, 0, 0, 0x44, 0xac, 0, 0,
                                        2,   0,   16,  0,   'd', 'a', 't', 'a', 4, 0, 0, 0, 1, 2, 3, 4};
    mkdir("sound", 0755);
    if (!fuzzWriteFile("sound/a.wav", {{reinterpret_cast<const char*>(wav), sizeof wav}})) std::abort();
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
    // Memory streams hold at least a byte: an empty table is the empty file of the system.
    FILE* file = size ? fuzzOpenBytes(data, size) : std::fopen("/dev/null", "rb");
    if (!file) return 0;
    initSoundTableFrom(file, "Sound.dat", 100);
    std::fclose(file);
    releaseSoundTable();
    sink->events.clear();
    sink->sets.clear();
    return 0;
}
