/*
 * Turns the analytics enumerators into the texts that are sent, spelled exactly like the
 * enumerators; the returned views point at string literals, so they stay valid for the whole run.
 */
#include "game/ads/TRKPoints.h"

namespace Game {

std::string_view TRKPoints::Name(QuestID id) {
    switch (id) {
        case QuestID::Diamon: return "Diamon";
        case QuestID::Gold: return "Gold";
        case QuestID::Video: return "Video";
    }
    // Reached only by a number cast to QuestID that matches no case, for example 3.
    return "";
}

std::string_view TRKPoints::Name(ADTrigger trigger) {
    switch (trigger) {
        case ADTrigger::Defalut: return "Defalut";
        case ADTrigger::OffLine: return "OffLine";
        case ADTrigger::ShopMerge: return "ShopMerge";
        case ADTrigger::LevelUp: return "LevelUp";
        case ADTrigger::DoubleSpeed: return "DoubleSpeed";
        case ADTrigger::TreasureBox: return "TreasureBox";
        case ADTrigger::Turntable: return "Turntable";
        case ADTrigger::IsInterstitialTime: return "IsInterstitialTime";
    }
    return "";
}

}  // namespace Game
