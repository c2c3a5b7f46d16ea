// The entry's pictures against a real file server on loopback: the treasure-box pair and
// the invite bubble are fetched into the cache folder, the box takes them once both are
// loaded, their addresses are remembered so the next start reads the cached files
// without a request, a changed address fetches again, a failed download forgets the
// address and the file, and an address that is not http fetches nothing.
#include <gtest/gtest.h>


#include "GameCenterFixture.h"
#include "engine/Resources.h"
#include "game/promotion/DownLoad.h"
#include "game/promotion/GameCenterContainer.h"

#if defined(CPPHTTPLIB_OPENSSL_SUPPORT)
#include "support/LoopbackServer.h"

namespace {

using namespace GameCenterTest;
using Game::GameCenterEntry;
namespace fs = std::filesystem;

std::string Png(const char* resource) {
    const auto bytes = Engine::Resources::ReadFile(Engine::Resources::Root() / (std::string(resource) + ".png"));
    EXPECT_TRUE(bytes) << resource;
    return bytes.value_or("");
}

// The publisher's pictures by name under "/pictures/".
class PictureServer : public TestSupport::LoopbackFileServer {
public:
    PictureServer() : LoopbackFileServer("/pictures/", R"([a-z_]+\.png)") {}
};

class EntryPictures : public Fixture {
protected:
    EntryPictures() {
        server.Serve("closed.png", Png("Texture/Promotion/BoxClosedGold"));
        server.Serve("opened.png", Png("Texture/Promotion/BoxOpenedGold"));
        server.Serve("bubble.png", Png("Texture/Promotion/InviteBubbleGold"));
    }
    nlohmann::json Cloud(const std::string& closed, const std::string& opened, const std::string& bubble = "") {
        return Shown({{"gPAlzUn", closed}, {"FP16gxm", opened}, {"nPBH917", bubble}, {"rPjyUz5", 5}});
    }
    // A new container, as at the next start of the game.
    Game::GameCenterContainer* Restart() {
        if (auto* old = Game::GameCenterContainer::Instance()) Engine::DestroyImmediate(old->gameObject());
        Game::GameCenterContainer* container = MakeContainer();
        StepFrames(1);
        container->MoveIn([] {}, -1, -1);
        return container;
    }
    bool Idle() { return !Game::DownLoad::Instance()->IsDownloading() && Game::DownLoad::Instance()->WaitingCount() == 0; }
    fs::path Cached(const char* name) { return dir.path() / "cache" / "entry" / name; }
    PictureServer server;
};

TEST_F(EntryPictures, BothBoxPicturesAreFetchedInOrderAndTheBoxTakesThemOnce) {
    ASSERT_TRUE(server.Running());
    SetCloud(Cloud(server.Url("closed.png"), server.Url("opened.png")));
    Game::GameCenterContainer* container = MakeContainer();
    StepFrames(1);
    int loads = 0;
    GameCenterEntry::Instance()->OnLoadImage.AddListener([&](auto, auto) { ++loads; });
    container->MoveIn([] {}, -1, -1);
    ASSERT_TRUE(RunUntil([&] { return GameCenterEntry::Instance()->openedBoxImage != nullptr; }));
    EXPECT_EQ(server.Requests(), (std::vector<std::string>{"/pictures/closed.png", "/pictures/opened.png"}));
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(Tools::GetString(Tools::CloseImageUrl, ""), server.Url("closed.png"));
    EXPECT_EQ(Tools::GetString(Tools::OpenImageUrl, ""), server.Url("opened.png"));
    EXPECT_TRUE(fs::is_regular_file(Cached("closed_box.png")));
    EXPECT_TRUE(fs::is_regular_file(Cached("opened_box.png")));
    Game::TreasureBoxController* box = Box();
    EXPECT_TRUE(box->ImageLoaded());
    EXPECT_EQ(box->boxOpenedSprite, GameCenterEntry::Instance()->openedBoxImage);
    EXPECT_EQ(box->boxClosedSprite, GameCenterEntry::Instance()->closedBoxImage);
    EXPECT_EQ(box->boxImage->sprite, box->boxOpenedSprite) << "a draw waits: the publisher's open box";
    EXPECT_EQ(box->boxOpenedSprite->GetTexture()->Width(), 180);

    // The next start reads the cached files: no request, and the box has them at once.
    Restart();
    StepFrames(2);
    EXPECT_EQ(server.Requests().size(), 2u);
    EXPECT_TRUE(Box()->ImageLoaded());
    EXPECT_EQ(Box()->boxImage->sprite, GameCenterEntry::Instance()->openedBoxImage);
}

TEST_F(EntryPictures, AChangedAddressFetchesAgainAndAFailureForgetsTheAddressAndTheFile) {
    ASSERT_TRUE(server.Running());
    SetCloud(Cloud(server.Url("closed.png"), server.Url("opened.png")));
    MakeContainer();
    ASSERT_TRUE(RunUntil([&] { return Idle() && GameCenterEntry::Instance()->openedBoxImage; }));

    // The opened picture moved to an address that fails; the closed one is unchanged.
    SetCloud(Cloud(server.Url("closed.png"), server.Url("missing.png")));
    Restart();
    ASSERT_TRUE(RunUntil([&] { return Idle(); }));
    EXPECT_EQ(server.Requests().back(), "/pictures/missing.png");
    EXPECT_EQ(server.Requests().size(), 3u) << "the closed picture came from the cache";
    EXPECT_EQ(Tools::GetString(Tools::OpenImageUrl, "x"), "");
    EXPECT_FALSE(fs::exists(Cached("opened_box.png")));
    EXPECT_TRUE(GameCenterEntry::Instance()->closedBoxImage);
    EXPECT_FALSE(GameCenterEntry::Instance()->openedBoxImage);
    EXPECT_FALSE(Box()->ImageLoaded()) << "the scene's own pictures stay";
    EXPECT_EQ(Box()->boxOpenedSprite->GetTexture()->Name(), "Texture/Promotion/BoxOpened");
}

TEST_F(EntryPictures, AddressesThatAreNotHttpFetchNothing) {
    ASSERT_TRUE(server.Running());
    for (const auto& [closed, opened] : std::vector<std::pair<std::string, std::string>>{
             {"", server.Url("opened.png")},
             {"ftp://127.0.0.1/closed.png", server.Url("opened.png")},
             {"file:///etc/passwd", server.Url("opened.png")}}) {
        SetCloud(Cloud(closed, opened));
        Restart();
        StepFrames(3);
        EXPECT_TRUE(Idle());
    }
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_FALSE(fs::exists(Cached("opened_box.png")));
}

TEST_F(EntryPictures, TheInviteBubbleIsFetchedOnceAndADamagedFileFallsBackToTheDefault) {
    ASSERT_TRUE(server.Running());
    SetCloud(Cloud("", "", server.Url("bubble.png")));
    MakeContainer();
    StepFrames(1);
    Game::GameCenterContainer::Instance()->MoveIn([] {}, -1, -1);
    Game::LogoButtonController* logo = LogoController();
    const auto defaultPicture = logo->hintBubbleImage->sprite;
    ASSERT_TRUE(RunUntil([&] { return logo->hintBubbleImage->sprite != defaultPicture; }));
    EXPECT_EQ(logo->hintBubbleImage->sprite->GetTexture()->Width(), 220);
    EXPECT_EQ(Tools::GetString(Tools::BubbleImageUrl, ""), server.Url("bubble.png"));
    EXPECT_TRUE(fs::is_regular_file(Cached("invite_bubble.png")));
    EXPECT_EQ(Game::LogoButtonController::Status(), "Tips") << "the bubble shows once its picture is there";

    // The next start finds the address it has: the cached file, no request, and the
    // address is cleared so the start after that asks again.
    Restart();
    logo = LogoController();
    EXPECT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(Tools::GetString(Tools::BubbleImageUrl, "x"), "");
    EXPECT_EQ(logo->hintBubbleImage->sprite->GetTexture()->Width(), 220);

    // A damaged file: removed, and the template's own bubble shows.
    std::ofstream(Cached("invite_bubble.png"), std::ios::binary) << "not a picture";
    SetCloud(Cloud("", "", ""));
    TestSupport::LogCatcher log;
    Restart();
    logo = LogoController();
    EXPECT_TRUE(log.Contains("Promotion picture is not readable"));
    EXPECT_FALSE(fs::exists(Cached("invite_bubble.png")));
    EXPECT_EQ(logo->hintBubbleImage->sprite->GetTexture()->Name(), "Texture/Promotion/InviteBubble");
    EXPECT_EQ(Game::LogoButtonController::Status(), "Tips");
}

}  // namespace

#endif
