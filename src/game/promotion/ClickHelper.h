// The analytics events of the promotion videos, on the publisher SDK's event channel:
// a show and a click for the embedded video of the start menu and for the full-screen
// interstitial video, all under the name "nimbrook_game_video_recommend".
#pragma once

namespace Game {

class ClickHelper {
public:
    static constexpr const char* VideoRecommendName = "nimbrook_game_video_recommend";
    static constexpr const char* EmbeddedVideoType = "embedded_video";
    static constexpr const char* InterstitialVideoType = "interstitial_video";

    static void LogEmbeddedVideoShow();
    static void LogInterstitialVideoShow();
    static void LogEmbeddedVideoClick();
    static void LogInterstitialVideoClick();
};

}  // namespace Game
