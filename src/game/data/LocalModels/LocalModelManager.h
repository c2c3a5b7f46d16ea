// Holds the facade of each table the game uses, created (and so loaded) on first request
// and kept for the rest of the run.
#pragma once

#include <memory>

#include "game/data/LocalModels/Model.h"

namespace Game::LocalModels {

class LocalModelManager {
public:
    Model::Shop_ShopModel& GetShop_ShopModelInstance();
    Model::Turntable_AwardModel& GetTurntable_AwardModelInstance();
    Model::VideoReward_ItemModel& GetVideoReward_ItemModelInstance();
    Model::Level_ItemModel& GetLevel_ItemModelInstance();
    Model::ItemTemp_AwardModel& GetItemTemp_AwardModelInstance();
    Model::VideoReward_GoldModel& GetVideoReward_GoldModelInstance();

private:
    std::unique_ptr<Model::Shop_ShopModel> Shop_ShopModelInstance;
    std::unique_ptr<Model::Turntable_AwardModel> Turntable_AwardModelInstance;
    std::unique_ptr<Model::VideoReward_ItemModel> VideoReward_ItemModelInstance;
    std::unique_ptr<Model::Level_ItemModel> Level_ItemModelInstance;
    std::unique_ptr<Model::ItemTemp_AwardModel> ItemTemp_AwardModelInstance;
    std::unique_ptr<Model::VideoReward_GoldModel> VideoReward_GoldModelInstance;
};

}  // namespace Game::LocalModels
