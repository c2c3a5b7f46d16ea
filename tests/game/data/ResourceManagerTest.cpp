// The resource cache over a temporary resource root: synchronous and asynchronous loads,
// empty entries that are tried again, type checks by path, and the asset kinds.
#include "game/data/ResourceManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DataFixtures.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/Template.h"
#include "engine/audio/AudioClip.h"
#include "engine/render/Texture.h"
#include "game/core/CoroutineManager.h"
#include "game/data/AssetsMgr.h"
#include "game/data/CurrentBundleVersion.h"
#include "game/data/PlaySoundManager.h"
#include "support/ErrorLines.h"
#include "support/SceneFixture.h"

namespace {

using namespace Game;

// A test writes its files below the temporary root first and then loads them by a path relative to
// it. Engine caches left from an earlier test could otherwise answer for a path that this test has
// just written.
class ResourceManagerTest : public TestSupport::SceneFixture {
protected:
    // The engine's own caches sit under the game's: each test starts them empty too.
    ResourceManagerTest() { ClearEngineCaches(); }
    ~ResourceManagerTest() override { ClearEngineCaches(); }
    static void ClearEngineCaches() {
        Engine::AudioClip::ClearCache();
        Engine::Template::ClearCache();
        Engine::Texture::ClearCache();
    }
    // The relative path carries the extension, while the loads leave it out: "Json/Note.json" is
    // written and "Json/Note" is loaded.
    void WriteText(const std::string& relative, const std::string& text) {
        DataFixtures::WriteText(data.root() / relative, text);
    }

    DataFixtures::DataRoot data;
};

// Holds what one callback received. Keeping the shared pointer keeps the asset alive, so two
// results can be told apart by address.
struct Finished {
    std::string path;
    std::shared_ptr<TextAsset> asset;
};

TEST_F(ResourceManagerTest, LoadCachesByPathAndReturnsTheSameAsset) {
    WriteText("Json/Note.json", R"({"a":1})");
    const auto first = ResourceManager::Load<TextAsset>("Json/Note");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->text(), R"({"a":1})");
    EXPECT_EQ(first->name(), "Json/Note");
    WriteText("Json/Note.json", "changed");
    // Comparing shared pointers compares identity, so a fresh load would fail here even if the
    // text had not changed.
    EXPECT_EQ(ResourceManager::Load<TextAsset>("Json/Note"), first) << "served from the cache";
    EXPECT_EQ(ResourceManager::Count(), 1u);
}

TEST_F(ResourceManagerTest, AMissingAssetIsCachedEmptyAndTriedAgain) {
    EXPECT_FALSE(ResourceManager::Load<TextAsset>("Json/Later"));
    ASSERT_TRUE(ResourceManager::Contains("Json/Later"));
    // A failed load leaves an entry behind, so Contains() alone does not mean that an asset is
    // there; IsEmpty() tells the two apart.
    EXPECT_TRUE(ResourceManager::Entry("Json/Later").IsEmpty());

    // A text asset may also be a .txt file; the load finds it without being told the extension.
    WriteText("Json/Later.txt", "here now");
    const auto found = ResourceManager::Load<TextAsset>("Json/Later");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->text(), "here now");
    EXPECT_FALSE(ResourceManager::Entry("Json/Later").IsEmpty());
}

TEST_F(ResourceManagerTest, APathCachedAsOneTypeReadsEmptyAsAnother) {
    WriteText("Music/Both.json", "{}");
    // The sound file really exists, so the empty result below comes from the cached text under the
    // same path and not from a missing file.
    DataFixtures::WriteWav(data.root() / "Music/Both.wav", 0.25);
    ASSERT_TRUE(ResourceManager::Load<TextAsset>("Music/Both"));
    EXPECT_FALSE(ResourceManager::Load<Engine::AudioClip>("Music/Both")) << "keyed by path alone";
    EXPECT_TRUE(ResourceManager::Load<TextAsset>("Music/Both")) << "the cached text is still there";
}

TEST_F(ResourceManagerTest, LoadsEveryAssetKind) {
    DataFixtures::WriteWav(data.root() / "Music/Click.wav", 0.5);
    // The template names its component by type text, so instantiating it also checks that the
    // sound player can be created from that name.
    WriteText("Prefabs/UI/Sound.json", R"({"name": "Sound", "components": [{"type": "PlaySoundManager"}]})");
    const auto clip = ResourceManager::Load<Engine::AudioClip>("Music/Click");
    ASSERT_TRUE(clip);
    EXPECT_NEAR(clip->length(), 0.5f, 1e-3f);

    const std::shared_ptr<const Engine::Template> view = ResourceManager::Load<Engine::Template>("Prefabs/UI/Sound");
    ASSERT_TRUE(view);
    Engine::GameObject* made = view->Instantiate();
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made->GetComponent<PlaySoundManager>(), nullptr) << "the sound player is a template component";

    // A missing picture is empty, not the engine's placeholder.
    EXPECT_FALSE(ResourceManager::Load<Engine::Texture>("Texture/Nothing"));
    // The expected error line is announced before the load that logs it.
    TestSupport::ExpectErrorLines("Template not found: Prefabs/UI/Nothing", 1);
    EXPECT_FALSE(ResourceManager::Load<Engine::Template>("Prefabs/UI/Nothing"));
    EXPECT_FALSE(ResourceManager::Load<Engine::AudioClip>("Music/Nothing"));
}

TEST(ResourceManagerShipped, LoadsAShippedPicture) {
    // This test needs the built resources, not a temporary root, so it switches the global root
    // and puts the old one back at the end.
    const auto previous = Engine::Resources::Root();
    Engine::Resources::SetRoot(INKBLOOM_TEST_RESOURCE_ROOT);
    const auto texture = ResourceManager::Load<Engine::Texture>("Texture/UI/White");
    ASSERT_TRUE(texture);
    EXPECT_FALSE(texture->IsPlaceholder());
    EXPECT_GT(texture->Width(), 0);
    EXPECT_EQ(ResourceManager::Load<Engine::Texture>("Texture/UI/White"), texture);
    Engine::Resources::SetRoot(previous);
}

TEST_F(ResourceManagerTest, TwoAsyncLoadsOfOneUncachedPathBothLoadAndTheFirstFillsTheCache) {
    WriteText("Json/Level.json", "[1,2,3]");
    std::vector<Finished> finished;
    // Results are appended as the callbacks arrive, so index 0 is the load that finished first.
    auto record = [&finished](const std::string& path, std::shared_ptr<TextAsset> asset) {
        finished.push_back({path, std::move(asset)});
    };
    ResourceManager::LoadAsync<TextAsset>("Json/Level", record);
    ResourceManager::LoadAsync<TextAsset>("Json/Level", record);
    EXPECT_TRUE(finished.empty()) << "an uncached path never completes inside the call";
    // Starting a load reserves no entry. The second call therefore cannot know of the first and
    // starts a request of its own.
    EXPECT_FALSE(ResourceManager::Contains("Json/Level"));
    EXPECT_NE(CoroutineManager::HostOf(CoroutineManagerType::ResourcesLoad), nullptr)
        << "the loads run on the ResourcesLoad host";

    StepFrames(3);
    ASSERT_EQ(finished.size(), 2u);
    for (const auto& f : finished) {
        EXPECT_EQ(f.path, "Json/Level");
        ASSERT_TRUE(f.asset);
        EXPECT_EQ(f.asset->text(), "[1,2,3]");
    }
    EXPECT_NE(finished[0].asset, finished[1].asset) << "both started a request of their own";
    // Both assets are still held by the results, so they cannot share an address and the
    // comparison identifies which one was kept.
    EXPECT_EQ(ResourceManager::Entry("Json/Level").Address(), finished[0].asset.get())
        << "the first to finish fills the cache, the second keeps it";
    EXPECT_EQ(ResourceManager::Load<TextAsset>("Json/Level"), finished[0].asset);
}

TEST_F(ResourceManagerTest, AsyncLoadOfACachedPathCallsBackBeforeReturning) {
    WriteText("Json/Cached.json", "{}");
    const auto cached = ResourceManager::Load<TextAsset>("Json/Cached");
    ASSERT_TRUE(cached);
    std::shared_ptr<TextAsset> got;
    bool called = false;
    // For a cached path the callback runs inside the call, for an uncached one in a later frame. A
    // caller has to cope with both orders; no frame is stepped here because none is needed.
    ResourceManager::LoadAsync<TextAsset>("Json/Cached", [&](const std::string& path, std::shared_ptr<TextAsset> a) {
        EXPECT_EQ(path, "Json/Cached");
        got = std::move(a);
        called = true;
    });
    EXPECT_TRUE(called);
    EXPECT_EQ(got, cached);
    ResourceManager::LoadAsync<TextAsset>("Json/Cached");  // no callback: fine
}

TEST_F(ResourceManagerTest, AsyncLoadKeepsAnEntryThatAppearedMeanwhileAndRetriesEmptyOnes) {
    WriteText("Json/Race.json", "race");
    std::shared_ptr<TextAsset> fromAsync;
    // The asynchronous load is still pending when the synchronous one below fills the entry. It
    // then delivers its own copy to the callback but leaves the entry alone, so a callback can
    // receive an asset other than the cached one.
    ResourceManager::LoadAsync<TextAsset>("Json/Race",
                                          [&](const std::string&, std::shared_ptr<TextAsset> a) { fromAsync = a; });
    const auto fromSync = ResourceManager::Load<TextAsset>("Json/Race");
    StepFrames(2);
    ASSERT_TRUE(fromAsync);
    EXPECT_NE(fromAsync, fromSync);
    EXPECT_EQ(ResourceManager::Load<TextAsset>("Json/Race"), fromSync);

    // A path cached empty is loaded again, asynchronously too.
    EXPECT_FALSE(ResourceManager::Load<TextAsset>("Json/Gone"));
    std::vector<std::shared_ptr<TextAsset>> results;
    auto keep = [&results](const std::string&, std::shared_ptr<TextAsset> a) { results.push_back(std::move(a)); };
    ResourceManager::LoadAsync<TextAsset>("Json/Gone", keep);
    EXPECT_TRUE(results.empty()) << "an empty entry is not served";
    StepFrames(2);
    ASSERT_EQ(results.size(), 1u);
    // A load that finds nothing still calls back, with an empty pointer, so a caller must check
    // what it gets.
    EXPECT_FALSE(results[0]) << "still nothing there";
    WriteText("Json/Gone.json", "back");
    ResourceManager::LoadAsync<TextAsset>("Json/Gone", keep);
    StepFrames(2);
    ASSERT_EQ(results.size(), 2u);
    ASSERT_TRUE(results[1]);
    // The successful retry has replaced the empty entry, and later synchronous loads get the very
    // asset the callback received.
    EXPECT_EQ(ResourceManager::Load<TextAsset>("Json/Gone"), results[1]);
}

TEST_F(ResourceManagerTest, ChainedPreloadsRunOneAfterAnother) {
    const std::vector<std::string> paths = {"Json/A", "Json/B", "Json/C"};
    for (const auto& p : paths) WriteText(p + ".json", p);
    std::vector<std::string> order;
    // A std::function, because the lambda has to name itself to start the next load from inside
    // the callback.
    std::function<void(std::size_t)> next = [&](std::size_t i) {
        if (i == paths.size()) return;
        // The index is captured by value, since the parameter is gone by the time the callback
        // runs in a later frame. The other locals are captured by reference and outlive the
        // stepping below.
        ResourceManager::LoadAsync<TextAsset>(paths[i], [&, i](const std::string& path, std::shared_ptr<TextAsset> a) {
            order.push_back(path + "=" + (a ? a->text() : "none"));
            next(i + 1);
        });
    };
    next(0);
    StepFrames(10);
    // Each file contains its own path, so an entry such as "Json/B=Json/B" proves both the order
    // and that the right file was read.
    EXPECT_EQ(order, (std::vector<std::string>{"Json/A=Json/A", "Json/B=Json/B", "Json/C=Json/C"}));
}

TEST_F(ResourceManagerTest, RemovingTheRoutineHostEndsPendingLoadsWithoutCallbacks) {
    WriteText("Json/Never.json", "x");
    bool called = false;
    ResourceManager::LoadAsync<TextAsset>("Json/Never", [&](const std::string&, std::shared_ptr<TextAsset>) {
        called = true;
    });
    // The pending load lives on this host and ends with it. Code that waits for the callback would
    // then wait for ever, because no failure is reported either.
    CoroutineManager::DestroyCoroutine(CoroutineManagerType::ResourcesLoad);
    StepFrames(3);
    EXPECT_FALSE(called);
    EXPECT_FALSE(ResourceManager::Contains("Json/Never"));
}

// The folder texts end in a slash, so a name can be appended directly: "Music/" and "water" give
// "Music/water".
TEST(AssetConstants, FoldersNamesAndVersion) {
    EXPECT_EQ(AssetsMgr::UIPath, "Prefabs/UI/");
    EXPECT_EQ(AssetsMgr::UIItemPath, "Prefabs/UI/UIItem/");
    EXPECT_EQ(AssetsMgr::MusicPath, "Music/");
    EXPECT_EQ(AssetsMgr::TexturePath, "Texture/");
    EXPECT_EQ(AssetsMgr::ExcelDataPath, "Pack/ExcelData/");
    EXPECT_EQ(AssetsMgr::TurntableView, "TurntableView");
    EXPECT_EQ(AssetsMgr::Water, "water");
    EXPECT_EQ(CurrentBundleVersion::version, "100059");
}

TEST(AssetConstants, EveryNamedSoundShips) {
    for (auto name : {AssetsMgr::BGM, AssetsMgr::Click, AssetsMgr::PackFull, AssetsMgr::LevelPassed,
                      AssetsMgr::GetCrown, AssetsMgr::PaintBrush, AssetsMgr::Water}) {
        // Both parts are made into strings first, because a std::string and a std::string_view do
        // not join with + in the common standards.
        const std::string path = std::string(AssetsMgr::MusicPath) + std::string(name);
        // Either format will do, since the sound is named without its extension.
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(INKBLOOM_TEST_RESOURCE_ROOT) / (path + ".wav")) ||
                    std::filesystem::exists(std::filesystem::path(INKBLOOM_TEST_RESOURCE_ROOT) / (path + ".ogg")))
            << path;
    }
}

}  // namespace
