// The sound player with WAV clips of known length in a temporary resource root: the
// stored switch, music muted in place, one source per effect removed after its clip,
// and the shared button sound.
#include "game/data/PlaySoundManager.h"

#include <gtest/gtest.h>

#include <string>

#include "DataFixtures.h"
#include "engine/GameObject.h"
#include "engine/PlayerPrefs.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "game/data/CommonTools.h"
#include "game/data/ResourceManager.h"
#include "support/SceneFixture.h"

namespace {

using namespace Game;
using Engine::AudioSource;

// At 60 frames a second, the rate the frame counts below assume (84 frames are 1.4 s), the three
// clips last 120, 90 and 12 frames.
class PlaySoundManagerTest : public TestSupport::SceneFixture {
protected:
    // The members are constructed before this body runs, so the temporary root exists when the
    // clips are written. Clearing the clip cache first keeps a clip loaded by an earlier test from
    // being served instead of these files.
    PlaySoundManagerTest() {
        Engine::AudioClip::ClearCache();
        DataFixtures::WriteWav(data.root() / "Music/BGM.wav", 2.0);
        DataFixtures::WriteWav(data.root() / "Music/Effect.wav", 1.5);
        DataFixtures::WriteWav(data.root() / "Music/Click.wav", 0.2);
    }
    ~PlaySoundManagerTest() override { Engine::AudioClip::ClearCache(); }

    // A test that needs a stored switch must write it before this call, because the player takes
    // it up when it is created. Sources() reads the object remembered here, so it must not be
    // called earlier, while the pointer is still null.
    PlaySoundManager* MakePlayer() {
        object = scene.CreateGameObject("Sound");
        return object->AddComponent<PlaySoundManager>();
    }
    // The music source is counted too: an idle player gives 1, and an effect adds one for as long
    // as its source exists.
    std::size_t Sources() const { return object->GetComponents<AudioSource>().size(); }

    DataFixtures::DataRoot data;
    Engine::GameObject* object = nullptr;
};

struct SwitchCase {
    const char* name;
    int stored;  // -1: key absent
    bool on;
};

class SoundSwitchTest : public PlaySoundManagerTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(SoundSwitchTest, TheStoredSwitchSetsMusicAndEffects) {
    if (GetParam().stored >= 0) Engine::PlayerPrefs::SetInt("Option_Sound_", GetParam().stored);
    PlaySoundManager* player = MakePlayer();
    EXPECT_EQ(PlaySoundManager::Instance.Get(), player);
    EXPECT_EQ(player->AudioObj(), object);
    ASSERT_NE(player->Sound(), nullptr);
    EXPECT_EQ(Sources(), 1u) << "the music source";
    EXPECT_EQ(player->IsSound(), GetParam().on);
    EXPECT_EQ(player->IsMusic(), GetParam().on);
    EXPECT_FLOAT_EQ(player->Sound()->volume(), GetParam().on ? 1.0f : 0.0f);
}

// An absent key or a stored 1 means on. A stored 2 means off, so the switch is not a plain
// non-zero test.
INSTANTIATE_TEST_SUITE_P(Stored, SoundSwitchTest,
                         ::testing::Values(SwitchCase{"Absent", -1, true}, SwitchCase{"One", 1, true},
                                           SwitchCase{"Zero", 0, false}, SwitchCase{"Two", 2, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlaySoundManagerTest, SwitchedOffNoEffectStartsAndMusicPlaysSilently) {
    Engine::PlayerPrefs::SetInt("Option_Sound_", 0);
    PlaySoundManager* player = MakePlayer();
    player->PlayMusic("BGM");
    EXPECT_TRUE(player->Sound()->isPlaying());
    EXPECT_TRUE(player->Sound()->loop());
    EXPECT_FLOAT_EQ(player->Sound()->volume(), 0.0f);

    // Both overloads, by name and by clip, have to refuse. The source count then shows that no
    // silent source was added instead.
    EXPECT_FALSE(player->PlayAudio("Effect", 1.0f));
    EXPECT_FALSE(player->PlayAudio(player->GetClip("Effect"), 1.0f));
    EXPECT_EQ(Sources(), 1u) << "no source was made";

    // Switching on resumes the music in place.
    StepFrames(30);
    // Thirty frames are 0.5 s into a 2.0 s clip, so looping has not wrapped the time yet and a
    // restart would show as a smaller value.
    const float before = player->Sound()->time();
    player->SetMusic(true);
    player->SetSound(true);
    EXPECT_FLOAT_EQ(player->Sound()->volume(), 1.0f);
    EXPECT_TRUE(player->Sound()->isPlaying());
    EXPECT_GE(player->Sound()->time(), before);
    EXPECT_TRUE(player->PlayAudio("Effect", 1.0f));
    EXPECT_EQ(Sources(), 2u);
}

TEST_F(PlaySoundManagerTest, MutingTheMusicKeepsItPlaying) {
    PlaySoundManager* player = MakePlayer();
    player->PlayMusic("BGM");
    ASSERT_TRUE(player->Sound()->clip());
    EXPECT_EQ(player->Sound()->clip(), player->GetClip("BGM"));
    EXPECT_FLOAT_EQ(player->Sound()->volume(), 1.0f);
    StepFrames(150);  // longer than the clip: it loops
    player->SetMusic(false);
    EXPECT_TRUE(player->Sound()->isPlaying());
    EXPECT_FLOAT_EQ(player->Sound()->volume(), 0.0f);
    EXPECT_TRUE(player->IsSound()) << "effects have their own flag";
}

TEST_F(PlaySoundManagerTest, AnEffectHasItsOwnSourceForExactlyItsLength) {
    PlaySoundManager* player = MakePlayer();
    const auto clip = player->GetClip("Effect");
    ASSERT_TRUE(clip);
    ASSERT_NEAR(clip->length(), 1.5f, 1e-3f);

    const auto source = player->PlayAudio("Effect", 0.5f);
    ASSERT_TRUE(source);
    EXPECT_EQ(source->gameObject(), object);
    EXPECT_EQ(source->clip(), clip);
    EXPECT_FLOAT_EQ(source->volume(), 0.5f);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(Sources(), 2u);

    StepFrames(84);  // 1.4 s
    EXPECT_EQ(Sources(), 2u);
    EXPECT_TRUE(source);
    // That makes 84 + 7 = 91 frames, one past the 90 that the clip lasts.
    StepFrames(7);  // past 1.5 s
    EXPECT_EQ(Sources(), 1u) << "only the music source is left";
    EXPECT_FALSE(source) << "the returned reference reads empty";
}

TEST_F(PlaySoundManagerTest, EffectsOverlapAndEachGoesWithItsClip) {
    PlaySoundManager* player = MakePlayer();
    const auto longOne = player->PlayAudio("Effect", 1.0f);
    StepFrames(30);
    const auto shortOne = player->PlayAudio("Click", 1.0f);
    const auto again = player->PlayAudio("Click", 1.0f);
    EXPECT_EQ(Sources(), 4u);
    // Thirteen frames pass the 12 a click lasts, while the long effect is only at frame 43 of 90.
    StepFrames(13);  // the clicks (0.2 s) are over, the long effect is not
    EXPECT_FALSE(shortOne);
    EXPECT_FALSE(again);
    EXPECT_TRUE(longOne);
    EXPECT_EQ(Sources(), 2u);
}

TEST_F(PlaySoundManagerTest, MissingClipPlaysNothing) {
    PlaySoundManager* player = MakePlayer();
    EXPECT_FALSE(player->PlayAudio("Nothing", 1.0f));
    EXPECT_FALSE(player->PlayAudio(std::shared_ptr<Engine::AudioClip>{}, 1.0f));
    EXPECT_EQ(Sources(), 1u);
    player->PlayMusic("Nothing");
    EXPECT_FALSE(player->Sound()->isPlaying());
}

TEST_F(PlaySoundManagerTest, DestroyAudioRemovesASourceAtOnce) {
    PlaySoundManager* player = MakePlayer();
    const auto source = player->PlayAudio("Effect", 1.0f);
    player->DestroyAudio(source);
    EXPECT_FALSE(source);
    EXPECT_EQ(Sources(), 1u);
    // 100 frames are about 1.67 s, so the moment when the 1.5 s effect would have been removed has
    // passed.
    StepFrames(100);  // its removal routine finds nothing left to remove
    EXPECT_EQ(Sources(), 1u);
    player->DestroyAudio(source);  // again: nothing happens
}

TEST_F(PlaySoundManagerTest, EffectsLeftWhenThePlayerWasSwitchedOffAreRemovedLater) {
    PlaySoundManager* player = MakePlayer();
    const auto source = player->PlayAudio("Effect", 1.0f);
    object->SetActive(false);  // ends the removal routine
    // Two seconds exceed the 1.5 s clip, so the source can only still be there because its removal
    // routine ended with the deactivation.
    StepFrames(120);
    EXPECT_TRUE(source);
    // No frame is stepped before the next check: the leftover source has to go during the
    // reactivation itself.
    object->SetActive(true);
    EXPECT_FALSE(source);
    EXPECT_EQ(Sources(), 1u);

    // Disabling only the component keeps the routines: a playing effect is not cut short.
    const auto playing = player->PlayAudio("Effect", 1.0f);
    player->SetEnabled(false);
    player->SetEnabled(true);
    EXPECT_TRUE(playing);
    StepFrames(100);
    EXPECT_FALSE(playing);
}

TEST_F(PlaySoundManagerTest, ButtonSoundIsTheClickAtFullVolume) {
    PlaySoundManager* player = MakePlayer();
    CommonTools::PlayButtonSound();
    // The music source was added first and sits at index 0, which puts the click at index 1.
    const auto sources = object->GetComponents<AudioSource>();
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_EQ(sources[1]->clip(), player->GetClip("Click"));
    EXPECT_FLOAT_EQ(sources[1]->volume(), 1.0f);

    player->SetSound(false);
    CommonTools::PlayButtonSound();
    // No frame has passed since the first click, so its source is still counted. A second click
    // that got through would make this 3.
    EXPECT_EQ(Sources(), 2u);

    // The object is gone after this line and the fixture's pointer to it dangles, so Sources() can
    // no longer be used.
    Engine::DestroyImmediate(object);
    EXPECT_FALSE(PlaySoundManager::Instance);
    CommonTools::PlayButtonSound();  // no player: nothing, no crash
}

}  // namespace
