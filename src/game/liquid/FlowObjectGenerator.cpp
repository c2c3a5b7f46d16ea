/*
 * Pours the particles of an attempt and decides whether it is won. StartGenerator arms it and
 * Update releases bursts until each point has given its number; then CountDown, the final count
 * and a closing CheckResult follow one another. Meanwhile particles report cup zones through
 * ChangeFlowState, which can win the attempt early or hold up the count-down. The attempt number
 * ties a late answer from the play view to the attempt that asked for it. ClearAll ends the
 * routines and zeroes the counters and wait times before the next start.
 */
#include "game/liquid/FlowObjectGenerator.h"

#include <cstdio>
#include <random>
#include <string>

#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Template.h"
#include "engine/Time.h"
#include "engine/audio/AudioClip.h"
#include "engine/physics/Collider2D.h"
#include "game/core/EventDispatcher.h"
#include "game/core/EventNameList.h"
#include "game/data/CommonTools.h"
#include "game/data/PlaySoundManager.h"
#include "game/data/ResourceManager.h"
#include "game/liquid/LiquidHooks.h"

namespace Game {

void FlowObjectGenerator::Awake() { Singleton<FlowObjectGenerator>::Awake(); }

// The game state decides when one is available; the generator's own judging flag stands in for it
// only when there is none.
bool FlowObjectGenerator::IsFlowing() const {
    if (const auto state = LiquidHooks::CurrentGameState()) return *state == GameState::Flowing;
    return judging;
}

// Entries stay in allFlows after their particle is destroyed, so only those whose object still
// exists are counted.
int FlowObjectGenerator::ParticleCount() const {
    int count = 0;
    for (const auto& [flow, object] : allFlows) count += object ? 1 : 0;
    return count;
}

void FlowObjectGenerator::EndRoutines() {
    StopAllCoroutines();
    countDown = {};
    pause = {};
    finalCount = false;
    // The routine that would have marked the pouring sound finished is gone.
    isSoundPlaying = false;
}

void FlowObjectGenerator::StartGenerator(const FlowEmissionInfo& info, const std::vector<FlowEmissionInfo>& infos,
                                         const std::vector<Engine::Ref<ObsCup>>& cups) {
    // Routines of the previous attempt must end before the new data goes in, or an old count-down
    // would go on lowering the new waitOutTime.
    EndRoutines();
    ++attempt;
    emissDatas.clear();
    emissDatas.push_back(info);
    emissDatas.insert(emissDatas.end(), infos.begin(), infos.end());
    listCup = cups;
    for (FlowEmissionInfo& e : emissDatas) {
        e.Init();
        // The longest wait wins: points with 6 and 10 seconds give 10. Only a larger value
        // replaces the current one, so the zeroes ClearAll leaves are what lets a shorter wait
        // take effect in the next attempt.
        if (e.waitTime > waitTime) {
            waitTime = e.waitTime;
            waitOutTime = e.waitTime;
        }
    }
    isCanGeneratoring = true;
    judging = true;
    startTime = Engine::Time::time;
}

void FlowObjectGenerator::Update() {
    if (!isCanGeneratoring) return;
    const float now = Engine::Time::time;
    bool allDone = true;
    for (std::size_t i = 0; i < emissDatas.size(); ++i) {
        FlowEmissionInfo& e = emissDatas[i];
        // Read before this frame's burst, so the frame that pours the last particle does not end
        // the pouring; the next one does.
        allDone = allDone && e.SpawnedNum() >= e.spawnNum;
        // A point gives at most one burst per frame and does not catch up on missed ones. With the
        // default 0.015 s at 60 frames a second each frame qualifies, so 50 single particles take
        // 50 frames, about 0.8 s.
        if (now <= e.lastSpawnTime + e.spawn_interval || e.SpawnedNum() >= e.spawnNum) continue;
        Spawn(e);
        if (!isCanGeneratoring) return;  // the attempt was cleared meanwhile
    }
    // Every point had poured everything when this frame began.
    if (allDone) {
        isCanGeneratoring = false;
        countDown = StartCoroutine(CountDown());
    }
}

void FlowObjectGenerator::Spawn(FlowEmissionInfo& e) {
    Engine::Transform* point = e.emissPoint.Get();
    const auto flowTemplate = ResourceManager::Load<Engine::Template>(FlowObject::TemplatePath);
    if (!point || !flowTemplate) {
        // Nothing can be poured from here: counted as poured, so the attempt still ends.
        Engine::Log::Warning(std::string("FlowObjectGenerator: ") +
                             (point ? "no particle template " + std::string(FlowObject::TemplatePath)
                                    : std::string("an emission point has no point to pour from")));
        e.SetSpawnedNum(e.spawnNum);
        return;
    }
    // Needs minNumPer <= maxNumPer, which FlowEmissionInfo::FromTemplate enforces. A draw of 0
    // leaves lastSpawnTime untouched, so the point draws again next frame.
    std::uniform_int_distribution<int> burst(e.minNumPer, e.maxNumPer);
    const int n = burst(CommonTools::Random());
    // The second condition cuts the last burst short: with 59 of 60 poured, a burst of 2 gives one
    // particle.
    for (int k = 0; k < n && e.SpawnedNum() < e.spawnNum; ++k) {
        Engine::GameObject* go = flowTemplate->Instantiate(particlesParent.Get());
        FlowObject* flow = go ? go->GetComponent<FlowObject>() : nullptr;
        if (!flow) {
            if (go) Engine::DestroyImmediate(go);
            Engine::Log::Warning("FlowObjectGenerator: " + std::string(FlowObject::TemplatePath) + " has no FlowObject");
            // Marked as fully poured, or Update would try again each frame and the count-down
            // would never begin.
            e.SetSpawnedNum(e.spawnNum);
            return;
        }
        // Passes a pointer in the std::any; the particle copies the settings, so it does not
        // depend on emissDatas afterwards.
        flow->Init(&e);
        flow->SetState(e.particlesState);
        go->transform()->SetPosition(point->Position());
        e.SetSpawnedNum(e.SpawnedNum() + 1);
        allFlows.emplace_back(flow, go);
        e.lastSpawnTime = Engine::Time::time;
        PlayWaterSound();
    }
}

Engine::Coroutine FlowObjectGenerator::CountDown() {
    // The seconds left live in a member, not in the routine, so a count-down stopped by
    // ChangeFlowState resumes where it was and repeats only the second that was cut off.
    while (waitOutTime > 0) {
        co_await Engine::WaitForSeconds(1.0f);
        --waitOutTime;
    }
    countDown = {};
    finalCount = true;
    // A verdict belongs to the attempt that asked for it.
    Engine::Ref<FlowObjectGenerator> self(this);
    // The callback lives outside this component's coroutines and EndRoutines cannot stop it.
    // StartGenerator and ClearAll both raise the attempt number, so an answer that comes after
    // either is dropped, as is one that outlives the generator.
    const int asked = attempt;
    const bool shown = LiquidHooks::ShowOutTime([self, asked] {
        FlowObjectGenerator* generator = self.Get();
        if (!generator || generator->attempt != asked) return;
        generator->finalCount = false;
        generator->CheckResult(true);
    });
    if (!shown) {
        Engine::Log::Info("FlowObjectGenerator: no play view for the final count; counting here");
        StartCoroutine(FinalCount());
    }
}

Engine::Coroutine FlowObjectGenerator::FinalCount() {
    // Unlike the play view's count, this one is a routine of the generator, so EndRoutines stops
    // it and no attempt check is needed.
    for (int left = FinalCountSeconds; left > 0; --left) co_await Engine::WaitForSeconds(1.0f);
    finalCount = false;
    CheckResult(true);
}

Engine::Coroutine FlowObjectGenerator::PauseCountDown() {
    co_await Engine::WaitForSeconds(EntryPauseSeconds);
    countDown = StartCoroutine(CountDown());
}

void FlowObjectGenerator::ChangeFlowState(FlowObject* fo, FlowObject::LIFESTATE life, Engine::Collider2D* collider) {
    if (!fo || !collider) return;
    // The collider is the zone object; the cup component sits on its parent. A zone without such a
    // parent changes nothing, not even the particle's life state.
    const Engine::Transform* zone = collider->transform()->Parent();
    ObsCup* cup = zone ? zone->gameObject()->GetComponent<ObsCup>() : nullptr;
    if (!cup) return;
    using LIFESTATE = FlowObject::LIFESTATE;
    switch (life) {
        case LIFESTATE::ENTER:
            // The stored life state keeps a repeated report from counting twice. A particle that
            // enters, leaves and enters again takes the cup through 1, 0 and 1, with outNum at 1.
            if (fo->life != LIFESTATE::ENTER) {
                cup->SetEnterNum(cup->EnterNum() + 1);
                // Liquid still dropping in: the count-down starts its second again a little later.
                if (countDown.IsRunning()) {
                    StopCoroutine(countDown);
                    countDown = {};
                    // While the pause runs, countDown is empty, so further particles dropping in
                    // neither restart nor lengthen it.
                    pause = StartCoroutine(PauseCountDown());
                }
            }
            fo->life = LIFESTATE::ENTER;
            break;
        case LIFESTATE::OUT:
            if (fo->life != LIFESTATE::OUT) {
                ++outNum;
                // Only a particle that was counted in is taken off the cup; one that goes straight
                // from GOING to OUT raises outNum alone.
                if (fo->life == LIFESTATE::ENTER) cup->SetEnterNum(cup->EnterNum() - 1);
            }
            fo->life = LIFESTATE::OUT;
            break;
        case LIFESTATE::GOING:
            if (fo->life == LIFESTATE::ENTER) cup->SetEnterNum(cup->EnterNum() - 1);
            fo->life = LIFESTATE::GOING;
            break;
    }
    // Checked after each report, so the attempt is won the moment the last cup fills, even while
    // liquid is still pouring.
    CheckResult(false);
}

// Each cup still existing must hold its succeedNum. The first one short ends the check: quietly
// while last is false, with a fail when it is true. Destroyed cups are passed over and cannot hold
// up a win.
void FlowObjectGenerator::CheckResult(bool last) {
    if (!IsFlowing()) return;
    for (const auto& cup : listCup) {
        if (!cup) continue;
        if (cup->EnterNum() >= cup->succeedNum) continue;
        if (!last) return;
        LogVerdict();
        Engine::Log::Info("fail");
        judging = false;
        EventDispatcher::Instance().InvokeTrigger(EventNameList::Event_RefreshGameState, GameState::End);
        return;
    }
    LogVerdict();
    Engine::Log::Info("succeed");
    // A win can come in the middle of a count, so the routines end before the event goes out and
    // no later verdict follows from them.
    EndRoutines();
    // Cleared before the event, so a check made by a listener does not find judging still set.
    judging = false;
    EventDispatcher::Instance().InvokeTrigger(EventNameList::Event_RefreshGameState, GameState::WinLVL);
}

// The level checker's report reads this line: how the liquid went, for designers.
void FlowObjectGenerator::LogVerdict() const {
    int poured = 0;
    for (const FlowEmissionInfo& e : emissDatas) poured += e.SpawnedNum();
    int inCups = 0;
    for (const auto& cup : listCup) inCups += cup ? cup->EnterNum() : 0;
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.2f", Engine::Time::time - startTime);
    Engine::Log::Info("FlowObjectGenerator: verdict after " + std::string(seconds) + " s: " + std::to_string(poured) +
                      " poured, " + std::to_string(inCups) + " in the cups, " + std::to_string(poured - inCups) +
                      " lost");
}

void FlowObjectGenerator::ClearAll() {
    // A particle may already have destroyed itself, so each object is tested before it is
    // destroyed.
    for (auto& [flow, object] : allFlows) {
        if (object) Engine::Destroy(object.Get());
    }
    allFlows.clear();
    isCanGeneratoring = false;
    outNum = 0;
    waitTime = 0;
    waitOutTime = 0;
    EndRoutines();
    judging = false;
    // Makes a final count still on screen in the play view worthless: its callback finds another
    // number.
    ++attempt;
}

void FlowObjectGenerator::PlayWaterSound() {
    if (!waterClip) waterClip = ResourceManager::Load<Engine::AudioClip>(WaterSound);
    // Called for each particle, but the clip starts only when the previous one has run its length.
    // Without a clip the flag stays off and loading is tried again with the next particle.
    if (isSoundPlaying || !waterClip) return;
    isSoundPlaying = true;
    if (PlaySoundManager* player = PlaySoundManager::Instance.Get()) player->PlayAudio(waterClip, 1.0f);
    StartCoroutine(WaterSoundEnds(waterClip->length()));
}

Engine::Coroutine FlowObjectGenerator::WaterSoundEnds(float seconds) {
    co_await Engine::WaitForSeconds(seconds);
    isSoundPlaying = false;
}

INKBLOOM_REGISTER_COMPONENT(FlowObjectGenerator, [](FlowObjectGenerator& c, Engine::FieldReader& f) {
    f.ObjectReference("particlesParent", [&c](Engine::GameObject* parent) {
        c.particlesParent = parent ? parent->transform() : nullptr;
    });
});

}  // namespace Game
