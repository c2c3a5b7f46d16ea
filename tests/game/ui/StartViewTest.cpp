// The start menu from the shipped template: the sound switch (at once, for music and
// effects, and across a restart), the gold label, the start button, the screen changes
// through the fade, the shop and wheel buttons (shown only when those views are part of
// the game), and the place the menu pour takes.
#include "game/ui/StartView.h"

#include <gtest/gtest.h>

#include <string>

#include "StartScreensFixture.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/core/GameControl.h"
#include "game/data/PlaySoundManager.h"
#include "game/data/PlayerPrefsTools.h"
#include "game/ui/LevelView.h"
#include "support/ErrorLines.h"

namespace {

using namespace Game;
using Engine::GameObject;

// Stands in for a view another part of the game provides.
class StartMenuProbeView : public UIMediator {};
// ProvideView ties view names to this class through the string "StartMenuProbeView", so the class
// has to be registered under that name. IsOpen looks an opened probe up by the same string.
INKBLOOM_REGISTER_VIEW(StartMenuProbeView);

// The barest template that can be opened as a view: one object with a RectTransform, no children
// and no pictures.
constexpr const char* ProbeTemplate = R"({"name": "Probe", "transform": {"type": "RectTransform"}})";

class StartMenu : public StartScreens::Fixture {
protected:
    // The order matters: the tables are read before a view shows data from them, and the canvas
    // exists before OpenUI needs a parent. The base fixture has already opened an empty preference
    // store, so the sound switch and the wallet start from their defaults.
    StartMenu() {
        RegisterData();
        MakeCanvas();
        MakeSoundPlayer();
    }
    // Kept apart from the constructor so that a test can build a second player as a restart would.
    // CountClicks comes last because the player puts its own click hook in place; in the other
    // order clicks would stay at 0.
    void MakeSoundPlayer() {
        soundObject = scene.CreateGameObject("PlaySoundManager");
        sound = soundObject->AddComponent<PlaySoundManager>();
        sound->PlayMusic("BGM");
        CountClicks();
    }
    StartView* OpenMenu() {
        StartView* view = Open<StartView>("StartView");
        EXPECT_NE(view, nullptr);
        return view;
    }
    template <class T>
    T* Element(StartView* view, const char* name) {
        T* found = view->FindComponet<T>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Gives an empty string when the button has no picture. The tests look for the icon's name
    // inside the result rather than comparing the whole string.
    std::string SoundSprite(StartView* view) {
        const auto& sprite = Element<Engine::Image>(view, "btnSound")->sprite;
        return sprite ? sprite->Name() : "";
    }
    // Makes a probe view answer for the view name, with a template to open.
    void ProvideView(const char* viewName) {
        // Each view name given here leads to the same probe class, so IsOpen("StartMenuProbeView")
        // tells that a probe is open but not under which view name. The tests call this before the
        // menu opens, since the menu decides then which buttons to show.
        WriteResource(std::string("Prefabs/UI/") + viewName + ".json", ProbeTemplate);
        UIManager::Instance()->AddType(viewName, "StartMenuProbeView");
    }

    GameObject* soundObject = nullptr;
    PlaySoundManager* sound = nullptr;
};

TEST_F(StartMenu, TheSoundSwitchActsAtOnceAndSurvivesARestart) {
    StartView* view = OpenMenu();
    EXPECT_TRUE(view->isSound);
    EXPECT_NE(SoundSprite(view).find("UI_Icon_SY_01"), std::string::npos) << SoundSprite(view);

    Element<Engine::Button>(view, "btnSound")->Click();
    EXPECT_FALSE(view->isSound);
    EXPECT_FALSE(sound->IsMusic());
    EXPECT_FALSE(sound->IsSound());
    EXPECT_FLOAT_EQ(sound->Sound()->volume(), 0.0f);
    // The default of -1 keeps a switch that was never stored apart from a stored 0.
    EXPECT_EQ(Engine::PlayerPrefs::GetInt("Option_Sound_", -1), 0);
    EXPECT_NE(SoundSprite(view).find("UI_Icon_SY_02"), std::string::npos) << SoundSprite(view);
    EXPECT_EQ(clicks, 0) << "the sound button plays no click";

    // A restart: a new sound player and a new menu read the stored switch.
    Engine::DestroyImmediate(view->ViewComponent());
    // Both objects go at once. A menu that was merely closed would be reused by the next OpenUI
    // with its old isSound, and the test would then prove nothing about the stored value.
    Engine::DestroyImmediate(soundObject);
    MakeSoundPlayer();
    EXPECT_FALSE(sound->IsMusic());
    view = OpenMenu();
    EXPECT_FALSE(view->isSound);
    EXPECT_NE(SoundSprite(view).find("UI_Icon_SY_02"), std::string::npos);

    Element<Engine::Button>(view, "btnSound")->Click();
    EXPECT_TRUE(view->isSound);
    EXPECT_TRUE(sound->IsMusic());
    EXPECT_TRUE(sound->IsSound());
    EXPECT_FLOAT_EQ(sound->Sound()->volume(), 1.0f);
    EXPECT_EQ(Engine::PlayerPrefs::GetInt("Option_Sound_", -1), 1);
}

TEST_F(StartMenu, TheGoldLabelShowsTheWalletAndFollowsIt) {
    // A positive amount adds to the wallet despite the method's name: 0 + 250 shows 250, then 50
    // more shows 300, and -100 leaves 200.
    GameManager::Instance().DoConsume(ItemType::Gold, 250, true);
    StartView* view = OpenMenu();
    auto* label = Element<Engine::Text>(view, "lblGoldValue");
    EXPECT_EQ(label->text(), "250");
    GameManager::Instance().DoConsume(ItemType::Gold, 50, false);
    EXPECT_EQ(label->text(), "300");
    view->ToCloseMenu();
    GameManager::Instance().DoConsume(ItemType::Gold, -100, false);
    EXPECT_EQ(label->text(), "200") << "the label follows the wallet even while the menu is closed";
}

TEST_F(StartMenu, TheStartButtonAsksForTheLevelAndClosesTheMenuHalfASecondLater) {
    // The level is selected before the menu opens, because the label is checked right after
    // opening with no frame in between.
    Levels()->SetNowSelectLevel(2);
    StartView* view = OpenMenu();
    EXPECT_EQ(Element<Engine::Text>(view, "lblStartLevel")->text(), "Level 2");
    Element<Engine::Button>(view, "btnStartGame")->Click();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(States(), std::vector<int>{static_cast<int>(GameState::Load)});
    // 0.4 seconds are 24 frames, short of the half second (30 frames); the next 0.2 seconds add 12
    // and pass it at 36. Stepping to either side keeps the test clear of the exact frame.
    StepSeconds(0.4f);
    EXPECT_TRUE(IsOpen("StartView"));
    StepSeconds(0.2f);
    EXPECT_FALSE(IsOpen("StartView"));
    EXPECT_EQ(States().size(), 1u);
}

TEST_F(StartMenu, TheLevelButtonChangesScreensAtFullBlack) {
    StartView* view = OpenMenu();
    Element<Engine::Button>(view, "btnLevel")->Click();
    EXPECT_EQ(clicks, 1);
    // The swap is bracketed in frames: at 24 the menu is still up, at 36 the level list has
    // replaced it while the mask is still active, and at 60 the mask is gone.
    StepSeconds(0.4f);
    EXPECT_TRUE(IsOpen("StartView"));
    EXPECT_FALSE(IsOpen("LevelView"));
    ASSERT_NE(LoadMask::Instance(), nullptr);
    StepSeconds(0.2f);
    EXPECT_FALSE(IsOpen("StartView"));
    EXPECT_TRUE(IsOpen("LevelView"));
    EXPECT_TRUE(LoadMask::Instance()->gameObject()->ActiveSelf()) << "still fading out";
    StepSeconds(0.4f);
    EXPECT_FALSE(LoadMask::Instance()->gameObject()->ActiveSelf());
    EXPECT_TRUE(States().empty());
}

TEST_F(StartMenu, TheShopAndTheWheelOpenWhenTheyArePartOfTheGame) {
    ProvideView("ShopView");
    ProvideView("TurntableView");
    StartView* view = OpenMenu();
    for (const char* name : {"btnShop", "AddGold", "btnTurntable"}) {
        EXPECT_TRUE(Element<Engine::Button>(view, name)->gameObject()->ActiveSelf()) << name;
    }

    // The wheel opens over the menu, which stays open beneath it.
    Element<Engine::Button>(view, "btnTurntable")->Click();
    StepSeconds(0.6f);
    EXPECT_TRUE(IsOpen("StartMenuProbeView"));
    EXPECT_TRUE(IsOpen("StartView"));
    // Opening and closing go by the view name, while IsOpen goes by the class name; that is why
    // two different strings refer to the same probe here.
    UIManager::Instance()->CloseUI("TurntableView");

    // The shop replaces the menu; so does the "+" beside the gold.
    for (const char* name : {"btnShop", "AddGold"}) {
        SCOPED_TRACE(name);
        // The menu is opened again in each round because the shop of the round before has closed
        // it.
        view = OpenMenu();
        Element<Engine::Button>(view, name)->Click();
        StepSeconds(0.6f);
        EXPECT_TRUE(IsOpen("StartMenuProbeView"));
        EXPECT_FALSE(IsOpen("StartView"));
        UIManager::Instance()->CloseUI("ShopView");
    }
    // One click for the wheel, one for the shop and one for the "+". Opening and closing views
    // from code adds none.
    EXPECT_EQ(clicks, 3);
}

TEST_F(StartMenu, ViewsThatAreNotPartOfTheGameHaveNoButtons) {
    // Pointing the names at a class that is not registered makes both views unavailable, whatever
    // real shop or wheel the test binary contains.
    UIManager::Instance()->AddType("ShopView", "NoSuchViewClass");
    UIManager::Instance()->AddType("TurntableView", "NoSuchViewClass");
    StartView* view = OpenMenu();
    EXPECT_FALSE(Element<Engine::Button>(view, "btnShop")->gameObject()->ActiveSelf());
    EXPECT_FALSE(Element<Engine::Button>(view, "AddGold")->gameObject()->ActiveSelf());
    EXPECT_FALSE(Element<Engine::Button>(view, "btnTurntable")->gameObject()->ActiveSelf());
    // The level button, alone in its row, moves to the middle.
    auto* level = dynamic_cast<Engine::RectTransform*>(Element<Engine::Button>(view, "btnLevel")->transform());
    EXPECT_FLOAT_EQ(level->AnchoredPosition().x, 0.0f);
}

TEST_F(StartMenu, AShopThatFailsToOpenLeavesTheMenuUp) {
    // Here the class exists and only the template is missing, so the failure comes when the shop
    // is opened and not when the menu chooses its buttons. Removing the file takes away only the
    // link in the overlay folder; the built template stays.
    UIManager::Instance()->AddType("ShopView", "StartMenuProbeView");
    RemoveResource("Prefabs/UI/ShopView.json");
    TestSupport::ExpectErrorLines("Template not found: Prefabs/UI/ShopView", 1);
    StartView* view = OpenMenu();
    Element<Engine::Button>(view, "btnShop")->Click();
    // A full second goes well past the half-second point at which the screens would have been
    // swapped.
    StepSeconds(1);
    EXPECT_TRUE(IsOpen("StartView"));
}

TEST_F(StartMenu, TheMenuPourTakesTheStillCupsPlace) {
    StartView* view = OpenMenu();
    ASSERT_NE(view->MenuPourArea(), nullptr);
    GameObject* still = view->FindElement("picMenuCup");
    ASSERT_NE(still, nullptr);
    EXPECT_TRUE(still->ActiveSelf()) << "no menu pour yet: the still cup stands in";
    const auto& flower = Element<Engine::Image>(view, "picMenuFlower")->sprite;
    ASSERT_NE(flower, nullptr);
    EXPECT_NE(flower->Name().find("Flower_Daisy"), std::string::npos) << "the selected flower";
    view->ToCloseMenu();

    // With a menu pour on the flow controller the still cup goes, and closing the menu
    // switches the pour off.
    GameObject* pour = scene.CreateGameObject("MainCoffeeAni");
    // The controller appears only after the first opening, so the menu has to look for the pour
    // each time it opens. The pointer to the still cup remains usable because closing a view keeps
    // its objects.
    auto* control = scene.CreateGameObject("GameControl")->AddComponent<GameControl>();
    control->mainCoffeeAni = pour;
    view = OpenMenu();
    EXPECT_FALSE(still->ActiveSelf());
    EXPECT_TRUE(pour->ActiveSelf());
    view->ToCloseMenu();
    EXPECT_FALSE(pour->ActiveSelf());
}

// Needs only the resource root and the empty caches, so no tables, canvas or sound player are set
// up.
class StartTemplates : public StartScreens::Fixture {};

TEST_F(StartTemplates, TheTemplatesValidateAndNamePicturesThatExist) {
    for (const char* path : {"Prefabs/UI/LoadingView", "Prefabs/UI/StartView", "Prefabs/UI/LevelView",
                             "Prefabs/UI/UIItem/LevelRow", "Prefabs/UI/UIItem/LevelItem"}) {
        SCOPED_TRACE(path);
        // A new catcher for each template, so that a "not found" line is charged to the template
        // that caused it.
        TestSupport::LogCatcher log;
        auto t = Engine::Template::Load(path);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->Validate(), "");
        GameObject* go = t->Instantiate();
        ASSERT_NE(go, nullptr);
        // The true also takes in inactive children, so pictures hidden at first are checked too.
        // Images without a sprite are passed over, as a plain coloured rectangle needs none.
        for (Engine::Image* image : go->GetComponentsInChildren<Engine::Image>(true)) {
            if (image->sprite) {
                EXPECT_FALSE(image->sprite->GetTexture()->IsPlaceholder()) << image->gameObject()->Name();
            }
        }
        EXPECT_FALSE(log.Contains("not found")) << path;
        Engine::DestroyImmediate(go);
    }
    // The pictures the code switches to.
    for (const char* sprite : {"Texture/UI_Icon_SY_01", "Texture/UI_Icon_SY_02", "Texture/Flower_Daisy", "Texture/Flower_Tulip",
                               "Texture/Flower_Rose", "Texture/Flower_Sunflower", "Texture/Flower_Lotus", "Texture/Flower_Orchid"}) {
        // These are loaded by name while the game runs, so walking through the templates above
        // would not reveal a missing one.
        EXPECT_FALSE(Engine::Sprite::Load(sprite)->GetTexture()->IsPlaceholder()) << sprite;
    }
}

}  // namespace
