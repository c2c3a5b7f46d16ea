// The main of every test program: GoogleTest's, plus a fresh game context for every
// test. The context is made before the test's fixture and torn down after it, so after
// the fixture's scene; whatever a test leaves in the active scene goes first, while the
// context its objects use is still there. So no test resets game state by hand, and
// nothing a test installs (a hook, a listener, a manager, a cached asset) can reach the
// next test, whatever it forgot.
#include <gtest/gtest.h>

#include <optional>

#include "engine/Scene.h"
#include "game/core/GameContext.h"

namespace {

class FreshGameContextPerTest : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override { context.emplace(); }
    void OnTestEnd(const ::testing::TestInfo&) override {
        Engine::Scene::Active().UnloadAll(false);
        context.reset();
    }

private:
    std::optional<Game::ContextScope> context;
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshGameContextPerTest);
    return RUN_ALL_TESTS();
}
