/*
 * Checks the sound code from its volume and pan arithmetic up to the sound table and the WAV
 * reader, without an audio device. The arithmetic is tested directly with tables of values. The
 * other tests use a fixture that puts a recording sink in the device's place, so what they look at
 * is the list of volume, pan, play and create events and the voice sets still alive. Sound tables
 * and WAV files are built byte by byte in a temporary directory, which lets a test damage one part
 * at a time. Settings, master volume and table are globals, so the fixture sets them up and
 * releases them around each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/GL.h"
#include "engine/Scrambler.h"
#include "engine/SoundSettings.h"
#include "engine/SoundTable.h"
#include "engine/WavFile.h"
#include "platform/audio/RecordingSoundSink.h"
#include "platform/base/GamePath.h"
#include "tests/support/ErrorCapture.h"
#include "tests/support/TempDir.h"

using platform::audio::RecordingSoundSink;
using Kind = RecordingSoundSink::Kind;

namespace {

// Writes the low byte first, as WAV files require whatever the byte order of the machine running
// the test.
void put16(std::string& s, int v) {
    s += static_cast<char>(v & 0xff);
    s += static_cast<char>((v >> 8) & 0xff);
}
void put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xff);
}
// The size field counts the body alone. A body of odd length is followed by a zero byte that the
// size leaves out, so "abc" has size 3 but takes 8 + 4 bytes; a reader that forgets this byte
// misses the next chunk.
std::string chunk(const char* id, const std::string& body) {
    std::string s(id, 4);
    put32(s, static_cast<uint32_t>(body.size()));
    s += body;
    if (body.size() % 2) s += '\0';
    return s;
}
std::string fmtBody(int tag, int channels, int rate, int bits) {
    std::string f;
    // Bytes in one sample frame: 2 channels of 16 bits give 4. One channel of 4 bits gives 0 by
    // whole-number division, which is what the "compressed" case writes.
    int block = channels * bits / 8;
    put16(f, tag);
    put16(f, channels);
    put32(f, static_cast<uint32_t>(rate));
    put32(f, static_cast<uint32_t>(rate * block));
    put16(f, block);
    put16(f, bits);
    return f;
}
std::string riff(const std::string& chunks) {
    std::string s = "RIFF";
    // The RIFF size leaves out its own 8 bytes but includes the 4 of "WAVE".
    put32(s, static_cast<uint32_t>(4 + chunks.size()));
    return s + "WAVE" + chunks;
}
// A recognisable pattern whose first byte is 1, so a test can tell that the reader starts at the
// first sample and not inside a header.
std::string samples(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += static_cast<char>(i * 7 + 1);
    return s;
}
std::string plainWav(size_t dataBytes = 64) {
    return riff(chunk("fmt ", fmtBody(1, 1, 22050, 16)) + chunk("data", samples(dataBytes)));
}

// The ASSERT leaves only this helper when it fails, not the test that called it.
void writeBytes(const std::string& path, const std::string& bytes) {
    ASSERT_TRUE(platform::writeFileAtomically(path, bytes.data(), bytes.size()));
}

// Works on one byte at a time without regard to its position, so cutting the scrambled table is
// the same as scrambling a cut one.
std::string scrambled(const std::string& plain) {
    std::string out;
    for (char c : plain) out += static_cast<char>(scrambleByte(static_cast<uint8_t>(c)));
    return out;
}
// One table entry: a 4-byte id, then the path filled up with zeros to kSoundInfoPathSize. A longer
// path would be cut by the resize without a terminator.
std::string tableRecord(int32_t id, const std::string& path) {
    std::string r;
    put32(r, static_cast<uint32_t>(id));
    std::string p = path;
    p.resize(kSoundInfoPathSize, '\0');
    return r + p;
}
// The end mark is the id -1 alone, with no path after it.
std::string tableEnd() {
    std::string r;
    put32(r, 0xffffffffu);
    return r;
}

// Gives each test the recording sink, a fresh working directory holding one playable WAV file, and
// fixed settings. Reports, message boxes and terminations are caught by errors instead of reaching
// the user.
class SoundFixture : public ::testing::Test {
protected:
    void SetUp() override {
        saved = soundSettings;
        // With the effect setting at 100, loading a table at 100 percent gives the master volume
        // of -10 that most expected values start from.
        soundSettings = SoundSettings{100, 100, 1, 0};
        // Must come before initSound(), so that it starts on the recorder and not on a real
        // device.
        platform::audio::setSinkOverride(&sink);
        ASSERT_EQ(initSound(), 1);
        // The files below are written with relative paths and land in the temporary directory only
        // after this change.
        chdir_ = std::make_unique<ScopedChdir>(dir.path());
        std::filesystem::create_directories("sound");
        std::filesystem::create_directories("Data");
        writeBytes("sound/a.wav", plainWav());
    }
    void TearDown() override {
        // The table goes first, while the sink that holds its voices is still in place; the sink
        // override is lifted only after releaseSound().
        releaseSoundTable();
        releaseSound();
        platform::audio::setSinkOverride(nullptr);
        soundSettings = saved;
        chdir_.reset();
    }
    // A table of one sound at id 0, master volume from the settings at 100 percent.
    void loadOneSound() {
        writeBytes("Data/Sound.dat", scrambled(tableRecord(0, "sound/a.wav") + tableEnd()));
        ASSERT_EQ(initSoundTable("Data/Sound.dat", 100), 1);
        ASSERT_NE(soundTable[0], nullptr);
        // Loading has left events of its own, and tests count from an empty list.
        sink.clearEvents();
    }

    SoundSettings saved{};
    RecordingSoundSink sink;
    TempDir dir;
    ErrorCapture errors;
    // Held by pointer so that SetUp() can enter the directory late and TearDown() can leave it
    // before dir is destroyed.
    std::unique_ptr<ScopedChdir> chdir_;
};

}  // namespace

// The results fit 10 * (whole percent - 100), where the product of setting and percent is cut down
// from just below its exact value: 100 counts as 99 and gives -10, 50 as 49 and gives -510, 1 as 0
// and gives -1000. The result stays between -1000 and 0, so a setting of 300 gives 0 and one of -5
// gives -1000.
TEST(SoundVolume, MasterVolumeFromTheSettingTruncatesJustBelowWholeProducts) {
    struct Case {
        int setting, percent, master;
    } cases[] = {
        {100, 100, -10}, {50, 100, -510}, {0, 100, -1000}, {100, 50, -510},
        {1, 100, -1000}, {-5, 100, -1000}, {300, 100, 0},  {100, 101, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(masterVolumeOf(c.setting, c.percent), c.master) << c.setting << " x " << c.percent;
}

// Percent 0 drops straight to -10000, and 100 lands one below the master because of the same
// rounding down. Above 100 the sound is no louder than the master. A negative percent is a case of
// its own: -1 gives -1000, not the -10000 of zero.
TEST(SoundVolume, PlayVolumeRelativeToTheMaster) {
    struct Case {
        int percent, master, volume;
    } cases[] = {
        {0, -10, -10000}, {100, -10, -11}, {150, -10, -10}, {-1, -10, -1000}, {50, 0, -5001}, {100, -1000, -1001},
    };
    for (const auto& c : cases)
        EXPECT_EQ(playVolumeOf(c.percent, c.master), c.volume) << c.percent << " at " << c.master;
}

// The volume falls in a straight line from the master at the source to -10000 at the full range.
// Half way with a master of -10 that is -10 - 9990 / 2 = -5005.
TEST(SoundVolume, DistanceAttenuationIsLinearInDecibels) {
    EXPECT_EQ(distanceVolumeOf(500.0, 1000.0, -10), -5005);
    EXPECT_EQ(distanceVolumeOf(0.0, 1000.0, -10), -10);
    EXPECT_EQ(distanceVolumeOf(999.9, 1000.0, 0), -9999);
}

TEST(SoundVolume, PanFollowsTheSideTheSourceIsOn) {
    // Facing +z through the drawing interface's view, the screen's right is -x.
    const double ahead[3] = {0, 0, 1};
    // u is the unit vector from the listener to the source. The pan is 1500 times its sideways
    // part, so 0.6 to the right gives 900, and height or distance ahead adds nothing.
    struct Case {
        double u[3];
        int pan;
    } cases[] = {
        {{0, 0, 1}, 0},         // straight ahead
        {{0, 0, -1}, 0},        // straight behind
        {{-1, 0, 0}, 1500},     // on the right
        {{1, 0, 0}, -1500},     // on the left
        {{0, 1, 0}, 0},         // straight above: no side, centred
        {{0, 0, 0}, 0},         // on the listener
        {{-0.6, 0, 0.8}, 900},  // ahead and to the right
    };
    for (const auto& c : cases) {
        EXPECT_EQ(panOf(c.u, ahead, false), c.pan) << c.u[0] << "," << c.u[1] << "," << c.u[2];
        // The reverse flag swaps the two sides and keeps the strength.
        EXPECT_EQ(panOf(c.u, ahead, true), -c.pan);
    }
}

// The side a source is heard on is the side the view draws it on: for cameras facing many
// ways, a point projected by the drawing interface's own view and perspective to the right
// of the picture's centre pans right (positive), one to the left pans left.
TEST(SoundVolume, SourceDrawnOnTheRightOfThePictureIsHeardOnTheRight) {
    // The drawing state is global, so the test begins from a reset state and resets it again at
    // the end, leaving no camera matrices behind.
    qgl::releaseDevice(nullptr);
    qgl::resetState();
    const Vector3 eye{100, 50, -200};
    const Vector3 up{0, 1, 0};
    const Vector3 directions[] = {{0, 0, 1},  {0, 0, -1},      {1, 0, 0},
                                  {-1, 0, 0}, {0.6f, 0, 0.8f}, {-0.7f, 0.3f, -0.648f}};
    for (const Vector3& dir : directions) {
        float view[16], projection[16];
        // Matrix calls act on the current mode, so the mode is chosen and the matrix cleared
        // before the camera is multiplied in and read back.
        qgl::glMatrixMode(qgl::GL_MODELVIEW);
        qgl::glLoadIdentity();
        qgl::gluLookAt(eye.x, eye.y, eye.z, eye.x + dir.x, eye.y + dir.y, eye.z + dir.z, up.x, up.y, up.z);
        qgl::glGetFloatv(qgl::GL_MODELVIEW_MATRIX, view);
        qgl::glMatrixMode(qgl::GL_PROJECTION);
        qgl::glLoadIdentity();
        qgl::gluPerspective(90.0, 640.0 / 480.0, 100.0, 1000000.0);
        qgl::glGetFloatv(qgl::GL_PROJECTION_MATRIX, projection);
        // Points around the eye at many bearings, 1000 away and a little off the horizon.
        for (int bearing = 0; bearing < 360; bearing += 15) {
            const double a = bearing * 3.14159265358979 / 180.0;
            const Vector3 p{eye.x + static_cast<float>(1000 * std::sin(a)), eye.y + 40.0f,
                            eye.z + static_cast<float>(1000 * std::cos(a))};
            float e[4], c[4];
            // The matrices are stored column by column: element 4 * column + row. The point goes
            // through the view to eye space, then through the projection to clip space.
            for (int r = 0; r < 4; ++r) e[r] = view[r] * p.x + view[4 + r] * p.y + view[8 + r] * p.z + view[12 + r];
            for (int r = 0; r < 4; ++r)
                c[r] = projection[r] * e[0] + projection[4 + r] * e[1] + projection[8 + r] * e[2] +
                       projection[12 + r] * e[3];
            // A w of 1 or less means the point is behind the eye or almost at it, and x / w beyond
            // 1 is outside the picture. Points within 0.05 of the centre are left out because
            // their side is too close to call.
            if (!(c[3] > 1.0f) || std::fabs(c[0] / c[3]) > 1.0f || std::fabs(c[0] / c[3]) < 0.05f)
                continue;  // not drawn, or centred
            const double d[3] = {dir.x, dir.y, dir.z};
            double u[3] = {p.x - eye.x, p.y - eye.y, p.z - eye.z};
            const double len = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
            // panOf() works on a direction of length 1, as in the table of the test above.
            for (double& v : u) v /= len;
            const int pan = panOf(u, d, false);
            // With w positive, the sign of x in clip space is the side of the picture, so no
            // division is needed.
            if (c[0] > 0.0f)
                EXPECT_GT(pan, 0) << "drawn right, bearing " << bearing << " facing " << dir.x << "," << dir.z;
            else
                EXPECT_LT(pan, 0) << "drawn left, bearing " << bearing << " facing " << dir.x << "," << dir.z;
        }
    }
    qgl::resetState();
}

// A sound has eight voices used in turn, so eight plays can overlap and the ninth takes over the
// oldest.
TEST_F(SoundFixture, NinePlaysUseVoicesZeroToSevenThenZero) {
    loadOneSound();
    for (int i = 0; i < 9; ++i) playSoundBy(0, 100);
    auto plays = sink.eventsOf(Kind::play);
    ASSERT_EQ(plays.size(), 9u);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(plays[static_cast<size_t>(i)].voice, i % 8);
}

TEST_F(SoundFixture, PlaySoundSetsTheNextVoiceVolumeThenPlaysIt) {
    loadOneSound();
    EXPECT_EQ(effectVolume, -10);
    playSoundBy(0, 100);
    playSoundBy(0, 0);
    playSoundBy(0, 150);
    auto volumes = sink.eventsOf(Kind::volume);
    ASSERT_EQ(volumes.size(), 3u);
    // The same values as playVolumeOf() gives for 100, 0 and 150 percent at a master of -10.
    EXPECT_EQ(volumes[0].value, -11);
    EXPECT_EQ(volumes[1].value, -10000);
    EXPECT_EQ(volumes[2].value, -10);
    // Each volume belongs to the voice played right after it.
    ASSERT_GE(sink.events.size(), 2u);
    // Play follows volume directly: a voice that was never panned gets no pan event.
    EXPECT_EQ(sink.events[0].kind, Kind::volume);
    EXPECT_EQ(sink.events[1].kind, Kind::play);
    EXPECT_EQ(sink.events[0].voice, sink.events[1].voice);
}

TEST_F(SoundFixture, EffectSettingChangesTheMasterVolume) {
    soundSettings.effectVolume = 50;
    loadOneSound();
    EXPECT_EQ(effectVolume, -510);
    // The argument is a percentage of the setting, not a new setting. With the setting still at 50
    // the master volume stays at -510, and a changed setting takes effect only at the next call.
    setEffectVolumeBy(100);
    EXPECT_EQ(effectVolume, -510);
    soundSettings.effectVolume = 0;
    setEffectVolumeBy(100);
    EXPECT_EQ(effectVolume, -1000);
}

TEST_F(SoundFixture, ThreeDSoundAtHalfRangeAndAheadIsCentred) {
    loadOneSound();
    play3DSoundBy(0, Vector3{10, 0, 10}, Vector3{10, 0, 510}, Vector3{0, 0, 1}, 1000.0f);
    auto volumes = sink.eventsOf(Kind::volume);
    auto pans = sink.eventsOf(Kind::pan);
    ASSERT_EQ(volumes.size(), 1u);
    ASSERT_EQ(pans.size(), 1u);
    // The source is 500 away with a range of 1000, so half the range is used up, as in the
    // distance test.
    EXPECT_EQ(volumes[0].value, -5005);
    EXPECT_EQ(pans[0].value, 0);
    EXPECT_EQ(soundTable[0]->panKind[0], 1);
    EXPECT_EQ(sink.eventsOf(Kind::play).size(), 1u);
}

TEST_F(SoundFixture, ThreeDSoundToTheSideIsPannedAndReversible) {
    loadOneSound();
    // Eye first, then the source: facing +z, -x is on the right.
    const double eye[3] = {0, 0, 0}, ahead[3] = {0, 0, 1}, right[3] = {-100, 0, 0};
    play3DSoundAt(0, eye, right, ahead, 1000.0);
    // The setting is read at each play, so the second play is reversed without loading the sound
    // again.
    soundSettings.stereoReverse = 1;
    play3DSoundAt(0, eye, right, ahead, 1000.0);
    auto pans = sink.eventsOf(Kind::pan);
    ASSERT_EQ(pans.size(), 2u);
    EXPECT_EQ(pans[0].value, 1500);
    // panKind is kept for each voice. It is 2 after a pan to the right and 1 after one to the
    // left, and the centred sound of the test before also left 1, so a 1 does not show that a
    // voice is centred.
    EXPECT_EQ(soundTable[0]->panKind[0], 2);
    EXPECT_EQ(pans[1].value, -1500);
    EXPECT_EQ(soundTable[0]->panKind[1], 1);
}

// A source is heard only at a distance below the range, so one exactly at 1000 is already silent.
// A position that is not a number gives a distance that compares false with everything, and it
// must be caught before it turns into a volume or a pan.
TEST_F(SoundFixture, ThreeDSoundThatCannotBeHeardPlaysNothing) {
    loadOneSound();
    const double origin[3] = {0, 0, 0}, ahead[3] = {0, 0, 1}, far[3] = {0, 0, 1000};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double lost[3] = {nan, 0, 0};
    play3DSoundAt(0, origin, far, ahead, 1000.0);   // exactly at the range
    play3DSoundAt(0, origin, origin, ahead, 0.0);   // no range
    play3DSoundAt(0, origin, origin, ahead, -5.0);  // negative range
    play3DSoundAt(0, origin, lost, ahead, 1000.0);  // no position
    EXPECT_TRUE(sink.events.empty());
}

// With no distance there is no direction to divide out: the pan must come out as 0 and the volume
// as the undiminished master.
TEST_F(SoundFixture, ListenerOnTheSourceHearsItCentredAtTheMasterVolume) {
    loadOneSound();
    const double p[3] = {5, 5, 5}, dir[3] = {1, 0, 0};
    play3DSoundAt(0, p, p, dir, 100.0);
    auto volumes = sink.eventsOf(Kind::volume);
    auto pans = sink.eventsOf(Kind::pan);
    ASSERT_EQ(volumes.size(), 1u);
    ASSERT_EQ(pans.size(), 1u);
    EXPECT_EQ(volumes[0].value, -10);
    EXPECT_EQ(pans[0].value, 0);
}

TEST_F(SoundFixture, PlainPlayOnAVoiceLastPannedIsCentredAgain) {
    loadOneSound();
    const double origin[3] = {0, 0, 0}, ahead[3] = {0, 0, 1}, side[3] = {100, 0, 0};
    // One play for each voice leaves them all panned and brings the turn back to voice 0.
    for (int i = 0; i < kSoundVoices; ++i) play3DSoundAt(0, origin, side, ahead, 1000.0);
    sink.clearEvents();
    playSoundBy(0, 100);  // voice 0 again, still panned to the side
    auto pans = sink.eventsOf(Kind::pan);
    ASSERT_EQ(pans.size(), 1u);
    EXPECT_EQ(pans[0].voice, 0);
    EXPECT_EQ(pans[0].value, 0);
    EXPECT_EQ(soundTable[0]->panKind[0], 1);
}

// The limits are -10000 and 10000, both allowed. A refused pan must not use up a voice either, so
// nextVoice stays at 0 until the last call plays.
TEST_F(SoundFixture, PanOutsideItsRangeDoesNothing) {
    loadOneSound();
    playSoundBufferPanBy(soundTable[0], 2, 10001);
    playSoundBufferPanBy(soundTable[0], 1, -10001);
    EXPECT_TRUE(sink.events.empty());
    EXPECT_EQ(soundTable[0]->nextVoice, 0);
    playSoundBufferPanBy(soundTable[0], 2, 10000);
    EXPECT_EQ(sink.eventsOf(Kind::play).size(), 1u);
}

// Reading stops at the first end mark, so the valid record behind it is never loaded, and an empty
// table still counts as success.
TEST_F(SoundFixture, TableStartingWithTheEndRecordIsEmpty) {
    writeBytes("Data/Sound.dat", scrambled(tableEnd() + tableRecord(0, "sound/a.wav")));
    EXPECT_EQ(initSoundTable("Data/Sound.dat", 100), 1);
    for (auto* entry : soundTable) EXPECT_EQ(entry, nullptr);
    EXPECT_TRUE(sink.eventsOf(Kind::create).empty());
    EXPECT_TRUE(errors.reports().empty());
}

TEST_F(SoundFixture, TableRefusesIdsOutsideItAndReplacesRepeatedOnes) {
    // The table has room for ids 0 to 399. Id 400 is reported and skipped without stopping the
    // load, and the second record of id 7 spells the path with a backslash and capitals yet finds
    // the same file.
    std::string file = tableRecord(400, "sound/a.wav") + tableRecord(399, "sound/a.wav") +
                       tableRecord(7, "sound/a.wav") + tableRecord(7, "SOUND\\A.WAV") + tableRecord(9, "missing.wav") +
                       tableEnd();
    writeBytes("Data/Sound.dat", scrambled(file));
    EXPECT_EQ(initSoundTable("Data/Sound.dat", 100), 1);
    EXPECT_NE(soundTable[399], nullptr);
    EXPECT_NE(soundTable[7], nullptr);
    EXPECT_EQ(soundTable[9], nullptr);  // a missing WAV leaves the entry empty
    EXPECT_EQ(sink.liveSets(), 2);      // the first sound of id 7 was freed, not leaked
    ASSERT_EQ(errors.reports().size(), 1u);
    EXPECT_NE(errors.reports()[0].message.find("400"), std::string::npos);
}

// A table cut short, down to no byte at all, is reported naming the file; the game goes on
// with the sounds that were whole.
TEST_F(SoundFixture, DamagedTableIsReportedAndKeepsWhatWasWhole) {
    std::string cut = tableRecord(3, "sound/a.wav") + tableRecord(4, "sound/a.wav");
    // Takes 10 bytes from the path of the second record, leaving the first whole.
    cut.resize(cut.size() - 10);
    const struct {
        const char* what;
        std::string file;
        bool keepsSound3;
        const char* report;
    } cases[] = {
        {"ends inside a record", cut, true, "Data/Sound.dat ends inside a record - initSoundTable()"},
        {"ends inside an id", tableRecord(3, "sound/a.wav") + "\x01\x02", true,
         "Data/Sound.dat ends inside a record - initSoundTable()"},
        {"empty", "", false, "Data/Sound.dat is empty - initSoundTable()"},
    };
    for (const auto& c : cases) {
        writeBytes("Data/Sound.dat", scrambled(c.file));
        errors.clear();
        // Loading returns 1 even for a damaged table. Each pass also replaces the table of the
        // pass before, which is why sound 3 is gone again in the empty case.
        EXPECT_EQ(initSoundTable("Data/Sound.dat", 100), 1) << c.what;
        EXPECT_EQ(soundTable[3] != nullptr, c.keepsSound3) << c.what;
        EXPECT_EQ(soundTable[4], nullptr) << c.what;
        ASSERT_EQ(errors.reports().size(), 1u) << c.what;
        EXPECT_EQ(errors.reports()[0].message, c.report) << c.what;
        EXPECT_NE(errors.reports()[0].header.find("Error in Sound - Message"), std::string::npos) << c.what;
    }
}

// The bytes of a table held in memory are read as its file is, its name given with them; the
// stream stays open for its owner.
TEST_F(SoundFixture, ATableAlreadyOpenIsReadAsItsFileIs) {
    std::string bytes = scrambled(tableRecord(3, "sound/a.wav") + tableRecord(4, "sound/a.wav"));
    bytes.resize(bytes.size() - 10);
    FILE* file = fmemopen(bytes.data(), bytes.size(), "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(initSoundTableFrom(file, "Data/Sound.dat", 100), 1);
    EXPECT_NE(soundTable[3], nullptr);
    EXPECT_EQ(soundTable[4], nullptr);
    ASSERT_EQ(errors.reports().size(), 1u);
    EXPECT_EQ(errors.reports()[0].message, "Data/Sound.dat ends inside a record - initSoundTable()");
    // The seek succeeds only if the stream was left open, and the test then closes it itself.
    EXPECT_EQ(std::fseek(file, 0, SEEK_SET), 0);
    std::fclose(file);
}

// SetUp() writes no table, so the file is missing. Unlike a damaged table this ends the program,
// which the test sees as a thrown Terminated; it is caught by hand because the header is checked
// along with the message.
TEST_F(SoundFixture, MissingTableEndsTheProgram) {
    try {
        initSoundTable("Data/Sound.dat", 100);
        FAIL() << "no termination";
    } catch (const Terminated& t) {
        EXPECT_EQ(t.message, "can't open file Data/Sound.dat - initSoundTable()");
        EXPECT_NE(t.header.find("Sound"), std::string::npos);
    }
}

// Each call builds a sound from the file, plays it and frees it again, so 20 calls leave no voice
// set alive. A missing file is passed over without a report.
TEST_F(SoundFixture, PlayingAFileByNameFreesItsVoices) {
    for (int i = 0; i < 20; ++i) playSoundFileBy("sound/a.wav", 100);
    EXPECT_EQ(sink.eventsOf(Kind::play).size(), 20u);
    EXPECT_EQ(sink.liveSets(), 0);
    playSoundFileBy("sound/none.wav", 100);
    EXPECT_TRUE(errors.reports().empty());
}

TEST_F(SoundFixture, WithSoundOffNothingReachesTheDevice) {
    loadOneSound();
    // Switched off only after loading, so the table holds a sound that could have played.
    soundEnabled = 0;
    playSoundBy(0, 100);
    playSoundFileBy("sound/a.wav", 100);
    const double p[3] = {0, 0, 0};
    play3DSoundAt(0, p, p, p, 10.0);
    EXPECT_EQ(initSoundTable("Data/Sound.dat", 100), 0);
    EXPECT_EQ(createSoundBufferFrom("sound/a.wav"), nullptr);
    EXPECT_TRUE(sink.events.empty());
    // The fixture saves soundSettings but not this flag, so the test puts it back itself.
    soundEnabled = 1;
}

// -1 is just below the table, 400 just past its last id and 100000 far outside; each must be
// refused before the table is indexed.
TEST_F(SoundFixture, IdsOutsideTheTablePlayNothing) {
    loadOneSound();
    for (int id : {-1, 400, 100000}) playSoundBy(id, 100);
    EXPECT_TRUE(sink.events.empty());
}

TEST_F(SoundFixture, WavFilesAreReadByTheirChunks) {
    std::string fmt = chunk("fmt ", fmtBody(1, 2, 44100, 16));
    // The length is given because the body contains zero bytes. At 17 bytes it is odd, so this
    // chunk also tests the padding.
    std::string list = chunk("LIST", std::string("INFOISFT\x05\0\0\0test\0", 17));
    // The extensible form goes on after the 16 bytes of fmtBody() with 8 and then 16 more, 40 in
    // all. It must be accepted as plain PCM although its tag is not 1.
    std::string extensibleFmt = fmtBody(0xFFFE, 1, 11025, 8) + std::string("\x16\0\x08\0\x04\0\0\0", 8);
    extensibleFmt += std::string("\x01\0\0\0\0\0\x10\0\x80\0\0\xaa\0\x38\x9b\x71", 16);
    struct Case {
        const char* name;
        std::string bytes;
        // The bytes that should reach the device. In the case with too long a data size, the
        // header claims 65535 bytes but 22 follow; at 4 bytes a frame these are cut to the 5 whole
        // frames, 20 bytes.
        size_t dataBytes;
        int channels, rate, bits;
    } cases[] = {
        {"canonical", riff(fmt + chunk("data", samples(40))), 40, 2, 44100, 16},
        {"LIST before data", riff(fmt + list + chunk("data", samples(40))), 40, 2, 44100, 16},
        {"odd chunk padded", riff(chunk("junk", "abc") + fmt + chunk("data", samples(8))), 8, 2, 44100, 16},
        {"data longer than the file", riff(fmt + "data" + std::string("\xff\xff\0\0", 4) + samples(22)), 20, 2, 44100,
         16},
        {"extensible PCM", riff(chunk("fmt ", extensibleFmt) + chunk("data", samples(5))), 5, 1, 11025, 8},
    };
    for (const auto& c : cases) {
        writeBytes("sound/t.wav", c.bytes);
        sink.clearEvents();
        SoundBuffer* s = createSoundBufferFrom("sound/t.wav");
        ASSERT_NE(s, nullptr) << c.name;
        // The recorder keeps a set's format and samples under the number stored in the sound,
        // which shows what was passed to the device.
        const auto& set = sink.sets.at(s->voiceSet);
        EXPECT_EQ(set.samples.size(), c.dataBytes) << c.name;
        EXPECT_EQ(set.format.channels, c.channels) << c.name;
        EXPECT_EQ(set.format.sampleRate, c.rate) << c.name;
        EXPECT_EQ(set.format.bitsPerSample, c.bits) << c.name;
        EXPECT_EQ(set.voiceCount, kSoundVoices);
        // Stops here when there are no samples, since the next check reads the first one.
        ASSERT_FALSE(set.samples.empty()) << c.name;
        EXPECT_EQ(set.samples[0], 1) << c.name << ": samples start after the data header";
        playSoundBuffer(s);
        EXPECT_EQ(sink.eventsOf(Kind::play).size(), 1u) << c.name;
        deleteSoundBuffer(s);
    }
    EXPECT_TRUE(errors.reports().empty());
    EXPECT_TRUE(errors.boxes().empty());
}

// There are two kinds of failure. A damaged file gives one error report, while a well-formed file
// whose format or size the device refuses gives a message box. A LIST chunk running past the end
// is damage, unlike the overlong data chunk in the test above, which is cut short.
TEST_F(SoundFixture, UnusableWavFilesGiveNoSoundAndSayWhy) {
    std::string fmt = chunk("fmt ", fmtBody(1, 1, 22050, 16));
    struct Case {
        const char* name;
        std::string bytes;
        bool createBox;  // the device refused it, rather than the file being damaged
    } cases[] = {
        {"empty file", "", false},
        {"not RIFF", "RIFX" + plainWav().substr(4), false},
        {"no format", riff(chunk("data", samples(8))), false},
        {"no data", riff(fmt), false},
        {"short format", riff(chunk("fmt ", fmtBody(1, 1, 22050, 16).substr(0, 12)) + chunk("data", samples(8))),
         false},
        {"chunk past the end", riff(fmt + "LIST" + std::string("\0\1\0\0", 4) + "INFO"), false},
        {"compressed", riff(chunk("fmt ", fmtBody(2, 1, 22050, 4)) + chunk("data", samples(8))), true},
        {"three channels", riff(chunk("fmt ", fmtBody(1, 3, 22050, 16)) + chunk("data", samples(12))), true},
        {"no samples", riff(fmt + chunk("data", "")), true},
    };
    for (const auto& c : cases) {
        writeBytes("sound/t.wav", c.bytes);
        errors.clear();
        EXPECT_EQ(createSoundBufferFrom("sound/t.wav"), nullptr) << c.name;
        if (c.createBox) {
            ASSERT_EQ(errors.boxes().size(), 1u) << c.name;
            EXPECT_EQ(errors.boxes()[0].header, "Error");
            EXPECT_EQ(errors.boxes()[0].message, "SoundBuffer create error");
        } else {
            EXPECT_EQ(errors.reports().size(), 1u) << c.name;
        }
    }
    errors.clear();
    // A file that does not exist gives no sound either, but silently, with no report and no box.
    EXPECT_EQ(createSoundBufferFrom("sound/missing.wav"), nullptr);
    EXPECT_TRUE(errors.reports().empty());
    EXPECT_TRUE(errors.boxes().empty());
    // No failed attempt may leave a voice set behind.
    EXPECT_EQ(sink.liveSets(), 0);
}

TEST_F(SoundFixture, DemoSoundTableLoads) {
    const char* game = std::getenv("QORV_GAME_DIR");
    // Needs real game data, so without the environment variable or the table in that folder the
    // test is skipped, not failed.
    if (!game || !platform::gameFileExists(std::string(game) + "/Data/Sound.dat")) GTEST_SKIP() << "no demo folder";
    // The table's paths are relative to the game folder. This goes out of scope before TearDown(),
    // so the fixture's own change of directory is undone last.
    ScopedChdir inGame(game);
    EXPECT_EQ(initSoundTable("Data/Sound.dat", 100), 1);
    int loaded = 0;
    for (auto* entry : soundTable) loaded += entry ? 1 : 0;
    // The number of sounds depends on the data, so only some are required; no reports and no boxes
    // means that nothing in the table was damaged or refused.
    EXPECT_GT(loaded, 0);
    EXPECT_TRUE(errors.reports().empty());
    EXPECT_TRUE(errors.boxes().empty());
    for (const auto& [id, set] : sink.sets) {
        EXPECT_EQ(set.format.bitsPerSample, 16);
        EXPECT_GT(set.samples.size(), 0u);
    }
}
