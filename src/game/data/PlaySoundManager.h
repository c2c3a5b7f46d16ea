// The game's sound player: one looping music source, and one new source per sound
// effect that is removed when its clip has played, so effects overlap freely. Music and
// effects follow one stored switch ("Option_Sound_"): muted music keeps playing at
// volume 0, so switching it on resumes in place; with effects off nothing is started.
// Clips are "Music/" + name through the resource cache.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Coroutine.h"
#include "engine/Object.h"

namespace Engine {
class AudioSource;
class AudioClip;
class GameObject;
}  // namespace Engine

namespace Game {

class PlaySoundManager : public Engine::Component {
public:
    // The player in the scene; set when it is created, empty once it is gone.
    static inline Engine::Ref<PlaySoundManager> Instance;

    void SetMusic(bool isOpen);
    void SetSound(bool isOpen);
    bool IsMusic() const { return isMusic; }
    bool IsSound() const { return isSound; }

    // Loops "Music/" + name on the music source from the start.
    void PlayMusic(std::string_view audioName);
    // The source playing the effect, or empty when effects are off or the clip is missing.
    Engine::Ref<Engine::AudioSource> PlayAudio(std::string_view audioName, float volume);
    Engine::Ref<Engine::AudioSource> PlayAudio(const std::shared_ptr<Engine::AudioClip>& clip, float volume);
    std::shared_ptr<Engine::AudioClip> GetClip(std::string_view audioName);
    // Removes that source at once.
    void DestroyAudio(const Engine::Ref<Engine::AudioSource>& source);

    // The music source, and the object effect sources are added to.
    Engine::AudioSource* Sound() const { return sound.Get(); }
    Engine::GameObject* AudioObj() const { return audioObj.Get(); }

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    Engine::Coroutine RemoveWhenPlayed(Engine::Ref<Engine::AudioSource> source, float seconds);

    Engine::Ref<Engine::GameObject> audioObj;
    Engine::Ref<Engine::AudioSource> sound;
    bool isSound = true;
    bool isMusic = true;
    // Effects still playing. Their removal routines end when the player is switched off;
    // what is left then is removed when it is switched on again.
    struct Effect {
        Engine::Ref<Engine::AudioSource> source;
        Engine::CoroutineHandle removal;
    };
    std::vector<Effect> effects;
};

}  // namespace Game
