/*
 * Builds the show and click events for both kinds of video. The public methods only choose the
 * type string; the two helpers add the shared name and send the event.
 */
#include "game/promotion/ClickHelper.h"

#include <string>

#include "game/ads/Hashtable.h"
#include "game/ads/NimbrookSDK.h"

namespace Game {
namespace {

void LogShow(const char* type) {
    NimbrookSDK::LogEvent(NimbrookSDK::TRKEX_SHOW,
                          Hashtable{{NimbrookSDK::TRKEX_SHOW_NAME_STRING, std::string(ClickHelper::VideoRecommendName)},
                                    {NimbrookSDK::TRKEX_SHOW_TYPE_STRING, std::string(type)}});
}

// Clicks use their own event and parameter keys, not those of LogShow, so a change to the
// parameters of one has to be repeated in the other.
void LogClick(const char* type) {
    NimbrookSDK::LogEvent(NimbrookSDK::TRKEX_CLICK,
                          Hashtable{{NimbrookSDK::TRKEX_CLICK_NAME_STRING, std::string(ClickHelper::VideoRecommendName)},
                                    {NimbrookSDK::TRKEX_CLICK_TYPE_STRING, std::string(type)}});
}

}  // namespace

void ClickHelper::LogEmbeddedVideoShow() { LogShow(EmbeddedVideoType); }
void ClickHelper::LogInterstitialVideoShow() { LogShow(InterstitialVideoType); }
void ClickHelper::LogEmbeddedVideoClick() { LogClick(EmbeddedVideoType); }
void ClickHelper::LogInterstitialVideoClick() { LogClick(InterstitialVideoType); }

}  // namespace Game
