// The publisher's game-center screen (the Java class com.glimmora.MainActivity) as the
// desktop runs it, registered on the desktop Java bridge under its Java class name:
//
// - isChina(Activity) answers the setting "publisher.isChina" (false when absent);
// - startThisActivity(Activity, int tab, String prompt) does what starting the Android
//   activity does for the game: the screen comes up later, not inside the call. It sends
//   the Java-side message "Open" with "<tab>;<prompt>" to the scene object named
//   MessageTarget, whose receiver (the game's desktop game-center panel) shows the tab,
//   takes the app's focus away while it is open and gives it back when it closes; the
//   two sides share everything else through the preference store, as on Android.
#pragma once

#include <string>

#include "engine/platform/DesktopJavaBridge.h"

namespace Engine {

class DesktopGameCenter final : public DesktopJavaClass {
public:
    static constexpr const char* Class = "com.glimmora.MainActivity";
    static constexpr const char* MessageTarget = "GameCenterActivity";
    static constexpr const char* OpenMessage = "Open";

    DesktopGameCenter();
    const std::string& Name() const override { return name; }

private:
    std::string name = Class;
};

}  // namespace Engine
