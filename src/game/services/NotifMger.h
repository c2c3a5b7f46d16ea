// The install reminder: if the player leaves the game in the first days after the
// install, the phone says the flower is withering, at 13:30 local time on the second day
// after the install day (221400 s after that day's local midnight). The reminder is
// scheduled only while the game is in the background and cancelled whenever it comes
// back; once its time has passed it is never scheduled again.
//
// Kept in the preference store: "InstallTime" (ticks of the install day's local midnight,
// decimal text) and "InstallNotifiState" (1 once the reminder is over).
//
// Background and front arrive through both application hooks: a phone sends focus and
// pause for one switch, the desktop window sends focus for a switch to another window
// and pause for a minimise. One switch schedules or cancels once, however many hooks
// tell of it.
#pragma once

#include <cstdint>
#include <string>

#include "game/core/Singleton.h"

namespace Game {

class NotifMger : public Singleton<NotifMger> {
public:
    static constexpr int InstallNotifId = 1;
    // 13:30 on the second day after the install day, from that day's midnight.
    static constexpr std::int64_t InstallNotifOffsetSeconds = 221400;
    static constexpr const char* TipsPortuguese = "Sua florinha está murchando, vai reguear agora.";
    static constexpr const char* TipsEnglish = "Your little flower is withered, come and meet her.";

    // At start: cancels what is pending and stores the install day once.
    void CheckInstallTime();
    // On a switch to the background: schedules the reminder while it is pending, or marks
    // it over once its time has passed.
    void CheckInstallNotifEvent();
    // On a return to the front (and at start).
    void CancelAllNotification();
    void SendNotification(int id, std::int64_t delayTime, const std::string& message);
    // The reminder's text in the device's system language (Portuguese or English).
    static std::string GetInstallNotifiTips();

    void Start() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool focused) override;

private:
    void SwitchTo(bool background);
    // Whether the last switch the hooks told of went to the background.
    bool inBackground = false;
};

}  // namespace Game
