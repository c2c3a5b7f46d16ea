// Size adapters, the bar image and the typewriter.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/GameObject.h"
#include "engine/Screen.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/ui/Typewriter.h"
#include "game/ui/UIAdaptive.h"
#include "game/ui/UIAdaptivePoivt.h"
#include "game/ui/UIImageProcess.h"
#include "support/SceneFixture.h"

using namespace Engine;
using namespace Game;

namespace {

// Builds small scenes of rectangles, adds a component under test and compares sizes or text before
// and after stepped frames. The same base serves the adapters, the bar and the typewriter. Some
// effects come as soon as a component is added or called and others with the first frame, so where
// StepFrames stands in a test is part of what it checks.
class Adapters : public TestSupport::SceneFixture {
protected:
    // The screen size is static and one test changes it, so it is saved here and put back in the
    // destructor for the tests that follow.
    Adapters() : savedWidth(Screen::width), savedHeight(Screen::height) {}
    ~Adapters() override {
        Screen::width = savedWidth;
        Screen::height = savedHeight;
    }
    // The object is created with a RectTransform as its transform, which is what makes the
    // static_cast valid. A null parent puts it at the top of the scene.
    static RectTransform* Box(const std::string& name, Transform* parent, Vector2 size) {
        auto* go = GameObject::Create(name, parent, std::make_unique<RectTransform>());
        auto* rt = static_cast<RectTransform*>(go->transform());
        rt->SetSizeDelta(size);
        return rt;
    }
    int savedWidth, savedHeight;
};

TEST_F(Adapters, TheParentAdapterCopiesItsParentsSizeOnceAtStart) {
    RectTransform* parent = Box("parent", nullptr, {500, 300});
    RectTransform* child = Box("child", parent, {10, 10});
    auto* adapter = child->gameObject()->AddComponent<UIAdaptiveParent>();
    EXPECT_EQ(adapter->mRectTran.Get(), child);  // taken at creation
    EXPECT_EQ(child->SizeDelta(), Vector2(10, 10));  // nothing before start
    StepFrames(1);
    EXPECT_EQ(child->SizeDelta(), Vector2(500, 300));
    EXPECT_EQ(adapter->adaptiveObjRectTran.Get(), parent);
    // The size was copied once, so this change must leave the child at 500 by 300.
    parent->SetSizeDelta({800, 100});
    StepFrames(3);
    EXPECT_EQ(child->SizeDelta(), Vector2(500, 300));  // later changes are not followed
}

TEST_F(Adapters, TheObjectAdapterCopiesItsConfiguredRectangle) {
    RectTransform* model = Box("model", nullptr, {42, 24});
    RectTransform* copy = Box("copy", nullptr, {1, 1});
    // Inactive while the adapter is added, so that its start cannot run before the rectangle to
    // copy has been assigned.
    copy->gameObject()->SetActive(false);
    auto* adapter = copy->gameObject()->AddComponent<UIAdaptiveObject>();
    adapter->adaptiveObjRectTran = model;
    copy->gameObject()->SetActive(true);
    StepFrames(1);
    EXPECT_EQ(copy->SizeDelta(), Vector2(42, 24));

    RectTransform* alone = Box("alone", nullptr, {7, 7});
    alone->gameObject()->AddComponent<UIAdaptiveObject>();  // nothing configured: nothing happens
    StepFrames(1);
    EXPECT_EQ(alone->SizeDelta(), Vector2(7, 7));
}

// Screen, camera and tag are set up before the adapter is added, because it takes its size at that
// moment. No frame is stepped here.
TEST_F(Adapters, TheScreenAdapterTakesTheCamerasViewAtAHundredUnitsEach) {
    Screen::width = 720;
    Screen::height = 1280;
    GameObject* cameraObject = GameObject::Create("Main Camera");
    cameraObject->SetTag("MainCamera");
    auto* camera = cameraObject->AddComponent<Camera>();
    camera->orthographicSize = 5;
    RectTransform* rt = Box("backdrop", nullptr, {1, 1});
    auto* adapter = rt->gameObject()->AddComponent<UIAdaptiveScreen>();
    EXPECT_EQ(adapter->cam.Get(), camera);
    // 10 world units tall, 10 * 720 / 1280 wide.
    EXPECT_NEAR(rt->SizeDelta().x, 562.5f, 1e-2f);
    // The camera's orthographicSize is half its height: 5 gives 10 units, and a hundred each makes
    // 1000. The width is 10 * 720 / 1280 = 5.625 units, so 562.5.
    EXPECT_NEAR(rt->SizeDelta().y, 1000, 1e-2f);
}

TEST_F(Adapters, TheScreenAdapterWithoutACameraLeavesTheSizeAndSaysSo) {
    TestSupport::LogCatcher log;
    RectTransform* rt = Box("backdrop", nullptr, {3, 4});
    rt->gameObject()->AddComponent<UIAdaptiveScreen>();
    EXPECT_EQ(rt->SizeDelta(), Vector2(3, 4));
    EXPECT_TRUE(log.Contains("no camera"));
}

// This adapter works on request: the size changes inside AdaptiveToObject, without a frame. A null
// argument leaves the last size in place.
TEST_F(Adapters, ThePivotAdapterSizesItsOwnRectangle) {
    RectTransform* canvasLike = Box("canvas", nullptr, {1080, 1920});
    RectTransform* view = Box("view", canvasLike, {5, 5});
    auto* adapter = view->gameObject()->AddComponent<UIAdaptivePoivt>();
    adapter->AdaptiveToObject(canvasLike);
    EXPECT_EQ(adapter->mRectTran.Get(), view);
    EXPECT_EQ(view->SizeDelta(), Vector2(1080, 1920));
    adapter->AdaptiveToObject(nullptr);  // nothing to copy
    EXPECT_EQ(view->SizeDelta(), Vector2(1080, 1920));
}

// A bar with a range of 0 to 400, so its width is 400 times the process value. The rectangle
// starts at 300 wide, which no test value produces, so a width left untouched would stand out.
class Bar : public Adapters {
protected:
    Bar() {
        rt = Box("bar", nullptr, {300, 40});
        rt->gameObject()->AddComponent<Image>();
        bar = rt->gameObject()->AddComponent<UIImageProcess>();
        bar->min = 0;
        bar->max = 400;
    }
    RectTransform* rt = nullptr;
    UIImageProcess* bar = nullptr;
};

// The bar begins with an animation from zero to zero, which replaces the width of 300 set by the
// fixture and leaves the height alone. The 70 frames in all are more than a second at 60 frames a
// second, so lerpTime has reached its end.
TEST_F(Bar, ANewBarHoldsWidthZeroForItsFirstSecond) {
    StepFrames(30);
    EXPECT_FLOAT_EQ(rt->SizeDelta().x, 0);
    EXPECT_FLOAT_EQ(rt->SizeDelta().y, 40);
    StepFrames(40);
    EXPECT_FLOAT_EQ(rt->SizeDelta().x, 0);
    EXPECT_GE(bar->lerpTime, 1);
}

TEST_F(Bar, WritingProcessSetsTheWidthAtOnceHeldWithinTheRange) {
    bar->Process(0.5f);
    EXPECT_FLOAT_EQ(rt->SizeDelta().x, 200);
    // Values outside 0 to 1 are held at the ends: 1.7 gives the full 400 and not 680, and -1 gives
    // 0.
    bar->Process(1.7f);
    EXPECT_FLOAT_EQ(rt->SizeDelta().x, 400);
    bar->Process(-1);
    EXPECT_FLOAT_EQ(rt->SizeDelta().x, 0);
    EXPECT_FLOAT_EQ(rt->SizeDelta().y, 40);
}

TEST_F(Bar, SetProcessAnimatesForOneSecondAndIgnoresTheCurrentValue) {
    bar->Process(0.25f);
    // The start value is ignored too. Had it been applied, the bar would have dropped to 0 instead
    // of staying at 0.25 * 400 = 100.
    bar->SetProcess(0, 0.25f);  // the end is the value: no animation
    EXPECT_FLOAT_EQ(bar->lerpTime, 1);
    StepFrames(5);
    EXPECT_FLOAT_EQ(rt->SizeDelta().x, 100);

    bar->SetProcess(0, 1);
    StepFrames(30, 1.0f / 60.0f);  // half a second
    // Half way is 200. The tolerance of 8 allows for one frame more or less, which is 400 / 60,
    // about 6.7.
    EXPECT_NEAR(rt->SizeDelta().x, 200, 8);
    // 70 frames in all, past the full second, so the width must be exactly the end value and not
    // just near it.
    StepFrames(40, 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(rt->SizeDelta().x, 400);
    EXPECT_FLOAT_EQ(bar->v, 1);
}

// A label with a typewriter on the same object, and a counter that shows how often the finishing
// action has run.
class TypewriterTest : public Adapters {
protected:
    TypewriterTest() {
        GameObject* go = GameObject::Create("lblStory", nullptr, std::make_unique<RectTransform>());
        label = go->AddComponent<Text>();
        writer = go->AddComponent<Typewriter>();
    }
    Text* label = nullptr;
    Typewriter* writer = nullptr;
    int done = 0;
};

// Nothing is left to write, so the action runs inside the call and no frame is needed.
TEST_F(TypewriterTest, AnEmptyTextFinishesAtOnce) {
    writer->ToPrinter("", [this] { ++done; });
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(writer->isWriting);
}

TEST_F(TypewriterTest, WritesOneCharacterAtATimeAtItsSpeed) {
    writer->ToPrinter("Héllo", [this] { ++done; });  // 10 characters a second
    EXPECT_TRUE(writer->isWriting);
    // The first character is there as soon as ToPrinter returns. The others follow at a tenth of a
    // second each.
    EXPECT_EQ(label->text(), "H");
    StepFrames(15, 1.0f / 60.0f);  // 0.25 s
    // A quarter of a second adds two characters to the first. The "é" is two bytes in UTF-8, so
    // counting bytes would have cut the text in the wrong place.
    EXPECT_EQ(label->text(), "Hél");  // the accent arrives whole
    StepFrames(30, 1.0f / 60.0f);
    EXPECT_EQ(label->text(), "Héllo");
    EXPECT_FALSE(writer->isWriting);
    EXPECT_EQ(done, 1);
}

TEST_F(TypewriterTest, EndWriteShowsEverythingAndRunsTheActionOnce) {
    writer->ToPrinter("Once upon a time", [this] { ++done; });
    // Six frames leave most of the text unwritten, so EndWrite has something to complete.
    StepFrames(6);
    writer->EndWrite();
    EXPECT_EQ(label->text(), "Once upon a time");
    EXPECT_FALSE(writer->isWriting);
    EXPECT_EQ(done, 1);
    // Long enough for the whole text to have been written at normal speed. A writer still running
    // would call the action a second time.
    StepFrames(180);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(label->text(), "Once upon a time");
}

// The counterpart of EndWrite: the text stays as far as it got and the action does not run, not
// even later.
TEST_F(TypewriterTest, StopAllStopsWithoutTheAction) {
    writer->ToPrinter("abcdef", [this] { ++done; });
    StepFrames(6);
    writer->StopAll();
    // Remembered rather than spelled out, so the test does not depend on how many characters six
    // frames produce.
    const std::string shown = label->text();
    StepFrames(120);
    EXPECT_EQ(label->text(), shown);
    EXPECT_EQ(done, 0);
    EXPECT_FALSE(writer->isWriting);
}

TEST_F(TypewriterTest, WritesItsOwnTextAtStartWhenAskedTo) {
    GameObject* go = GameObject::Create("lblIntro", nullptr, std::make_unique<RectTransform>());
    // Inactive until con and isOnStart are set, because the writer looks at them when it starts.
    go->SetActive(false);
    auto* intro = go->AddComponent<Text>();
    auto* w = go->AddComponent<Typewriter>();
    w->con = "Hi!";
    w->isOnStart = true;
    go->SetActive(true);
    StepFrames(1);
    EXPECT_EQ(intro->text(), "H");
    // Two characters remain, which take 0.2 s. Thirty frames are half a second at 60 frames a
    // second.
    StepFrames(30);
    EXPECT_EQ(intro->text(), "Hi!");
}

}  // namespace
