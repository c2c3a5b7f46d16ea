/*
 * Decides at creation whether a promotion video is due and, if one is, plays it with a banner and
 * a store link. Awake hides the screen, checks the remote switch and the stored countdown, then
 * picks a cached video and starts two independent loads: the banner from the network and the
 * player's preparation. The screen appears on the player's completion event, without waiting for
 * the banner. Both buttons end in OpenPlayStore, which destroys the object.
 */
#include "game/promotion/InterstitialVideoController.h"

#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <random>

#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Log.h"
#include "engine/net/WebRequest.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/video/VideoPlayer.h"
#include "game/ads/NimbrookSDK.h"
#include "game/data/CommonTools.h"
#include "game/data/PlayerPrefsTools.h"
#include "game/promotion/ClickHelper.h"
#include "game/promotion/VideoResourceManager.h"
#include "game/services/FeedbackUpload.h"
#include "game/ui/UrlOpener.h"

namespace Game {
namespace {

constexpr double BannerTimeoutSeconds = 30;

// An empty string counts as blank too, since all_of is true over no characters. The unsigned char
// parameter matters: isspace is undefined for the negative values a plain char can hold.
bool IsBlank(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char ch) { return std::isspace(ch) != 0; });
}

// A PNG picture from a download; nothing for anything else or a picture too large.
std::shared_ptr<Engine::Sprite> DecodeBanner(const std::string& bytes) {
    // An empty download ends here, because SDL makes no stream over zero bytes.
    SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!stream) return nullptr;
    // The 1 hands the stream over to SDL_image, which closes it even when decoding fails, so only
    // the surface is left to free.
    SDL_Surface* surface = IMG_LoadTyped_RW(stream, 1, "PNG");
    if (!surface) return nullptr;
    std::shared_ptr<Engine::Sprite> sprite;
    if (surface->w <= InterstitialVideoController::MaxBannerSide && surface->h <= InterstitialVideoController::MaxBannerSide) {
        sprite = Engine::Sprite::Create(Engine::Texture::FromSurface(surface, "promotion banner"));
    }
    SDL_FreeSurface(surface);
    return sprite;
}

}  // namespace

INKBLOOM_REGISTER_COMPONENT(InterstitialVideoController, [](InterstitialVideoController& c, Engine::FieldReader& f) {
    f.ObjectReference("interstitialVideoPlayer", [&c](Engine::GameObject* go) {
        c.interstitialVideoPlayer = go ? go->GetComponent<Engine::VideoPlayer>() : nullptr;
    });
    f.ObjectReference("imageBanner", [&c](Engine::GameObject* go) {
        c.imageBanner = go ? go->GetComponent<Engine::Image>() : nullptr;
    });
    f.ObjectReference("screen", [&c](Engine::GameObject* go) { c.screen = go; });
    f.ObjectReference("btnOpenStore", [&c](Engine::GameObject* go) {
        c.btnOpenStore = go ? go->GetComponent<Engine::Button>() : nullptr;
    });
    f.ObjectReference("btnClose", [&c](Engine::GameObject* go) {
        c.btnClose = go ? go->GetComponent<Engine::Button>() : nullptr;
    });
});

// Stores the remote value only while the key is missing, so a later remote change does not restart
// the countdown. The result depends on the remote value alone, not on the count left.
bool InterstitialVideoController::Enable() {
    const int value = NimbrookSDK::GetCloudAttributeValue(NIMBROOK_GAMECENTER_GAME_SCREEN_TIMES, 0);
    if (value > 0 && !PlayerPrefsTools::HasKey(PlayerPrefsTools::LeftTimesToShowInterstitialVideo)) {
        PlayerPrefsTools::SetData(PlayerPrefsTools::LeftTimesToShowInterstitialVideo, value);
    }
    return value > 0;
}

bool InterstitialVideoController::IsShowing() const {
    const Engine::GameObject* shown = screen.Get();
    return shown && shown->ActiveSelf();
}

void InterstitialVideoController::Awake() {
    if (Engine::GameObject* shown = screen.Get()) shown->SetActive(false);
    if (Engine::Button* open = btnOpenStore.Get()) openListener = open->onClick.AddListener([this] { OpenPlayStore(true); });
    if (Engine::Button* close = btnClose.Get()) closeListener = close->onClick.AddListener([this] { OpenPlayStore(false); });

    if (!Enable()) {
        Engine::Destroy(gameObject());
        return;
    }
    // With a stored 2, the first creation leaves 1 and the second leaves 0; both stop here with
    // the object alive and its screen hidden. The third finds 0 and goes on to a video.
    const int left = PlayerPrefsTools::GetInt(PlayerPrefsTools::LeftTimesToShowInterstitialVideo, 0);
    if (left > 0) {
        PlayerPrefsTools::SetData(PlayerPrefsTools::LeftTimesToShowInterstitialVideo, left - 1);
        return;
    }
    VideoResourceManager::Init();
    VideoDataMap& videos = VideoResourceManager::Videos();
    // Must come before the pick: the bounds are inclusive, and with no entries Size() - 1 would
    // wrap round to a huge index. The count is left alone, so the next creation tries again.
    if (videos.Empty()) return;
    std::uniform_int_distribution<std::size_t> pick(0, videos.Size() - 1);
    const VideoData* entry = videos.Find(videos.KeyAt(pick(CommonTools::Random())));
    if (!entry) return;
    _storeUrl = entry->pkg_url;
    Engine::VideoPlayer* player = interstitialVideoPlayer.Get();
    if (IsBlank(entry->video_file_path) || !player) {
        Engine::Destroy(gameObject());
        return;
    }
    LoadBanner(entry->image_url);
    // Only our own cache files are read through file://.
    player->url = "file://" + entry->video_file_path;
    player->isLooping = true;
    // Attached before Prepare, so the completion cannot come ahead of its listener.
    prepareListener = player->prepareCompleted.Add([this](Engine::VideoPlayer&) { OnPrepared(); });
    player->Prepare();
}

// A creation that gets as far as a video changes the count only here, so a preparation that never
// completes leaves it as it was. The count runs on from 0 to -1, -2 and so on, which Awake still
// treats as due.
void InterstitialVideoController::OnPrepared() {
    const int left = PlayerPrefsTools::GetInt(PlayerPrefsTools::LeftTimesToShowInterstitialVideo, 0);
    PlayerPrefsTools::SetData(PlayerPrefsTools::LeftTimesToShowInterstitialVideo, left - 1);
    ClickHelper::LogInterstitialVideoShow();
    if (Engine::VideoPlayer* player = interstitialVideoPlayer.Get()) player->Play();
    if (Engine::GameObject* shown = screen.Get()) shown->SetActive(true);
}

void InterstitialVideoController::LoadBanner(const std::string& url) {
    if (url.empty()) return;
    if (!UrlOpener::IsWebAddress(url)) {
        Engine::Log::Info("InterstitialVideoController: a banner address that is not http or https was skipped");
        return;
    }
    // The callback holds a reference to the image and not to this component, because the video may
    // be closed before the reply arrives.
    const Engine::Ref<Engine::Image> banner = imageBanner;
    auto request = Engine::WebRequest::Get(url);
    request->SetTimeout(BannerTimeoutSeconds).OnComplete([banner](Engine::WebRequest& done) {
        if (done.Result() != Engine::WebResult::Success) {
            Engine::Log::Info(std::string("InterstitialVideoController: banner not loaded: ") + Engine::ToString(done.Result()));
            return;
        }
        Engine::Image* image = banner.Get();
        if (!image) return;
        // A picture that cannot be decoded or is too large leaves the image's present sprite in
        // place.
        if (auto sprite = DecodeBanner(done.Text())) image->sprite = std::move(sprite);
    });
    request->Send();
}

void InterstitialVideoController::OpenPlayStore(bool openStore) {
    // The click is logged only when there is a link to open; without one, the open button just
    // closes the video.
    if (openStore && !_storeUrl.empty()) {
        ClickHelper::LogInterstitialVideoClick();
        RateSystem::OpenStorePage(_storeUrl);
    }
    Engine::Destroy(gameObject());
}

void InterstitialVideoController::OnDestroy() {
    // These listeners capture this, so they must not stay attached once the component is gone.
    if (Engine::VideoPlayer* player = interstitialVideoPlayer.Get()) player->prepareCompleted.Remove(prepareListener);
    if (Engine::Button* open = btnOpenStore.Get()) open->onClick.RemoveListener(openListener);
    if (Engine::Button* close = btnClose.Get()) close->onClick.RemoveListener(closeListener);
}

}  // namespace Game
