// The remote-settings document the local services hand out: the interstitial pacing the
// game ships with (tools/services/remote-settings.json, built into the server so it
// serves the same document wherever it runs).
#pragma once

#include <string_view>

namespace Services {

std::string_view ShippedRemoteSettings();

}  // namespace Services
