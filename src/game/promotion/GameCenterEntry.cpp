/*
 * Decides from remote values whether and when the promotion buttons appear, and writes the numbers
 * the game-center screen later reads from the preference store. Awake claims the shared slot and
 * sets the picture paths; Start wires the clicks and runs ProcessCloud, which stores the settings
 * and daily counters, then starts the picture downloads and shows the buttons at once or by timer.
 * The two pictures arrive independently and are announced together through OnLoadImage. Download
 * and timer callbacks hold a Ref to the entry and check it, because they may run after it is gone.
 */
#include "game/promotion/GameCenterEntry.h"

#include <algorithm>
#include <cstdio>
#include <exception>

#include "engine/ComponentRegistry.h"
#include "engine/DateTimeParse.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/net/Network.h"
#include "engine/platform/Device.h"
#include "engine/platform/JavaBridge.h"
#include "game/ads/Hashtable.h"
#include "game/ads/NimbrookSDK.h"
#include "game/core/GameContext.h"
#include "game/data/PlayerPrefsTools.h"
#include "game/promotion/CachedPicture.h"
#include "game/promotion/DownLoad.h"
#include "game/promotion/GameCenterContainer.h"
#include "game/promotion/Loom.h"
#include "game/promotion/PromotionCache.h"

namespace Game {

INKBLOOM_REGISTER_COMPONENT(GameCenterEntry, [](GameCenterEntry& c, Engine::FieldReader& f) {
    f.ObjectReference("logoButton", [&c](Engine::GameObject* go) { c.logoButton = go ? go->GetComponent<Engine::Button>() : nullptr; });
    f.ObjectReference("trophyButton",
                      [&c](Engine::GameObject* go) { c.trophyButton = go ? go->GetComponent<Engine::Button>() : nullptr; });
    f.ObjectReference("buttons", [&c](Engine::GameObject* go) { c.buttons = go; });
});

namespace {

using Tools = PlayerPrefsTools;

// A case-sensitive prefix test: it accepts https as well, and refuses an empty setting or one that
// begins with "HTTP".
bool StartsWithHttp(const std::string& url) { return url.starts_with("http"); }

void LogClick(const char* name, std::initializer_list<Hashtable::Entry> more = {}) {
    Hashtable table{{NimbrookSDK::TRKEX_CLICK_NAME_STRING, std::string(name)}};
    for (const auto& [key, value] : more) table.Set(key, value);
    NimbrookSDK::LogEvent(NimbrookSDK::TRKEX_CLICK, table);
}

}  // namespace

GameCenterEntry* GameCenterEntry::Instance() { return GameContext::Current().gameCenter.entry.Get(); }
int GameCenterEntry::BoxInterval() { return GameContext::Current().gameCenter.boxInterval; }

std::string GameCenterEntry::FormatDateTime(Engine::DateTime time) {
    char text[32];
    // UpdateDailyCounters and the panel's draw countdown read this text back through
    // ParseDateTime, so the layout must stay one that the parser accepts. A four-digit year gives
    // 19 characters plus the terminator.
    std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d:%02d", time.Month(), time.Day(), time.Year(), time.Hour(),
                  time.Minute(), time.Second());
    return text;
}

void GameCenterEntry::Awake() {
    GameCenterState& state = GameContext::Current().gameCenter;
    // A second entry stops here and is not kept over scene changes; Start makes the same check and
    // leaves it without listeners.
    if (state.entry) return;
    state.entry = this;
    const auto folder = PromotionCache::Folder();
    state.closedBoxImagePath = folder / "entry" / "closed_box.png";
    state.openedBoxImagePath = folder / "entry" / "opened_box.png";
    gameObject()->SetSurvivesSceneChange(true);
    // ProcessCloud gives Loom's main-thread queue to the show timer, so Loom is set up before
    // Start runs.
    Loom::Init();
}

void GameCenterEntry::Start() {
    if (GameContext::Current().gameCenter.entry.Get() != this) return;
    // On a match the clicks stay unwired and ProcessCloud does not run, so Start neither shows the
    // buttons nor touches the counters.
    const std::string os = Engine::Device::OperatingSystem();
    // The game-center screen does not run on these Android versions.
    if (os.find("API-16") != std::string::npos || os.find("API-17") != std::string::npos) return;
    // The listener captures this directly, so its id is kept for OnDestroy to remove it.
    if (Engine::Button* logo = logoButton.Get()) logoListener = logo->onClick.AddListener([this] { OnLogoButtonClicked(); });
    if (Engine::Button* trophy = trophyButton.Get()) {
        trophyListener = trophy->onClick.AddListener([this] { OnTrophyButtonButtonClicked(); });
    }
    ProcessCloud();
}

// A new day, or a stored date that is missing or unreadable, refills both counters. On the same
// day only a changed limit matters, and draws already taken stay taken: with a limit of 5 and 2
// left, a new count of 8 leaves 2 + 8 - 5 = 5, while a new count of 2 would leave -1 and is raised
// to 0.
void GameCenterEntry::UpdateDailyCounters(int drawCount, Engine::DateTime today) {
    const auto stored = Engine::ParseDateTime(Tools::GetString(Tools::Today, ""));
    // The stored date is compared without its time, so today must be midnight; a value with a time
    // of day would not match and would refill the draws on each call.
    if (!Tools::HasKey(Tools::Today) || !stored || stored->Date() != today) {
        Tools::SetData(Tools::CloudLotteryLeftTimes, drawCount);
        Tools::SetData(Tools::CloudLotteryLimitTimes, drawCount);
        Tools::SetData(Tools::Today, FormatDateTime(today));
        return;
    }
    const int oldLimit = Tools::GetInt(Tools::CloudLotteryLimitTimes, 5);
    if (drawCount == oldLimit) return;
    Tools::SetData(Tools::CloudLotteryLimitTimes, drawCount);
    // Summed as long long so that extreme stored or remote values cannot overflow int before the
    // clamp.
    const long long left = static_cast<long long>(Tools::GetInt(Tools::CloudLotteryLeftTimes, 0)) + drawCount - oldLimit;
    Tools::SetData(Tools::CloudLotteryLeftTimes, static_cast<int>(std::max(0LL, left)));
}

void GameCenterEntry::ProcessCloud() {
    // Offline, the counters and settings of an earlier run stay as they were and the buttons are
    // not shown.
    if (Engine::Network::Reachability() == Engine::NetworkReachability::NotReachable) return;
    try {
        const Engine::JavaValue china = Engine::JavaClass(GameCenterContainer::ActivityName)
                                            .CallStatic("isChina", Engine::JavaType::Boolean,
                                                        {Engine::JavaValue::Object(Engine::JavaBridge::Get().CurrentActivity())});
        // In this case the children are hidden and nothing is stored: no counters, rewards or
        // hosts.
        if (china.AsBoolean()) {
            for (int i = 0; i < transform()->ChildCount(); ++i) transform()->GetChild(i)->gameObject()->SetActive(false);
            return;
        }
    } catch (const std::exception&) {
        // No game-center screen on this device: the entry stays hidden.
        Engine::Log::Info("GameCenterEntry: no game-center screen; the entry stays hidden");
        return;
    }

    Tools::SetData(Tools::CloudNewsHost, NimbrookSDK::GetCloudAttributeValue(NIMBROOK_GAMECENTER_VIDEO_INTERFACE_CFG, std::string()));
    Tools::SetData(Tools::CloudAdHost, NimbrookSDK::GetCloudAttributeValue(NIMBROOK_GAMECENTER_AD_INTERFACE_CFG, std::string()));
    const int drawCount = std::max(0, NimbrookSDK::GetCloudAttributeValue(NIMBROOK_GAMECENTER_BOX_TIMES, 5));
    const int showDelay = NimbrookSDK::GetCloudAttributeValue(NIMBROOK_GAMECENTER_BOX_SHOW_TIME, -1);
    UpdateDailyCounters(drawCount, Engine::DateTime::LocalNow().Date());

    GameCenterState& state = GameContext::Current().gameCenter;
    state.boxInterval = NimbrookSDK::GetCloudAttributeValue(NIMBROOK_GAMECENTER_BOX_INTERVAL, 1800);
    Tools::SetData(Tools::CloudLotteryInterval, state.boxInterval);
    int reward = NimbrookSDK::GetCloudAttributeValue(NIMBROOK_GAMECENTER_ENTRY_BOX_AWARD, 500);
    // A negative reward falls back to 500, whereas a negative draw count above becomes 0.
    if (reward < 0) reward = 500;
    Tools::SetData(Tools::CloudLotteryReward, reward);
    Tools::SetData(Tools::CloudVideoMissionReward, NimbrookSDK::GetCloudAttributeValue(NIMBROOK_GAMECENTER_HOME_MISSION_AWARD, 1000));

    // Everything above is stored even when the entry stays hidden. The fallbacks -1 and 0 both
    // fail this test, so showing the buttons takes an explicit delay of 0 or more and an enable
    // value of 1.
    if (showDelay < 0 || NimbrookSDK::GetCloudAttributeValue(NIMBROOK_GAMECENTER_ENTRY_BOX_ENABLE, 0) != 1) return;
    DownloadBoxImage();

    if (showDelay > 0) {
        // The scale comes from GameContext: at 1000, a delay of 3 becomes 3000 milliseconds.
        const auto delay = std::chrono::milliseconds(static_cast<long long>(showDelay * state.timerMillisecondsPerSecond));
        const Engine::Ref<GameCenterEntry> self(this);
        // The callback touches scene objects, so the timer is given the main-thread queue.
        showTimer = std::make_unique<SystemTimer>(Loom::MainThreadQueue(), delay, [self] {
            GameCenterEntry* entry = self.Get();
            if (!entry) return;
            // This frees the timer that holds the callback, so from here on only the local pointer
            // is used, not the captured self.
            entry->showTimer.reset();
            entry->ShowButtons();
            // If the panel moved in during the delay, the OnMoveIn listener below found the group
            // inactive and skipped the logo; it is turned on here instead.
            if (GameCenterContainer::IsShowing()) {
                if (Engine::Button* logo = entry->logoButton.Get()) logo->gameObject()->SetActive(true);
            }
        });
    } else {
        ShowButtons();
    }
    if (GameCenterContainer* container = GameCenterContainer::Instance()) {
        moveInListener = container->OnMoveIn.AddListener([this] {
            Engine::GameObject* group = buttons.Get();
            // Keeps the logo untouched while the group is still waiting for its delay.
            if (group && group->ActiveSelf()) {
                if (Engine::Button* logo = logoButton.Get()) logo->gameObject()->SetActive(true);
            }
        });
    }
}

void GameCenterEntry::ShowButtons() {
    if (Engine::GameObject* group = buttons.Get()) group->SetActive(true);
}

void GameCenterEntry::DownloadBoxImage() {
    const std::string closedUrl = NimbrookSDK::GetCloudAttributeValue(NIMBROOK_GAMECENTER_ENTRY_ICON, std::string());
    const std::string openedUrl = NimbrookSDK::GetCloudAttributeValue(NIMBROOK_GAMECENTER_ENTRY_ICON_OPENED, std::string());
    // Both addresses must be usable or neither picture is fetched, since the box is only handed
    // out as a pair.
    if (!StartsWithHttp(closedUrl) || !StartsWithHttp(openedUrl)) return;
    FetchPicture(Picture::Closed, closedUrl);
    FetchPicture(Picture::Opened, openedUrl);
}

void GameCenterEntry::FetchPicture(Picture which, const std::string& url) {
    const GameCenterState& state = GameContext::Current().gameCenter;
    const std::filesystem::path file = which == Picture::Closed ? state.closedBoxImagePath : state.openedBoxImagePath;
    const std::string_view urlKey = which == Picture::Closed ? Tools::CloseImageUrl : Tools::OpenImageUrl;
    std::error_code error;
    // A file on disk counts only if it came from the address now configured; a changed address
    // downloads over the same path.
    if (std::filesystem::exists(file, error) && Tools::GetString(urlKey, "") == url) {
        LoadPicture(which);
        return;
    }
    std::filesystem::create_directories(file.parent_path(), error);
    const Engine::Ref<GameCenterEntry> self(this);
    // The empty MD5 makes the downloader fetch unconditionally, as the decision to reuse the file
    // was already made by address.
    DownLoad::Instance()->AddDownLoadTask(DownloadTask(
        file, url, "",
        [self, which, url, urlKey](const DownloadTask&) {
            // Recorded only after success, and even if the entry has gone, so the next run can
            // reuse the file.
            Tools::SetData(urlKey, url);
            if (GameCenterEntry* entry = self.Get()) entry->LoadPicture(which);
        },
        [self, which, urlKey](const DownloadTask& task) {
            // Clearing the address and removing the file keeps a partial transfer from being taken
            // for a finished picture.
            Tools::SetData(urlKey, "");
            PromotionCache::RemoveFile(task.FilePath);
            GameCenterEntry* entry = self.Get();
            if (entry && which == Picture::Opened) entry->openedBoxImage.reset();
        }));
}

void GameCenterEntry::LoadPicture(Picture which) {
    const GameCenterState& state = GameContext::Current().gameCenter;
    const bool closed = which == Picture::Closed;
    auto picture = CachedPicture::Load(closed ? state.closedBoxImagePath : state.openedBoxImagePath);
    // A picture that does not load leaves the earlier one in place and fires no event.
    if (!picture) return;
    (closed ? closedBoxImage : openedBoxImage) = std::move(picture);
    // The first picture to arrive finds the other one null and stays silent; the second fires the
    // event. The arguments are closed, then opened, whichever came first.
    if ((closed ? openedBoxImage : closedBoxImage) != nullptr) OnLoadImage.Invoke(closedBoxImage, openedBoxImage);
}

bool GameCenterEntry::SetBoxImage(std::shared_ptr<Engine::Sprite>& closed, std::shared_ptr<Engine::Sprite>& opened) const {
    // Until both are loaded the caller's pointers are left untouched.
    if (!closedBoxImage || !openedBoxImage) return false;
    closed = closedBoxImage;
    opened = openedBoxImage;
    return true;
}

void GameCenterEntry::OnLogoButtonClicked() {
    LogClick("nimbrook_entry_logo", {{NimbrookSDK::TRKEX_CLICK_TYPE_STRING, GameContext::Current().gameCenter.logoStatus},
                                     {NimbrookSDK::TRKEX_CLICK_CATEGORY_STRING, std::string("logo")}});
    // Either sign of an invite leads to the invites tab. GameCenterPanel::Refresh clears both once
    // that tab is shown, so a later click opens the treasure box.
    const bool invited = Tools::HasKey(Tools::InvitedFirstInstall) || Tools::GetInt(Tools::ThisTimeInviteNumber, 0) > 0;
    StartCoroutine(OpenAfterDelay(invited ? GameCenterContainer::TabInvites : GameCenterContainer::TabTreasureBox));
}

Engine::Coroutine GameCenterEntry::OpenAfterDelay(int tab) {
    co_await Engine::WaitForSeconds(LogoClickDelay);
    // Looked up after the wait, because the container may have gone in the meantime.
    if (GameCenterContainer* container = GameCenterContainer::Instance()) container->ShowGameCenter(tab);
}

void GameCenterEntry::OnTrophyButtonButtonClicked() {
    LogClick("nimbrook_entry_ranking");
    if (GameCenterContainer* container = GameCenterContainer::Instance()) container->ShowGameCenter(GameCenterContainer::TabRanking);
}

void GameCenterEntry::OnDestroy() {
    showTimer.reset();
    if (GameCenterContainer* container = GameCenterContainer::Instance()) {
        // The id is still -1 when ProcessCloud returned before registering the listener, which
        // captures this and must not outlive the entry.
        if (moveInListener >= 0) container->OnMoveIn.RemoveListener(moveInListener);
    }
    if (Engine::Button* logo = logoButton.Get()) logo->onClick.RemoveListener(logoListener);
    if (Engine::Button* trophy = trophyButton.Get()) trophy->onClick.RemoveListener(trophyListener);
    GameCenterState& state = GameContext::Current().gameCenter;
    // A duplicate that is destroyed must not empty the slot of the entry in use.
    if (state.entry.Get() == this) state.entry.Reset();
}

}  // namespace Game
