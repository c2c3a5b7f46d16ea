/*
 * Each getter passes its own member to one shared helper, which builds the table's facade on the
 * first request and returns the same object afterwards.
 */
#include "game/data/LocalModels/LocalModelManager.h"

namespace Game::LocalModels {
namespace {
template <class M>
M& GetOrCreate(std::unique_ptr<M>& instance) {
    // Building the facade reads the file. The pointer is set even when that read fails, so a
    // failed table is not tried again; ReadSucceeded on the facade tells.
    if (!instance) instance = std::make_unique<M>();
    return *instance;
}
}  // namespace

Model::Shop_ShopModel& LocalModelManager::GetShop_ShopModelInstance() { return GetOrCreate(Shop_ShopModelInstance); }
Model::Turntable_AwardModel& LocalModelManager::GetTurntable_AwardModelInstance() {
    return GetOrCreate(Turntable_AwardModelInstance);
}
Model::VideoReward_ItemModel& LocalModelManager::GetVideoReward_ItemModelInstance() {
    return GetOrCreate(VideoReward_ItemModelInstance);
}
Model::Level_ItemModel& LocalModelManager::GetLevel_ItemModelInstance() { return GetOrCreate(Level_ItemModelInstance); }
Model::ItemTemp_AwardModel& LocalModelManager::GetItemTemp_AwardModelInstance() {
    return GetOrCreate(ItemTemp_AwardModelInstance);
}
Model::VideoReward_GoldModel& LocalModelManager::GetVideoReward_GoldModelInstance() {
    return GetOrCreate(VideoReward_GoldModelInstance);
}

}  // namespace Game::LocalModels
