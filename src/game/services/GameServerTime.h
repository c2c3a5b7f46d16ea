// The run's network clock: once the device reports a connection it asks NetTime for the
// time once, then counts on by itself in whole seconds of real time. Each advance drops
// the fraction of a second beyond the whole ones, so the clock runs a little slow (at
// most one frame per advance). Real time goes on while the game is in the background, so
// the clock catches up when it comes back.
//
// Waiting (no time yet): asks at start and at every return to the front while a
// connection is reported. Running: never asks again. Placed in the game scene
// (BuildGameScene); nothing creates it on demand.
#pragma once

#include <cstdint>

#include "game/core/Singleton.h"
#include "game/services/NetTime.h"

namespace Game {

class GameServerTime : public Singleton<GameServerTime> {
public:
    // Whole seconds since 0001-01-01 00:00:00 of the service's clock.
    std::int64_t curTime = 0;
    // Engine real time at the last advance of curTime.
    float realtimeSinceStartup = 0;
    // curTime was set from NetTime and is being advanced.
    bool isStartTimer = false;

    std::int64_t CurTime() const { return curTime; }
    // True when the device reports any network reachability.
    static bool IsInInternet();

    // Asks for the time while waiting and connected; otherwise does nothing.
    void ToGetNetTime();
    void TimeCallback(const NetTime::TimePar& tp);

    // Whether a request is out and its answer not in yet.
    bool IsAsking() const { return static_cast<bool>(askedNetTime); }

protected:
    void Start() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool focused) override;

private:
    // The NetTime asked and not answered yet. A return to the front calls both the pause
    // and the focus hook: one request is enough. Should that NetTime go, so does its answer.
    Engine::Ref<NetTime> askedNetTime;
};

}  // namespace Game
