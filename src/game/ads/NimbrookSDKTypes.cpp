/*
 * Maps the SDK enumerations to the texts and numbers sent on the wire, one switch per mapping. The
 * returned views point at string literals, so callers may keep them without copying. The text
 * switches have no default label; a number cast to an enumeration without a matching case falls
 * through to the empty return.
 */
#include "game/ads/NimbrookSDKTypes.h"

#include "game/ads/NimbrookSDKCore.h"

namespace Game {

std::string_view VerifyQuestType(QuestType type) {
    switch (type) {
        case QuestType::NEW: return NimbrookSDKCore::QUEST_TYPE_NEW;
        case QuestType::MAIN: return NimbrookSDKCore::QUEST_TYPE_MAIN;
        case QuestType::SUB: return NimbrookSDKCore::QUEST_TYPE_SUB;
    }
    return "";
}

std::string_view VerifyADVType(ADVType type) {
    switch (type) {
        case ADVType::REWARD: return NimbrookSDKCore::ADV_TYPE_REWARD;
        case ADVType::INTERSTITIAL: return NimbrookSDKCore::ADV_TYPE_INTERSTITIAL;
        case ADVType::BANNER: return NimbrookSDKCore::ADV_TYPE_BANNER;
        case ADVType::NATIVE: return NimbrookSDKCore::ADV_TYPE_NATIVE;
    }
    return "";
}

std::string_view VerifyCoreOpeType(CoreOpeStatus status) {
    switch (status) {
        case CoreOpeStatus::BEGIN: return NimbrookSDKCore::CORE_OPE_STATUS_BEGIN;
        case CoreOpeStatus::COMPLETED: return NimbrookSDKCore::CORE_OPE_STATUS_COMPLETED;
        case CoreOpeStatus::FAILED: return NimbrookSDKCore::CORE_OPE_STATUS_FAILED;
    }
    return "";
}

// The code is not the enumerator's own number: MALE is 0 but gives 1, so a plain cast would be
// wrong. OTHER shares 0 with out-of-range values.
int GenderCode(Gender gender) {
    switch (gender) {
        case Gender::MALE: return 1;
        case Gender::FEMALE: return 2;
        default: return 0;
    }
}

std::string_view ADVTypeName(ADVType type) {
    switch (type) {
        case ADVType::REWARD: return "REWARD";
        case ADVType::INTERSTITIAL: return "INTERSTITIAL";
        case ADVType::BANNER: return "BANNER";
        case ADVType::NATIVE: return "NATIVE";
    }
    return "";
}

}  // namespace Game
