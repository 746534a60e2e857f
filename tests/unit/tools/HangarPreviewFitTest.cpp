// The demo mechs in the hangar's preview: the whole screen's perspective, turning about the
// screen's middle, with the page's panels drawn over it afterwards. Seen through the camera each
// page's views fly to, the turning mech (its five parts, its shoulder items and a held weapon)
// stays whole on the screen and inside the hangar's panel. The mech's side comes from what the
// hangar's own drawing hands the device: its triangles projected through the preview's
// projection, view and viewport.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/MathFunction.h"
#include "hangar/EquipmentPage.h"
#include "hangar/HangarPreview.h"
#include "hangar/HangarScreen.h"
#include "hangar/PaintPage.h"
#include "hangar/ProfileFormat.h"
#include "hangar/SpecSheet.h"
#include "hangar/UnlockTables.h"
#include "hangar/UserProfileStore.h"
#include "platform/base/Counter.h"
#include "shell/CharacterProfiles.h"
#include "shell/HangarSelection.h"
#include "shell/MainWindow.h"
#include "shell/ScreenState.h"
#include "shell/Startup.h"
#include "shell/TextTable.h"
#include "tests/support/DemoGameData.h"
#include "tests/support/ErrorCapture.h"
#include "tests/support/RecordingGl.h"
#include "tests/support/TempDir.h"
#include "world/Console.h"

namespace render = platform::render;

namespace {
constexpr int kKorean = 1, kEnglish = 2;

struct Point {
    float x, y;
};
struct Box {
    float left, top, right, bottom;
};
// A triangle on the target and the viewport that cuts it.
struct Triangle {
    Point p[3];
    Box viewport;
};

// A vertex of a draw on the target: the draw's projection and world matrices (column order),
// then its viewport, rows from the top. False behind the eye.
bool toTarget(const render::RenderState& s, const render::Vertex& v, Point& out) {
    float eye[4], clip[4];
    const float in[4] = {v.x, v.y, v.z, 1.0f};
    for (int r = 0; r < 4; ++r) eye[r] = s.world[r] * in[0] + s.world[4 + r] * in[1] + s.world[8 + r] * in[2] + s.world[12 + r];
    for (int r = 0; r < 4; ++r)
        clip[r] = s.projection[r] * eye[0] + s.projection[4 + r] * eye[1] + s.projection[8 + r] * eye[2] +
                  s.projection[12 + r] * eye[3];
    if (clip[3] <= 0.0f) return false;
    out.x = static_cast<float>(s.viewport[0]) + (clip[0] / clip[3] + 1.0f) * 0.5f * static_cast<float>(s.viewport[2]);
    out.y = static_cast<float>(s.viewport[1]) + (1.0f - clip[1] / clip[3]) * 0.5f * static_cast<float>(s.viewport[3]);
    return true;
}

// The triangles of the recorded draws (a line counts as a flat triangle).
std::vector<Triangle> trianglesOf(const std::vector<render::RecordingDevice::DrawCall>& draws, bool& behindEye) {
    std::vector<Triangle> out;
    for (const auto& d : draws) {
        const int* v = d.state.viewport;
        const Box port{static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[0] + v[2]),
                       static_cast<float>(v[1] + v[3])};
        std::vector<Point> p(d.vertices.size());
        for (size_t i = 0; i < p.size(); ++i)
            if (!toTarget(d.state, d.vertices[i], p[i])) behindEye = true;
        const size_t n = p.size();
        const auto add = [&](size_t a, size_t b, size_t c) { out.push_back({{p[a], p[b], p[c]}, port}); };
        switch (d.primitive) {
        case render::Primitive::TriangleList:
            for (size_t i = 0; i + 2 < n; i += 3) add(i, i + 1, i + 2);
            break;
        case render::Primitive::TriangleStrip:
            for (size_t i = 0; i + 2 < n; ++i) add(i, i + 1, i + 2);
            break;
        case render::Primitive::TriangleFan:
            for (size_t i = 1; i + 1 < n; ++i) add(0, i, i + 1);
            break;
        case render::Primitive::LineList:
            for (size_t i = 0; i + 1 < n; i += 2) add(i, i + 1, i + 1);
            break;
        case render::Primitive::LineStrip:
            for (size_t i = 0; i + 1 < n; ++i) add(i, i + 1, i + 1);
            break;
        }
    }
    return out;
}

Box boxOf(const Triangle& t) {
    Box b{t.p[0].x, t.p[0].y, t.p[0].x, t.p[0].y};
    for (const Point& q : t.p) {
        b.left = std::min(b.left, q.x);
        b.top = std::min(b.top, q.y);
        b.right = std::max(b.right, q.x);
        b.bottom = std::max(b.bottom, q.y);
    }
    return b;
}

bool inside(const Point& q, const Box& b) { return q.x >= b.left && q.x <= b.right && q.y >= b.top && q.y <= b.bottom; }

// What the hangar can ever offer in a category: every row of the campaign and ladder tables.
std::vector<int> offered(int category) {
    std::set<int> ids;
    for (const UnlockTable* table : {&campaignUnlocks, &ladderUnlocks})
        for (int r = 0; r < kUnlockRows; ++r)
            for (int i = 0; i < (*table)[category][r].count; ++i) ids.insert((*table)[category][r].ids[i]);
    return {ids.begin(), ids.end()};
}

// One page and the view it shows the mech from.
struct View {
    int tab;
    int category;  // the Parts category or Paint part (its camera); the Equipment tab's slot
    const char* name;
};
constexpr View kViews[] = {
    {HANGAR_TAB_PARTS, 5, "parts summary"},          {HANGAR_TAB_PARTS, 0, "parts head"},
    {HANGAR_TAB_PARTS, 1, "parts chest"},            {HANGAR_TAB_PARTS, 2, "parts arm"},
    {HANGAR_TAB_PARTS, 3, "parts leg"},              {HANGAR_TAB_PARTS, 4, "parts booster"},
    {HANGAR_TAB_PAINT, 5, "paint all"},              {HANGAR_TAB_PAINT, 0, "paint head"},
    {HANGAR_TAB_PAINT, 3, "paint leg"},              {HANGAR_TAB_EQUIPMENT, 0, "equipment weapon 1"},
    {HANGAR_TAB_EQUIPMENT, 4, "equipment item 1"},   {HANGAR_TAB_EQUIPMENT, 5, "equipment item 2"},
};

class HangarPreviewFit : public ::testing::Test {
protected:
    void SetUp() override {
        const char* game = std::getenv("QORV_GAME_DIR");
        ASSERT_NE(game, nullptr);
        cd = std::make_unique<ScopedChdir>(game);
        std::memcpy(savedProfiles, characterProfiles, sizeof savedProfiles);
        savedProfileCount = characterProfileCount;
        ASSERT_TRUE(loadCharacterProfiles("initdata/", kEnglish));
        initMathFunction();
        // The preview steps the mech by the frame timer: a 60 Hz frame every read, so each
        // sweep sees the same mech however busy the machine is.
        platform::setCounterSource({[] { return uint64_t{60}; }, [this](uint64_t& v) {
                                        v = ++ticks;
                                        return true;
                                    }});
        data = std::make_unique<DemoGameData>();
        owned = std::make_unique<Console>();
        console = owned.get();
        setDefaultProfileBlock(userProfileStore.block, "Ace", 0);
        resetHangarSelection();
        hangar = HangarState{};
        hangar.origin = kHangarOriginMainMenu;
        hangar.phase = HANGAR_ACTIVE;
        hangar.previewReady = hangar.previewStarted = 1;
        hangar.autoRotate = 0;
        layoutPartsTab();
        layoutEquipmentTab();
        layoutPaintTab();
        initHangarBackground();
        // The hangar's active view: the menu camera at rest after the flight, the whole target.
        menuFov = 45.0f;
        menuAspect = 640.0f / 480.0f;
        menuCameraTarget[0] = 0.0f;
        menuCameraTarget[1] = -200.0f;
        menuCameraTarget[2] = 0.0f;
        projectionKind = 0;
    }
    void TearDown() override {
        console = nullptr;
        owned.reset();
        platform::setCounterSource({});
        data.reset();
        std::memcpy(characterProfiles, savedProfiles, sizeof savedProfiles);
        characterProfileCount = savedProfileCount;
        language = kEnglish;
        for (auto& line : textTable) line[0] = '\0';
        hangar = HangarState{};
        resetHangarSelection();
        for (const ErrorReport& r : errors.reports()) ADD_FAILURE() << r.message;
    }

    // The texts and layout of a language; its sweeps start afresh.
    void useLanguage(int lang) {
        language = lang;
        ASSERT_TRUE(loadTextMessages("initdata/", lang));
        swept.clear();
    }

    // The new pilot's mech in the working selection.
    static void newPilotsMech() {
        resetHangarSelection();
        ProfileBlock block;
        setDefaultProfileBlock(block, "Ace", 0);
        for (int k = 0; k < kHangarPartCount; ++k) workingSelection.parts[k] = block.parts[k];
        for (int k = 0; k < kHangarItemSlots; ++k) workingSelection.items[k] = block.loadout[k];
        for (int k = 0; k < kHangarWeaponSlots; ++k) workingSelection.weapons[k] = block.loadout[kHangarItemSlots + k];
    }
    // The body alone: no weapon in the hand (which the hangar never leaves empty) and none on
    // the shoulders.
    static void emptyHanded() {
        for (int& w : workingSelection.weapons) w = -1;
        for (int& i : workingSelection.items) i = -1;
    }

    // One hangar frame of the view at the angle (tenths of a degree), as the hangar draws it:
    // the camera at the view's goal, the background (whose view the preview turns in), the
    // preview, then the page over it.
    void drawFrame(const View& v, float angle, std::vector<Triangle>& mech, bool& behind) {
        hangar.tab = v.tab;
        if (v.tab == HANGAR_TAB_PARTS) hangar.partsCategory = v.category;
        if (v.tab == HANGAR_TAB_PAINT) hangar.paintPart = v.category;
        float y = 0.0f, z = 0.0f;
        categoryEyeGoal(hangar.tab, hangar.partsCategory, hangar.paintPart, y, z);
        menuCameraPosition[0] = 0.0f;
        menuCameraPosition[1] = y;
        menuCameraPosition[2] = z;
        hangar.previewAngle = angle;

        drawHangarBackground();
        gl.device.forget();
        if (v.tab == HANGAR_TAB_EQUIPMENT)
            drawEquipmentPreview();
        else
            drawPartsPreview();
        behind = false;
        mech = trianglesOf(gl.device.draws(), behind);
        gl.device.forget();
        drawHangarTabBar();
        if (v.tab == HANGAR_TAB_PARTS) drawSpecSheet();
        if (v.tab == HANGAR_TAB_EQUIPMENT) drawEquipmentPage();
        if (v.tab == HANGAR_TAB_PAINT) drawPaintPage();
        drawLoadReadout();
        gl.device.forget();
    }

    // What of the frame is drawn other than through the whole screen, is cut by the screen or
    // lies outside the hangar's panel; empty when the mech is whole. The mech's extent on the
    // screen goes into extent.
    std::string frameFaults(const View& v, float angle, Box& extent) {
        std::vector<Triangle> mech;
        bool behind = false;
        drawFrame(v, angle, mech, behind);
        if (mech.empty()) return " no mech drawn";
        std::ostringstream faults;
        if (behind) faults << " a vertex behind the eye;";
        const Rect& p = hangar.panel;
        const Box panel{static_cast<float>(p.left), static_cast<float>(p.top), static_cast<float>(p.right),
                        static_cast<float>(p.bottom)};
        const Box screen{0.0f, 0.0f, static_cast<float>(screenWidth), static_cast<float>(screenHeight)};
        extent = {1e9f, 1e9f, -1e9f, -1e9f};
        bool cut = false, narrowed = false;
        for (const Triangle& t : mech) {
            const Box& port = t.viewport;
            if (port.left != screen.left || port.top != screen.top || port.right != screen.right ||
                port.bottom != screen.bottom)
                narrowed = true;
            const Box b = boxOf(t);
            extent = {std::min(extent.left, b.left), std::min(extent.top, b.top), std::max(extent.right, b.right),
                      std::max(extent.bottom, b.bottom)};
            for (const Point& q : t.p)
                if (!inside(q, port)) cut = true;
        }
        if (narrowed) faults << " drawn through less than the whole screen;";
        if (cut) faults << " the screen cuts the mech;";
        if (extent.left < panel.left || extent.top < panel.top || extent.right > panel.right ||
            extent.bottom > panel.bottom)
            faults << " reaches out of the hangar's panel;";
        if (faults.str().empty()) return "";
        faults << " the mech spans (" << extent.left << "," << extent.top << ")-(" << extent.right << ","
               << extent.bottom << ")";
        return faults.str();
    }

    // The mech's triangles on the summary view, turned 0, as a text: two set-ups that draw alike
    // need one sweep.
    std::string lookOf() {
        std::vector<Triangle> mech;
        bool behind = false;
        drawFrame(kViews[0], 0.0f, mech, behind);
        std::ostringstream out;
        for (const Triangle& t : mech)
            for (const Point& q : t.p) out << std::lround(q.x * 10.0f) << ',' << std::lround(q.y * 10.0f) << ' ';
        return out.str();
    }

    // Every view at every tenth of a turn of the mech in the working selection, unless a mech
    // that draws alike was swept; failures name the set-up. Over a whole turn the mech sweeps
    // as far left of the screen's middle as right of it: it turns about that middle.
    void expectWholeEverywhere(const std::string& mech) {
        hangar.tab = HANGAR_TAB_PARTS;
        hangar.partsCategory = hangar.paintPart = kSummaryCategory;
        equipment.equipSlot = 0;
        startHangarPreview();
        hangar.rebuildPart = 0;
        paint.dirty = 0;
        if (!swept.insert(lookOf()).second) return;
        for (const View& v : kViews) {
            if (v.tab == HANGAR_TAB_EQUIPMENT) {
                openEquipmentTab();
                selectEquipSlot(v.category);
            }
            float left = 1e9f, right = -1e9f;
            bool failed = false;
            for (int step = 0; step < 36 && !failed; ++step) {
                Box extent{};
                const std::string f = frameFaults(v, 100.0f * static_cast<float>(step), extent);
                if (!f.empty()) {
                    ADD_FAILURE() << mech << ", " << v.name << ", turned " << step * 10 << " degrees:" << f;
                    failed = true;
                }
                left = std::min(left, extent.left);
                right = std::max(right, extent.right);
            }
            if (!failed) {
                EXPECT_NEAR(0.5f * (left + right), 0.5f * static_cast<float>(screenWidth), kAxisSlack)
                    << mech << ", " << v.name << ": the turn sweeps " << left << " to " << right;
            }
            if (v.tab == HANGAR_TAB_EQUIPMENT) selectEquipSlot(0);
        }
    }
    // Ten-degree steps and the perspective leave the sweep's two ends a little apart.
    static constexpr float kAxisSlack = 4.0f;

    std::unique_ptr<ScopedChdir> cd;
    ErrorCapture errors;
    RecordingGl gl;
    std::unique_ptr<DemoGameData> data;
    std::unique_ptr<Console> owned;
    CharacterProfile savedProfiles[kMaxCharacterProfiles];
    int savedProfileCount = 0;
    std::set<std::string> swept;
    uint64_t ticks = 0;
};
}  // namespace

// Every part the hangar offers, each on the new pilot's body: all parts of one kind share their
// pose, so where a part stands does not depend on the others, and a part that stays whole here
// stays whole in any mech.
TEST_F(HangarPreviewFit, EveryPartStaysWholeOnTheScreenOnEveryPage) {
    for (const int lang : {kEnglish, kKorean}) {
        SCOPED_TRACE(lang == kEnglish ? "English" : "Korean");
        useLanguage(lang);
        for (int c = 0; c < kHangarPartCount; ++c)
            for (const int id : offered(c)) {
                newPilotsMech();
                emptyHanded();
                workingSelection.parts[c] = id;
                expectWholeEverywhere("part " + std::to_string(c) + " = " + std::to_string(id));
            }
    }
}

// Every item the hangar offers on both shoulders stays whole on the screen as well.
TEST_F(HangarPreviewFit, EveryShoulderItemStaysWholeOnTheScreen) {
    for (const int lang : {kEnglish, kKorean}) {
        SCOPED_TRACE(lang == kEnglish ? "English" : "Korean");
        useLanguage(lang);
        for (const int id : offered(kUnlockItem)) {
            newPilotsMech();
            emptyHanded();
            workingSelection.items[0] = workingSelection.items[1] = id;
            expectWholeEverywhere("items 1 and 2 = " + std::to_string(id));
        }
    }
}

// A held weapon sweeps furthest from the axis: every weapon the hangar offers, in the hand,
// stays whole on the screen and inside the hangar's panel.
TEST_F(HangarPreviewFit, EveryHeldWeaponStaysWholeOnTheScreen) {
    for (const int lang : {kEnglish, kKorean}) {
        SCOPED_TRACE(lang == kEnglish ? "English" : "Korean");
        useLanguage(lang);
        for (const int id : offered(kUnlockWeapon)) {
            newPilotsMech();
            workingSelection.weapons[0] = id;
            expectWholeEverywhere("weapon 1 = " + std::to_string(id));
        }
    }
}
