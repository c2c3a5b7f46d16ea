// The block of device and app parameters sent with every feedback, ciphered with the
// key shared with the feedback service. The device facts come through the Java bridge
// (the publisher SDK's client id, android.os.Build.MANUFACTURER, java.util.Locale), the
// rest from the engine's device facts, the bundle version and the settings.
#pragma once

#include <optional>
#include <string>

namespace RateSystem {

class FeedbackParamUtil {
public:
    // Every parameter the service knows, in the order they are written; the ones the
    // game has no value for (channel_id, sdk, network, width, height, densityDpi,
    // network_int) are left out of the text.
    enum class ParamKey {
        client_id = 0,
        product_id,
        channel_id,
        version_code,
        version_name,
        mode,
        manufacturer,
        sdk,
        os,
        network,
        country_code,
        locale,
        pkg,
        width,
        height,
        densityDpi,
        network_int
    };

    // "clientId=..&pid=..&versionCode=..&versionName=..&model=..&manufacturer=..&os=..
    // &ccode=..&locale=..&packageName=..", values not escaped; nullopt when the client
    // id cannot be obtained (no publisher SDK, a Java failure, an empty id).
    static std::optional<std::string> ParameterText(int pid);
    // ParameterText ciphered with the setting "feedback.cipherKey" and then UrlEncode'd;
    // nullopt when there is no client id or the key cannot cipher (logged, the key never).
    static std::optional<std::string> GetCommonCode(int pid);
};

}  // namespace RateSystem
