// The loading screen from the shipped template: the preload and the progress rules, the
// consent page (only in Europe, only until "GDPR" is stored), the legal-document buttons
// and the web-address check behind them, and a start view that cannot be opened.
#include "game/ui/LoadingView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <cstdlib>
#include <future>
#include <string>
#include <vector>

#include "StartScreensFixture.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/BackgroundLoader.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "game/core/GameContext.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/data/PlaySoundManager.h"
#include "game/data/PlayerPrefsTools.h"
#include "game/ui/ProcessItem.h"
#include "game/ui/StartView.h"
#include "support/ErrorLines.h"

namespace {

using namespace Game;
using Engine::GameObject;

int Percent(const std::string& label) {
    EXPECT_FALSE(label.empty());
    EXPECT_EQ(label.back(), '%') << label;
    return std::stoi(label);
}

// Sets up what the loading screen works with (registered data, a canvas, a tagged main camera, the
// sound manager) but not the screen itself. Tests call Launch when their settings, prefs and
// resources are in place, then step frames.
class LoadingScreen : public StartScreens::Fixture {
protected:
    LoadingScreen() {
        RegisterData();
        MakeCanvas();
        GameObject* cameraObject = scene.CreateGameObject("GameCamera");
        cameraObject->SetTag("MainCamera");
        camera = cameraObject->AddComponent<Engine::Camera>();
        camera->orthographicSize = 1;
        sound = scene.CreateGameObject("PlaySoundManager")->AddComponent<PlaySoundManager>();
        CountClicks();
    }

    LoadingView* Launch() {
        GameObject* go = LoadingView::CreateInScene();
        EXPECT_NE(go, nullptr);
        return go ? go->GetComponent<LoadingView>() : nullptr;
    }
    static bool ConsentShown(const LoadingView& view) { return view.gdprView && view.gdprView->ActiveInHierarchy(); }
    static std::string Label(const LoadingView& view) { return view.processText->text(); }

    Engine::Camera* camera = nullptr;
    PlaySoundManager* sound = nullptr;
};

TEST_F(LoadingScreen, ThePreloadFillsTheBarAndOpensTheStartMenu) {
    LoadingView* view = Launch();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->process && view->processText && view->gdprView && view->btnStart);
    EXPECT_EQ(view->gameObject()->Name(), "LoadingView");

    std::vector<int> shown;
    float startOpenedAt = -1;
    float elapsed = 0;
    // 180 frames are 3 seconds at 60 a second, the limit for a menu that never opens; otherwise
    // the loop ends with the frame in which it opens.
    for (int frame = 0; frame < 180 && startOpenedAt < 0; ++frame) {
        StepFrames(1);
        elapsed += 1.0f / 60.0f;
        EXPECT_FALSE(ConsentShown(*view));
        if (view->gameObject()->ActiveSelf()) shown.push_back(Percent(Label(*view)));
        if (IsOpen("StartView")) startOpenedAt = elapsed;
    }
    ASSERT_GT(startOpenedAt, 0) << "the start menu never opened";
    // At least totalTime from 0 to 100 %, then the start menu.
    EXPECT_GE(startOpenedAt, view->totalTime);
    ASSERT_FALSE(shown.empty());
    // Equal neighbours are fine, as the bar may wait at a resource's share; a step back is not.
    for (std::size_t i = 1; i < shown.size(); ++i) EXPECT_GE(shown[i], shown[i - 1]) << "frame " << i;
    EXPECT_LE(*std::max_element(shown.begin(), shown.end()), 100);
    EXPECT_EQ(shown.back(), 100);

    // curIndex is the resource being loaded, counted from 0, so 2 means that both the music and
    // the start view's template are done.
    EXPECT_EQ(view->curIndex, 2);
    EXPECT_TRUE(view->isEnd);
    EXPECT_FALSE(view->gameObject()->ActiveSelf()) << "the loading screen goes away";
    EXPECT_TRUE(ResourceManager::Contains("Music/BGM"));
    EXPECT_TRUE(ResourceManager::Contains("Prefabs/UI/StartView"));
    EXPECT_FLOAT_EQ(camera->orthographicSize, GameApp::orthographicSize());
    ASSERT_NE(sound->Sound(), nullptr);
    EXPECT_TRUE(sound->Sound()->isPlaying());
    EXPECT_TRUE(sound->Sound()->loop());
    // The full bar is the track's inner length.
    EXPECT_FLOAT_EQ(view->process->Process(), 1.0f);
    EXPECT_FLOAT_EQ(view->process->image_process->rectTransform()->Size().x, view->process->maxValue);
    EXPECT_FALSE(view->StartFailed());
    EXPECT_FALSE(view->lblError->gameObject()->ActiveSelf()) << "no apology when the menu opens";
}

// The music decodes on the background worker, but a worker that is slow (or busy) never
// keeps the start menu waiting past its usual frame: once the bar has shown the music's
// share, the load waits for the decode (scripted runs count frames).
TEST_F(LoadingScreen, ABusyWorkerDoesNotDelayTheStartMenu) {
    // Sounds are decoded in the background only while a device is open: SDL's dummy one.
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    // Copied before setenv, which may invalidate the pointer from getenv. An unset variable
    // becomes an empty string, and Release unsets it again in that case.
    const std::string previousDriver = driver ? driver : "";
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_TRUE(Engine::Audio::Init());
    // A clip left in the cache would need no decoding, and the busy worker would then test
    // nothing.
    Engine::AudioClip::ClearCache();
    // The worker is held on a job of its own until the test ends, failed or not.
    auto gate = std::make_shared<std::promise<void>>();
    const std::shared_future<void> opened = gate->get_future().share();
    Engine::BackgroundLoader& loader = GameContext::Current().backgroundLoader;
    // The job holds the worker until the gate's promise is set, so whatever is queued after it,
    // the music's decode included, has to wait.
    loader.Queue([opened] { opened.wait(); }, [] {});
    // The destructor also runs when an ASSERT returns early, so the audio device, the clip cache
    // and the environment variable do not leak into later tests.
    struct Release {
        std::shared_ptr<std::promise<void>> gate;
        std::string driver;
        ~Release() {
            // The gate opens first: the worker is still blocked in its job, and Shutdown could
            // otherwise wait for it without end.
            gate->set_value();
            GameContext::Current().backgroundLoader.Shutdown();
            Engine::AudioClip::ClearCache();
            Engine::Audio::Shutdown();
            if (driver.empty()) {
                unsetenv("SDL_AUDIODRIVER");
            } else {
                setenv("SDL_AUDIODRIVER", driver.c_str(), 1);
            }
        }
    } release{gate, previousDriver};

    LoadingView* view = Launch();
    ASSERT_NE(view, nullptr);
    int openedAt = -1;
    for (int frame = 1; frame <= 180 && openedAt < 0; ++frame) {
        StepFrames(1);
        if (frame == 1) {
            EXPECT_TRUE(Engine::AudioClip::IsQueued("Music/BGM")) << "the music waits on the worker";
        }
        if (IsOpen("StartView")) openedAt = frame;
    }
    ASSERT_GT(openedAt, 0) << "the start menu never opened while the worker was busy";
    // The bar's own time in frames, rounded up, and three frames to spare: with a totalTime of 1
    // second the menu has to be open by frame 63.
    EXPECT_LE(openedAt, static_cast<int>(std::ceil(view->totalTime * 60.0f)) + 3);
    // The gate is still shut at this point, so the music was ready without the worker having
    // finished its job.
    EXPECT_TRUE(ResourceManager::Contains("Music/BGM"));
    ASSERT_NE(sound->Sound(), nullptr);
    EXPECT_TRUE(sound->Sound()->isPlaying());
}

// A start view whose template is missing or broken (in this test's resource root): the
// loading screen stays up with the apology in place of the bar, and the loading screen
// writes one error line; the music still plays.
struct BrokenStartView {
    const char* name;
    const char* text;  // nullptr: no template at all
};

class BrokenStartMenu : public LoadingScreen, public ::testing::WithParamInterface<BrokenStartView> {};

TEST_P(BrokenStartMenu, TheLoadingScreenStaysAndSaysTheMenuCouldNotOpen) {
    if (GetParam().text) {
        WriteResource("Prefabs/UI/StartView.json", GetParam().text);
    } else {
        RemoveResource("Prefabs/UI/StartView.json");
    }
    TestSupport::ExpectErrorLine("Prefabs/UI/StartView");  // the template loader's own words
    TestSupport::ExpectErrorLines("LoadingView: the start view could not be opened", 1);
    std::vector<std::string> errors;
    const int listener = Engine::Log::AddListener([&errors](Engine::LogLevel level, const std::string& line) {
        if (level == Engine::LogLevel::Error) errors.push_back(line);
    });
    LoadingView* view = Launch();
    ASSERT_NE(view, nullptr);
    StepFrames(180);
    Engine::Log::RemoveListener(listener);

    EXPECT_FALSE(IsOpen("StartView"));
    EXPECT_TRUE(view->StartFailed());
    EXPECT_TRUE(view->gameObject()->ActiveInHierarchy()) << "the loading screen is not taken away";
    ASSERT_NE(view->lblError, nullptr);
    EXPECT_TRUE(view->lblError->gameObject()->ActiveInHierarchy());
    EXPECT_EQ(view->lblError->text(), LoadingView::StartFailedText);
    EXPECT_FALSE(view->process->gameObject()->ActiveInHierarchy()) << "the apology takes the bar's place";
    // rfind with position 0 matches only at the start of the line, so the template loader's own
    // errors, which mention the same path, are left out of the count.
    const auto ours = std::count_if(errors.begin(), errors.end(), [](const std::string& line) { return line.rfind("LoadingView:", 0) == 0; });
    EXPECT_EQ(ours, 1) << "one error line from the loading screen";
    ASSERT_NE(sound->Sound(), nullptr);
    EXPECT_TRUE(sound->Sound()->isPlaying());

    // Nothing more happens later.
    StepFrames(60);
    EXPECT_TRUE(view->gameObject()->ActiveInHierarchy());
    EXPECT_FALSE(IsOpen("StartView"));
}

// Three ways to have no usable template: no file, JSON that breaks off inside its children array,
// and well-formed JSON whose Image carries a field the loader does not know. The screen must react
// to all three alike.
INSTANTIATE_TEST_SUITE_P(
    Templates, BrokenStartMenu,
    ::testing::Values(BrokenStartView{"Missing", nullptr}, BrokenStartView{"NotJson", R"({"name": "StartView", "children": [)"},
                      BrokenStartView{"UnknownField",
                                      R"({"name": "StartView", "transform": {"type": "RectTransform"},
                                          "components": [{"type": "Image", "colour": "#FFFFFF"}]})"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoadingScreen, WithoutItsErrorLabelThePercentageLabelCarriesTheApology) {
    RemoveResource("Prefabs/UI/StartView.json");
    TestSupport::ExpectErrorLine("Template not found: Prefabs/UI/StartView");
    TestSupport::ExpectErrorLines("LoadingView: the start view could not be opened", 1);
    LoadingView* view = Launch();
    ASSERT_NE(view, nullptr);
    // Taken away after the launch and before the first stepped frame, so the failure finds no
    // label to write to.
    view->lblError = nullptr;
    StepFrames(180);
    EXPECT_TRUE(view->gameObject()->ActiveInHierarchy());
    // Active up to the root, not just by its own switch: nothing above this label may be hidden
    // when it is the only place for the message.
    EXPECT_TRUE(view->processText->gameObject()->ActiveInHierarchy());
    EXPECT_EQ(view->processText->text(), LoadingView::StartFailedText);
}

// Display rule: the bar may show at most (curIndex + 1) / totalIndex of totalTime while
// resource curIndex loads, and never more than all of it.
struct ProgressCase {
    const char* name;
    int curIndex;
    float seconds;
    const char* label;
};

// With two resources the first may fill the bar to (0 + 1) / 2 = 50 % however long it takes, and
// the second to 2 / 2 = 100 %. After both, 3 / 2 would be 150 %, which the limit of the whole bar
// cuts to 100 %.
class ProgressRule : public LoadingScreen, public ::testing::WithParamInterface<ProgressCase> {};

TEST_P(ProgressRule, TheBarNeverRunsAheadOfTheLoading) {
    // Built by hand and driven frame by frame without starting it, so nothing loads.
    GameObject* root = GameObject::Create("Loading", nullptr, std::make_unique<Engine::RectTransform>());
    GameObject* fill = GameObject::Create("Fill", root->transform(), std::make_unique<Engine::RectTransform>());
    GameObject* text = GameObject::Create("lblProcess", root->transform(), std::make_unique<Engine::RectTransform>());
    auto* bar = root->AddComponent<ProcessItem>();
    bar->image_process = fill->AddComponent<Engine::Image>();
    // 200 units for the full bar make each percent 2 units wide, which the width check at the end
    // relies on.
    bar->maxValue = 200;
    auto* view = root->AddComponent<LoadingView>();
    view->process = bar;
    view->processText = text->AddComponent<Engine::Text>();
    // The counters are set by hand because no load runs to move them, so the bar's limit is the
    // one the case asks for.
    view->totalIndex = 2;
    view->curIndex = GetParam().curIndex;

    // Tenths of a second, rounded: 0.7 gives 7.5, cut to 7 frames. Without the added half, a
    // product just under 7 would be cut to 6.
    const int frames = static_cast<int>(GetParam().seconds * 10.0f + 0.5f);
    Engine::Time::deltaTime = 0.1f;
    for (int i = 0; i < frames; ++i) view->Update();
    Engine::Time::deltaTime = 0;

    EXPECT_EQ(Label(*view), GetParam().label);
    EXPECT_NEAR(bar->image_process->rectTransform()->Size().x, 2.0f * static_cast<float>(Percent(GetParam().label)), 0.5f);
}

INSTANTIATE_TEST_SUITE_P(
    Shares, ProgressRule,
    ::testing::Values(ProgressCase{"FirstLoadingEarly", 0, 0.3f, "30%"}, ProgressCase{"FirstLoadingLong", 0, 5.0f, "50%"},
                      ProgressCase{"SecondLoadingEarly", 1, 0.7f, "70%"}, ProgressCase{"SecondLoadingLong", 1, 5.0f, "100%"},
                      ProgressCase{"AllLoaded", 2, 5.0f, "100%"}),
    [](const auto& info) { return std::string(info.param.name); });

struct ConsentCase {
    const char* name;
    bool gdprStored;
    bool europe;
    bool consentShown;
};

// The page is due only for europe without gdprStored, one of the four combinations; the other
// three must load by themselves.
class Consent : public LoadingScreen, public ::testing::WithParamInterface<ConsentCase> {};

TEST_P(Consent, ThePageShowsOnlyInEuropeAndOnlyUntilAccepted) {
    if (GetParam().gdprStored) PlayerPrefsTools::SetData(PlayerPrefsTools::GDPR, 1);
    Engine::Settings::Set("publisher.isEurope", GetParam().europe);
    LoadingView* view = Launch();
    ASSERT_NE(view, nullptr);
    // Long enough for the whole load where no page shows, and so also a proof that an open page
    // holds it back.
    StepSeconds(2.5f);

    EXPECT_EQ(ConsentShown(*view), GetParam().consentShown);
    if (!GetParam().consentShown) {
        EXPECT_TRUE(IsOpen("StartView"));
        EXPECT_EQ(PlayerPrefsTools::HasKey(PlayerPrefsTools::GDPR), GetParam().gdprStored) << "nothing stored without a page";
        return;
    }
    // Waiting for the player: nothing loads, and the hidden bar could show at most half.
    EXPECT_FALSE(view->process->gameObject()->ActiveSelf());
    EXPECT_EQ(view->curIndex, 0);
    EXPECT_FALSE(IsOpen("StartView"));
    EXPECT_LE(Percent(Label(*view)), 50);

    // One click accepts, and it has to do all of this at once: store the consent, take the page
    // away and bring the bar back, with no frame in between. Loading then goes on in the frames
    // after.
    view->btnStart->Click();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(Engine::PlayerPrefs::GetInt("GDPR", 0), 1);
    EXPECT_FALSE(ConsentShown(*view));
    EXPECT_TRUE(view->process->gameObject()->ActiveSelf());
    StepSeconds(2.5f);
    EXPECT_TRUE(IsOpen("StartView"));

    // The next launch goes straight to loading.
    Engine::DestroyImmediate(view->gameObject());
    LoadingView* again = Launch();
    // Three frames are too few for the bar to fill, but curIndex above 0 already shows that
    // loading began without a click.
    StepFrames(3);
    EXPECT_FALSE(ConsentShown(*again));
    EXPECT_GT(again->curIndex, 0);
}

INSTANTIATE_TEST_SUITE_P(Launches, Consent,
                         ::testing::Values(ConsentCase{"EuropeFirstLaunch", false, true, true},
                                           ConsentCase{"EuropeAccepted", true, true, false},
                                           ConsentCase{"ElsewhereFirstLaunch", false, false, false},
                                           ConsentCase{"ElsewhereAccepted", true, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoadingScreen, AResourceOfAnotherKindStopsTheSequence) {
    // In Europe the consent page holds the loading back, which leaves time to replace the resource
    // list before its first entry is used.
    Engine::Settings::Set("publisher.isEurope", true);
    LoadingView* view = Launch();
    StepFrames(1);
    ASSERT_TRUE(ConsentShown(*view));
    view->res = {{"Prefabs/UI/StartView", LoadingView::ResKind::Other}};
    TestSupport::LogCatcher log;
    TestSupport::ExpectErrorLines(
        "LoadingView: Prefabs/UI/StartView is of a kind the loading screen cannot preload", 1);
    view->btnStart->Click();
    StepSeconds(3);
    EXPECT_TRUE(log.Contains("cannot preload"));
    EXPECT_EQ(view->curIndex, 0);
    EXPECT_FALSE(view->IsFinishing());
    EXPECT_FALSE(IsOpen("StartView"));
    // The refused resource never counts as done, so after three seconds the bar still stands at
    // the first share, (0 + 1) / 2.
    EXPECT_EQ(Label(*view), "50%");
}

TEST_F(LoadingScreen, TheLegalButtonsOpenTheAddressesFromTheSettings) {
    Engine::Settings::Set("publisher.isEurope", true);
    LoadingView* view = Launch();
    StepFrames(1);
    ASSERT_TRUE(ConsentShown(*view));
    view->btnUserAgreement->Click();
    view->btnPrivacyPolicy->Click();
    EXPECT_EQ(opened, (std::vector<std::string>{StartScreens::TermsUrl, StartScreens::PrivacyUrl}));
    EXPECT_EQ(clicks, 2);
    // Reading the documents is not accepting them.
    EXPECT_TRUE(ConsentShown(*view));
    EXPECT_FALSE(PlayerPrefsTools::HasKey(PlayerPrefsTools::GDPR));
}

TEST_F(LoadingScreen, AnAddressThatIsNotAWebAddressIsNotOpened) {
    Engine::Settings::Set("publisher.isEurope", true);
    LoadingView* view = Launch();
    StepFrames(1);
    for (const char* bad : {"javascript:alert(1)", "file:///etc/passwd", "market://details?id=x", ""}) {
        SCOPED_TRACE(bad);
        // Set while the page is already open: the button has to read the address at the moment of
        // the click, not at launch.
        Engine::Settings::Set("legal.termsUrl", bad);
        // A new catcher for each address, so a line logged for an earlier one cannot satisfy the
        // check.
        TestSupport::LogCatcher log;
        view->btnUserAgreement->Click();
        EXPECT_TRUE(opened.empty());
        EXPECT_TRUE(log.Contains("refused") || log.Contains("is empty"));
    }
}

struct AddressCase {
    const char* url;
    bool web;
};

class WebAddress : public ::testing::TestWithParam<AddressCase> {};

TEST_P(WebAddress, OnlyHttpAndHttpsWithAHostAreWebAddresses) {
    EXPECT_EQ(UrlOpener::IsWebAddress(GetParam().url), GetParam().web) << GetParam().url;
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, WebAddress,
    ::testing::Values(AddressCase{"https://inkbloom.example.com/legal/privacy.html", true},
                      AddressCase{"http://example.com", true}, AddressCase{"HTTPS://Example.com/a?b=c#d", true},
                      AddressCase{"https://", false}, AddressCase{"https:///path", false}, AddressCase{"http:example.com", false},
                      AddressCase{"ftp://example.com", false}, AddressCase{"file:///etc/passwd", false},
                      AddressCase{"javascript:alert(1)", false}, AddressCase{"https://exa mple.com", false},
                      AddressCase{"https://example.com/\n", false}, AddressCase{" https://example.com", false},
                      AddressCase{"", false}));

TEST(UrlOpenerHook, TheHookSeesOnlyAcceptedAddresses) {
    std::vector<std::string> seen;
    UrlOpener::SetHook([&seen](const std::string& url) {
        seen.push_back(url);
        return false;  // the system could not open it
    });
    // Both calls return false, for different reasons: the first address reaches the hook and its
    // false is passed on, the second is refused before the hook. Only the recorded list tells them
    // apart.
    EXPECT_FALSE(UrlOpener::Open("https://example.com/a"));
    EXPECT_FALSE(UrlOpener::Open("intent://example.com"));
    EXPECT_EQ(seen, std::vector<std::string>{"https://example.com/a"});
}

}  // namespace
