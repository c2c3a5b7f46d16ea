/*
 * Fills the static method table that the inherited CallStatic searches: one entry reads a setting
 * at each call, the other sends a message and returns at once.
 */
#include "engine/platform/DesktopGameCenter.h"

#include "engine/Settings.h"

namespace Engine {

DesktopGameCenter::DesktopGameCenter() {
    staticMethods.push_back({"isChina", {JavaType::Object}, JavaType::Boolean, [](const JavaArgs&) {
                                 return JavaValue::Boolean(Settings::GetBool("publisher.isChina", false));
                             }});
    staticMethods.push_back({"startThisActivity", {JavaType::Object, JavaType::Int, JavaType::String}, JavaType::Void,
                             [](const JavaArgs& args) {
                                 // A null prompt becomes empty text: tab 2 without one sends "2;".
                                 // The first ';' ends the tab, even if the prompt holds another.
                                 const std::string* prompt = args[2].AsString();
                                 JavaBridge::SendMessage(MessageTarget, OpenMessage,
                                                         std::to_string(args[1].AsInt()) + ";" + (prompt ? *prompt : ""));
                                 return JavaValue();
                             }});
}

}  // namespace Engine
