// Pours the liquid of an attempt and judges it. When the pouring starts the flow
// controller hands over the map's emission points and cups; the generator spawns
// particles on each point's schedule, counts particles in and out of every cup, and
// publishes WinLVL the moment every cup holds its target. When everything is poured a
// count-down of the largest waitTime runs, held back 0.1 s (and the current second
// started again) by every particle that drops into a cup; at its end the play view shows
// a final three-second count and then the last check publishes End if a cup is short.
//
// States: idle (created, ClearAll) -> pouring (StartGenerator) -> waiting (all poured:
// count-down running or paused) -> final count (play view) -> verdict. A win ends the
// routines at any point; ClearAll ends everything.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "engine/Coroutine.h"
#include "engine/Object.h"
#include "engine/Transform.h"
#include "game/core/Singleton.h"
#include "game/level/ObsCup.h"
#include "game/liquid/FlowEmissionInfo.h"
#include "game/liquid/FlowObject.h"

namespace Engine {
class AudioClip;
class Collider2D;
class GameObject;
}  // namespace Engine

namespace Game {

class FlowObjectGenerator : public Singleton<FlowObjectGenerator> {
public:
    static constexpr const char* WaterSound = "Music/water";
    // Seconds a particle entering a cup holds the count-down back.
    static constexpr float EntryPauseSeconds = 0.1f;
    // The play view's final count, run here when no play view can show it.
    static constexpr int FinalCountSeconds = 3;

    // Parent of every spawned particle (set in the scene; the scene root without one).
    Engine::Ref<Engine::Transform> particlesParent;

    // Ends the routines, takes [info] + infos as this attempt's points and the cups,
    // resets every point's count and takes the largest waitTime, and starts spawning.
    void StartGenerator(const FlowEmissionInfo& info, const std::vector<FlowEmissionInfo>& infos,
                        const std::vector<Engine::Ref<ObsCup>>& listCup);
    // A particle entered (ENTER) or left (OUT) the zone `collider` of a cup (the ObsCup
    // on the zone's parent); GOING un-counts it without counting an exit.
    void ChangeFlowState(FlowObject* fo, FlowObject::LIFESTATE life, Engine::Collider2D* collider);
    // The judge: acts only while the attempt is flowing. A cup short of its target waits
    // for more (last = false) or fails the attempt (last = true, publishes End); no cup
    // short wins (publishes WinLVL). Cups that no longer exist are skipped.
    void CheckResult(bool last);
    // Destroys every particle, stops spawning and every routine, forgets the count-down.
    void ClearAll();

    // --- state, for the flow controller's tools and tests ---
    bool IsCanGeneratoring() const { return isCanGeneratoring; }
    bool IsCountingDown() const { return countDown.IsRunning(); }
    // Between a particle's entry and the count-down going on again.
    bool IsPaused() const { return pause.IsRunning(); }
    // The final count is running (in the play view, or here without one).
    bool IsFinalCount() const { return finalCount; }
    int WaitTime() const { return waitTime; }
    int WaitOutTime() const { return waitOutTime; }
    int OutNum() const { return outNum; }
    bool IsSoundPlaying() const { return isSoundPlaying; }
    // Particles of this attempt still in the scene.
    int ParticleCount() const;
    const std::vector<std::pair<Engine::Ref<FlowObject>, Engine::Ref<Engine::GameObject>>>& AllFlows() const {
        return allFlows;
    }
    const std::vector<FlowEmissionInfo>& EmissDatas() const { return emissDatas; }
    const std::vector<Engine::Ref<ObsCup>>& ListCup() const { return listCup; }

    void Awake() override;
    void Update() override;

private:
    bool IsFlowing() const;
    void Spawn(FlowEmissionInfo& e);
    void PlayWaterSound();
    void EndRoutines();
    void LogVerdict() const;
    Engine::Coroutine CountDown();
    Engine::Coroutine PauseCountDown();
    Engine::Coroutine FinalCount();
    Engine::Coroutine WaterSoundEnds(float seconds);

    std::vector<std::pair<Engine::Ref<FlowObject>, Engine::Ref<Engine::GameObject>>> allFlows;
    bool isCanGeneratoring = false;
    std::vector<FlowEmissionInfo> emissDatas;
    std::vector<Engine::Ref<ObsCup>> listCup;
    int waitTime = 0;
    int waitOutTime = 0;
    int outNum = 0;
    Engine::CoroutineHandle countDown;
    Engine::CoroutineHandle pause;
    bool finalCount = false;
    // Without a flow controller the generator judges from StartGenerator to its verdict.
    bool judging = false;
    // Counts attempts, so a final count of an earlier one never judges a later one.
    int attempt = 0;
    // Game time of StartGenerator, for the time the verdict took.
    float startTime = 0.0f;
    bool isSoundPlaying = false;
    std::shared_ptr<Engine::AudioClip> waterClip;
};

}  // namespace Game
