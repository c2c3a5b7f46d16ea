/*
 * Checks that hooks, listeners, managers and settings belong to the current game context, by
 * switching contexts and comparing what the same static calls then reach. One test moves between
 * two living contexts. Another lets a scope end and reads a journal its managers write from their
 * destructors, and the last runs game code with no context in a separate process. Managers come
 * into being on first use, so the order of Instance calls also fixes the order of teardown.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "game/core/EventDispatcher.h"
#include "game/core/GameConfigs.h"
#include "game/core/GameContext.h"
#include "game/core/SingletonClass.h"
#include "game/data/DataModuleHooks.h"
#include "game/level/LevelHooks.h"
#include "game/ui/MediatorMgr.h"

using namespace Game;

namespace {

// A manager nobody lists anywhere, as one added later would be.
class Tally : public SingletonClass<Tally> {
public:
    int value = 0;
};

// Two managers that report, through their context's analytics hook, how they go.
class Older : public SingletonClass<Older> {
public:
    // Reports through the current context's hook, so the entry arrives only if that context is
    // still current and its hooks outlive its managers.
    ~Older() { DataModuleHooks::FlurryLogEvent("older goes", "", false); }
};
class Newer : public SingletonClass<Newer> {
public:
    ~Newer() {
        // Find only looks and gives null when there is no such manager, whereas Instance would
        // create one in the middle of the teardown.
        const bool olderThere = GameContext::Current().singletons.Find<Older>() != nullptr;
        DataModuleHooks::FlurryLogEvent(olderThere ? "newer goes, older still there" : "newer goes after older", "",
                                        false);
    }
};

// What one context holds after a run installed its hook, listener, manager and value.
struct Seen {
    bool hook;
    bool heard;
    int tally;
    std::vector<int> levelPoints;
    MediatorMgr* mediators;
};
// Probes whichever context is current. The counter is shared by both contexts, so the listener
// counts as heard only if this one call raised it by exactly one.
Seen Look(int& heard) {
    const int before = heard;
    const bool delivered = EventDispatcher::Instance().InvokeTrigger("Probe");
    return {static_cast<bool>(LevelHooks::Instance().restartGame), delivered && heard == before + 1,
            Tally::Instance().value, GameConfigs::GameLevelPoints(), &MediatorMgr::Instance()};
}

TEST(GameContext, AFreshContextSeesNothingOfAnotherAndSwitchingBackRestoresIt) {
    GameContext& first = GameContext::Current();  // this test's own
    int heard = 0;
    LevelHooks::Instance().restartGame = [] {};
    EventDispatcher::Instance().AddListenerTrigger("Probe", EventHandler(&heard, "probe", [&heard](const EventData&) {
                                                       ++heard;
                                                   }));
    Tally::Instance().value = 4;
    GameConfigs::GameLevelPoints() = {1, 2};
    const Seen installed = Look(heard);
    ASSERT_TRUE(installed.hook && installed.heard);

    GameContext second;
    EXPECT_EQ(&GameContext::Current(), &first) << "a new context is not current by being made";
    GameContext::SetCurrent(&second);
    const Seen fresh = Look(heard);
    EXPECT_FALSE(fresh.hook);
    EXPECT_FALSE(fresh.heard);
    EXPECT_EQ(fresh.tally, 0);
    EXPECT_EQ(fresh.levelPoints, (std::vector<int>{5, 10})) << "the built-in pacing";
    // Both contexts are alive here, so differing addresses really mean two separate managers.
    EXPECT_NE(fresh.mediators, installed.mediators);
    Tally::Instance().value = 9;  // the second run's own

    GameContext::SetCurrent(&first);
    const Seen back = Look(heard);
    EXPECT_TRUE(back.hook);
    EXPECT_TRUE(back.heard);
    EXPECT_EQ(back.tally, 4);
    EXPECT_EQ(back.levelPoints, (std::vector<int>{1, 2}));
    EXPECT_EQ(back.mediators, installed.mediators);

    GameContext::SetCurrent(&second);
    EXPECT_EQ(Tally::Instance().value, 9);
    EXPECT_FALSE(LevelHooks::Instance().restartGame);
    // The second context is a local that ends with this test, so the first must be current again
    // before then.
    GameContext::SetCurrent(&first);
}

TEST(GameContext, AScopeTearsItsManagersDownNewestFirstWhileItsHooksStillWork) {
    GameContext& outer = GameContext::Current();
    // Declared outside the scope because the hook still writes to it while the scope is being torn
    // down.
    std::vector<std::string> journal;
    {
        const ContextScope run;
        EXPECT_NE(&GameContext::Current(), &outer);
        DataModuleHooks::Instance().flurryLogEvent = [&journal](std::string_view id, std::string_view, bool) {
            journal.emplace_back(id);
        };
        Older::Instance();
        Newer::Instance();
        // The hooks were used above as well, yet the count is two: they are held apart from the
        // managers, which lets them outlast these.
        EXPECT_EQ(GameContext::Current().singletons.Count(), 2u);
    }
    EXPECT_EQ(journal, (std::vector<std::string>{"newer goes, older still there", "older goes"}));
    EXPECT_EQ(&GameContext::Current(), &outer) << "the context before the scope is current again";
    EXPECT_EQ(outer.singletons.Find<Older>(), nullptr) << "nothing of the scope's run is left in the outer one";
}

TEST(GameContextDeathTest, GameCodeWithoutAContextStopsWithTheReason) {
    // This style runs the statement in a freshly started process, so clearing the context there
    // leaves this test's own context untouched.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            GameContext::SetCurrent(nullptr);
            LevelHooks::RestartGame();
        },
        "no game context is current");
}

}  // namespace
