/*
 * Turns one NetTime answer into a running count of seconds. Start and both return-to-front hooks
 * lead to ToGetNetTime, which hands NetTime a receiver; the answer lands in TimeCallback, and from
 * then on Update adds the elapsed real time. isStartTimer divides the two phases: until it is set
 * Update does nothing, afterwards ToGetNetTime does nothing.
 */
#include "game/services/GameServerTime.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/net/Network.h"

namespace Game {

bool GameServerTime::IsInInternet() {
    return Engine::Network::Reachability() != Engine::NetworkReachability::NotReachable;
}

void GameServerTime::Start() {
    if (HasInstance() && Instance() != this) return;
    gameObject()->SetSurvivesSceneChange(true);
    ToGetNetTime();
}

void GameServerTime::ToGetNetTime() {
    if (isStartTimer || !IsInInternet()) return;
    if (askedNetTime) return;  // the answer is on its way
    NetTime* netTime = NetTime::Instance();
    // Set before the call, because without a service address the receiver runs inside GetNowTime;
    // set afterwards, it would undo the Reset in TimeCallback and IsAsking would stay true.
    askedNetTime = netTime;
    const Engine::Ref<GameServerTime> self(this);
    netTime->GetNowTime([self](NetTime::TimePar tp) {
        if (GameServerTime* clock = self.Get()) clock->TimeCallback(tp);
    });
}

void GameServerTime::TimeCallback(const NetTime::TimePar& tp) {
    askedNetTime.Reset();
    curTime = tp.dt.Ticks() / Engine::DateTime::TicksPerSecond;
    realtimeSinceStartup = Engine::Time::realtimeSinceStartup;
    isStartTimer = true;
    // One line per run: where the clock started is what a player's support report needs.
    Engine::Log::Info("GameServerTime: the clock runs from " + tp.dt.ToIsoText());
}

void GameServerTime::Update() {
    if (!isStartTimer) return;
    const float now = Engine::Time::realtimeSinceStartup;
    const auto whole = static_cast<std::int64_t>(now - realtimeSinceStartup);  // toward zero
    if (whole >= 1) {
        // With 2.7 s since the last advance this adds 2, and the 0.7 is dropped.
        curTime += whole;
        realtimeSinceStartup = now;
    }
}

void GameServerTime::OnApplicationPause(bool paused) {
    if (!paused) ToGetNetTime();
}

void GameServerTime::OnApplicationFocus(bool focused) {
    if (focused) ToGetNetTime();
}

}  // namespace Game
