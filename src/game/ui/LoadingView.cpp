#include "game/ui/LoadingView.h"

#include <algorithm>
#include <memory>
#include <string>

#include "engine/ComponentRegistry.h"
#include "engine/Log.h"
#include "engine/Settings.h"
#include "engine/Template.h"
#include "engine/Time.h"
#include "engine/audio/AudioClip.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Text.h"
#include "game/ads/NimbrookSDK.h"
#include "game/ads/SDKManager.h"
#include "game/core/GameApp.h"
#include "game/core/GameConfigs.h"
#include "game/core/GameContext.h"
#include "game/data/AssetsMgr.h"
#include "game/data/BackgroundPreload.h"
#include "game/data/CommonTools.h"
#include "game/data/PlaySoundManager.h"
#include "game/data/PlayerPrefsTools.h"
#include "game/data/ResourceManager.h"
#include "game/ui/ProcessItem.h"
#include "game/ui/UIManager.h"
#include "game/ui/UIMediator.h"
#include "game/ui/UrlOpener.h"

namespace Game {
namespace {

template <class T>
void ReadReference(Engine::FieldReader& f, std::string_view key, Engine::Ref<T>& target) {
    f.ObjectReference(key, [&target](Engine::GameObject* go) { target = go ? go->GetComponent<T>() : nullptr; });
}

void SetShown(const Engine::Ref<Engine::GameObject>& object, bool shown) {
    if (Engine::GameObject* go = object.Get()) go->SetActive(shown);
}

std::string Format(std::string_view folder, std::string_view name) { return std::string(folder) + std::string(name); }

void OpenSetting(std::string_view key) {
    const std::string url = Engine::Settings::GetString(key);
    if (url.empty()) {
        Engine::Log::Warning("LoadingView: the setting " + std::string(key) + " is empty; nothing to open");
        return;
    }
    UrlOpener::Open(url);
}

}  // namespace

INKBLOOM_REGISTER_COMPONENT(LoadingView, [](LoadingView& c, Engine::FieldReader& f) {
    ReadReference(f, "process", c.process);
    ReadReference(f, "processText", c.processText);
    f.ObjectReference("gdprView", [&c](Engine::GameObject* go) { c.gdprView = go; });
    ReadReference(f, "btnStart", c.btnStart);
    ReadReference(f, "btnUserAgreement", c.btnUserAgreement);
    ReadReference(f, "btnPrivacyPolicy", c.btnPrivacyPolicy);
    ReadReference(f, "lblError", c.lblError);
    c.totalTime = f.Float("totalTime", c.totalTime);
});

Engine::GameObject* LoadingView::CreateInScene() {
    Engine::GameObject* go = Engine::Template::Instantiate(TemplatePath);
    if (!go) return nullptr;  // the template's own error has been logged
    go->SetName("LoadingView");
    return go;
}

void LoadingView::Start() {
    // The loading screen has its own canvas; it follows the layout GameApp chose.
    if (auto* scaler = gameObject()->GetComponent<Engine::CanvasScaler>()) scaler->referenceResolution = GameApp::referenceResolution();

    UIMediator::SetBtnFunc(btnStart.Get(), [this] { OnAccept(); });
    UIMediator::SetBtnFunc(btnUserAgreement.Get(), [this] { OpenUserAgreement(); });
    UIMediator::SetBtnFunc(btnPrivacyPolicy.Get(), [this] { OpenPrivacyPolicy(); });

    res = {{Format(AssetsMgr::MusicPath, AssetsMgr::BGM), ResKind::AudioClip},
           {Format(GameConfigs::ResourcesPath_UI, AssetsMgr::StartView), ResKind::Template}};
    curIndex = 0;
    totalIndex = 2;
    // Decoding starts at once, also behind the consent page.
    BackgroundPreload::QueueAll(GameContext::Current().backgroundLoader);
    if (ProcessItem* bar = process.Get()) bar->gameObject()->SetActive(false);

    if (PlayerPrefsTools::HasKey(PlayerPrefsTools::GDPR)) {
        SetShown(gdprView, false);
        Load();
    } else if (NimbrookSDK::IsEurope()) {
        SetShown(gdprView, true);
    } else {
        Load();
        SetShown(gdprView, false);
    }
}

void LoadingView::OnAccept() {
    CommonTools::PlayButtonSound();
    PlayerPrefsTools::SetData(PlayerPrefsTools::GDPR, 1);
    Load();
}

void LoadingView::OpenUserAgreement() {
    CommonTools::PlayButtonSound();
    OpenSetting(TermsUrlKey);
}

void LoadingView::OpenPrivacyPolicy() {
    CommonTools::PlayButtonSound();
    OpenSetting(PrivacyUrlKey);
}

void LoadingView::Load() {
    SetShown(gdprView, false);
    if (ProcessItem* bar = process.Get()) bar->gameObject()->SetActive(true);

    if (curIndex >= totalIndex || curIndex >= static_cast<int>(res.size())) {
        if (finishing) return;
        finishing = true;
        StartCoroutine(FinalFill());
        return;
    }
    const ResInfo& info = res[static_cast<std::size_t>(curIndex)];
    // The loads finish on the resource host, which may outlive this screen.
    const Engine::Ref<LoadingView> self(this);
    auto next = [self] {
        if (!self) return;
        ++self->curIndex;
        self->Load();
    };
    switch (info.ty) {
        case ResKind::Template:
            ResourceManager::LoadAsync<Engine::Template>(
                info.path, [next](const std::string&, ResourceManager::Handle<Engine::Template>) { next(); });
            break;
        case ResKind::AudioClip:
            StartCoroutine(LoadClipWhenDecoded(info.path, next));
            break;
        case ResKind::Other:
            Engine::Log::Error("LoadingView: " + info.path + " is of a kind the loading screen cannot preload");
            break;
    }
}

Engine::Coroutine LoadingView::LoadClipWhenDecoded(std::string path, std::function<void()> next) {
    // The music decodes on the worker: frames go on while the bar fills the share it may
    // show for this step, rather than one loading frame waiting for it. Once the bar is
    // there the load below waits for the rest of the decode, so the loading takes as many
    // frames on any machine (scripted runs count frames; at 60 frames a second the music
    // is long decoded by then).
    while (Engine::AudioClip::IsQueued(path) && nowTime < StepShare()) {
        GameContext::Current().backgroundLoader.Poll();
        if (Engine::AudioClip::IsQueued(path)) co_await Engine::NextFrame();
    }
    ResourceManager::LoadAsync<Engine::AudioClip>(
        path, [next](const std::string&, ResourceManager::Handle<Engine::AudioClip>) { next(); });
}

float LoadingView::StepShare() const {
    return totalIndex > 0 ? totalTime * static_cast<float>(curIndex + 1) / static_cast<float>(totalIndex) : totalTime;
}

void LoadingView::Update() {
    if (isEnd) return;
    // While resource curIndex loads the bar may show at most its share.
    nowTime = std::clamp(nowTime + Engine::Time::deltaTime, 0.0f, std::max(StepShare(), 0.0f));
    RefreshProcess();
}

void LoadingView::RefreshProcess() {
    const float value = totalTime > 0 ? std::clamp(nowTime / totalTime, 0.0f, 1.0f) : 1.0f;
    if (ProcessItem* bar = process.Get()) bar->SetValue(value);
    if (Engine::Text* label = processText.Get()) label->SetText(std::to_string(static_cast<int>(value * 100.0f)) + "%");
}

Engine::Coroutine LoadingView::FinalFill() {
    co_await Engine::NextFrame();
    isEnd = true;
    while (nowTime < totalTime) {
        nowTime += Engine::Time::deltaTime;
        RefreshProcess();
        co_await Engine::NextFrame();
    }
    if (Engine::Text* label = processText.Get()) label->SetText("100%");
    co_await Engine::NextFrame();
    Finish();
}

void LoadingView::Finish() {
    if (Engine::Camera* camera = Engine::Camera::main()) camera->orthographicSize = GameApp::orthographicSize();
    if (PlaySoundManager* sound = PlaySoundManager::Instance.Get()) sound->PlayMusic(AssetsMgr::BGM);
    UIManager* ui = UIManager::Instance();
    const bool opened = ui && ui->OpenUI(AssetsMgr::StartView, GameConfigs::ResourcesPath_UI);
    // Asked before the screen switches itself off, which ends this routine.
    if (SDKManager* sdk = SDKManager::Instance()) sdk->LoadBannerAd();
    if (!opened) {
        // Nothing would be left on the screen: the loading screen stays and says why.
        ShowStartFailed();
        return;
    }
    gameObject()->SetActive(false);
}

void LoadingView::ShowStartFailed() {
    startFailed = true;
    Engine::Log::Error("LoadingView: the start view could not be opened; the loading screen stays with an error message");
    Engine::Text* label = lblError.Get();
    if (label) {
        if (ProcessItem* bar = process.Get()) bar->gameObject()->SetActive(false);
    } else {
        label = processText.Get();
    }
    if (!label) return;
    label->SetText(std::string(StartFailedText));
    label->gameObject()->SetActive(true);
}

}  // namespace Game
