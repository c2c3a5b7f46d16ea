// The publisher's Android SDK class as the desktop runs it (registered on the desktop
// Java bridge under its Java class name):
//
// - every log... call appends one JSON line to <user data>/analytics.jsonl:
//       {"event":"Play","type":"logClick","parameters":{...},"time":"2026-05-01T10:00:00.123Z"}
//   "type" is the SDK method, "event" the event's name (the method's name argument, or
//   the method itself when it takes none), "parameters" the other arguments by name
//   plus whatever was put in a Bundle or HashMap argument. The file is opened,
//   appended, flushed and closed per line, so a crash loses nothing already logged.
// - cloud attributes come from <user data>/cloud.json (an object: key -> value; an
//   absent or null key answers the caller's default), over the object the setting
//   "publisher.cloudUrl" names (fetched once per address, at the first query; the local
//   publisher services set it), so the local file can override a served value; cloud
//   files from
//   <user data>/cloud/<name> (a missing file, or a name that is not a plain file name,
//   answers "").
// - isEurope is the setting "publisher.isEurope" (false when absent); the channel id
//   is "publisher.channelId" ("desktop"); the client id is "publisher.clientId" when
//   set, otherwise made once at random and kept in the preference store.
// - the personalised-ads consent is kept in the preference store (no consent until
//   one is given).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/platform/DesktopJavaBridge.h"

namespace Engine {

class DesktopPublisherSdk final : public DesktopJavaClass {
public:
    static constexpr const char* Class = "com.nimbrook.library.NimBrookSDK";
    // Preference keys of the SDK's own storage.
    static constexpr const char* ClientIdKey = "publisher_cid";
    static constexpr const char* ConsentKey = "publisher_personalized_ads";

    DesktopPublisherSdk();
    const std::string& Name() const override { return name; }

    // Where the SDK keeps its files (the current user data folder).
    static std::filesystem::path AnalyticsFile();
    static std::filesystem::path CloudAttributesFile();
    static std::filesystem::path CloudFolder();

    // The text form of one analytics event code of the SDK ("click" for 67262581);
    // the decimal number for an unknown code.
    static std::string EventTypeWord(int code);

private:
    struct Parameter {
        const char* name;
        JavaType type;
    };
    // A log method: `eventArgument` names the argument that is the event's name (-1: none).
    void AddLog(const char* method, std::initializer_list<Parameter> parameters, int eventArgument = -1);
    void Append(const nlohmann::json& line);
    // The served attributes for the current "publisher.cloudUrl" (empty without one).
    const nlohmann::json& RemoteCloudAttributes();

    std::string name = Class;
    std::string remoteCloudUrl;
    nlohmann::json remoteCloud = nlohmann::json::object();
};

}  // namespace Engine
