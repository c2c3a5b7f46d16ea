// The play view on its shipped template: the ink bar, the crown markers and icons, the
// rocking pen, the count-down, the opening, the end of a level and the record button.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/PlayerPrefs.h"
#include "engine/render/Display.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/core/FlowFixture.h"
#include "game/data/LevelDataItem.h"
#include "game/data/PlayerPrefsTools.h"
#include "game/data/ResourceManager.h"
#include "game/level/JsonLinesPrompt.h"
#include "game/liquid/LiquidHooks.h"
#include "support/FrameShot.h"
#include "support/GameProcess.h"
#include "support/NewRun.h"

using namespace Game;
using Engine::Vector2;

namespace {

class PlayViewTest : public FlowTests::FlowFixture {
protected:
    // The play view opened as the controller opens it, showing level 1 with the limits
    // L1 = 100, L2 = 60, L3 = 30.
    PlayView* OpenWithLimits(bool controller = false) {
        Build(controller);
        view = dynamic_cast<PlayView*>(ui->OpenUI("PlayView", GameConfigs::ResourcesPath_UI));
        EXPECT_NE(view, nullptr);
        level = Levels()->GetDataByID(1);
        level->dicCrown = {{1, 100.0f}, {2, 60.0f}, {3, 30.0f}};
        Engine::GameObject* root = scene.CreateGameObject("map1");
        map = root->AddComponent<MapElement>();
        map->SetData(level);
        view->SetMap(map);
        return view;
    }
    void Ink(float amount) { Publish(EventNameList::Event_OnDrawingLine, amount); }
    bool IconShown(int crown) const { return view->crownItem[static_cast<std::size_t>(crown - 1)].objCronwIcon->ActiveSelf(); }

    PlayView* view = nullptr;
    MapElement* map = nullptr;
    std::shared_ptr<LevelDataItem> level;
};

TEST_F(PlayViewTest, CrownMarkersSitAtTheirShareOfTheInkBar) {
    OpenWithLimits();
    const float width = view->rtfBg->rect().width;
    ASSERT_GT(width, 0);
    const float y2 = view->crown2Node->AnchoredPosition().y;
    EXPECT_NEAR(view->crown2Node->AnchoredPosition().x, 0.4f * width, 1e-3f);
    EXPECT_NEAR(view->crown3Node->AnchoredPosition().x, 0.7f * width, 1e-3f);
    EXPECT_EQ(view->crown2Node->AnchoredPosition().y, y2) << "the height is kept";
    EXPECT_EQ(view->lblLevel->text(), "Level 1");
    EXPECT_EQ(view->maxLineLength, 100.0f);

    // The marker is where the fill ends when exactly that crown's ink is used.
    Ink(60);
    const Engine::Rect fill = view->sldLine->fillRect->rect();
    EXPECT_NEAR(fill.width, view->crown2Node->AnchoredPosition().x, 1.0f);
}

TEST_F(PlayViewTest, TheInkBarFallsAndCrownsAreLostPastTheirLimits) {
    OpenWithLimits();
    struct Step {
        float add;
        const char* label;
        float slider;
        bool icon2, icon3;
    };
    // The icons follow the award's rule (strictly below a limit keeps its crown), so at
    // each exact limit they show what a win would give.
    const Step steps[] = {
        {29.5f, "70%", 0.705f, true, true},   // below L3: all three kept
        {0.5f, "70%", 0.70f, true, false},    // exactly L3: a win gives two
        {29.5f, "40%", 0.405f, true, false},  // below L2
        {0.5f, "40%", 0.40f, false, false},   // exactly L2: a win gives one
        {1.0f, "39%", 0.39f, false, false},   // past L2
        {50.0f, "0%", 0.0f, false, false},    // past the budget: never negative
    };
    for (const Step& s : steps) {
        Ink(s.add);
        SCOPED_TRACE(std::string("after ink ") + std::to_string(view->lineLength));
        EXPECT_EQ(view->lblSliderValue->text(), s.label);
        EXPECT_NEAR(view->sldLine->Value(), s.slider, 1e-4f);
        EXPECT_TRUE(IconShown(1)) << "the first crown is never lost";
        EXPECT_EQ(IconShown(2), s.icon2);
        EXPECT_EQ(IconShown(3), s.icon3);
        const int award = GameControl::CheckCrown(view->lineLength, level->dicCrown);
        EXPECT_EQ(1 + (IconShown(2) ? 1 : 0) + (IconShown(3) ? 1 : 0), award) << "the icons show the award";
    }

    view->SetMap(map);  // the next attempt
    EXPECT_EQ(view->lblSliderValue->text(), "100%");
    EXPECT_EQ(view->sldLine->Value(), 1.0f);
    EXPECT_EQ(view->lineLength, 0.0f);
    EXPECT_TRUE(IconShown(2));
    EXPECT_TRUE(IconShown(3));

    Ink(61);  // straight past L2: both crowns go at once
    EXPECT_FALSE(IconShown(2));
    EXPECT_FALSE(IconShown(3));
}

// A stroke that reaches a hint's band is replaced by the hint, which costs no ink: once
// the finger lifts, the bar and the crowns are back where the award puts them.
TEST_F(PlayViewTest, ATracedHintGivesItsStrokesInkBackOnTheBarAndTheCrowns) {
    OpenWithLimits();
    drawer->SetIsDrawLineEnable(true);
    Stroke({{-2.0f, -3.0f}, {-1.5f, -3.0f}, {1.0f, -3.0f}});  // 25 ink, kept
    ASSERT_EQ(drawer->ListLine().size(), 1u);
    EXPECT_EQ(view->lineLength, drawer->GetAllLineLength());
    EXPECT_TRUE(IconShown(3));

    auto hint = std::make_shared<JsonLinesPrompt>();
    hint->name = "1";
    hint->AddLine({{-1.0f, 2.0f}, {1.0f, 2.0f}});
    drawer->SetLinePromptData(hint);
    ASSERT_TRUE(drawer->StartPrompt());
    // Along the hint, inside its band: 20 more ink while the finger is down.
    const Vector2 points[] = {{-1.2f, 2.2f}, {-1.0f, 2.2f}, {0.0f, 2.2f}, {1.0f, 2.2f}};
    Engine::Input::BeginFrame();
    Engine::Input::SimulateMouse(Engine::PointerAction::Down, RawFor(points[0]));
    scene.Step(Dt);
    for (std::size_t i = 1; i < std::size(points); ++i) {
        Engine::Input::BeginFrame();
        Engine::Input::SimulateMouse(Engine::PointerAction::Move, RawFor(points[i]));
        scene.Step(Dt);
    }
    EXPECT_GT(view->lineLength, 40.0f) << "the stroke shows on the bar while it is drawn";
    EXPECT_FALSE(IconShown(3));
    Engine::Input::BeginFrame();
    Engine::Input::SimulateMouse(Engine::PointerAction::Up, RawFor(points[std::size(points) - 1]));
    scene.Step(Dt);
    Frame();

    ASSERT_TRUE(drawer->ListPromptLine()[0]->IsPromptLineMove()) << "the hint was traced";
    EXPECT_EQ(drawer->ListLine().size(), 1u) << "the stroke was thrown away";
    EXPECT_EQ(view->lineLength, drawer->GetAllLineLength()) << "the bar shows the ink the award reads";
    EXPECT_NEAR(view->lineLength, 25.0f, 0.5f);
    EXPECT_EQ(view->lblSliderValue->text(), std::to_string(static_cast<int>(view->sldLine->Value() * 100)) + "%");
    EXPECT_NEAR(view->sldLine->Value(), 0.75f, 0.005f);
    EXPECT_TRUE(IconShown(2));
    EXPECT_TRUE(IconShown(3)) << "the three crowns the award gives";
    EXPECT_EQ(GameControl::CheckCrown(drawer->GetAllLineLength(), level->dicCrown), 3);
}

TEST_F(PlayViewTest, ThePenRocksWithinItsLimits) {
    OpenWithLimits();
    struct Step {
        float v;
        float angle;
        bool isRight;
    };
    // From 330, turning clockwise: a large piece clamps at 315 and turns back; the way
    // back stops at 340 (flipping from 339 on).
    view->groupPaintBrush->SetLocalEulerAngles({0, 0, 330});
    view->isRight = true;
    const Step steps[] = {
        {2.0f, 326.0f, true}, {50.0f, 315.0f, false}, {3.0f, 321.0f, false},
        {8.5f, 338.0f, false}, {0.5f, 339.0f, true}, {1.0f, 337.0f, true},
        {0.0f, 337.0f, true}, {40.0f, 315.0f, false}, {40.0f, 340.0f, true},
    };
    for (const Step& s : steps) {
        view->RotatePaint(s.v);
        EXPECT_NEAR(view->PaintAngle(), s.angle, 1e-3f) << "v " << s.v;
        EXPECT_EQ(view->isRight, s.isRight) << "v " << s.v;
    }

    std::mt19937 random(42);
    std::uniform_real_distribution<float> piece(0.0f, 30.0f);
    for (int i = 0; i < 500; ++i) {
        Ink(piece(random));  // drawing rocks the pen too
        ASSERT_GE(view->PaintAngle(), view->minAngle - 1e-3f);
        ASSERT_LE(view->PaintAngle(), view->maxAngle + 1e-3f);
    }
}

TEST_F(PlayViewTest, ThePenFollowsTheTouchWithTheMaskObject) {
    OpenWithLimits(true);
    const Engine::Transform* root = ui->root()->transform();
    Publish(EventNameList::Event_StartTouch, Vector2(120, -300));
    EXPECT_TRUE(view->groupPaintBrush->gameObject()->ActiveSelf());
    EXPECT_TRUE(maskObj->ActiveSelf());
    const Engine::Vector3 local = root->InverseTransformPoint(view->groupPaintBrush->Position());
    EXPECT_NEAR(local.x, 120, 1e-2f);
    EXPECT_NEAR(local.y, -300, 1e-2f);
    Publish(EventNameList::Event_TouchPosition, Vector2(-40, 10));
    const Engine::Vector3 moved = root->InverseTransformPoint(view->groupPaintBrush->Position());
    EXPECT_NEAR(moved.x, -40, 1e-2f);
    EXPECT_NEAR(moved.y, 10, 1e-2f);
    Publish(EventNameList::Event_EndTouch, true);  // the hint's pen sends a bool
    EXPECT_FALSE(view->groupPaintBrush->gameObject()->ActiveSelf());
    EXPECT_FALSE(maskObj->ActiveSelf());

    Publish(EventNameList::Event_StartTouch, Vector2(0, 0));
    view->ToCloseMenu();
    EXPECT_FALSE(maskObj->ActiveSelf()) << "closing the view hides the mask object";
}

TEST_F(PlayViewTest, TheCountDownShowsThreeTwoOneThenRunsItsAction) {
    OpenWithLimits();
    int ran = 0;
    EXPECT_TRUE(LiquidHooks::ShowOutTime([&] { ++ran; })) << "the emitter's final count goes to the open view";
    EXPECT_TRUE(view->groupOutTime->ActiveSelf());
    const float start = Engine::Time::time;
    std::vector<std::pair<std::string, float>> shown{{view->lblOutTime->text(), 0.0f}};
    while (ran == 0 && Engine::Time::time - start < 5) {
        Frame();
        if (view->lblOutTime->text() != shown.back().first) shown.emplace_back(view->lblOutTime->text(), Engine::Time::time - start);
    }
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0].first, "3");
    EXPECT_EQ(shown[1].first, "2");
    EXPECT_EQ(shown[2].first, "1");
    EXPECT_EQ(shown[3].first, "0");
    // A second apart; each wait ends on the first frame after its second, so a frame
    // may be added per step.
    for (int i = 1; i <= 3; ++i) {
        EXPECT_GE(shown[static_cast<std::size_t>(i)].second, i * 1.0f - 1e-4f);
        EXPECT_LE(shown[static_cast<std::size_t>(i)].second, i * (1.0f + Dt) + 1e-4f);
    }
    EXPECT_EQ(ran, 1);
    EXPECT_FALSE(view->groupOutTime->ActiveSelf());
    Seconds(2);
    EXPECT_EQ(ran, 1);
}

TEST_F(PlayViewTest, ANewLevelDuringTheCountDownDropsItsAction) {
    OpenWithLimits();
    int ran = 0;
    view->OnOutTime([&] { ++ran; });
    Seconds(1.5f);
    view->SetMap(map);
    EXPECT_FALSE(view->IsCountingDown());
    EXPECT_FALSE(view->groupOutTime->ActiveSelf());
    Seconds(3);
    EXPECT_EQ(ran, 0);
}

TEST_F(PlayViewTest, AClosedViewShowsTheGroupButRunsNoCountDown) {
    OpenWithLimits();
    view->ToCloseMenu();
    EXPECT_FALSE(LiquidHooks::ShowOutTime([] {})) << "no open view for the emitter";
    int ran = 0;
    view->OnOutTime([&] { ++ran; });
    EXPECT_TRUE(view->groupOutTime->ActiveSelf());
    EXPECT_FALSE(view->IsCountingDown());
    Seconds(4);
    EXPECT_EQ(ran, 0);
}

TEST_F(PlayViewTest, OpeningCountsPlaysShowsThePenAndRunsTheTransition) {
    struct Case {
        int maxUnLock;
        int counted;  // plays counted by opening the view twice
    };
    for (const Case c : {Case{1, 0}, Case{2, 2}}) {
        SCOPED_TRACE("highest passed level " + std::to_string(c.maxUnLock));
        const TestSupport::NewRun run(scene);  // each case is a start of the game
        Engine::PlayerPrefs::DeleteAll();
        Engine::PlayerPrefs::SetInt(PlayerPrefsTools::MaxUnLockLevel, c.maxUnLock);
        OpenWithLimits();
        EXPECT_EQ(LevelDataModule::MaxUnLockLevel(), c.maxUnLock);
        view->ToCloseMenu();
        ui->OpenUI("PlayView", GameConfigs::ResourcesPath_UI);
        EXPECT_EQ(GameManager::Instance().GetGameTimes_Intersti(), c.counted);
        EXPECT_FALSE(GameManager::Instance().IsFirstPlayThisTimes());

        ASSERT_NE(view->picPen->sprite, nullptr);
        EXPECT_EQ(view->picPen->sprite->GetTexture(), ResourceManager::Load<Engine::Texture>("Texture/Pen_Pencil"));
        EXPECT_TRUE(view->isCanClickBtn);
        EXPECT_TRUE(view->btnRestart->Interactable());

        ASSERT_TRUE(view->mask->ActiveSelf());
        const Engine::Vector3 p = view->mask->transform()->LocalPosition();
        EXPECT_GE(p.x, -400);
        EXPECT_LE(p.x, 399);
        EXPECT_GE(p.y, -500);
        EXPECT_LE(p.y, 399);
        EXPECT_EQ(p.x, static_cast<float>(static_cast<int>(p.x)));
        Seconds(view->tsMask->delay + view->tsMask->duration + 2 * Dt);
        EXPECT_FALSE(view->mask->ActiveSelf());
    }
}

TEST_F(PlayViewTest, TheEndOfALevelDisablesTheButtonsAndRefusesALateHint) {
    // Level 1 as the game plays it, up to the pour, so that the judge's End comes from Flowing.
    Build();
    OpenLevel(1);
    view = View();
    ASSERT_NE(view, nullptr);
    Publish(EventNameList::Event_RefreshGameState, GameState::Flowing);  // what the attempt's first line publishes
    ASSERT_EQ(control->GameSte(), GameState::Flowing);
    Publish(EventNameList::Event_OnShowPromptFinger, true);
    EXPECT_TRUE(view->finger->ActiveSelf());
    int ran = 0;
    view->OnOutTime([&] { ++ran; });

    Publish(EventNameList::Event_RefreshGameState, GameState::End);
    EXPECT_FALSE(view->isCanClickBtn);
    for (Engine::Button* b : {view->btnHome.Get(), view->btnRestart.Get(), view->btnPrompt.Get()}) {
        if (b) {
            EXPECT_FALSE(b->Interactable());
        }
    }
    EXPECT_FALSE(view->finger->ActiveSelf());
    EXPECT_FALSE(view->mask->ActiveSelf());
    EXPECT_FALSE(view->IsCountingDown());

    control->isShowPromptLine = false;
    Publish(EventNameList::OnViewVideo, VideoCallBack::Reward);
    EXPECT_FALSE(control->isShowPromptLine) << "a reward after the end starts no hint";
    EXPECT_TRUE(drawer->ListPromptLine().empty());
    Seconds(4);
    EXPECT_EQ(ran, 0);
}

TEST_F(PlayViewTest, TheRecordButtonExistsOnlyInRecordingRuns) {
    for (const bool record : {false, true}) {
        SCOPED_TRACE(record ? "recording" : "normal run");
        const TestSupport::NewRun run(scene);  // each case is a run started with or without the switch
        DrawLineManager::SetRecordHints(record);
        OpenWithLimits();
        EXPECT_EQ(view->btnSavePromptLine->gameObject()->ActiveSelf(), record);
        DrawLineManager::SetRecordHints(!record);  // later changes do not count
        view->ToCloseMenu();
        ui->OpenUI("PlayView", GameConfigs::ResourcesPath_UI);
        EXPECT_EQ(view->btnSavePromptLine->gameObject()->ActiveSelf(), record);
    }
}

}  // namespace

namespace {

// The heart that opens a level covers the whole screen at first; the pen (shown by a
// guide level's hint or a finger right away) must be under it, not drawn over the heart.
// Rendered for real: with the heart up, the frame is the same with the pen shown or
// hidden; once the heart is gone the pen shows.
TEST_F(PlayViewTest, ThePenIsUnderTheOpeningHeart) {
    ASSERT_TRUE(Engine::Display::Init(true, 720, 1280));
    OpenWithLimits(true);
    ASSERT_TRUE(view->mask->ActiveSelf());
    const Engine::Transform* brush = view->groupPaintBrush->transform();
    const Engine::Transform* heart = view->mask->transform();
    ASSERT_EQ(brush->Parent(), heart->Parent());
    EXPECT_LT(brush->GetSiblingIndex(), heart->GetSiblingIndex()) << "drawn before the heart, so under it";

    auto frame = [&](const char* name, bool pen) {
        Publish(pen ? EventNameList::Event_StartTouch : EventNameList::Event_EndTouch,
                pen ? EventData(Vector2(-60, -120)) : EventData(true));
        EXPECT_EQ(view->groupPaintBrush->gameObject()->ActiveSelf(), pen);
        auto shot = std::make_unique<TestSupport::FrameShot>();
        shot->Render(scene, TestSupport::ScreenshotFolder() / name);
        return shot;
    };
    auto same = [](const TestSupport::FrameShot& a, const TestSupport::FrameShot& b) {
        const SDL_Surface* x = a.Frame();
        const SDL_Surface* y = b.Frame();
        if (!x || !y || x->h != y->h || x->pitch != y->pitch) return false;
        return std::memcmp(x->pixels, y->pixels, static_cast<std::size_t>(x->h) * x->pitch) == 0;
    };
    const auto heartWithPen = frame("playview-heart-pen.png", true);
    const auto heartAlone = frame("playview-heart.png", false);
    EXPECT_TRUE(same(*heartWithPen, *heartAlone)) << "the pen shows through the heart";

    Seconds(view->tsMask->delay + view->tsMask->duration + 2 * Dt);
    ASSERT_FALSE(view->mask->ActiveSelf());
    const auto levelWithPen = frame("playview-pen.png", true);
    const auto levelAlone = frame("playview-no-pen.png", false);
    EXPECT_FALSE(same(*levelWithPen, *levelAlone)) << "after the heart the pen is seen";
    Engine::Display::Shutdown();
}

}  // namespace
