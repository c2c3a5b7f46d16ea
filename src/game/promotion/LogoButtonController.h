// The logo button of the promotion entry: its invite bubble (a picture from the
// publisher, fetched into the cache folder) that pops up on the first move-in and then
// on every (interval + 1)-th one, the badge with the number of new invites, and the
// analytics status the logo's events carry ("Init", "Tips", "RedPoint",
// "Tips&&RedPoint"). A touch anywhere puts the bubble away.
#pragma once

#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Coroutine.h"
#include "engine/Object.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Game {

class LogoButtonController : public Engine::Component {
public:
    static constexpr float ZoomSpeed = 3;  // scale units per second
    static constexpr float ShowEventDelay = 0.2f;

    static const std::string& Status();
    static void SetStatus(std::string status);

    // From the template: the bubble (its Image carries the default picture) and the badge.
    Engine::Ref<Engine::Image> hintBubbleImage;
    Engine::Ref<Engine::Transform> hintBubbleTransform;
    Engine::Ref<Engine::GameObject> msgBubble;
    Engine::Ref<Engine::Text> msgCount;

    // Move-ins left until the next bubble (1: the next one shows it).
    int leftInterval = 1;
    bool downloadSuccess = false;
    std::shared_ptr<Engine::Sprite> inviteBubbleTexture;
    bool hintBubbleShow = false;

    // Each move-in, each return to the game while showing, each enable.
    void OnMoveIn();
    // The bubble's own click: the invites tab.
    void OpenInviteTab();

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void FixedUpdate() override;
    void OnDestroy() override;
    std::string TypeName() const override { return "LogoButtonController"; }

private:
    void HintBubbleStep();
    void DownloadBubble();
    void LoadBubble();
    void RunBubble();
    static bool InviteWaiting();
    Engine::Coroutine BubbleRoutine();
    Engine::Coroutine Zoom(bool in);
    Engine::Coroutine ShowEventLater();
    void SetBubbleScale(float s);

    // No picture at all (no file, no default): the bubble is not tried again.
    bool noPicture = false;
    int moveInListener = -1;
    int resumeListener = -1;
};

}  // namespace Game
