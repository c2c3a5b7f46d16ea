// What the loading screen queues: the pictures the shipped view templates name, each once,
// and every one of them decoded and handed over as the picture a load at first use gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "engine/BackgroundLoader.h"
#include "engine/Resources.h"
#include "engine/render/Texture.h"
#include "game/data/BackgroundPreload.h"
#include "support/TempDir.h"

namespace {

// Points the resource root at the shipped assets for one test. The texture cache is emptied on
// both sides, so that a picture loaded under another root is not mistaken for a shipped one.
class ShippedRoot : public ::testing::Test {
protected:
    ShippedRoot() : previous(Engine::Resources::Root()) {
        Engine::Resources::SetRoot(INKBLOOM_TEST_RESOURCE_ROOT);
        Engine::Texture::ClearCache();
    }
    ~ShippedRoot() override {
        // The loader stops first, while the root and cache it works with are still in place; only
        // then are they reset.
        loader.Shutdown();
        Engine::Texture::ClearCache();
        Engine::Resources::SetRoot(previous);
    }
    std::filesystem::path previous;
    Engine::BackgroundLoader loader;
};

TEST_F(ShippedRoot, TheWheelsTemplateNamesItsLargePicturesOnce) {
    const auto pictures = Game::BackgroundPreload::PicturesOf("Prefabs/UI/TurntableView");
    for (const std::string wanted : {"Texture/UI/WheelDisc", "Texture/UI/RewardRays", "Texture/UI/WheelPointer"}) {
        EXPECT_EQ(std::count(pictures.begin(), pictures.end(), wanted), 1) << wanted;
    }
    for (const auto& picture : pictures) EXPECT_TRUE(picture.starts_with("Texture/")) << picture;
}

TEST_F(ShippedRoot, EveryQueuedPictureIsHandedOverAsTheRealPicture) {
    Game::BackgroundPreload::QueueAll(loader);
    ASSERT_GT(loader.Pending(), 0u);
    // Finished work is taken over in Poll on this thread, so the test has to keep polling until
    // nothing is pending. The yield lets the decoding go on in between.
    while (loader.Pending() > 0) {
        loader.Poll();
        std::this_thread::yield();
    }
    for (std::string_view view : Game::BackgroundPreload::Templates) {
        for (const auto& picture : Game::BackgroundPreload::PicturesOf(view)) {
            SCOPED_TRACE(picture);
            // The name must have left the queue before Load is called, otherwise the placeholder
            // check would say nothing about the handed-over picture.
            EXPECT_FALSE(Engine::Texture::IsQueued(picture));
            const auto texture = Engine::Texture::Load(picture);
            EXPECT_FALSE(texture->IsPlaceholder()) << "every picture a shipped view names exists";
        }
    }
}

TEST(BackgroundPreload, AMissingBrokenOrEscapingTemplateNamesNothingToQueue) {
    TempDir root{"inkbloom-preload"};
    const auto previous = Engine::Resources::Root();
    Engine::Resources::SetRoot(root.path());
    std::filesystem::create_directories(root.path() / "Prefabs");
    // Ends after a comma without its closing brace, so it does not parse, and the picture named
    // before the break is not queued either.
    std::ofstream(root.path() / "Prefabs" / "Broken.json") << R"({"sprite": "Texture/A", )";
    // Four strings and a number leave one picture: the path with ".." is refused, the repeated
    // Texture/B counts once, 3 is not a string, and Other/C lies outside Texture/.
    std::ofstream(root.path() / "Prefabs" / "Escaping.json")
        << R"({"a": {"sprite": "Texture/../../secret"}, "b": ["Texture/B", "Texture/B", 3, "Other/C"]})";
    EXPECT_TRUE(Game::BackgroundPreload::PicturesOf("Prefabs/None").empty());
    EXPECT_TRUE(Game::BackgroundPreload::PicturesOf("Prefabs/Broken").empty());
    EXPECT_EQ(Game::BackgroundPreload::PicturesOf("Prefabs/Escaping"), (std::vector<std::string>{"Texture/B"}));
    Engine::Resources::SetRoot(previous);
}

}  // namespace
