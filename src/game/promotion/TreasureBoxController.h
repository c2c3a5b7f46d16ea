// The treasure box of the promotion entry: a free gold draw every BoxInterval seconds,
// taken inside the game-center screen. The box shows one of three states, read from the
// preference keys the screen writes: nothing left today or a long wait ("No Award
// Status", closed box), the last five minutes counted down ("CountDownStatus", "4:59"
// down to "0:01"), or a draw waiting ("AwardStatus", open box, "RECEIVE"). The wait
// beyond five minutes is a system timer, so a box left on screen starts its count-down
// on time.
#pragma once

#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Coroutine.h"
#include "engine/Object.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UITween.h"
#include "game/promotion/SystemTimer.h"

namespace Game {

class TreasureBoxController : public Engine::Component {
public:
    static constexpr int CountDownSeconds = 300;
    static constexpr const char* ReceiveText = "RECEIVE";
    static constexpr const char* NoAwardStatus = "No Award Status";
    static constexpr const char* CountDownStatus = "CountDownStatus";
    static constexpr const char* AwardStatus = "AwardStatus";

    std::string status = NoAwardStatus;
    // From the template; replaced by the downloaded pictures once both are loaded.
    std::shared_ptr<Engine::Sprite> boxClosedSprite;
    std::shared_ptr<Engine::Sprite> boxOpenedSprite;
    Engine::Ref<Engine::Image> boxImage;
    Engine::Ref<Engine::UITween> anim;
    Engine::Ref<Engine::GameObject> infoBubble;
    Engine::Ref<Engine::Text> countdownText;
    bool shouldRefreshOnEnable = false;

    // "4:59" for 299.
    static std::string FormatCountDown(int seconds);

    void RefreshUi();
    void ChangeBoxUi(bool canLottery);
    void HindText();
    bool HasTimer() const { return _timer != nullptr; }
    bool ImageLoaded() const { return _imageLoaded; }

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDestroy() override;
    std::string TypeName() const override { return "TreasureBoxController"; }

private:
    void TakePictures(std::shared_ptr<Engine::Sprite> closed, std::shared_ptr<Engine::Sprite> opened);
    void ShowPicture(const std::shared_ptr<Engine::Sprite>& picture);
    void SendShowEvent();
    void StartCountDown(int seconds);
    Engine::Coroutine CountDown(int seconds);
    void OnClick();

    bool _imageLoaded = false;
    std::unique_ptr<SystemTimer> _timer;
    Engine::CoroutineHandle countDown;
    int openListener = -1, resumeListener = -1, moveInListener = -1, imageListener = -1, clickListener = -1;
};

}  // namespace Game
