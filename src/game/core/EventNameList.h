// Every event name the game publishes. Each constant's text is its own name, so a
// name seen in the log can be found in the code. All of them travel on the trigger
// channel; the argument each one carries is noted beside it.
#pragma once

#include <array>
#include <string_view>

namespace Game {

struct EventNameList {
    // Placeholder for "no event"; nobody publishes or listens to it.
    static constexpr std::string_view eEventNone = "eEventNone";
    // GameState: the state the flow controller should switch to.
    static constexpr std::string_view Event_RefreshGameState = "Event_RefreshGameState";
    // bool true: the emitters start pouring and the cups and drops start moving.
    static constexpr std::string_view Event_StartGeneratorFlowObj = "Event_StartGeneratorFlowObj";
    // float: length just added to the line being drawn.
    static constexpr std::string_view Event_OnDrawingLine = "Event_OnDrawingLine";
    // Vector2: touch point in the UI canvas's local coordinates.
    static constexpr std::string_view Event_StartTouch = "Event_StartTouch";
    // Vector2, as above.
    static constexpr std::string_view Event_TouchPosition = "Event_TouchPosition";
    // Empty from the line drawer, bool from hint playback: listeners must not read it.
    static constexpr std::string_view Event_EndTouch = "Event_EndTouch";
    // float: rotation step of the pen picture.
    static constexpr std::string_view Event_RotatePaint = "Event_RotatePaint";
    // bool: show or hide the animated finger hint.
    static constexpr std::string_view Event_OnShowPromptFinger = "Event_OnShowPromptFinger";
    // VideoCallBack: only Reward is published; every open view grants its reward.
    static constexpr std::string_view OnViewVideo = "OnViewVideo";
    // int: level number whose record changed.
    static constexpr std::string_view Event_RefreshLevelItem = "Event_RefreshLevelItem";
    // ItemTempType: the kind whose shop list needs refreshing.
    static constexpr std::string_view Event_SelectItemID = "Event_SelectItemID";
    // std::string: the chosen water colour as hexadecimal digits.
    static constexpr std::string_view Event_SelectWaterColorChange = "Event_SelectWaterColorChange";
    // int: the new gold balance.
    static constexpr std::string_view Event_GoldChange = "Event_GoldChange";

    static constexpr std::array<std::string_view, 14> All = {
        eEventNone,          Event_RefreshGameState,   Event_StartGeneratorFlowObj, Event_OnDrawingLine,
        Event_StartTouch,    Event_TouchPosition,      Event_EndTouch,              Event_RotatePaint,
        Event_OnShowPromptFinger, OnViewVideo,         Event_RefreshLevelItem,      Event_SelectItemID,
        Event_SelectWaterColorChange, Event_GoldChange,
    };
};

}  // namespace Game
