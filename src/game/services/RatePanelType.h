// The two pages of the rate panel.
#pragma once

namespace RateSystem {

enum class RatePanelType { RatePanel = 0, Suggestion = 1 };

}  // namespace RateSystem
