// The rate and feedback panel: ShowPanel's guard, the star row, the start-up checks, the
// slides on the physics step, the keyboard lift, the four buttons, the upload against a
// loopback feedback service, and when the class-wide showing flag clears.
#include <gtest/gtest.h>

#include "support/LoopbackServer.h"

#include <chrono>
#include <mutex>
#include <thread>

#include "RatePanelFixture.h"
#include "engine/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "support/ErrorLines.h"

namespace {

using namespace RatePanelTest;
using RateSystem::RatePanelController;
using RateSystem::RatePanelType;
using RateSystem::StarsController;

// Drives a real panel through its life by clicking its buttons and stepping the fixture's clock,
// then reads back its position, its pages and the callbacks collected in a Heard. Waits are sized
// by the slide, which takes a quarter of a second each way: 0.6 s covers one slide and 1.0 s
// covers the slide out and back in when the page changes. The showing flag belongs to the class,
// not to a panel, so a test that opens several panels in turn has to let each one finish closing
// before the next Show.
class RatePanel : public RatePanelTest::Fixture {};

// The second Show comes after the first panel has settled, so the refusal does not depend on a
// slide being under way. Both Heard objects are then checked after the same clicks, which tells
// apart a refused call from one that replaced the first callbacks.
TEST_F(RatePanel, ASecondShowPanelDoesNothingAndKeepsNoneOfItsCallbacks) {
    Heard first, second;
    ASSERT_TRUE(Show(first));
    StepSeconds(0.6f);
    EXPECT_FALSE(Show(second)) << "a panel exists";
    StepFrames(2);
    EXPECT_EQ(RateCanvases(), 1);
    RatePanelController* panel = RatePanelController::Current();
    ASSERT_NE(panel, nullptr);

    panel->DisLikeButton->Click();
    StepSeconds(1.0f);
    panel->CloseButton->Click();
    EXPECT_EQ(first.dislikes, 1);
    EXPECT_EQ(first.closed, std::vector<RatePanelType>{RatePanelType::Suggestion});
    EXPECT_EQ(second.dislikes, 0);
    EXPECT_TRUE(second.closed.empty()) << "the ignored call's callbacks were not kept";
}

// Tapping stars in turn; the yellow ones afterwards and the score.
TEST_F(RatePanel, StarsAreYellowUpToTheLastTappedAndScoreCountsThem) {
    struct Case {
        std::vector<int> taps;
        // Index of the last yellow star, which is the last entry of taps. The score is one more:
        // taps {4, 2} leave stars 0 to 2 yellow and a score of 3, and no taps give -1 and a score
        // of 0.
        int yellowThrough;  // -1: none
    } cases[] = {
        {{}, -1}, {{4, 2}, 2}, {{0}, 0}, {{2, 4}, 4}, {{3, 3}, 3}, {{4, 0}, 0}, {{1, 3, 2}, 2},
    };
    // Every case gets a fresh panel, so no stars carry over from the case before.
    for (const Case& c : cases) {
        Heard heard;
        RatePanelController* panel = ShowAndSettle(heard);
        ASSERT_NE(panel, nullptr);
        ToForm(*panel);
        StarsController* stars = StarsController::Instance().Get();
        ASSERT_NE(stars, nullptr);
        // Asserted rather than expected, because the taps and the loop below index up to star 4.
        ASSERT_EQ(stars->Stars().size(), 5u);
        for (int tap : c.taps) {
            // Through the star's own button, as the player taps it.
            stars->Stars()[static_cast<std::size_t>(tap)]->GetComponent<Engine::Button>()->Click();
        }
        const auto yellow = Engine::Sprite::Load(StarsController::YellowSprite);
        const auto gray = Engine::Sprite::Load(StarsController::GraySprite);
        for (int i = 0; i < 5; ++i) {
            const auto& shown = stars->Stars()[static_cast<std::size_t>(i)]->sprite;
            EXPECT_EQ(shown, i <= c.yellowThrough ? yellow : gray) << "star " << i << " after " << c.taps.size() << " taps";
        }
        EXPECT_EQ(stars->Score(), c.yellowThrough + 1);
        panel->CloseButton->Click();
        // The panel has to be gone before the next case, since Show refuses while the flag is set.
        StepSeconds(0.6f);
        ASSERT_FALSE(RatePanelController::IsShowing());
    }
}

TEST_F(RatePanel, WithoutAProductIdItSaysSoAndDoesNotSetItselfUp) {
    // Zero and a negative number both count as no product id.
    for (int productId : {0, -3}) {
        WriteRateCanvas([productId](nlohmann::json& doc) { ControllerFields(doc)["productID"] = productId; });
        // Show must build the panel from the canvas just written, not from a template read
        // earlier.
        Engine::Template::ClearCache();
        TestSupport::ExpectErrorLines(RatePanelController::ProductIdMissing, 1);
        Heard heard;
        ASSERT_TRUE(Show(heard));
        StepSeconds(0.6f);
        RatePanelController* panel = RatePanelController::Current();
        ASSERT_NE(panel, nullptr);
        EXPECT_FALSE(panel->IsSetUp());
        // One panel height, 1120, below zero: the place where a slide in would begin.
        EXPECT_FLOAT_EQ(PanelY(*panel), -1120) << "it did not slide in";
        // A panel that has set itself up hides this page at the start, so finding it active shows
        // that the set-up stopped before that step.
        EXPECT_TRUE(panel->Suggestion->ActiveSelf()) << "the pages were not switched";
        // Both buttons are clicked before anything is checked. A bound one would have filled
        // heard, opened the store page or closed the panel.
        panel->CloseButton->Click();
        panel->LikeButton->Click();
        StepSeconds(0.6f);
        EXPECT_EQ(heard.likes, 0);
        EXPECT_TRUE(heard.closed.empty()) << "no button was bound";
        EXPECT_TRUE(opened.empty());
        EXPECT_TRUE(RatePanelController::IsShowing());
        // Gone some other way, the flag stays: only the close sequence clears it.
        Engine::DestroyImmediate(panel->gameObject());
        EXPECT_TRUE(RatePanelController::IsShowing());
        // Cleared by hand because the panel was destroyed without its close sequence. Left set,
        // the flag would make Show refuse in the next round of the loop.
        RatePanelController::State()._isShowing = false;
    }
}

// A resting height of 0: the slide from one panel height below takes a quarter of a
// second of physics steps, moves only on them and by the same amount on each.
TEST_F(RatePanel, SlidesTakeAQuarterSecondAndMoveOnlyOnPhysicsSteps) {
    // With a rest position of 0 the panel is below zero exactly while it is still sliding in,
    // which is what the loop below tests.
    WriteRateCanvas([](nlohmann::json& doc) { ControllerFields(doc)["height"] = 0; });
    Heard heard;
    ASSERT_TRUE(Show(heard));
    RatePanelController* panel = RatePanelController::Current();
    ASSERT_NE(panel, nullptr);
    // A frame of one millisecond is enough to run Start and leaves practically the whole slide to
    // be measured.
    StepFrames(1, 0.001f);  // Start: the slide begins below the screen
    ASSERT_TRUE(panel->IsSetUp());
    const float h = panel->BackgroundPanelHeight();
    EXPECT_FLOAT_EQ(h, 1120);
    // One height in a quarter of a second is four heights a second: 4 * 1120 = 4480 units.
    EXPECT_FLOAT_EQ(panel->MoveSpeed(), 4 * h);
    const float perStep = panel->MoveSpeed() * Engine::Time::fixedDeltaTime;

    // Frames four times shorter than the physics step.
    long long steps = 0, lastStep = Engine::Detail::CurrentFixedStep();
    float lastY = PanelY(*panel);
    int frames = 0;
    // The cap on frames ends the loop if the panel never arrives. Thirteen steps at four frames
    // each need about 52 frames, far below 400.
    while (PanelY(*panel) < 0 && frames < 400) {
        StepFrames(1, Engine::Time::fixedDeltaTime / 4);
        ++frames;
        const long long now = Engine::Detail::CurrentFixedStep();
        const float y = PanelY(*panel);
        // Most of these short frames contain no physics step, and in those the position must be
        // exactly what it was, not merely close.
        if (now == lastStep) {
            EXPECT_FLOAT_EQ(y, lastY) << "moved in frame " << frames << " without a physics step";
        } else {
            // Adds the difference rather than one, so the count stays right even if a frame should
            // run several steps.
            steps += now - lastStep;
            // The step that reaches the rest position is left out, because it is cut short there.
            // With steps of 0.02 s, each moves 89.6 units, and after twelve of them only 44.8
            // remain.
            if (y < 0) {
                EXPECT_NEAR(y - lastY, perStep, 0.01f) << "step " << steps;
            }
        }
        lastStep = now;
        lastY = y;
    }
    EXPECT_FLOAT_EQ(PanelY(*panel), 0);
    // At 0.02 s a step, a quarter of a second is 12.5 steps, and the half step takes a whole one.
    EXPECT_EQ(steps, 13) << "a quarter second, to the next whole physics step";
    EXPECT_FLOAT_EQ(panel->BackgroundPanel->AnchoredPosition().x, 0);

    // Out again: just as long, down to one height below.
    panel->CloseButton->Click();
    // Counted from the click. The loop asks Current() before it reads the position, so a panel
    // that is destroyed at the end of its slide is not touched again.
    const long long closeStart = Engine::Detail::CurrentFixedStep();
    while (RatePanelController::Current() && PanelY(*panel) > -h) StepFrames(1, Engine::Time::fixedDeltaTime);
    EXPECT_EQ(Engine::Detail::CurrentFixedStep() - closeStart, 13);
}

// Each field is taken through a whole edit: activated, lifted after the wait, and deactivated. The
// lift is the keyboard's height plus an amount of the field's own, so the two fields end at
// different heights.
TEST_F(RatePanel, TheKeyboardLiftsThePanelAboveItAndEndOfEditingPutsItBack) {
    Engine::Input::SetScreenKeyboard(true);
    Heard heard;
    RatePanelController* panel = ShowAndSettle(heard);
    ASSERT_NE(panel, nullptr);
    ToForm(*panel);
    const float rest = panel->height;
    ASSERT_FLOAT_EQ(PanelY(*panel), rest);
    EXPECT_FLOAT_EQ(panel->GetKeyboardHeight(), 0) << "no text input yet";

    // A text field and the extra distance the panel rises above the keyboard while that field is
    // edited.
    struct Case {
        Engine::InputField* input;
        float lift;
    } cases[] = {{panel->SuggestionText.Get(), RatePanelController::SuggestionLift},
                 {panel->EmailText.Get(), RatePanelController::EmailLift}};
    for (const Case& c : cases) {
        c.input->ActivateInputField();
        StepFrames(1);
        // 40 % of the 1280-pixel screen, in the panel's canvas units (1920 high).
        EXPECT_NEAR(panel->GetKeyboardHeight(), 1920 * Engine::Input::ScreenKeyboardShare, 0.5f);
        // Together with the frame above this stays just short of the half second, so the panel
        // must not have moved yet.
        StepSeconds(0.45f);
        EXPECT_FLOAT_EQ(PanelY(*panel), rest) << "the lift waits half a second";
        StepSeconds(1.0f);
        EXPECT_FLOAT_EQ(PanelY(*panel), panel->GetKeyboardHeight() + c.lift);
        c.input->DeactivateInputField();
        // Checked without stepping a frame, so the return has to happen inside
        // DeactivateInputField and not in a slide.
        EXPECT_FLOAT_EQ(PanelY(*panel), rest) << "end of editing puts the panel back at once";
        // A further second would bring out a lift still pending from the edit that just ended.
        StepSeconds(1.0f);
        EXPECT_FLOAT_EQ(PanelY(*panel), rest);
    }

    // Editing ended while the lift still waits: the panel stays down.
    panel->SuggestionText->ActivateInputField();
    // Well inside the half-second wait, so the lift has been asked for but has not begun.
    StepSeconds(0.2f);
    panel->SuggestionText->DeactivateInputField();
    StepSeconds(1.0f);
    EXPECT_FLOAT_EQ(PanelY(*panel), rest);

    // No keyboard on the screen: nothing to lift above.
    Engine::Input::SetScreenKeyboard(false);
    panel->EmailText->ActivateInputField();
    // Longer than the wait and a lift together, so a lift that was wrongly started would show by
    // now.
    StepSeconds(1.5f);
    EXPECT_FLOAT_EQ(PanelY(*panel), rest);
    panel->EmailText->DeactivateInputField();
}

// The callback and the store link both run inside the click, before any frame. Only the removal of
// the panel waits for the slide.
TEST_F(RatePanel, LikeOpensTheStorePageThenSlidesOutAndGoes) {
    Heard heard;
    RatePanelController* panel = ShowAndSettle(heard);
    ASSERT_NE(panel, nullptr);
    panel->LikeButton->Click();
    EXPECT_EQ(heard.likes, 1);
    EXPECT_EQ(opened, std::vector<std::string>{StorePage}) << "through the URL opener hook";
    EXPECT_TRUE(RatePanelController::IsShowing()) << "until it has slid out";
    // The buttons can still be clicked while the panel slides out, so a repeated tap must not
    // report a second like or open the page again.
    panel->LikeButton->Click();
    EXPECT_EQ(heard.likes, 1) << "closing already";
    StepSeconds(0.6f);
    EXPECT_FALSE(RatePanelController::IsShowing());
    EXPECT_EQ(RatePanelController::Current(), nullptr);
    EXPECT_EQ(RateCanvases(), 0);
    EXPECT_TRUE(heard.closed.empty()) << "like is not a close";
}

// The type changes in the click, but the pages are swapped only after the panel has slid out, so
// the player does not see one turn into the other.
TEST_F(RatePanel, DislikeTurnsThePanelIntoTheForm) {
    Heard heard;
    RatePanelController* panel = ShowAndSettle(heard);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->RatePanel->ActiveSelf());
    EXPECT_FALSE(panel->Suggestion->ActiveSelf());
    panel->DisLikeButton->Click();
    EXPECT_EQ(heard.dislikes, 1);
    EXPECT_EQ(panel->CurrentType(), RatePanelType::Suggestion) << "at once, before the slides";
    // Less than the quarter second the slide out takes, so the rate page is still the one on
    // screen.
    StepSeconds(0.2f);
    EXPECT_LT(PanelY(*panel), panel->height) << "sliding out";
    EXPECT_TRUE(panel->RatePanel->ActiveSelf());
    // Room for both slides, out with the old page and in with the new one, which ends at the
    // resting height again.
    StepSeconds(1.0f);
    EXPECT_FALSE(panel->RatePanel->ActiveSelf());
    EXPECT_TRUE(panel->Suggestion->ActiveSelf());
    EXPECT_FLOAT_EQ(PanelY(*panel), panel->height);
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(RatePanelController::IsShowing());
}

// Runs once for each page, since the close callback is handed the type of the page that was open.
// The callback comes with the click, while the flag stays set until the slide has ended.
TEST_F(RatePanel, CloseReportsThePageShownAndTheFlagClearsOnlyWhenThePanelIsGone) {
    for (const RatePanelType page : {RatePanelType::RatePanel, RatePanelType::Suggestion}) {
        Heard heard;
        RatePanelController* panel = ShowAndSettle(heard);
        ASSERT_NE(panel, nullptr);
        if (page == RatePanelType::Suggestion) ToForm(*panel);
        panel->CloseButton->Click();
        EXPECT_EQ(heard.closed, std::vector<RatePanelType>{page});
        StepSeconds(0.1f);
        EXPECT_TRUE(RatePanelController::IsShowing()) << "sliding out";
        Heard other;
        EXPECT_FALSE(Show(other)) << "still showing while it slides out";
        // Adds up to 0.6 s since the click, past the end of the slide.
        StepSeconds(0.5f);
        EXPECT_FALSE(RatePanelController::IsShowing());
        EXPECT_EQ(RateCanvases(), 0);
        EXPECT_TRUE(heard.sent.empty());
    }
    Heard again;
    EXPECT_TRUE(Show(again)) << "a new panel once the last is gone";
}

// The first block checks the panel with all its pictures present. The second removes two of them
// and opens another panel, which has to fall back for those two and still use the rest.
TEST_F(RatePanel, ImageLoadDressesThePanelInItsOwnArtAndKeepsTheTemplatesForMissingPictures) {
    {
        Heard heard;
        RatePanelController* panel = ShowAndSettle(heard);
        ASSERT_NE(panel, nullptr);
        Engine::Button* close = panel->CloseButton.Get();
        EXPECT_EQ(close->GetComponent<Engine::Image>()->sprite, Engine::Sprite::Load("Texture/CloseButton_Normal"));
        EXPECT_EQ(close->transition, Engine::Button::Transition::SpriteSwap);
        EXPECT_EQ(close->pressedSprite, Engine::Sprite::Load("Texture/CloseButton_Clicked"));
        auto* face = panel->RatePanel->transform()->Find("picLikeFace")->GetComponent<Engine::Image>();
        EXPECT_EQ(face->sprite, Engine::Sprite::Load("Texture/LikeFace"));
        // The picture behind the text sits on the text's parent object, not on the object that
        // holds the input field.
        auto* input = panel->SuggestionText->transform()->Parent()->GetComponent<Engine::Image>();
        EXPECT_EQ(input->sprite, Engine::Sprite::Load("Texture/Input_Background"));
        // Held, the close button shows its pressed picture; let go, its own again.
        Engine::PointerEventData data{};
        close->OnPointerDown(data);
        EXPECT_EQ(close->GetComponent<Engine::Image>()->sprite, close->pressedSprite);
        close->OnPointerUp(data);
        EXPECT_EQ(close->GetComponent<Engine::Image>()->sprite, Engine::Sprite::Load("Texture/CloseButton_Normal"));
        // Every text of the panel in the panel's font.
        for (auto* text : panel->gameObject()->GetComponentsInChildren<Engine::Text>(true)) EXPECT_EQ(text->font(), panel->font);
        panel->CloseButton->Click();
        StepSeconds(0.6f);
    }
    RemoveResource("Texture/LikeFace.png");
    RemoveResource("Texture/CloseButton_Clicked.png");
    // Both pictures were loaded by the first panel. Without this the cache could still hand them
    // out after their files are gone.
    Engine::Sprite::ClearCache();
    Heard heard;
    RatePanelController* panel = ShowAndSettle(heard);
    ASSERT_NE(panel, nullptr);
    auto* face = panel->RatePanel->transform()->Find("picLikeFace")->GetComponent<Engine::Image>();
    EXPECT_EQ(face->sprite, Engine::Sprite::Load("Texture/UI_expression_1")) << "the template's picture stays";
    // SpriteSwap needs a pressed picture. The normal picture is looked up separately, so it is
    // still replaced.
    EXPECT_EQ(panel->CloseButton->transition, Engine::Button::Transition::ColorTint) << "no pressed picture to swap in";
    EXPECT_EQ(panel->CloseButton->GetComponent<Engine::Image>()->sprite, Engine::Sprite::Load("Texture/CloseButton_Normal"));
}

// ---------------------------------------------------------------------------------------
// Send, against a feedback service on loopback.

class FeedbackService {
public:
    // Registers two answers to the same kind of upload: a JSON one that reports success and a page
    // of HTML that cannot be read as one. Both are sent as application/json, so the second fails
    // on its content and not on its type. The routes are in place before the server starts.
    FeedbackService() {
        auto serve = [this](const std::string& path, std::string body) {
            // The inner handler keeps its own copy of body, because it runs long after this
            // constructor and its local lambda are gone.
            server.Post(path, [this, body](const httplib::Request& req, httplib::Response& res) {
                {
                    // Handlers run on the server's threads while the test reads on its own. The
                    // lock covers just the list and is released before the answer is written.
                    std::lock_guard lock(mutex);
                    bodies.push_back(req.body);
                }
                res.set_content(body, "application/json");
            });
        };
        serve("/help_upload/v1", R"({"log_id":"7","error_code":"0","error_msg":""})");
        serve("/html/help_upload/v1", "<html>busy</html>");
        server.Start();
    }
    // Stopped here and not left to the member's destructor: mutex and bodies are declared after
    // server, so they are destroyed before it, and a handler still running would use them.
    ~FeedbackService() {
        server.Stop();
    }
    bool Running() const { return server.Running(); }
    // The prefix picks the answer: none gives the JSON route, "/html" the unreadable one.
    std::string Url(const std::string& prefix = "") const {
        return server.Url(prefix + "/help_upload/v1");
    }
    // Returns a copy made under the lock, so the caller can walk it while requests still arrive.
    std::vector<std::string> Bodies() {
        std::lock_guard lock(mutex);
        return bodies;
    }

private:
    TestSupport::LoopbackServer server;
    std::mutex mutex;
    std::vector<std::string> bodies;
};

// Fills in the form and sends it to the service above or to an address that does not answer.
// Uploads finish in real time on another thread, so these tests step until a condition holds, with
// a limit in seconds, instead of for a fixed time.
class RatePanelSend : public RatePanelTest::Fixture {
protected:
    // The check sits here because gtest's ASSERT macros return from the function and cannot be
    // used in a constructor.
    void SetUp() override { ASSERT_TRUE(service.Running()); }
    // The form filled in: text, e-mail and four stars.
    RatePanelController* FilledForm(Heard& heard, const std::string& url) {
        // The address is set before the panel is shown.
        Engine::Settings::Set("feedback.productionUrl", url);
        RatePanelController* panel = ShowAndSettle(heard);
        // This function returns a value, so it cannot use ASSERT itself. It passes the null on for
        // the test to assert.
        if (!panel) return nullptr;
        ToForm(*panel);
        panel->SuggestionText->SetText("More levels please");
        panel->EmailText->SetText("me@x.org");
        // Star indexes start at 0, so clicking star 3 gives a score of 4.
        StarsController::Instance()->Click(3);
        return panel;
    }
    FeedbackService service;
    TestSupport::LogCatcher log;
};

TEST_F(RatePanelSend, TheServiceReceivesTheFormAndTheAnswerClosesThePanel) {
    Heard heard;
    RatePanelController* panel = FilledForm(heard, service.Url());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Url(), service.Url()) << "a release build posts to the production endpoint";
    panel->SendButton->Click();
    // The player's text, a line break, and a line with the star score. The callback gets the same
    // text that is uploaded as content.
    const std::string content = "More levels please\n用户评价星级:4";
    EXPECT_EQ(heard.sent, std::vector<std::string>{content});
    EXPECT_TRUE(panel->IsUploading());
    panel->SendButton->Click();  // a second tap while the answer is awaited
    EXPECT_FLOAT_EQ(PanelY(*panel), panel->height) << "the panel stays in place during the upload";

    ASSERT_TRUE(StepUntil([] { return !RatePanelController::IsShowing(); }, 5));
    const auto bodies = service.Bodies();
    ASSERT_EQ(bodies.size(), 1u) << "one upload";
    const std::string& body = bodies[0];
    // rfind with position 0 is a test for a prefix. It pins the order of the fields and the
    // escaping: "@" becomes %40, the line break %0a, and each of the six Chinese characters three
    // escaped UTF-8 bytes. The e-mail fills two fields.
    EXPECT_EQ(body.rfind("feedback_id=0&email=me%40x.org&contact_way=me%40x.org&content=More%20levels%20please%0a"
                         "%e7%94%a8%e6%88%b7%e8%af%84%e4%bb%b7%e6%98%9f%e7%ba%a7%3a4&common_code=",
                         0),
              0u)
        << body;
    // The time differs on every run, so only the presence of its field is checked.
    EXPECT_NE(body.find("&request_time="), std::string::npos) << body;
    EXPECT_TRUE(log.Contains("反馈成功"));
    EXPECT_EQ(RateCanvases(), 0);
    EXPECT_EQ(heard.sent.size(), 1u);
}

TEST_F(RatePanelSend, AnUnreadableAnswerKeepsThePanelOpen) {
    Heard heard;
    RatePanelController* panel = FilledForm(heard, service.Url("/html"));
    ASSERT_NE(panel, nullptr);
    panel->SendButton->Click();
    ASSERT_TRUE(StepUntil([panel] { return !panel->IsUploading(); }, 5));
    // Time enough for a slide out, had the answer started one.
    StepSeconds(1.0f);
    EXPECT_TRUE(RatePanelController::IsShowing());
    ASSERT_EQ(RatePanelController::Current(), panel);
    EXPECT_FLOAT_EQ(PanelY(*panel), panel->height);
    // The request did arrive, so it is the answer that kept the panel open and not a failed
    // connection.
    EXPECT_EQ(service.Bodies().size(), 1u);
    // The player can still close it, or send again.
    panel->CloseButton->Click();
    StepSeconds(0.6f);
    EXPECT_FALSE(RatePanelController::IsShowing());
    EXPECT_EQ(heard.closed, std::vector<RatePanelType>{RatePanelType::Suggestion});
}

// A failed connection ends like a success, with the panel gone, unlike an answer that arrives but
// cannot be read. The sent callback has run by then, since it comes before the result is known.
TEST_F(RatePanelSend, ANetworkFailureClosesThePanel) {
    Heard heard;
    // Nobody listens on port 1.
    RatePanelController* panel = FilledForm(heard, "http://127.0.0.1:1/help_upload/v1");
    ASSERT_NE(panel, nullptr);
    panel->SendButton->Click();
    ASSERT_TRUE(StepUntil([] { return !RatePanelController::IsShowing(); }, 10));
    EXPECT_EQ(RateCanvases(), 0);
    EXPECT_EQ(heard.sent.size(), 1u);
    EXPECT_TRUE(service.Bodies().empty());
}

TEST_F(RatePanelSend, WithoutAFeedbackAddressNothingGoesOutAndThePanelCloses) {
    Heard heard;
    RatePanelController* panel = FilledForm(heard, "");
    ASSERT_NE(panel, nullptr);
    panel->SendButton->Click();
    ASSERT_TRUE(StepUntil([] { return !RatePanelController::IsShowing(); }, 2));
    EXPECT_TRUE(service.Bodies().empty());
    EXPECT_TRUE(log.Contains("RatePanelController: no feedback address is set; the feedback is not uploaded"));
}

TEST_F(RatePanelSend, WithoutAClientIdNothingIsSentAndThePanelStays) {
    // Has to be in place before the tap on send, where the client id is needed.
    Engine::JavaBridge::Set(std::make_shared<Engine::DesktopJavaBridge>());  // no publisher SDK to ask
    Heard heard;
    RatePanelController* panel = FilledForm(heard, service.Url());
    ASSERT_NE(panel, nullptr);
    panel->SendButton->Click();
    StepSeconds(1.0f);
    // The id is checked before the sent callback runs, so the caller does not hear of a feedback
    // that never left.
    EXPECT_TRUE(heard.sent.empty());
    EXPECT_FALSE(panel->IsUploading());
    EXPECT_TRUE(RatePanelController::IsShowing());
    EXPECT_TRUE(panel->Suggestion->ActiveSelf());
    EXPECT_TRUE(service.Bodies().empty());
}

}  // namespace
