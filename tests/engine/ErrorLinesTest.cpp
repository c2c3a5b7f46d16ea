// The check behind every test: an error line the test did not declare fails it, and so
// does a declaration no line matched. These tests run the check by hand inside a
// failure catcher to see it fail.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "support/ErrorLines.h"
#include "support/SceneFixture.h"

namespace {

using TestSupport::CheckErrorLinesNow;

class ErrorLines : public TestSupport::SceneFixture {
protected:
    ErrorLines() { Engine::Log::SetEchoToStderr(false); }
    ~ErrorLines() override { Engine::Log::SetEchoToStderr(true); }
};

TEST_F(ErrorLines, AnUndeclaredLineFailsTheTestWithItsText) {
    EXPECT_NONFATAL_FAILURE(
        {
            Engine::Log::Error("the cup table is empty");
            CheckErrorLinesNow();
        },
        "error line the test did not declare: the cup table is empty");
}

TEST_F(ErrorLines, WarningsAndDeclaredLinesPass) {
    Engine::Log::Warning("a warning is no failure");
    TestSupport::ExpectErrorLine("Config file:");
    TestSupport::ExpectErrorLines("Template not found", 2);
    Engine::Log::Error("Config file:Pack/ExcelData/Shop_Shop not Find");
    Engine::Log::Error("Config file:Pack/ExcelData/Level_Item not Find");
    Engine::Log::Error("Template not found: Prefabs/A");
    Engine::Log::Error("Template not found: Prefabs/B");
    {
        TestSupport::ExpectedErrors guard{"hint file"};
        Engine::Log::Error("the hint file Json/LinePrompt/Line3.json is malformed");
        EXPECT_EQ(guard.Count("hint file"), 1);
    }
}

TEST_F(ErrorLines, ADeclarationThatNoLineMatchedFails) {
    EXPECT_NONFATAL_FAILURE(
        {
            TestSupport::ExpectErrorLine("Config file:");
            CheckErrorLinesNow();
        },
        "an error line containing \"Config file:\" was declared, but none was logged");
    EXPECT_NONFATAL_FAILURE(
        {
            TestSupport::ExpectErrorLines("not Find", 2);
            Engine::Log::Error("Config file:Pack/ExcelData/Shop_Shop not Find");
            CheckErrorLinesNow();
        },
        "2 error line(s) containing \"not Find\" were declared, but 1 were logged");
    EXPECT_NONFATAL_FAILURE({ TestSupport::ExpectedErrors guard{"never logged"}; },
                            "containing \"never logged\" was declared, but none was logged");
}

TEST_F(ErrorLines, AGuardCoversOnlyItsOwnScope) {
    EXPECT_NONFATAL_FAILURE(
        {
            {
                TestSupport::ExpectedErrors guard{"cup"};
                Engine::Log::Error("cup one");
            }
            Engine::Log::Error("cup two");
            CheckErrorLinesNow();
        },
        "error line the test did not declare: cup two");
}

// A behaviour that throws is caught by the guarded hook call so the frame goes on; the
// error it logs still fails the test that made it throw.
TEST_F(ErrorLines, AnExceptionSwallowedByAHookFailsTheTest) {
    struct Thrower : Engine::Component {
        void Update() override { throw std::runtime_error("the map has no cup"); }
    };
    EXPECT_NONFATAL_FAILURE(
        {
            Engine::GameObject::Create("level")->AddComponent<Thrower>();
            StepFrames(1);
            CheckErrorLinesNow();
        },
        "Thrower.Update on 'level' failed: the map has no cup");
}

// What a game process wrote as an error counts like a line of this process.
TEST_F(ErrorLines, ALineReportedFromAGameProcessCountsToo) {
    EXPECT_NONFATAL_FAILURE(
        {
            TestSupport::ReportErrorLine("game process: Template not found: Prefabs/UI/ShopView");
            CheckErrorLinesNow();
        },
        "game process: Template not found: Prefabs/UI/ShopView");
}

}  // namespace
