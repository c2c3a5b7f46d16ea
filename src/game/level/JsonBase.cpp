/*
 * Builds a document's file paths from the shared data folder and its name. GetJsonFilePath calls
 * the virtual GetJsonPath, so a class that overrides only the folder moves its file path too.
 */
#include "game/level/JsonBase.h"

#include "game/core/GameContext.h"

namespace Game {

const std::filesystem::path& JsonBase::DataFolder() { return GameContext::Current().jsonDataFolder; }
// Affects every document at once, since paths are built anew on each call.
void JsonBase::SetDataFolder(std::filesystem::path folder) { GameContext::Current().jsonDataFolder = std::move(folder); }

std::string JsonBase::GetJsonPath() const { return DataFolder().string() + "/Json"; }
std::string JsonBase::GetJsonFilePath() const { return GetJsonPath() + "/" + name + ".json"; }
std::string JsonBase::GetJsonResourcePath() const { return "Json"; }

nlohmann::json JsonBase::ToJson() const { return nlohmann::json{{"name", name}}; }

}  // namespace Game
