// The loading screen shown at launch, in the scene from the start on its own canvas
// above the views ("Prefabs/UI/LoadingView"). When it starts:
//
//   "GDPR" stored            -> preload
//   else player in Europe    -> consent page; its accept button stores "GDPR" = 1, preloads
//   else                     -> preload
//
// The preload loads the music "Music/BGM" and the start view's template one after the
// other through the resource cache; first it queues on the background loader the music
// and what the start menu does not need (BackgroundPreload), and the music's step waits
// frames for its decode. The bar never runs ahead of the loading: it takes at
// least totalTime seconds from 0 to 100% and shows at most (curIndex + 1) / totalIndex of
// it while resource curIndex loads. Once both are in, it fills up, and then the game
// camera gets its configured size, the music starts, the start view opens, a banner is
// asked for and the loading screen goes away. A start view that cannot be opened (its
// template missing or broken) leaves the loading screen up with an apology in place of
// the bar ("lblError") and one error line in the log, never an empty screen.
//
// The consent page's two other buttons open the legal documents, whose addresses are the
// settings "legal.termsUrl" (user agreement) and "legal.privacyUrl" (privacy policy).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Coroutine.h"
#include "engine/GameObject.h"
#include "engine/Object.h"

namespace Engine {
class Button;
class Text;
}  // namespace Engine

namespace Game {

class ProcessItem;

class LoadingView : public Engine::Component {
public:
    static constexpr std::string_view TemplatePath = "Prefabs/UI/LoadingView";
    static constexpr std::string_view PrivacyUrlKey = "legal.privacyUrl";
    static constexpr std::string_view TermsUrlKey = "legal.termsUrl";
    // Shown when the start view cannot be opened.
    static constexpr std::string_view StartFailedText = "Sorry, the menu could not be opened.\nPlease restart the game.";

    enum class ResKind { Template, AudioClip, Other };
    struct ResInfo {
        std::string path;
        ResKind ty = ResKind::Other;
    };

    // --- set on the template ---
    Engine::Ref<ProcessItem> process;
    Engine::Ref<Engine::Text> processText;
    Engine::Ref<Engine::GameObject> gdprView;
    Engine::Ref<Engine::Button> btnStart;
    Engine::Ref<Engine::Button> btnUserAgreement;
    Engine::Ref<Engine::Button> btnPrivacyPolicy;
    // Hidden until the start view fails to open (the percentage label stands in without it).
    Engine::Ref<Engine::Text> lblError;
    float totalTime = 1;

    // --- state ---
    float nowTime = 0;
    bool isEnd = false;
    std::vector<ResInfo> res;
    int curIndex = 0;
    int totalIndex = 0;

    // Puts the loading screen into the active scene (at the scene's start).
    static Engine::GameObject* CreateInScene();

    // One loading step: the next resource, or the final fill once all are loaded.
    void Load();
    // The consent page's accept button.
    void OnAccept();
    void OpenUserAgreement();
    void OpenPrivacyPolicy();

    // Whether the final fill has been started (it runs once).
    bool IsFinishing() const { return finishing; }
    // The start view could not be opened: the loading screen stays and says so.
    bool StartFailed() const { return startFailed; }

    void Start() override;
    void Update() override;

private:
    void RefreshProcess();
    Engine::Coroutine FinalFill();
    Engine::Coroutine LoadClipWhenDecoded(std::string path, std::function<void()> next);
    // The most of totalTime the bar may show while resource curIndex loads.
    float StepShare() const;
    void Finish();
    void ShowStartFailed();

    bool finishing = false;
    bool startFailed = false;
};

}  // namespace Game
