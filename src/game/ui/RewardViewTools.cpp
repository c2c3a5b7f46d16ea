/*
 * Stateless helpers that the reward views call to load pictures, replay tweens, play sounds and
 * look up the played level or the root canvas. They fetch the managers they need at call time and
 * cover a missing object with a null check or a fallback.
 */
#include "game/ui/RewardViewTools.h"

#include <memory>

#include "engine/Log.h"
#include "engine/Transform.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "engine/ui/UITween.h"
#include "game/core/GameControl.h"
#include "game/core/GameTypes.h"
#include "game/data/AssetsMgr.h"
#include "game/data/DataModuleManager.h"
#include "game/data/LevelDataModule.h"
#include "game/data/PlaySoundManager.h"
#include "game/data/ResourceManager.h"
#include "game/ui/UIManager.h"

namespace Game {

bool RewardViewTools::ShowIcon(Engine::Image* image, std::string_view iconName) {
    if (!image) return false;
    image->color = Engine::Color::White();
    // The icon name is appended as it stands: "Flower_Tulip" becomes "Texture/Flower_Tulip", and
    // the warning and the placeholder use that same full path.
    const std::string path = std::string(AssetsMgr::TexturePath) + std::string(iconName);
    if (auto texture = ResourceManager::Load<Engine::Texture>(path)) {
        image->sprite = Engine::Sprite::Create(std::move(texture));
        return true;
    }
    Engine::Log::Warning("Reward picture not found: " + path);
    image->SetSprite(path);  // the placeholder
    return false;
}

void RewardViewTools::ReplayActiveTweens(Engine::GameObject* root) {
    if (!root) return;
    // Elements hidden at this moment are not reached, so a caller must settle what is visible
    // first.
    for (Engine::UITween* tween : root->GetComponentsInChildren<Engine::UITween>()) {
        tween->SetEnabled(true);
        tween->ResetToBeginning();
    }
}

void RewardViewTools::PlaySound(std::string_view audioName) {
    if (PlaySoundManager* player = PlaySoundManager::Instance.Get()) player->PlayAudio(audioName, 1.0f);
}

bool RewardViewTools::IsVideoReward(const EventData& data) {
    // An argument holding a VideoCallBack is decided here; the int form is tried only when there
    // is no such code.
    if (const auto* code = data.TryGet<VideoCallBack>()) return *code == VideoCallBack::Reward;
    if (const auto* number = data.TryGet<int>()) return *number == static_cast<int>(VideoCallBack::Reward);
    return false;
}

int RewardViewTools::PlayedLevel() {
    if (GameControl::HasInstance()) return GameControl::Instance()->PlayedLevel();
    const auto levels = DataModuleManager::Instance().GetDataModule<LevelDataModule>();
    return levels ? levels->NowSelectLevel() : 0;
}

Engine::Transform* RewardViewTools::RootCanvas(std::string_view who) {
    Engine::GameObject* root = UIManager::Instance()->root();
    if (!root) {
        Engine::Log::Warning(std::string(who) + ": no root canvas named Canvas");
        return nullptr;
    }
    return root->transform();
}

}  // namespace Game
