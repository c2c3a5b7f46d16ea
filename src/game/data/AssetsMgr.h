// Resource folders and the names of the view templates, in one place.
#pragma once

#include <string_view>

namespace Game {

struct AssetsMgr {
    // Folders under the resource root.
    static constexpr std::string_view UIPath = "Prefabs/UI/";
    static constexpr std::string_view UIItemPath = "Prefabs/UI/UIItem/";
    static constexpr std::string_view MusicPath = "Music/";
    static constexpr std::string_view TexturePath = "Texture/";
    static constexpr std::string_view ExcelDataPath = "Pack/ExcelData/";

    // View templates under UIPath, each named by its view class.
    static constexpr std::string_view StartView = "StartView";
    static constexpr std::string_view LevelView = "LevelView";
    static constexpr std::string_view PlayView = "PlayView";
    static constexpr std::string_view ScoreView = "ScoreView";
    static constexpr std::string_view StarUpView = "StarUpView";
    static constexpr std::string_view ShopView = "ShopView";
    static constexpr std::string_view GetGoldView = "GetGoldView";
    static constexpr std::string_view TurntableView = "TurntableView";

    // The sounds under MusicPath.
    static constexpr std::string_view BGM = "BGM";
    static constexpr std::string_view Click = "Click";
    static constexpr std::string_view PackFull = "PackFull";
    static constexpr std::string_view LevelPassed = "LevelPassed";
    static constexpr std::string_view GetCrown = "GetCrown";
    static constexpr std::string_view PaintBrush = "PaintBrush";
    static constexpr std::string_view Water = "water";
};

}  // namespace Game
