// The promotion entry's brain (kept over scene loads): reads the publisher's remote
// configuration once, keeps the daily treasure-box counters the game-center screen
// draws from, fetches the box pictures into the cache folder and decides when the entry
// buttons appear (at once, never, or after a delay on a system timer). The logo and
// trophy buttons open the game-center screen through the container.
#pragma once

#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Coroutine.h"
#include "engine/DateTime.h"
#include "engine/Object.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/UIEvent.h"
#include "game/promotion/SystemTimer.h"

namespace Game {

class GameCenterEntry : public Engine::Component {
public:
    // Remote configuration keys (values and defaults: the publisher SDK's table).
    static constexpr const char* NIMBROOK_GAMECENTER_VIDEO_INTERFACE_CFG = "KGkFxbq";
    static constexpr const char* NIMBROOK_GAMECENTER_AD_INTERFACE_CFG = "bP2SxYU";
    static constexpr const char* NIMBROOK_GAMECENTER_BOX_TIMES = "GHVeFEC";
    static constexpr const char* NIMBROOK_GAMECENTER_BOX_SHOW_TIME = "dPkleB6";
    static constexpr const char* NIMBROOK_GAMECENTER_BOX_INTERVAL = "AGcTku";
    static constexpr const char* NIMBROOK_GAMECENTER_ENTRY_BOX_AWARD = "y9Ew52";
    static constexpr const char* NIMBROOK_GAMECENTER_HOME_MISSION_AWARD = "7PXswh7";
    static constexpr const char* NIMBROOK_GAMECENTER_ENTRY_BOX_ENABLE = "uPz2s8k";
    static constexpr const char* NIMBROOK_GAMECENTER_ENTRY_ICON = "gPAlzUn";
    static constexpr const char* NIMBROOK_GAMECENTER_ENTRY_ICON_OPENED = "FP16gxm";
    static constexpr const char* NIMBROOK_GAMECENTER_ENTRY_INVITE_GUIDE_FREQUENCY = "uHstZrU";
    static constexpr const char* NIMBROOK_GAMECENTER_ENTRY_INVITE_GUIDE_TIME = "rPjyUz5";
    static constexpr const char* NIMBROOK_GAMECENTER_ENTRY_INVITE_GUIDE_ICON = "nPBH917";
    // Declared by the service, not read by the game.
    static constexpr const char* NIMBROOK_GAMECENTER_BOX_LOCATION = "vagBZg7";
    static constexpr const char* NIMBROOK_GAMECENTER_ENTRY_LOGOBUTTON_ENABLE = "gV6FKc";

    static constexpr float LogoClickDelay = 0.1f;

    // The entry of the current run, or nullptr.
    static GameCenterEntry* Instance();
    static int BoxInterval();

    // Both downloaded box pictures, or nothing.
    std::shared_ptr<Engine::Sprite> closedBoxImage;
    std::shared_ptr<Engine::Sprite> openedBoxImage;
    Engine::UIEvent<std::shared_ptr<Engine::Sprite>, std::shared_ptr<Engine::Sprite>> OnLoadImage;

    // From the template.
    Engine::Ref<Engine::Button> logoButton;
    Engine::Ref<Engine::Button> trophyButton;
    Engine::Ref<Engine::GameObject> buttons;

    void OnLogoButtonClicked();
    void OnTrophyButtonButtonClicked();
    // Hands out both box pictures when both are loaded.
    bool SetBoxImage(std::shared_ptr<Engine::Sprite>& closed, std::shared_ptr<Engine::Sprite>& opened) const;

    // The remote configuration, the counters, the pictures and the show delay (run once
    // when the entry starts).
    void ProcessCloud();
    void DownloadBoxImage();
    // The daily counters against `today` (midnight) and the remote draw count.
    static void UpdateDailyCounters(int drawCount, Engine::DateTime today);
    // "12/25/2026 00:00:00": how the counters' date and the last draw are written.
    static std::string FormatDateTime(Engine::DateTime time);
    bool HasShowTimer() const { return showTimer != nullptr; }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    std::string TypeName() const override { return "GameCenterEntry"; }

private:
    enum class Picture { Closed, Opened };
    void FetchPicture(Picture which, const std::string& url);
    void LoadPicture(Picture which);
    void ShowButtons();
    Engine::Coroutine OpenAfterDelay(int tab);

    std::unique_ptr<SystemTimer> showTimer;
    int moveInListener = -1;
    int logoListener = -1;
    int trophyListener = -1;
};

}  // namespace Game
