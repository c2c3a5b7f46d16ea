/*
 * Turns a Java method name and its text argument into a call on one live component. Start claims
 * the shared self reference, or removes a duplicate object, and OnDestroy gives the reference up.
 * OnJavaMessage picks the handler by name; ProvideContent and FailedContent log their argument.
 */
#include "game/ads/NSDKMessage.h"

#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"

namespace Game {

INKBLOOM_REGISTER_COMPONENT(NSDKMessage, nullptr);

void NSDKMessage::Start() {
    // A later instance destroys its own object and leaves self alone, so the first receiver stays
    // in place when its scene loads again.
    if (self && self.Get() != this) {
        Engine::Destroy(gameObject());
        return;
    }
    gameObject()->SetSurvivesSceneChange(true);
    self = this;
}

void NSDKMessage::OnDestroy() {
    // Only the holder clears self, so the end of a duplicate does not unregister the live
    // receiver.
    if (self.Get() == this) self.Reset();
}

bool NSDKMessage::OnJavaMessage(std::string_view method, const std::string& argument) {
    // The match is exact, case included: "buy" reaches no handler and gives false.
    if (method == "Buy") Buy(argument);
    else if (method == "ToRestoreBuy") ToRestoreBuy();
    else if (method == "RestoreFinished") RestoreFinished(argument);
    else if (method == "RestoreFail") RestoreFail(argument);
    else if (method == "ProvideContent") ProvideContent(argument);
    else if (method == "OnSuccess") OnSuccess();
    else if (method == "FailedContent") FailedContent(argument);
    else if (method == "OnFail") OnFail();
    else if (method == "RetoreSucess") RetoreSucess(argument);
    else return false;
    return true;
}

void NSDKMessage::Buy(const std::string&) {}
void NSDKMessage::ToRestoreBuy() {}
void NSDKMessage::RestoreFinished(const std::string&) {}
void NSDKMessage::RestoreFail(const std::string&) {}
void NSDKMessage::ProvideContent(const std::string& v) { Engine::Log::Info("success = " + v); }
void NSDKMessage::OnSuccess() {}
void NSDKMessage::FailedContent(const std::string& v) { Engine::Log::Info("fail = " + v); }
void NSDKMessage::OnFail() {}
void NSDKMessage::RetoreSucess(const std::string&) {}

}  // namespace Game
