// The poured liquid as a player sees it: level 1 played by its hint in the real game,
// a screenshot while the cup fills (left in build/.../screenshots/ to look at), and the
// water in it must read as one smooth body with an edge, not as separate dots.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "support/GameProcess.h"
#include "support/TempDir.h"

namespace {

using TestSupport::Picture;

// Water pixels: the game's blue (the default water colour), not the pale glass.
bool IsWater(SDL_Color c) { return c.b > 170 && c.r < 150 && c.b > c.r + 70; }

// The part of the screen around the level-1 cup (below the ink bar, which is blue too).
struct Region {
    int x0, y0, x1, y1;
};
constexpr Region kCup{400, 760, 660, 1060};

// Sizes of the connected groups of water pixels in the region, largest first.
std::vector<int> WaterBodies(const Picture& picture, Region r) {
    std::vector<char> seen(static_cast<std::size_t>(picture.width) * picture.height, 0);
    std::vector<int> sizes;
    std::vector<std::pair<int, int>> stack;
    for (int y = r.y0; y < r.y1; ++y) {
        for (int x = r.x0; x < r.x1; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * picture.width + x;
            if (seen[i] || !IsWater(picture.At(x, y))) continue;
            int size = 0;
            stack.push_back({x, y});
            seen[i] = 1;
            while (!stack.empty()) {
                auto [px, py] = stack.back();
                stack.pop_back();
                ++size;
                const int nx[] = {px + 1, px - 1, px, px}, ny[] = {py, py, py + 1, py - 1};
                for (int k = 0; k < 4; ++k) {
                    if (nx[k] < r.x0 || ny[k] < r.y0 || nx[k] >= r.x1 || ny[k] >= r.y1) continue;
                    const std::size_t j = static_cast<std::size_t>(ny[k]) * picture.width + nx[k];
                    if (!seen[j] && IsWater(picture.At(nx[k], ny[k]))) {
                        seen[j] = 1;
                        stack.push_back({nx[k], ny[k]});
                    }
                }
            }
            sizes.push_back(size);
        }
    }
    std::sort(sizes.rbegin(), sizes.rend());
    return sizes;
}

TEST(LiquidOnScreen, TheCupFillsWithOneSmoothBodyWithAnEdge) {
    TempDir data;
    const auto script = TestSupport::WriteHintScript(data.path(), 1);
    const auto shot = TestSupport::ScreenshotFolder() / "liquid-level1.png";
    const auto r = TestSupport::RunGame("--headless --no-render --level 1 --frames 330 --script '" + script.string() +
                                        "' --data-dir '" + data.path().string() + "' --screenshot '" + shot.string() + "'");
    ASSERT_EQ(r.code, 0) << r.output;
    ASSERT_NE(r.output.find("GameState: Flowing"), std::string::npos) << r.output;

    const Picture picture(shot);
    ASSERT_EQ(picture.width, 720);
    const std::vector<int> bodies = WaterBodies(picture, kCup);
    ASSERT_FALSE(bodies.empty()) << "no liquid in the cup: " << shot;
    EXPECT_GT(bodies.front(), 3000) << "the pool in the cup is one body: " << shot;
    // Drops still falling in may show as dots; the water itself is that one body.
    int total = 0;
    for (int size : bodies) total += size;
    EXPECT_GT(bodies.front(), total * 6 / 10) << shot;

    // The edge: going down into the pool from above, a darker band comes first and the
    // body is lighter further in.
    int columns = 0, banded = 0;
    for (int x = kCup.x0; x < kCup.x1; x += 2) {
        int top = -1;
        for (int y = kCup.y0; y < kCup.y1 - 24; ++y) {
            if (IsWater(picture.At(x, y))) {
                top = y;
                break;
            }
        }
        if (top < 0 || !IsWater(picture.At(x, top + 20))) continue;
        auto brightness = [&](int y) { const SDL_Color c = picture.At(x, y); return c.r + c.g + c.b; };
        int darkest = 1000;
        for (int y = top; y < top + 8; ++y) darkest = std::min(darkest, brightness(y));
        ++columns;
        banded += darkest + 25 < brightness(top + 20);
    }
    EXPECT_GT(columns, 10) << shot;
    EXPECT_GT(banded, columns / 2) << "the body has a darker outline band: " << shot;
}

// Gas as a player sees it: level 10 played by its hint, a screenshot while the gas rises
// to the cup. Gas reads as gas: a pale see-through mist with a steel-grey rim over the
// paper, never the water's blue.
bool IsGasRim(SDL_Color c) {
    return c.r > 140 && c.r < 195 && c.b > c.r + 10 && c.b < c.r + 40 && c.g > c.r && c.g < c.b;
}

TEST(LiquidOnScreen, GasRisesAsAPaleMistWithASteelRim) {
    TempDir data;
    const auto script = TestSupport::WriteHintScript(data.path(), 10);
    const auto shot = TestSupport::ScreenshotFolder() / "liquid-level10-gas.png";
    const auto r = TestSupport::RunGame("--headless --no-render --level 10 --frames 300 --script '" + script.string() +
                                        "' --data-dir '" + data.path().string() + "' --screenshot '" + shot.string() + "'");
    ASSERT_EQ(r.code, 0) << r.output;
    ASSERT_NE(r.output.find("GameState: Flowing"), std::string::npos) << r.output;

    const Picture picture(shot);
    // Below the cup's stand and above the emitter, where the gas climbs along the line
    // (the level's own art there is the paper and the drawn line).
    int rim = 0;
    for (int y = 420; y < 740; ++y) {
        for (int x = 0; x < picture.width; ++x) rim += IsGasRim(picture.At(x, y)) ? 1 : 0;
    }
    EXPECT_GT(rim, 200) << "the gas shows: " << shot;
}

}  // namespace
