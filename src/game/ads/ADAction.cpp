#include "game/ads/ADAction.h"

namespace Game {
namespace {
// A callback may install new callbacks into this holder while it runs: it runs from a copy.
template <class Fn, class... Args>
void Fire(const Fn& callback, Args&&... args) {
    if (!callback) return;
    Fn running = callback;
    running(std::forward<Args>(args)...);
}
}  // namespace

void ADAction::FuncOnLoad() { Fire(onLoad); }
void ADAction::FuncOnLoadFail(const std::string& reason) { Fire(onLoadFail, reason); }
void ADAction::FuncOnShow() { Fire(onShow); }
void ADAction::FuncOnClick() { Fire(onClick); }
void ADAction::FuncOnReward() { Fire(onReward); }
void ADAction::FuncOnClose() { Fire(onClose); }

}  // namespace Game
