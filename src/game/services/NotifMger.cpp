/*
 * Keeps one install reminder scheduled while the game is in the background and withdraws it while
 * the game is in front. Start stores the install day once; each switch to the background works out
 * from it how many seconds are left and schedules the reminder, and each return cancels it. Once
 * the due time has passed, a stored flag ends the scheduling for good. Failures in the Java calls
 * or in reading the stored time are logged and do not leave the hooks.
 */
#include "game/services/NotifMger.h"

#include <charconv>
#include <exception>
#include <limits>
#include <stdexcept>

#include "engine/DateTime.h"
#include "engine/Log.h"
#include "engine/platform/Device.h"
#include "game/data/PlayerPrefsTools.h"
#include "game/services/NativeCaller.h"

namespace Game {
namespace {

// A 64-bit decimal integer, all of the text (an optional sign, then digits).
std::int64_t ParseTicks(const std::string& text) {
    const char* first = text.data();
    const char* last = first + text.size();
    // from_chars accepts a minus sign but not a plus, so the plus is skipped by hand.
    if (first != last && *first == '+') ++first;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    // The end check rejects trailing text: "12x" parses as 12 but stops before the x.
    if (error != std::errc() || end != last || first == last) {
        throw std::invalid_argument("the stored install time is not a decimal number");
    }
    return value;
}

// Seconds from `install` to `now` (both in ticks), as a real number.
double ElapsedSeconds(std::int64_t now, std::int64_t install) {
    std::int64_t difference = 0;
    // Subtracting a large negative stored value can exceed 64 bits, which signed arithmetic must
    // not do; the fallback works in floating point.
    if (!__builtin_sub_overflow(now, install, &difference)) {
        return static_cast<double>(difference) / static_cast<double>(Engine::DateTime::TicksPerSecond);
    }
    // Only a stored value far outside the calendar gets here.
    return (static_cast<long double>(now) - static_cast<long double>(install)) /
           static_cast<long double>(Engine::DateTime::TicksPerSecond);
}

void LogFailure(const std::exception& e) { Engine::Log::Info(std::string("NotifMger: ") + e.what()); }

}  // namespace

void NotifMger::Start() { CheckInstallTime(); }

void NotifMger::OnApplicationPause(bool paused) { SwitchTo(paused); }

void NotifMger::OnApplicationFocus(bool focused) { SwitchTo(!focused); }

void NotifMger::SwitchTo(bool background) {
    // Pause and focus hooks can both report the same switch; the first one acts and the second
    // finds the state already set, so the reminder is not scheduled twice.
    if (background == inBackground) return;
    inBackground = background;
    if (background) {
        CheckInstallNotifEvent();
    } else {
        CancelAllNotification();
    }
}

void NotifMger::CheckInstallTime() {
    CancelAllNotification();
    // A stored time is kept, so later starts do not move the due time.
    if (!PlayerPrefsTools::GetString(PlayerPrefsTools::InstallTime, "").empty()) return;
    // Counting starts at local midnight, not at the moment of the first start: for a first start
    // at 18:00, 64800 s of the offset are already used up.
    const std::int64_t midnight = Engine::DateTime::LocalNow().Date().Ticks();
    PlayerPrefsTools::SetData(PlayerPrefsTools::InstallTime, std::to_string(midnight));
}

void NotifMger::CheckInstallNotifEvent() {
    if (PlayerPrefsTools::GetInt(PlayerPrefsTools::InstallNotifiState, 0) != 0) return;
    const std::string stored = PlayerPrefsTools::GetString(PlayerPrefsTools::InstallTime, "");
    if (stored.empty()) return;
    try {
        const std::int64_t install = ParseTicks(stored);
        const double elapsed = ElapsedSeconds(Engine::DateTime::LocalNow().Ticks(), install);
        // Toward zero, as a cast does: 0.5 s left is no reminder at all.
        const auto delay = static_cast<std::int64_t>(static_cast<double>(InstallNotifOffsetSeconds) - elapsed);
        if (delay < 1) {
            // The due time has passed, so the flag makes later switches return at the first check.
            PlayerPrefsTools::SetData(PlayerPrefsTools::InstallNotifiState, 1);
            return;
        }
        // The flag stays 0 here: a return to the front cancels this reminder, and the next switch
        // must schedule it again with the shorter delay.
        SendNotification(InstallNotifId, delay, GetInstallNotifiTips());
    } catch (const std::exception& e) {
        LogFailure(e);
    }
}

void NotifMger::CancelAllNotification() {
    // Caught here so that a failed cancel does not keep CheckInstallTime from storing the install
    // time.
    try {
        NativeCaller::CancelAllNotification();
    } catch (const std::exception& e) {
        LogFailure(e);
    }
}

void NotifMger::SendNotification(int id, std::int64_t delayTime, const std::string& message) {
    // Unlike the cancel, this lets a bridge error through; CheckInstallNotifEvent catches it.
    NativeCaller::SendNotification(id, delayTime, message);
}

std::string NotifMger::GetInstallNotifiTips() {
    // Only the exact code "pt" selects Portuguese; any other language gets the English text.
    return Engine::Device::SystemLanguage() == "pt" ? TipsPortuguese : TipsEnglish;
}

}  // namespace Game
