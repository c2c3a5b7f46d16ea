// Compares two template documents field by field: the same keys, the same lists, the
// same texts, numbers equal within `tolerance`. Each difference is one line,
// "children[Cup].components[0].succeedNum: 15 against 18"; none means equivalent.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace Tiledconv {

std::vector<std::string> CompareTemplates(const nlohmann::json& expected, const nlohmann::json& actual,
                                          double tolerance = 1e-4);

}  // namespace Tiledconv
