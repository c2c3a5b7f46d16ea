/*
 * Runs the entry logo's invite bubble and badge, and keeps the status text that its analytics
 * events send. Awake copies the remote settings into the shared state; after that, enabling, the
 * container's move-in and its resume event all lead to OnMoveIn. That resets the status, advances
 * the bubble by one step (fetch the picture, load it, count down, show) and then updates the
 * badge. The animation runs in coroutines, which a new touch stops.
 */
#include "game/promotion/LogoButtonController.h"

#include <algorithm>

#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "game/ads/Hashtable.h"
#include "game/ads/NimbrookSDK.h"
#include "game/core/GameContext.h"
#include "game/data/PlayerPrefsTools.h"
#include "game/promotion/CachedPicture.h"
#include "game/promotion/DownLoad.h"
#include "game/promotion/GameCenterContainer.h"
#include "game/promotion/GameCenterEntry.h"
#include "game/promotion/PromotionCache.h"

namespace Game {

INKBLOOM_REGISTER_COMPONENT(LogoButtonController, [](LogoButtonController& c, Engine::FieldReader& f) {
    f.ObjectReference("hintBubbleImage", [&c](Engine::GameObject* go) {
        c.hintBubbleImage = go ? go->GetComponent<Engine::Image>() : nullptr;
        c.hintBubbleTransform = go ? go->transform() : nullptr;
    });
    f.ObjectReference("msgBubble", [&c](Engine::GameObject* go) { c.msgBubble = go; });
    f.ObjectReference("msgCount", [&c](Engine::GameObject* go) { c.msgCount = go ? go->GetComponent<Engine::Text>() : nullptr; });
});

namespace {
using Tools = PlayerPrefsTools;
GameCenterState& State() { return GameContext::Current().gameCenter; }
}  // namespace

const std::string& LogoButtonController::Status() { return State().logoStatus; }
void LogoButtonController::SetStatus(std::string status) { State().logoStatus = std::move(status); }

bool LogoButtonController::InviteWaiting() {
    // The first-install key counts by being present, whatever its value.
    return Tools::HasKey(Tools::InvitedFirstInstall) || Tools::GetInt(Tools::ThisTimeInviteNumber, 0) > 0;
}

void LogoButtonController::Awake() {
    GameCenterState& state = State();
    state.inviteBubbleImagePath = PromotionCache::Folder() / "entry" / "invite_bubble.png";
    const int interval = NimbrookSDK::GetCloudAttributeValue(GameCenterEntry::NIMBROOK_GAMECENTER_ENTRY_INVITE_GUIDE_FREQUENCY, -1);
    // Zero or less becomes -1, which RunBubble turns into a countdown of 0: the bubble then shows
    // once and does not come back.
    state.inviteBubbleInterval = interval <= 0 ? -1 : interval;
    state.inviteBubbleStayTime = NimbrookSDK::GetCloudAttributeValue(GameCenterEntry::NIMBROOK_GAMECENTER_ENTRY_INVITE_GUIDE_TIME, 5);
}

void LogoButtonController::Start() {
    if (GameCenterContainer* container = GameCenterContainer::Instance()) {
        // A resume runs the same handler as a move-in, so it also uses up one step of the bubble's
        // countdown.
        moveInListener = container->OnMoveIn.AddListener([this] { OnMoveIn(); });
        resumeListener = container->GameResume.AddListener([this] { OnMoveIn(); });
    }
    Engine::Image* image = hintBubbleImage.Get();
    if (auto* button = image ? image->gameObject()->GetComponent<Engine::Button>() : nullptr) {
        button->onClick.AddListener([this] { OpenInviteTab(); });
    }
}

void LogoButtonController::OnEnable() { OnMoveIn(); }

void LogoButtonController::OnDestroy() {
    // The container is looked up again because it may have gone before this component.
    if (GameCenterContainer* container = GameCenterContainer::Instance()) {
        container->OnMoveIn.RemoveListener(moveInListener);
        container->GameResume.RemoveListener(resumeListener);
    }
}

void LogoButtonController::OnMoveIn() {
    SetStatus("Init");
    // Must run before the badge part: it can set "Tips" at once, which the code below combines
    // into "Tips&&RedPoint".
    HintBubbleStep();

    // The badge: a waiting first-install invite shows it empty, new invites with their number.
    const bool firstInstall = Tools::HasKey(Tools::InvitedFirstInstall);
    const int invites = Tools::GetInt(Tools::ThisTimeInviteNumber, 0);
    if (!firstInstall && invites <= 0) {
        if (Engine::GameObject* badge = msgBubble.Get()) badge->SetActive(false);
        return;
    }
    if (Engine::GameObject* badge = msgBubble.Get()) badge->SetActive(true);
    if (Engine::Text* count = msgCount.Get()) count->SetText(firstInstall ? "" : std::to_string(invites));
    SetStatus(Status() == "Tips" ? "Tips&&RedPoint" : "RedPoint");

    // The show event is scheduled only when an invite is waiting, as the branch above has already
    // returned otherwise.
    if (gameObject()->ActiveInHierarchy()) {
        SetBubbleScale(0);
        StartCoroutine(ShowEventLater());
    }
}

// Moves the bubble on by one stage, depending on what is ready. LoadBubble calls back into this
// method only once it has a picture, so the chain ends in RunBubble and does not loop. A stay time
// of 0 or less switches the bubble off.
void LogoButtonController::HintBubbleStep() {
    if (State().inviteBubbleStayTime <= 0 || noPicture) return;
    if (!downloadSuccess) {
        DownloadBubble();
        return;
    }
    if (!inviteBubbleTexture) {
        LoadBubble();
        return;
    }
    if (Engine::Image* image = hintBubbleImage.Get()) image->sprite = inviteBubbleTexture;
    RunBubble();
}

void LogoButtonController::DownloadBubble() {
    const std::string stored = Tools::GetString(Tools::BubbleImageUrl, "");
    const std::string remote =
        NimbrookSDK::GetCloudAttributeValue(GameCenterEntry::NIMBROOK_GAMECENTER_ENTRY_INVITE_GUIDE_ICON, std::string());
    // When the stored address equals the remote one, the cached file is used and the address is
    // cleared. The next start then finds "" stored, sees a difference and downloads again.
    if (remote.empty() || remote == stored) {
        // Asked again at the next start, so a picture changed under the same address arrives.
        Tools::SetData(Tools::BubbleImageUrl, "");
        downloadSuccess = true;
        LoadBubble();
        return;
    }
    if (!remote.starts_with("http")) return;  // tried again at the next move-in
    // Set before the download has finished: it means the fetch has been dealt with, and it keeps
    // later move-ins from queueing a second task. They go to LoadBubble meanwhile.
    downloadSuccess = true;
    const std::filesystem::path file = State().inviteBubbleImagePath;
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    // The download may outlast this component, so the callbacks go through a reference and check
    // it. The address is stored even if the logo has gone.
    const Engine::Ref<LogoButtonController> self(this);
    DownLoad::Instance()->AddDownLoadTask(DownloadTask(
        file, remote, "",
        [self, remote](const DownloadTask&) {
            Tools::SetData(Tools::BubbleImageUrl, remote);
            if (LogoButtonController* logo = self.Get()) logo->LoadBubble();
        },
        [self](const DownloadTask&) {
            if (LogoButtonController* logo = self.Get()) logo->LoadBubble();
        }));
}

void LogoButtonController::LoadBubble() {
    inviteBubbleTexture = CachedPicture::Load(State().inviteBubbleImagePath);
    // Without a usable cached file, the sprite already on the bubble's image serves as the
    // picture.
    if (!inviteBubbleTexture) {
        Engine::Image* image = hintBubbleImage.Get();
        inviteBubbleTexture = image ? image->sprite : nullptr;
    }
    if (!inviteBubbleTexture) {
        noPicture = true;
        return;
    }
    HintBubbleStep();
}

// Shows the bubble only when the countdown stood at 1 before this call. With an interval of 2 the
// first call shows it and sets 3; the next two calls find 3 and 2, and the one after finds 1 and
// shows it again.
void LogoButtonController::RunBubble() {
    const int before = leftInterval--;
    if (before != 1 || State().inviteBubbleStayTime <= 0) return;
    leftInterval = State().inviteBubbleInterval + 1;
    SetStatus("Tips");
    if (gameObject()->ActiveInHierarchy()) StartCoroutine(BubbleRoutine());
}

Engine::Coroutine LogoButtonController::BubbleRoutine() {
    co_await StartCoroutine(Zoom(true));
    co_await Engine::WaitForSeconds(static_cast<float>(State().inviteBubbleStayTime));
    co_await StartCoroutine(Zoom(false));
    // The bubble is away again, so "Tips" is dropped: "Tips&&RedPoint" becomes "RedPoint" while an
    // invite still waits.
    SetStatus(InviteWaiting() ? "RedPoint" : "Init");
}

void LogoButtonController::SetBubbleScale(float s) {
    if (Engine::Transform* bubble = hintBubbleTransform.Get()) bubble->SetLocalScale({s, s, 1});
}

// Grows the bubble from 0 to 1 or shrinks it from 1 to 0, one step per frame, in about a third of
// a second. At 0.1 s a frame it grows through 0.3, 0.6 and 0.9, and the clamp turns 1.2 into
// exactly 1, which ends the loop. The object is active before growing and is switched off only
// after shrinking.
Engine::Coroutine LogoButtonController::Zoom(bool in) {
    Engine::Transform* bubble = hintBubbleTransform.Get();
    if (!bubble) co_return;
    if (in) bubble->gameObject()->SetActive(true);
    float s = in ? 0.0f : 1.0f;
    SetBubbleScale(s);
    while (in ? s < 1 : s > 0) {
        co_await Engine::NextFrame();
        s = std::clamp(s + (in ? 1 : -1) * ZoomSpeed * Engine::Time::deltaTime, 0.0f, 1.0f);
        SetBubbleScale(s);
    }
    hintBubbleShow = in;
    if (!in) bubble->gameObject()->SetActive(false);
}

Engine::Coroutine LogoButtonController::ShowEventLater() {
    co_await Engine::WaitForSeconds(ShowEventDelay);
    // The status is read after the delay, so the event carries whatever it has become by then.
    NimbrookSDK::LogEvent(NimbrookSDK::TRKEX_SHOW, Hashtable{{NimbrookSDK::TRKEX_SHOW_NAME_STRING, std::string("nimbrook_entry_logo")},
                                                            {NimbrookSDK::TRKEX_SHOW_TYPE_STRING, Status()}});
}

void LogoButtonController::FixedUpdate() {
    if (Engine::Input::touchCount() == 0 || Engine::Input::GetTouch(0).phase != Engine::TouchPhase::Began) return;
    // Stops a running BubbleRoutine first, so that two zooms do not set the scale against each
    // other. This also cancels a show event still in its delay. The shrink starts from full size,
    // whatever the scale was.
    StopAllCoroutines();
    Engine::Transform* bubble = hintBubbleTransform.Get();
    if (bubble && bubble->gameObject()->ActiveSelf()) StartCoroutine(Zoom(false));
}

void LogoButtonController::OpenInviteTab() {
    NimbrookSDK::LogEvent(NimbrookSDK::TRKEX_CLICK, Hashtable{{NimbrookSDK::TRKEX_CLICK_NAME_STRING, std::string("nimbrook_entry_logo")},
                                                             {NimbrookSDK::TRKEX_CLICK_TYPE_STRING, Status()},
                                                             {NimbrookSDK::TRKEX_CLICK_CATEGORY_STRING, std::string("tips")}});
    if (GameCenterContainer* container = GameCenterContainer::Instance()) container->ShowGameCenter(GameCenterContainer::TabInvites);
}

}  // namespace Game
