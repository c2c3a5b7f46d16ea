// The shop as a player sees it, on two phone screens, with the game's own tables: a few
// items bought, one of each kind in use, and less gold than the dearer items cost.
// Every tab is drawn and kept as a screenshot in the build folder
// (screenshots/shop/shop-<tab>-<W>x<H>.png beside the game binary), and one more after a
// purchase with the reward box up; the pictures must show the chosen tab in the palette's
// Mint, the cards, their pictures and legible prices.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/render/Display.h"
#include "engine/render/RenderPipeline.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/ui/ShopFixture.h"
#include "game/ui/RewardBoxView.h"
#include "game/ui/TipsView.h"

namespace {

using namespace Game;
using ListType = ShopView::ListType;

struct ScreenSize {
    int width, height;
};

class ShopScreens : public ShopTest::ShopFixture, public ::testing::WithParamInterface<ScreenSize> {
protected:
    ShopScreens() : ShopFixture(GetParam().width, GetParam().height, {}, {}) {}
    ~ShopScreens() override {
        if (frame) SDL_FreeSurface(frame);
    }

    static std::filesystem::path ShotFolder() {
        return std::filesystem::path(INKBLOOM_GAME_BINARY).parent_path() / "screenshots" / "shop";
    }
    void Render(const std::string& name) {
        if (frame) SDL_FreeSurface(frame);
        Engine::RenderPipeline::RenderFrame(scene);
        frame = Engine::Display::ReadFrame();
        ASSERT_NE(frame, nullptr);
        std::filesystem::create_directories(ShotFolder());
        const auto file = ShotFolder() / ("shop-" + name + "-" + std::to_string(GetParam().width) + "x" +
                                          std::to_string(GetParam().height) + ".png");
        ASSERT_TRUE(Engine::Display::SaveScreenshot(file)) << file;
    }
    // Pixels inside a screen box (y up) that pass the test.
    int Count(const Engine::Rect& box, bool (*test)(const std::uint8_t*)) const {
        int count = 0;
        for (int y = static_cast<int>(box.y); y < static_cast<int>(box.y + box.height); ++y) {
            for (int x = static_cast<int>(box.x); x < static_cast<int>(box.x + box.width); ++x) {
                if (x < 0 || y < 0 || x >= frame->w || y >= frame->h) continue;
                const auto* p = static_cast<const std::uint8_t*>(frame->pixels) + (frame->h - 1 - y) * frame->pitch + x * 4;
                if (test(p)) ++count;
            }
        }
        return count;
    }
    Engine::Rect Element(ShopView& view, const std::string& name) {
        return dynamic_cast<Engine::RectTransform*>(view.FindElement(name)->transform())->WorldBounds();
    }

    SDL_Surface* frame = nullptr;
};

TEST_P(ShopScreens, EveryTabShowsItsItemsWithPricesAndTheChosenTabInMint) {
    SetGold(3000);
    ShopView* view = OpenShop();
    ASSERT_NE(view, nullptr);
    // One bought and in use, one bought and not in use, of each kind.
    for (int id : {202, 203, 102, 103, 302, 303}) {
        ShopItemBase* cell = nullptr;
        view->OpenList(id / 100 == 2 ? ListType::Water : id / 100 == 1 ? ListType::Flower : ListType::Pen);
        StepFrames(1);
        cell = CellOf(*view, id);
        ASSERT_NE(cell, nullptr) << id;
        BuyAndDismiss(*cell);
        if (id % 2 == 0) Tap(*cell);  // and use
    }
    SetGold(450);
    StepSeconds(TipsView::ShowSeconds);  // no tip left over
    auto* canvas = UIManager::Instance()->root()->GetComponent<Engine::Canvas>();
    const float s = canvas->ScaleFactor();

    const std::pair<ListType, const char*> tabs[] = {
        {ListType::Water, "water"}, {ListType::Flower, "flowers"}, {ListType::Pen, "pens"}};
    for (const auto& [type, name] : tabs) {
        SCOPED_TRACE(name);
        view->OpenList(type);
        StepFrames(2);
        Render(name);
        // The chosen tab is the palette's Mint (#5ED1A8), the others white.
        const std::string tabNames[] = {"btnFlower", "btnWater", "btnPen"};
        for (int t = 0; t < 3; ++t) {
            const Engine::Rect tab = Element(*view, tabNames[t]);
            const int green = Count(tab, [](const std::uint8_t* p) {
                return std::abs(p[0] - 0x5E) < 24 && std::abs(p[1] - 0xD1) < 24 && std::abs(p[2] - 0xA8) < 24;
            });
            if (t == static_cast<int>(type)) {
                EXPECT_GT(green, static_cast<int>(tab.width * tab.height * 0.3f)) << tabNames[t];
            } else {
                EXPECT_LT(green, static_cast<int>(tab.width * tab.height * 0.02f)) << tabNames[t];
            }
        }
        // Every entry has a card on screen with its picture and a readable label.
        const auto& entries = view->Entries(type);
        ASSERT_FALSE(entries.empty());
        for (const auto& entry : entries) {
            ShopItemBase* cell = CellOf(*view, entry->Data().ItemId());
            ASSERT_NE(cell, nullptr) << entry->Data().ItemId();
            const Engine::Rect card = ScreenRect(*cell);
            EXPECT_GE(card.width, 200 * s);
            EXPECT_TRUE(card.x >= 0 && card.x + card.width <= frame->w) << "the card is on the screen";
            const Engine::Rect icon = ScreenRect(*cell->picIcon);
            const int painted = Count(icon, [](const std::uint8_t* p) {
                return !(p[0] > 225 && p[1] > 228 && p[2] > 235);  // anything but the pale disc behind
            });
            EXPECT_GT(painted, static_cast<int>(icon.width * icon.height * 0.15f)) << "picture of " << entry->Data().ItemId();
            if (!cell->lblMoney->text().empty()) {
                EXPECT_EQ(cell->lblMoney->MissingGlyphs(), 0);
                EXPECT_GE(cell->lblMoney->UsedFontSize() * s, 14) << "label big enough to read";
            }
        }
    }

    // A purchase: the reward box shows the new colour over the shop.
    SetGold(5000);
    view->OpenList(ListType::Water);
    StepFrames(1);
    ShopItemBase* violet = CellOf(*view, 204);
    ASSERT_NE(violet, nullptr);
    Tap(*violet);
    StepSeconds(0.6f);  // the box pops in
    Render("bought");
    ASSERT_NE(RewardBoxView::Instance(), nullptr);
    EXPECT_TRUE(RewardBoxView::Instance()->gameObject()->ActiveInHierarchy());
    EXPECT_TRUE(std::filesystem::exists(ShotFolder()));
}

INSTANTIATE_TEST_SUITE_P(PhoneScreens, ShopScreens, ::testing::Values(ScreenSize{720, 1280}, ScreenSize{1080, 2400}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
