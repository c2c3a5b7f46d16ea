// What the loading screen gives the background loader: the music first (so no loading
// frame stalls decoding it), then the pictures named in the templates of the views the
// start menu opens later (shop, wheel, level list, play and score views and their
// cells) and the sounds of play. Each is decoded on the worker and handed over on the
// main thread before its first use, or waited for alone by that use.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "game/data/AssetsMgr.h"

namespace Engine {
class BackgroundLoader;
}

namespace Game {

class BackgroundPreload {
public:
    static constexpr std::array<std::string_view, 12> Templates = {
        "Prefabs/UI/ShopView",        "Prefabs/UI/TurntableView",       "Prefabs/UI/LevelView",
        "Prefabs/UI/PlayView",        "Prefabs/UI/ScoreView",           "Prefabs/UI/GetGoldView",
        "Prefabs/UI/UIItem/FlowerItem", "Prefabs/UI/UIItem/PenItem",    "Prefabs/UI/UIItem/WaterItem",
        "Prefabs/UI/UIItem/LevelItem", "Prefabs/UI/UIItem/LevelRow",    "Prefabs/UI/UIItem/TurntableRewardItem"};
    static constexpr std::array<std::string_view, 7> Sounds = {AssetsMgr::BGM,         AssetsMgr::Click,
                                                               AssetsMgr::PackFull,    AssetsMgr::LevelPassed,
                                                               AssetsMgr::GetCrown,    AssetsMgr::PaintBrush,
                                                               AssetsMgr::Water};

    // The picture paths a template names ("Texture/..." strings), each once, in the order
    // found; none for a template that is missing or does not parse (its view says so
    // when it opens).
    static std::vector<std::string> PicturesOf(std::string_view templatePath);
    // The same for a template's file; logs nothing and reads no shared setting, so the
    // worker may call it.
    static std::vector<std::string> PicturesIn(const std::filesystem::path& file);
    // Queues the sounds (the music first) and a read of the templates, whose hand-over
    // queues their pictures. `loader` must outlive that hand-over (the game context's does).
    static void QueueAll(Engine::BackgroundLoader& loader);
};

}  // namespace Game
