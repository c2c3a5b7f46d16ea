// The main of every test program: GoogleTest's, plus two guards around every test.
//
// A fresh game context: made before the test's fixture and torn down after it, so after
// the fixture's scene; whatever a test leaves in the active scene goes first, while the
// context its objects use is still there. So no test resets game state by hand, and
// nothing a test installs (a hook, a listener, a manager, a cached asset) can reach the
// next test, whatever it forgot.
//
// The error-line check (ErrorLines.h): an error line the test did not declare fails it,
// including one logged while its context is torn down.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

#include "engine/DateTime.h"
#include "engine/Scene.h"
#include "game/core/GameContext.h"
#include "support/ErrorLines.h"

namespace {

class FreshGameContextPerTest : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override { context.emplace(); }
    void OnTestEnd(const ::testing::TestInfo&) override {
        Engine::Scene::Active().UnloadAll(false);
        context.reset();
        // The engine's pinned wall clock is process-wide: no test's date reaches the next.
        Engine::DateTime::SetLocalNowOverride(std::nullopt);
    }

private:
    std::optional<Game::ContextScope> context;
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleMock(&argc, argv);
    // Test ends are heard in the reverse order of appending: the context goes first, then
    // the error-line check runs (after the result printer was appended, so its failures
    // are printed with the test).
    auto& listeners = ::testing::UnitTest::GetInstance()->listeners();
    ::testing::TestEventListener* errorLines = TestSupport::MakeErrorLineListener().release();
    ::testing::TestEventListener* contexts = new FreshGameContextPerTest;
    listeners.Append(errorLines);
    listeners.Append(contexts);
    const int result = RUN_ALL_TESTS();
    // Gone before the statics do: googletest would delete them at exit, after the log
    // they stop listening to.
    delete listeners.Release(contexts);
    delete listeners.Release(errorLines);
    return result;
}
