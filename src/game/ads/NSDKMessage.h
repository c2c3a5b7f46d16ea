// Receives the messages the publisher SDK's Java side sends back by method name. Sits
// on the scene object named "NSDKMessage", which the Java side addresses.
#pragma once

#include <string>
#include <string_view>

#include "engine/Component.h"
#include "engine/platform/JavaBridge.h"

namespace Game {

class NSDKMessage : public Engine::Component, public Engine::IJavaMessageReceiver {
public:
    static constexpr const char* ObjectName = "NSDKMessage";
    static NSDKMessage* instance() { return self.Get(); }

    void Start() override;
    void OnDestroy() override;
    bool OnJavaMessage(std::string_view method, const std::string& argument) override;

    void Buy(const std::string& productId);
    void ToRestoreBuy();
    void RestoreFinished(const std::string& v);
    void RestoreFail(const std::string& v);
    void ProvideContent(const std::string& v);
    void OnSuccess();
    void FailedContent(const std::string& v);
    void OnFail();
    void RetoreSucess(const std::string& v);

    std::string TypeName() const override { return "NSDKMessage"; }

private:
    static inline Engine::Ref<NSDKMessage> self;
};

}  // namespace Game
