/*
 * Plays the looping music on one AudioSource made in Awake, and each effect on a source of its own
 * added to the same object. An effect's source is paired in `effects` with the coroutine that
 * destroys it after the clip's length; OnEnable clears up pairs whose coroutine ended early. The
 * two switches act differently: isMusic only sets the music volume, while isSound is read when an
 * effect is about to start, so effects already playing run on.
 */
#include "game/data/PlaySoundManager.h"

#include <algorithm>
#include <string>

#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "game/data/AssetsMgr.h"
#include "game/data/CommonTools.h"
#include "game/data/PlayerPrefsTools.h"
#include "game/data/ResourceManager.h"

namespace Game {

INKBLOOM_REGISTER_COMPONENT(PlaySoundManager, nullptr);

void PlaySoundManager::Awake() {
    Instance = this;
    audioObj = gameObject();
    sound = gameObject()->AddComponent<Engine::AudioSource>();

    const bool on = PlayerPrefsTools::GetBool(PlayerPrefsTools::Option_Sound, true);
    isSound = on;
    // Must follow AddComponent: SetMusic changes the volume only when `sound` exists.
    SetMusic(on);

    // Every view button plays the shared click through this player.
    CommonTools::SetPlayButtonSoundHook([] {
        // Instance is looked up at each click instead of capturing `this`, so a click after the
        // player is gone plays nothing.
        if (PlaySoundManager* player = Instance.Get()) player->PlayAudio(AssetsMgr::Click, 1.0f);
    });
}

void PlaySoundManager::OnEnable() {
    // Switching the player off ended the removal routines; effects left from then are
    // silent and would never be removed.
    std::erase_if(effects, [this](const Effect& effect) {
        if (effect.removal.IsRunning()) return false;
        DestroyAudio(effect.source);
        return true;
    });
}

void PlaySoundManager::OnDestroy() {
    // If another player has taken over Instance, it keeps both Instance and the hook.
    if (Instance.Get() == this || !Instance) {
        Instance.Reset();
        CommonTools::SetPlayButtonSoundHook({});
    }
}

void PlaySoundManager::SetMusic(bool isOpen) {
    isMusic = isOpen;
    if (sound) sound->SetVolume(isOpen ? 1.0f : 0.0f);
}

void PlaySoundManager::SetSound(bool isOpen) { isSound = isOpen; }

void PlaySoundManager::PlayMusic(std::string_view audioName) {
    if (!sound) return;
    sound->SetClip(GetClip(audioName));
    sound->SetLoop(true);
    // Honour the switch from the first sample: a muted player hears nothing even before
    // the home view applies the switch again.
    sound->SetVolume(isMusic ? 1.0f : 0.0f);
    sound->Play();
}

Engine::Ref<Engine::AudioSource> PlaySoundManager::PlayAudio(std::string_view audioName, float volume) {
    return PlayAudio(GetClip(audioName), volume);
}

Engine::Ref<Engine::AudioSource> PlaySoundManager::PlayAudio(const std::shared_ptr<Engine::AudioClip>& clip,
                                                             float volume) {
    if (!isSound || !clip || !audioObj) return nullptr;
    auto* source = audioObj->AddComponent<Engine::AudioSource>();
    source->SetClip(clip);
    source->SetVolume(volume);
    source->Play();
    Engine::Ref<Engine::AudioSource> ref(source);
    // RemoveWhenPlayed destroys the source but leaves its entry here, so finished entries are
    // dropped when the next effect starts.
    std::erase_if(effects, [](const Effect& effect) { return !effect.source; });
    effects.push_back({ref, StartCoroutine(RemoveWhenPlayed(ref, clip->length()))});
    return ref;
}

// The Ref is taken by value because the coroutine outlives the call that started it. If
// DestroyAudio removed the source earlier, the Ref reads empty and the second removal does
// nothing.
Engine::Coroutine PlaySoundManager::RemoveWhenPlayed(Engine::Ref<Engine::AudioSource> source, float seconds) {
    co_await Engine::WaitForSeconds(seconds);
    DestroyAudio(source);
}

std::shared_ptr<Engine::AudioClip> PlaySoundManager::GetClip(std::string_view audioName) {
    return ResourceManager::Load<Engine::AudioClip>(std::string(AssetsMgr::MusicPath) + std::string(audioName));
}

void PlaySoundManager::DestroyAudio(const Engine::Ref<Engine::AudioSource>& source) {
    if (source) Engine::DestroyImmediate(source.Get());
}

}  // namespace Game
