#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "battle/HudDraw.h"
#include "engine/GlWindow.h"
#include "shell/GlyphCells.h"
#include "shell/InterfaceText.h"
#include "shell/ScreenState.h"
#include "tests/unit/battle/BattleLogicFixture.h"

// What the HUD drew on the recording device, read back on the 640 x 480 virtual screen: its
// quads with their texture cells and colours, and its texts decoded from the glyph cells.
struct HudQuad {
    float left, top, right, bottom;
    float u0, v0, u1, v1;
    uint32_t color;  // 0xAARRGGBB
    bool textured;  // a texture cell rather than one texture point
};

struct HudText {
    std::string text;
    float x, y;  // the first glyph's top left
    int size;    // 8, 16 or 32 (5 for the small font)
    uint32_t color;
};

inline uint32_t argbOf(float r, float g, float b, float a) {
    auto byte = [](float f) -> uint32_t { return !(f > 0.0f) ? 0u : f >= 1.0f ? 255u : static_cast<uint32_t>(f * 255.0f); };
    return byte(a) << 24 | byte(r) << 16 | byte(g) << 8 | byte(b);
}

class HudTest : public BattleLogic {
protected:
    void SetUp() override {
        BattleLogic::SetUp();
        buildAsciiGlyphCells();
        savedScreen = screenState;
        screenState = SCREEN_IN_GAME;
        Stage& s = console->stage;
        // Texture ids only name the cells here; no texture set stands behind them.
        for (int i = 0; i < Stage::kCommonTextureCount; ++i) s.commonTextureId[i] = 100 + i;
        console->crosshairTextureId = 90;
    }
    void TearDown() override {
        screenState = savedScreen;
        BattleLogic::TearDown();
    }

    // Draws one piece on a fresh recording.
    template <typename F>
    void draw(F piece) {
        gl.device.forget();
        glWindowSetProjectionBy(1, 1.0f);
        glWindowSetProjectionBy(0, 1.0f);
        beginHudDrawing();
        piece(*console);
    }

    std::vector<HudQuad> quads() const {
        std::vector<HudQuad> out;
        for (const auto& d : gl.device.draws()) {
            if (d.primitive != platform::render::Primitive::TriangleList || d.vertices.size() % 6 != 0) continue;
            if (isText(d)) continue;
            for (size_t q = 0; q < d.vertices.size(); q += 6) out.push_back(quadOf(d, q));
        }
        return out;
    }

    // The quads whose texture cell is (u0, v0, u1, v1).
    std::vector<HudQuad> quadsOfCell(float u0, float v0, float u1, float v1) const {
        std::vector<HudQuad> out;
        for (const HudQuad& q : quads())
            if (q.textured && near(q.u0, u0) && near(q.v0, v0) && near(q.u1, u1) && near(q.v1, v1)) out.push_back(q);
        return out;
    }

    std::vector<HudText> texts() const {
        std::vector<HudText> out;
        for (const auto& d : gl.device.draws()) {
            if (d.primitive != platform::render::Primitive::TriangleList || !isText(d)) continue;
            HudText t{};
            for (size_t q = 0; q < d.vertices.size(); q += 6) {
                const HudQuad g = quadOf(d, q);
                const int c = glyphOf(g);
                if (q == 0) {
                    t.x = g.left;
                    t.y = g.top;
                    t.size = sizeOf(g);
                    t.color = g.color;
                }
                t.text += static_cast<char>(c);
            }
            out.push_back(t);
        }
        return out;
    }

    // The one text drawn that reads so, or a failure.
    HudText text(const std::string& wanted) const {
        for (const HudText& t : texts())
            if (t.text == wanted) return t;
        std::string all;
        for (const HudText& t : texts()) all += "[" + t.text + "] ";
        ADD_FAILURE() << "no text \"" << wanted << "\" among " << all;
        return {};
    }
    bool drew(const std::string& wanted) const {
        for (const HudText& t : texts())
            if (t.text == wanted) return true;
        return false;
    }

    static bool near(float a, float b) { return std::fabs(a - b) < 1e-3f; }

private:
    static HudQuad quadOf(const platform::render::RecordingDevice::DrawCall& d, size_t q) {
        HudQuad h{1e9f, 1e9f, -1e9f, -1e9f, 1e9f, 1e9f, -1e9f, -1e9f, d.vertices[q].color, false};
        const float height = static_cast<float>(glWindowGetHeight()), width = static_cast<float>(glWindowGetWidth());
        for (size_t i = q; i < q + 6; ++i) {
            const auto& v = d.vertices[i];
            const float x = v.x * 640.0f / width, y = (height - v.y) * 480.0f / height;
            h.left = std::min(h.left, x);
            h.right = std::max(h.right, x);
            h.top = std::min(h.top, y);
            h.bottom = std::max(h.bottom, y);
            h.u0 = std::min(h.u0, v.u);
            h.u1 = std::max(h.u1, v.u);
            h.v0 = std::min(h.v0, v.v);
            h.v1 = std::max(h.v1, v.v);
        }
        // Without a texture set behind the ids, a fill shows as a quad of one texture point.
        h.textured = h.u0 != h.u1 || h.v0 != h.v1;
        return h;
    }
    static int sizeOf(const HudQuad& g) {
        const int w = static_cast<int>(std::lround(g.right - g.left)), h = static_cast<int>(std::lround(g.bottom - g.top));
        if (w == 7 && h == 15) return 8;
        if (w == 15 && h == 15) return 16;
        if (w == 23 && h == 31) return 32;
        if (w == 7 && h == 7) return 5;
        return 0;
    }
    static const GlyphCell* cellOf(int size, int c) {
        if (c < 32 || c > 126) return nullptr;
        switch (size) {
        case 8: return &asciiStandardCells[c - 1];
        case 16:
        case 32: return &asciiLargeCells[c - 1];
        case 5: return &asciiSmallCells[c - 1];
        default: return nullptr;
        }
    }
    static int glyphOf(const HudQuad& g) {
        const int size = sizeOf(g);
        for (int c = 32; c <= 126; ++c) {
            const GlyphCell* cell = cellOf(size, c);
            if (cell && near(cell->u0, g.u0) && near(cell->v0, g.v0) && near(cell->u1, g.u1) && near(cell->v1, g.v1))
                return c;
        }
        return 0;
    }
    // A draw whose first quad is a glyph of one of the font sizes.
    static bool isText(const platform::render::RecordingDevice::DrawCall& d) {
        if (d.vertices.size() < 6) return false;
        const HudQuad g = quadOf(d, 0);
        return sizeOf(g) != 0 && glyphOf(g) != 0;
    }

    int savedScreen = 0;
};
