// The rate panel as a player sees it over the start menu, on two phone screens: the
// like/dislike page, the feedback form, and the form while typing with the keyboard up
// (the desktop's stand-in keyboard). Each is kept as a screenshot in the build folder
// (screenshots/rate/<screen>-<W>x<H>.png beside the game binary) and checked: the card
// lies whole and centred on the screen, its texts have every glyph, its coral frame,
// mint "yes" button and gold stars are there, and while typing the input sits above the
// keys and inside the screen.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "RatePanelFixture.h"
#include "engine/Screen.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Display.h"
#include "engine/ui/Text.h"
#include "game/core/GameApp.h"
#include "game/ui/StartView.h"
#include "support/FrameShot.h"

namespace {

using RateSystem::RatePanelController;
using RateSystem::StarsController;
using TestSupport::ScreenSize;

bool Coral(const std::uint8_t* p) { return p[0] > 235 && p[1] > 100 && p[1] < 140 && p[2] > 100 && p[2] < 140; }
bool Mint(const std::uint8_t* p) { return p[0] < 130 && p[1] > 190 && p[2] > 140 && p[2] < 200; }
bool Gold(const std::uint8_t* p) { return p[0] > 235 && p[1] > 180 && p[1] < 215 && p[2] < 90; }
bool KeyboardBoard(const std::uint8_t* p) { return p[0] > 200 && p[0] < 220 && p[1] > 205 && p[1] < 225 && p[2] > 212 && p[2] < 232; }
bool KeyFace(const std::uint8_t* p) { return p[0] > 250 && p[1] > 250 && p[2] > 250; }

class RatePanelShots : public RatePanelTest::Fixture, public ::testing::WithParamInterface<ScreenSize> {
protected:
    void SetUp() override {
        const ScreenSize size = GetParam();
        RegisterData();
        ASSERT_TRUE(MakePhoneScreen(size.width, size.height));
    }
    void TearDown() override { Engine::Display::Shutdown(); }

    void Render(const std::string& name) {
        const auto folder = std::filesystem::path(INKBLOOM_GAME_BINARY).parent_path() / "screenshots" / "rate";
        shot.Render(scene, folder / (name + "-" + std::to_string(GetParam().width) + "x" + std::to_string(GetParam().height) + ".png"));
        ASSERT_NE(shot.Frame(), nullptr);
    }
    static Engine::Rect Bounds(const Engine::GameObject* go) {
        return dynamic_cast<const Engine::RectTransform*>(go->transform())->WorldBounds();
    }
    double Share(const Engine::GameObject* go, bool (*test)(const std::uint8_t*)) const { return shot.Share(Bounds(go), test); }

    // The card whole on the screen, centred across and (at rest) up and down, with every
    // shown text drawn with all its glyphs.
    void ExpectCardWholeAndCentred(const RatePanelController& panel, bool atRest) {
        const Engine::Rect card = Bounds(panel.BackgroundPanel->gameObject());
        const float w = static_cast<float>(Engine::Screen::width), h = static_cast<float>(Engine::Screen::height);
        EXPECT_GE(card.x, 0) << TestSupport::Describe(card);
        EXPECT_LE(card.x + card.width, w) << TestSupport::Describe(card);
        EXPECT_NEAR(card.x + card.width / 2, w / 2, 1.0f);
        // The close button sticks out of the corner a little; it must stay on the screen too.
        const Engine::Rect close = Bounds(panel.CloseButton->gameObject());
        EXPECT_LE(close.x + close.width, w) << TestSupport::Describe(close);
        if (atRest) {
            EXPECT_GE(card.y, 0) << TestSupport::Describe(card);
            EXPECT_LE(card.y + card.height, h) << TestSupport::Describe(card);
            EXPECT_NEAR(card.y + card.height / 2, h / 2, 2.0f);
            EXPECT_LE(close.y + close.height, h) << TestSupport::Describe(close);
        }
        for (const Engine::Text* text : panel.gameObject()->GetComponentsInChildren<Engine::Text>()) {
            EXPECT_EQ(text->MissingGlyphs(), 0) << text->gameObject()->Name() << ": " << text->text();
        }
    }

    TestSupport::FrameShot shot;
};

TEST_P(RatePanelShots, LikePageFormAndTypingWithTheKeyboardUp) {
    ASSERT_NE(Open<Game::StartView>("StartView"), nullptr);
    Heard heard;
    RatePanelController* panel = ShowAndSettle(heard);
    ASSERT_NE(panel, nullptr);
    Render("like");
    ExpectCardWholeAndCentred(*panel, true);
    EXPECT_GT(Share(panel->BackgroundPanel->gameObject(), Coral), 0.04) << "the coral frame";
    EXPECT_GT(Share(panel->LikeButton->gameObject(), Mint), 0.4);

    ToForm(*panel);
    StarsController::Instance()->Click(3);
    Render("form");
    ExpectCardWholeAndCentred(*panel, true);
    const auto& stars = StarsController::Instance()->Stars();
    for (std::size_t i = 0; i < stars.size(); ++i) {
        const double gold = Share(stars[i]->gameObject(), Gold);
        if (i < 4) {
            EXPECT_GT(gold, 0.1) << "star " << i << " is gold";
        } else {
            EXPECT_LT(gold, 0.01) << "star " << i << " is grey";
        }
    }

    Engine::Input::SetScreenKeyboard(true);
    panel->SuggestionText->SetText("More levels with lava, please! The pens are lovely.");
    panel->SuggestionText->ActivateInputField();
    StepSeconds(1.5f);
    Render("keyboard");
    ExpectCardWholeAndCentred(*panel, false);
    const float keys = Engine::Input::KeyboardHeight();
    ASSERT_GT(keys, 0);
    const Engine::Rect input = Bounds(panel->SuggestionText->gameObject());
    EXPECT_GE(input.y, keys) << "above the keys: " << TestSupport::Describe(input);
    EXPECT_LE(input.y + input.height, static_cast<float>(Engine::Screen::height)) << TestSupport::Describe(input);
    const Engine::Rect board{0, 0, static_cast<float>(Engine::Screen::width), keys};
    EXPECT_GT(shot.Share(board, KeyboardBoard) + shot.Share(board, KeyFace), 0.8) << "the keyboard is drawn over the bottom";
    EXPECT_GT(shot.Share(board, KeyFace), 0.2) << "with its keys";
    panel->SuggestionText->DeactivateInputField();
}

INSTANTIATE_TEST_SUITE_P(Phones, RatePanelShots, ::testing::Values(ScreenSize{720, 1280}, ScreenSize{1080, 2400}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
