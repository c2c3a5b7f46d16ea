/*
 * Answers the game's reads of device facts: static fields by name in DesktopBuild::GetStatic, the
 * locale through method tables. DesktopLocale fills its table with getDefault; a call of it builds
 * a DesktopLocaleObject, whose own two methods then answer from captured texts.
 */
#include "engine/platform/DesktopDeviceClasses.h"

#include "engine/platform/Device.h"

namespace Engine {

JavaValue DesktopBuild::GetStatic(std::string_view field, JavaType type) {
    std::string value;
    if (field == "MANUFACTURER") {
        value = Device::Manufacturer();
    } else if (field == "MODEL") {
        value = Device::Model();
    } else {
        // The base class throws for an unknown field, so the type check below is reached only for
        // the two fields above.
        return DesktopJavaClass::GetStatic(field, type);
    }
    if (type != JavaType::String) {
        throw JavaBridgeError("NoSuchFieldError: " + name + "." + std::string(field) + " is a String, not " +
                              JavaTypeName(type));
    }
    return JavaValue::String(std::move(value));
}

DesktopLocaleObject::DesktopLocaleObject(std::string language, std::string country)
    : DesktopJavaObject(DesktopLocale::Class) {
    // The lambda owns its text, so this object keeps its answer when Device::Locale() later
    // changes.
    methods.push_back({"getLanguage", {}, JavaType::String,
                       [language = std::move(language)](const JavaArgs&) { return JavaValue::String(language); }});
    methods.push_back({"getCountry", {}, JavaType::String,
                       [country = std::move(country)](const JavaArgs&) { return JavaValue::String(country); }});
}

DesktopLocale::DesktopLocale() {
    staticMethods.push_back({"getDefault", {}, JavaType::Object, [](const JavaArgs&) {
                                 // Read at each call: a settings change shows at once.
                                 const DeviceLocale locale = Device::Locale();
                                 // Only an empty language falls back; an empty country is passed
                                 // on unchanged.
                                 std::string language = locale.language.empty() ? Device::SystemLanguage()
                                                                                : locale.language;
                                 return JavaValue::Object(
                                     std::make_shared<DesktopLocaleObject>(std::move(language), locale.country));
                             }});
}

}  // namespace Engine
