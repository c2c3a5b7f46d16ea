// The table of contact pair states. The records of every physics test are checked
// against it as they change (see PhysicsTestSupport.h); here the table itself: its
// states are distinct, and the faults it exists to catch are in none of them.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/physics/PhysicsWorld.h"

namespace PhysicsTests {
namespace {

using Engine::PhysicsWorld;
using F = PhysicsWorld::PairFlag;

// Checks each row on its own, then tries every value from 0 to F::All against every row. A row
// matches when all its set bits are present and all its clear bits are absent. Bits named in
// neither are free, so one row may cover several values.
TEST(ContactPairStateTest, EveryFlagCombinationIsInAtMostOneNamedState) {
    std::set<std::string> names;
    for (const auto& state : PhysicsWorld::PairStates) {
        EXPECT_TRUE(names.insert(state.name).second) << "two states named " << state.name;
        // A bit required both present and absent would leave a row that matches nothing.
        EXPECT_EQ(state.set & state.clear, 0u) << state.name << " can never be";
        // The loop below stops at F::All, so a row requiring a higher bit would never be matched
        // there.
        EXPECT_EQ((state.set | state.clear) & ~F::All, 0u) << state.name << " names an unknown flag";
    }
    int legal = 0;
    for (unsigned flags = 0; flags <= F::All; ++flags) {
        int matching = 0;
        for (const auto& state : PhysicsWorld::PairStates) {
            matching += (flags & state.set) == state.set && (flags & state.clear) == 0 ? 1 : 0;
        }
        // At most one, not exactly one: a value in no state is a fault, such as Touching alone in
        // the next test.
        EXPECT_LE(matching, 1) << "flags " << flags << " are in two states";
        legal += matching;
    }
    // With an empty table the checks above would pass without testing anything.
    EXPECT_GT(legal, 0);
}

TEST(ContactPairStateTest, RecordsAreNamedOrRefused) {
    struct Case {
        const char* what;
        unsigned flags;
        const char* state;  // nullptr: a fault
    };
    // Queued shows how a free bit reads: Touching with Reported has the same name with or without
    // it. Once Touching is gone it decides, as Reported with Queued is an exit due while Reported
    // alone is a fault.
    const Case cases[] = {
        {"a contact began", F::Touching | F::Queued, "began, enter due"},
        {"its enter was delivered", F::Touching | F::Reported, "touching, enter delivered"},
        {"touching, a second shape touched", F::Touching | F::Reported | F::Queued, "touching, enter delivered"},
        {"its contact ended", F::Reported | F::Queued, "ended, exit due"},
        {"began and ended in one step", F::Queued, "began and ended unreported, forgotten next"},
        {"enter hooks running", F::Delivering | F::Reported | F::EnterInFlight, "enter being delivered"},
        {"a collider left during the enter",
         F::Delivering | F::Reported | F::EnterInFlight | F::EndRequested | F::Touching, "enter being delivered"},
        {"exit hooks running", F::Delivering | F::Touching, "exit being delivered"},
        {"a collider left during the exit", F::Delivering | F::EndRequested, "exit being delivered"},

        {"touching, never reported, not queued: the enter is lost", F::Touching, nullptr},
        {"reported, ended, not queued: the exit is lost", F::Reported, nullptr},
        {"nothing left to do but kept: never erased", 0, nullptr},
        {"a collider left, but nothing is delivering", F::Touching | F::Reported | F::EndRequested, nullptr},
        {"an enter in flight outside its delivery", F::Touching | F::Reported | F::EnterInFlight, nullptr},
        {"an enter in flight not marked reported", F::Delivering | F::EnterInFlight, nullptr},
        {"an exit being delivered still marked reported", F::Delivering | F::Reported, nullptr},
    };
    for (const Case& c : cases) {
        const char* name = PhysicsWorld::PairStateName(c.flags);
        if (c.state) {
            EXPECT_STREQ(name, c.state) << c.what;
        } else {
            // The name is streamed only when this check fails, so a null name is never printed.
            EXPECT_EQ(name, nullptr) << c.what << " reads as " << name;
        }
    }
}

}  // namespace
}  // namespace PhysicsTests
