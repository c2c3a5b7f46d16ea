#include "game/level/JsonBase.h"

namespace Game {
namespace {
std::filesystem::path& Folder() {
    static std::filesystem::path folder = "assets";
    return folder;
}
}  // namespace

const std::filesystem::path& JsonBase::DataFolder() { return Folder(); }
void JsonBase::SetDataFolder(std::filesystem::path folder) { Folder() = std::move(folder); }

std::string JsonBase::GetJsonPath() const { return DataFolder().string() + "/Json"; }
std::string JsonBase::GetJsonFilePath() const { return GetJsonPath() + "/" + name + ".json"; }
std::string JsonBase::GetJsonResourcePath() const { return "Json"; }

nlohmann::json JsonBase::ToJson() const { return nlohmann::json{{"name", name}}; }

}  // namespace Game
