/*
 * Works out which of its three states the box is in and moves it on to the next one as time
 * passes. RefreshUi is the hub: it stops the old timer and coroutines, reads the draws left and
 * the last draw's time, and then opens the box, starts the count-down or sets a timer that will
 * start it. Start subscribes to the container and the entry, so moving in, resuming or receiving
 * new pictures leads back to RefreshUi. A refresh or count-down asked for while the object is
 * inactive is only noted in shouldRefreshOnEnable, and OnEnable makes up for it.
 */
#include "game/promotion/TreasureBoxController.h"

#include <cstdio>

#include "engine/ComponentRegistry.h"
#include "engine/DateTime.h"
#include "engine/DateTimeParse.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/ui/Button.h"
#include "game/ads/Hashtable.h"
#include "game/ads/NimbrookSDK.h"
#include "game/core/GameContext.h"
#include "game/data/PlayerPrefsTools.h"
#include "game/promotion/GameCenterContainer.h"
#include "game/promotion/GameCenterEntry.h"
#include "game/promotion/Loom.h"

namespace Game {

// The object references are narrowed to the component this class needs. A reference without an
// object leaves the field null, which the methods below check before each use.
INKBLOOM_REGISTER_COMPONENT(TreasureBoxController, [](TreasureBoxController& c, Engine::FieldReader& f) {
    if (f.Has("boxClosedSprite")) c.boxClosedSprite = Engine::Sprite::Load(f.String("boxClosedSprite", ""));
    if (f.Has("boxOpenedSprite")) c.boxOpenedSprite = Engine::Sprite::Load(f.String("boxOpenedSprite", ""));
    f.ObjectReference("boxImage", [&c](Engine::GameObject* go) { c.boxImage = go ? go->GetComponent<Engine::Image>() : nullptr; });
    f.ObjectReference("anim", [&c](Engine::GameObject* go) { c.anim = go ? go->GetComponent<Engine::UITween>() : nullptr; });
    f.ObjectReference("infoBubble", [&c](Engine::GameObject* go) { c.infoBubble = go; });
    f.ObjectReference("countdownText",
                      [&c](Engine::GameObject* go) { c.countdownText = go ? go->GetComponent<Engine::Text>() : nullptr; });
});

namespace {
using Tools = PlayerPrefsTools;
}

// Minutes are not padded but seconds are: 65 gives 65 / 60 = 1 and 65 % 60 = 5, so "1:05".
std::string TreasureBoxController::FormatCountDown(int seconds) {
    char text[24];
    std::snprintf(text, sizeof text, "%d:%02d", seconds / 60, seconds % 60);
    return text;
}

void TreasureBoxController::Awake() { Loom::Init(); }

void TreasureBoxController::Start() {
    GameCenterEntry* entry = GameCenterEntry::Instance();
    // Pictures that were ready before this Start are fetched directly, because the OnLoadImage
    // listener is added only further down. If the entry has none yet, the template's sprites stay.
    if (!_imageLoaded && entry) {
        std::shared_ptr<Engine::Sprite> closed, opened;
        _imageLoaded = entry->SetBoxImage(closed, opened);
        if (_imageLoaded) {
            boxClosedSprite = closed;
            boxOpenedSprite = opened;
        }
        // The open picture is provisional: RefreshUi chooses by state, now if the container is
        // already showing, otherwise when it moves in.
        ShowPicture(boxOpenedSprite);
        if (GameCenterContainer::IsShowing()) RefreshUi();
    }
    if (GameCenterContainer* container = GameCenterContainer::Instance()) {
        // Opening the screen blanks the text and drops the timer; coming back or moving in
        // recomputes everything, since the screen may have changed the stored draws and time
        // meanwhile.
        openListener = container->OpenGameCenter.AddListener([this] { HindText(); });
        resumeListener = container->GameResume.AddListener([this] { RefreshUi(); });
        moveInListener = container->OnMoveIn.AddListener([this] { RefreshUi(); });
    }
    if (entry) {
        imageListener = entry->OnLoadImage.AddListener(
            [this](std::shared_ptr<Engine::Sprite> closed, std::shared_ptr<Engine::Sprite> opened) {
                TakePictures(std::move(closed), std::move(opened));
            });
    }
    if (auto* button = gameObject()->GetComponent<Engine::Button>()) clickListener = button->onClick.AddListener([this] { OnClick(); });
}

// The first pair wins: once pictures are set, here or in Start, later events are ignored. The
// refresh afterwards puts the closed picture back if no draw is waiting.
void TreasureBoxController::TakePictures(std::shared_ptr<Engine::Sprite> closed, std::shared_ptr<Engine::Sprite> opened) {
    if (_imageLoaded) return;
    _imageLoaded = true;
    boxClosedSprite = std::move(closed);
    boxOpenedSprite = std::move(opened);
    ShowPicture(boxOpenedSprite);
    RefreshUi();
}

// A null picture leaves the current one on the image instead of blanking it.
void TreasureBoxController::ShowPicture(const std::shared_ptr<Engine::Sprite>& picture) {
    if (Engine::Image* image = boxImage.Get(); image && picture) image->sprite = picture;
}

void TreasureBoxController::OnClick() {
    NimbrookSDK::LogEvent(NimbrookSDK::TRKEX_CLICK, Hashtable{{NimbrookSDK::TRKEX_CLICK_NAME_STRING, std::string("nimbrook_entry_box")},
                                                             {NimbrookSDK::TRKEX_CLICK_TYPE_STRING, status}});
    if (GameCenterContainer* container = GameCenterContainer::Instance()) {
        container->ShowGameCenter(GameCenterContainer::TabTreasureBox);
    }
}

void TreasureBoxController::OnEnable() {
    if (shouldRefreshOnEnable) RefreshUi();
}

void TreasureBoxController::RefreshUi() {
    // The count-down is a coroutine of this object, so nothing is started while the object is
    // inactive; OnEnable repeats the call.
    if (!gameObject()->ActiveInHierarchy()) {
        shouldRefreshOnEnable = true;
        return;
    }
    shouldRefreshOnEnable = false;
    // The old timer and count-down must go before a new state is chosen, or a late one would
    // overwrite it. Resetting the timer also cancels an action already posted but not yet run.
    _timer.reset();
    StopAllCoroutines();
    if (Engine::GameObject* bubble = infoBubble.Get()) bubble->SetActive(false);

    // A key that was never written counts as zero draws, so the box stays closed, without text and
    // without a timer.
    if (Tools::GetInt(Tools::CloudLotteryLeftTimes, 0) <= 0) {
        status = NoAwardStatus;
        ChangeBoxUi(false);
        HindText();
        return;
    }
    // Without a readable time of a last draw there is no interval to wait for, so the draw is
    // offered at once.
    const auto last = Engine::ParseDateTime(Tools::GetString(Tools::LastLotteryTime, ""));
    if (!last) {
        status = AwardStatus;
        SendShowEvent();
        ChangeBoxUi(true);
        return;
    }
    // Ticks are divided down to seconds as a double, keeping the fraction. If the clock was set
    // back behind the last draw, elapsed is negative and the wait becomes longer than the
    // interval.
    const double elapsed =
        static_cast<double>(Engine::DateTime::LocalNow().Ticks() - last->Ticks()) / Engine::DateTime::TicksPerSecond;
    const int interval = GameCenterEntry::BoxInterval();
    if (elapsed < interval) {
        ChangeBoxUi(false);
        const double remaining = interval - elapsed;
        // With an interval of 1800 s and 1000 s elapsed, remaining is 800, so the timer covers 800
        // - 300 = 500 s and the count-down the rest. At 1000 timer milliseconds per second the
        // delay is 500000 ms.
        if (remaining >= CountDownSeconds) {
            status = NoAwardStatus;
            const double perSecond = GameContext::Current().gameCenter.timerMillisecondsPerSecond;
            const auto delay = std::chrono::milliseconds(static_cast<long long>((remaining - CountDownSeconds) * perSecond));
            // The action runs later from the main-thread queue, so it holds a Ref instead of this
            // and does nothing when the box has gone.
            const Engine::Ref<TreasureBoxController> self(this);
            _timer = std::make_unique<SystemTimer>(Loom::MainThreadQueue(), delay, [self] {
                TreasureBoxController* box = self.Get();
                if (!box) return;
                // The queue's entry owns the running action, so the action outlives the timer it
                // drops here. The join is short, as the worker has nothing left to do after
                // posting.
                box->_timer.reset();
                box->StartCountDown(CountDownSeconds);
            });
        } else {
            status = CountDownStatus;
            _timer.reset();
            // The fraction is cut off: 42.9 s left starts the count-down at 42.
            StartCountDown(static_cast<int>(remaining));
        }
    } else {
        status = AwardStatus;
        ChangeBoxUi(true);
    }
    SendShowEvent();
}

void TreasureBoxController::SendShowEvent() {
    NimbrookSDK::LogEvent(NimbrookSDK::TRKEX_SHOW, Hashtable{{NimbrookSDK::TRKEX_SHOW_NAME_STRING, std::string("nimbrook_entry_box")},
                                                            {NimbrookSDK::TRKEX_SHOW_TYPE_STRING, status}});
}

// Sets picture, text, wobble and bubble together, so they agree on whether a draw is waiting. It
// does not touch status, which is the caller's job.
void TreasureBoxController::ChangeBoxUi(bool canLottery) {
    ShowPicture(canLottery ? boxOpenedSprite : boxClosedSprite);
    if (Engine::Text* text = countdownText.Get()) text->SetText(canLottery ? ReceiveText : "");
    if (Engine::UITween* wobble = anim.Get()) {
        wobble->SetEnabled(canLottery);
        if (canLottery) {
            wobble->ResetToBeginning();
            wobble->PlayForward();
        }
    }
    if (Engine::GameObject* bubble = infoBubble.Get()) bubble->SetActive(canLottery);
    // Sets the picture upright again, at whatever angle the tween was switched off.
    if (Engine::Image* image = boxImage.Get()) image->transform()->SetLocalEulerAngles({0, 0, 0});
}

// Because the timer is dropped as well, a long wait does not go on by itself afterwards; the next
// RefreshUi works it out again.
void TreasureBoxController::HindText() {
    if (Engine::Text* text = countdownText.Get()) text->SetText("");
    _timer.reset();
}

void TreasureBoxController::StartCountDown(int seconds) {
    // Only one count-down may run, or two would write to the same text in turn.
    if (countDown.IsRunning()) StopCoroutine(countDown);
    // The timer can run out while the box is hidden. The refresh on enable then computes the time
    // left afresh instead of using this value.
    if (!gameObject()->ActiveInHierarchy()) {
        shouldRefreshOnEnable = true;
        return;
    }
    countDown = StartCoroutine(CountDown(seconds));
}

// Lowers the number before showing it and opens the box in place of showing "0:00". From 3 it
// shows "0:02" and "0:01" for a second each and then opens; from 1 or 0 it opens at once.
Engine::Coroutine TreasureBoxController::CountDown(int seconds) {
    int left = seconds;
    while (true) {
        if (left <= 1) {
            ChangeBoxUi(true);
            if (Engine::GameObject* bubble = infoBubble.Get()) bubble->SetActive(true);
            co_return;
        }
        --left;
        if (Engine::Text* text = countdownText.Get()) text->SetText(FormatCountDown(left));
        co_await Engine::WaitForSeconds(1);
    }
}

void TreasureBoxController::OnDestroy() {
    _timer.reset();
    // The listeners capture this, so they are removed before the box goes. If the container or
    // entry went first, there is nothing left to remove them from.
    if (GameCenterContainer* container = GameCenterContainer::Instance()) {
        container->OpenGameCenter.RemoveListener(openListener);
        container->GameResume.RemoveListener(resumeListener);
        container->OnMoveIn.RemoveListener(moveInListener);
    }
    if (GameCenterEntry* entry = GameCenterEntry::Instance()) entry->OnLoadImage.RemoveListener(imageListener);
}

}  // namespace Game
