// The ads demo scene drives the real stack and lists what arrives.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/ads/AdsDemo.h"
#include "game/ads/AdsTestSupport.h"

using namespace Game;

namespace {

// Works the demo scene through its buttons and keys, then checks the lines the panel has listed.
// Each test builds the demo, stores the panel it finds in the fixture and steps past the 0.5 s
// load delay before asking for an ad. Listed reads that stored pointer, so it must be set first.
class AdsDemoTest : public AdsTest::AdsFixture {
protected:
    // The ASSERT leaves only this helper: with a missing button the test is marked failed but runs
    // on.
    void Click(const char* buttonName) {
        Engine::GameObject* go = scene.Find(std::string("Canvas/") + buttonName);
        ASSERT_NE(go, nullptr) << buttonName;
        go->GetComponent<Engine::Button>()->Click();
    }
    // Compares whole lines, so a changed prefix or counter in the panel's text fails the test.
    bool Listed(const std::string& line) const {
        const auto& lines = panel->Lines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    AdsDemoPanel* panel = nullptr;
};

TEST_F(AdsDemoTest, ButtonsAskTheStackAndTheEventsAreListed) {
    BuildAdsDemo(scene);
    panel = scene.FindObjectOfType<AdsDemoPanel>();
    ASSERT_NE(panel, nullptr);
    StepSeconds(0.6f);
    EXPECT_TRUE(Listed("video available"));
    EXPECT_TRUE(Listed("interstitial ready"));

    Click("btnVideo");
    // Covers the 2 s video to its close.
    StepSeconds(2.5f);
    for (const char* line : {"> rewarded video", "video opened", "video started", "video ended", "video rewarded",
                             "OnViewVideo 3: reward #1", "video closed"}) {
        EXPECT_TRUE(Listed(line)) << line;
    }
    Click("btnInterstitial");
    StepSeconds(1.2f);
    EXPECT_TRUE(Listed("interstitial shown"));
    EXPECT_TRUE(Listed("play counter reset"));

    Click("btnBanner");
    StepSeconds(0.6f);
    EXPECT_TRUE(Listed("banner loaded"));
    EXPECT_TRUE(network->BannerVisible());
    Click("btnHideBanner");
    EXPECT_FALSE(network->BannerVisible());

    const auto* status = scene.Find("Canvas/lblStatus")->GetComponent<Engine::Text>();
    EXPECT_NE(status->text().find("banner: loaded"), std::string::npos) << status->text();
    const auto* events = scene.Find("Canvas/lblEvents")->GetComponent<Engine::Text>();
    EXPECT_NE(events->text().find("banner loaded"), std::string::npos);
    EXPECT_LE(panel->Lines().size(), AdsDemoPanel::MaxLines);
}

TEST_F(AdsDemoTest, NoVideoShowsTheToastLine) {
    // Set before the scene is built, so the first automatic load already finds no video.
    Engine::Settings::Set("ads.videoFillRate", 0.0);
    BuildAdsDemo(scene);
    panel = scene.FindObjectOfType<AdsDemoPanel>();
    StepSeconds(0.6f);
    // Key 1 asks for a video just as a button would; with none loaded, the request ends in the
    // toast line.
    Engine::Input::SimulateKey(Engine::KeyCode::Alpha1, true);
    StepFrames(1);
    Engine::Input::BeginFrame();
    Engine::Input::SimulateKey(Engine::KeyCode::Alpha1, false);
    StepFrames(1);
    EXPECT_TRUE(Listed("toast: No video at this time"));
}

}  // namespace
