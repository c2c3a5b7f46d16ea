// Enumerations of the publisher SDK and their wire forms.
#pragma once

#include <string>
#include <string_view>

namespace Game {

enum class QuestType : int { NEW = 0, MAIN = 1, SUB = 2 };
enum class ADVType : int { REWARD = 0, INTERSTITIAL = 1, BANNER = 2, NATIVE = 3 };
enum class CoreOpeStatus : int { BEGIN = 0, COMPLETED = 1, FAILED = 2 };
enum class Gender : int { MALE = 0, FEMALE = 1, OTHER = 2 };

// Wire strings; a value outside the enumeration gives "".
std::string_view VerifyQuestType(QuestType type);         // "new", "main", "sub"
std::string_view VerifyADVType(ADVType type);             // "reward", "interstitial", "banner", "native"
std::string_view VerifyCoreOpeType(CoreOpeStatus status);  // "a", "c", "f"
// Wire code of a gender: MALE 1, FEMALE 2, anything else 0.
int GenderCode(Gender gender);

// Value names ("REWARD"), as the ad-operation record sends them.
std::string_view ADVTypeName(ADVType type);

}  // namespace Game
