// Hooks that destroy, disable or create objects while contacts are being delivered.
#include <gtest/gtest.h>

#include "PhysicsTestSupport.h"

namespace PhysicsTests {
namespace {

using DestroyInCallbackTest = PhysicsTest;
using Lines = std::vector<std::string>;

// Counts by the start of the line and ignores the name after it, so it also works for drops that
// share one name.
int CountPrefix(const EventLog& log, const std::string& prefix) {
    int n = 0;
    for (const auto& line : *log) n += line.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
}

// A sponge that destroys every drop touching it, as the game's sponges do.
TEST_F(DestroyInCallbackTest, SpongeDestroyingDropsAtOnceStaysBalanced) {
    BoxCollider2D* sponge = StaticBox("Sponge", {0, 0}, {4, 1}, true);
    auto* log = sponge->gameObject()->AddComponent<ContactLog>();
    // The drop is gone before its enter has finished being delivered. The sponge must still hear
    // one exit for it.
    log->onTriggerEnter = [this](Collider2D* other) { scene.DestroyImmediate(other->gameObject()); };
    // Neighbours differ by 0.1 in x and 0.05 in y, about 0.11 apart against a drop width of 0.08,
    // so they do not touch. The rising heights make them arrive one after another.
    for (int i = 0; i < 30; ++i) DynamicCircle("drop", {-1.5f + 0.1f * static_cast<float>(i), 1.0f + 0.05f * static_cast<float>(i)}, 0.04f);
    Steps(100);
    EXPECT_EQ(CountPrefix(log->log, "TriggerEnter"), 30);
    EXPECT_EQ(CountPrefix(log->log, "TriggerExit"), 30);
    EXPECT_EQ(World().BodyCount(), 1);  // only the sponge's own static body is left
    EXPECT_EQ(World().TouchingPairCount(), 0);
}

TEST_F(DestroyInCallbackTest, DeferredDestroyOfTheOtherAtFrameEnd) {
    BoxCollider2D* sponge = StaticBox("Sponge", {0, 0}, {4, 1}, true);
    auto* log = sponge->gameObject()->AddComponent<ContactLog>();
    // Here the drop outlives the hook and is removed at the end of the frame, so its exit comes
    // from that later removal and not from within the enter.
    log->onTriggerEnter = [this](Collider2D* other) { scene.Destroy(other->gameObject()); };
    // All ten start at the same height and so reach the sponge together, which puts several enters
    // and removals into one delivery.
    for (int i = 0; i < 10; ++i) DynamicCircle("drop", {-1.5f + 0.3f * static_cast<float>(i), 1.0f}, 0.04f);
    Steps(100);
    EXPECT_EQ(CountPrefix(log->log, "TriggerEnter"), 10);
    EXPECT_EQ(CountPrefix(log->log, "TriggerExit"), 10);
    // Only the sponge remains.
    EXPECT_EQ(scene.ObjectCount(), 1u);
}

TEST_F(DestroyInCallbackTest, BallDestroyingItselfOnImpact) {
    StaticBox("Ground", {0, 0}, {10, 1});
    Rigidbody2D* ball = DynamicCircle("Ball", {0, 2}, 0.2f);
    auto* log = ball->gameObject()->AddComponent<ContactLog>();
    // Taken while the ball exists, because the component holding the log is destroyed with it.
    EventLog lines = log->log;
    log->onCollisionEnter = [this, go = ball->gameObject()](const Collision2D&) { scene.DestroyImmediate(go); };
    Steps(60);
    // The ball removes itself in its own enter and still hears the matching exit.
    EXPECT_EQ(*lines, (Lines{"CollisionEnter Ground", "CollisionExit Ground"}));
    EXPECT_EQ(World().BodyCount(), 1);
}

// The first side's hook removes the second side before it heard the enter: the second
// side hears nothing, the first hears its exit.
TEST_F(DestroyInCallbackTest, OtherSideRemovedBeforeItHeardTheEnter) {
    BoxCollider2D* area = StaticBox("area", {0, 0}, {2, 2}, true);
    auto* areaLog = area->gameObject()->AddComponent<ContactLog>();
    // Created second: higher instance ids, so its side is delivered second.
    Rigidbody2D* drop = DynamicCircle("drop", {0, 0});
    drop->SetGravityScale(0);
    EventLog dropLines = drop->gameObject()->AddComponent<ContactLog>()->log;
    // Runs during the first side's enter, so the drop is inactive by the time its own turn comes.
    areaLog->onTriggerEnter = [](Collider2D* other) { other->gameObject()->SetActive(false); };
    Steps(2);
    EXPECT_EQ(*areaLog->log, (Lines{"TriggerEnter drop", "TriggerExit drop"}));
    // A side that never heard the enter gets no exit either, so its log stays empty instead of
    // holding a lone exit.
    EXPECT_TRUE(dropLines->empty());
    drop->gameObject()->SetActive(true);
    // Has to be cleared before stepping, or the hook would deactivate the drop again before it
    // hears anything.
    areaLog->onTriggerEnter = nullptr;
    Steps(2);
    // The return counts as a new contact, and this time both sides get their turn.
    EXPECT_EQ(*dropLines, (Lines{"TriggerEnter area"}));
}

TEST_F(DestroyInCallbackTest, ExitHookDestroyingMoreObjects) {
    BoxCollider2D* area = StaticBox("area", {0, 0}, {2, 2}, true);
    Rigidbody2D* a = DynamicCircle("a", {0, 0});
    Rigidbody2D* b = DynamicCircle("b", {0.5f, 0});
    a->SetGravityScale(0);
    b->SetGravityScale(0);
    auto* areaLog = area->gameObject()->AddComponent<ContactLog>();
    Steps(2);
    // The chain below needs both drops inside the area, so the test stops here if one is missing.
    ASSERT_EQ(CountPrefix(areaLog->log, "TriggerEnter"), 2);
    // Leaving with one drop takes the other one along, and then the area itself.
    areaLog->onTriggerExit = [this, other = Ref<GameObject>(b->gameObject()), self = area->gameObject()](Collider2D*) {
        // The area expects two exits, so this hook may run again when the other drop is already
        // gone. The Ref is tested before use for that reason.
        if (other) scene.DestroyImmediate(other.Get());
        scene.DestroyImmediate(self);
    };
    // This one call starts the whole chain: the exit for a runs the hook, which destroys b and
    // then the area.
    scene.DestroyImmediate(a->gameObject());
    EXPECT_EQ(CountPrefix(areaLog->log, "TriggerExit"), 2);
    Steps(3);
    EXPECT_EQ(scene.ObjectCount(), 0u);
    EXPECT_EQ(World().BodyCount(), 0);
}

TEST_F(DestroyInCallbackTest, DisablingOwnColliderInsideItsEnter) {
    BoxCollider2D* area = StaticBox("area", {0, 0}, {2, 2}, true);
    Rigidbody2D* drop = DynamicCircle("drop", {0, 0});
    drop->SetGravityScale(0);
    auto* dropLog = drop->gameObject()->AddComponent<ContactLog>();
    auto* areaLog = area->gameObject()->AddComponent<ContactLog>();
    // The area has heard its enter by now, which is the difference from a side removed before its
    // turn: both sides are owed an exit.
    dropLog->onTriggerEnter = [drop](Collider2D*) { drop->GetComponent<CircleCollider2D>()->SetEnabled(false); };
    Steps(3);
    EXPECT_EQ(*dropLog->log, (Lines{"TriggerEnter area", "TriggerExit area"}));
    // The area's enter came first (lower ids), so it hears the exit too.
    EXPECT_EQ(*areaLog->log, (Lines{"TriggerEnter drop", "TriggerExit drop"}));
}

// A hook may add colliders during delivery, but their contacts are found only by a later step. The
// new zone's enter therefore follows the current one and is not nested in it.
TEST_F(DestroyInCallbackTest, ColliderCreatedInsideAHookEntersAfterTheNextStep) {
    BoxCollider2D* area = StaticBox("area", {0, 0}, {2, 2}, true);
    Rigidbody2D* drop = DynamicCircle("drop", {0, 0});
    drop->SetGravityScale(0);
    auto* dropLog = drop->gameObject()->AddComponent<ContactLog>();
    dropLog->onTriggerEnter = [this, dropLog](Collider2D*) {
        dropLog->onTriggerEnter = nullptr;
        StaticBox("second", {0, 0}, {1, 1}, true);
    };
    // One step brings the enter that creates the second zone; the ones after it find the overlap
    // with that zone.
    Steps(3);
    EXPECT_EQ(*dropLog->log, (Lines{"TriggerEnter area", "TriggerEnter second"}));
    (void)area;
}

TEST_F(DestroyInCallbackTest, DestroyingTheSceneWhileTouchingEndsCleanly) {
    StaticBox("Ground", {0, 0}, {10, 1});
    std::vector<EventLog> logs;
    for (int i = 0; i < 5; ++i) {
        // Each ball's lowest point starts at 0.5, level with the ground's top, so it lands almost
        // at once. The balls are 1 apart with radius 0.2 and never touch each other, so their logs
        // can name only the ground.
        Rigidbody2D* ball = DynamicCircle("Ball", {-2.0f + static_cast<float>(i), 0.7f}, 0.2f);
        logs.push_back(ball->gameObject()->AddComponent<ContactLog>()->log);
    }
    Steps(20);
    scene.UnloadAll(false);
    // No step runs after the unload, so these exits must have been delivered during it. The shared
    // logs outlive the balls.
    for (const auto& log : logs) EXPECT_EQ(*log, (Lines{"CollisionEnter Ground", "CollisionExit Ground"}));
    EXPECT_EQ(World().BodyCount(), 0);
    EXPECT_EQ(World().Native(), nullptr);  // the Box2D world is freed with the last body
}

}  // namespace
}  // namespace PhysicsTests
