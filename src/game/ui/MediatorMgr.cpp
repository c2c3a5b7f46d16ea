/*
 * Holds the registered views in a vector, so lookups scan by id and closing follows registration
 * order. An entry can outlive its view, so a lookup may match an id and still return null.
 * Registering drops such a dead entry before it adds the new view under the same id.
 */
#include "game/ui/MediatorMgr.h"

#include <algorithm>

#include "engine/Scene.h"
#include "game/ui/UIMediator.h"

namespace Game {

void MediatorMgr::Register(const std::string& id, UIMediator* mediator) {
    if (id.empty() || !mediator) return;
    auto it = std::find_if(_mediatorMap.begin(), _mediatorMap.end(), [&](const auto& e) { return e.first == id; });
    if (it != _mediatorMap.end()) {
        if (it->second) return;  // the first view keeps the id
        _mediatorMap.erase(it);  // its view is gone without unregistering (the game was quitting)
    }
    _mediatorMap.emplace_back(id, mediator);
    mediator->SetMediatorName(id);
}

void MediatorMgr::UnRegister(std::string_view id) {
    std::erase_if(_mediatorMap, [&](const auto& e) { return e.first == id; });
}

UIMediator* MediatorMgr::GetMediator(std::string_view id) const {
    for (const auto& [key, mediator] : _mediatorMap) {
        if (key == id) return mediator.Get();
    }
    return nullptr;
}

void MediatorMgr::CloseAll() {
    // By index: a view's close may register another view.
    for (std::size_t i = 0; i < _mediatorMap.size(); ++i) {
        if (UIMediator* m = _mediatorMap[i].second.Get()) m->ToCloseMenu();
    }
}

void MediatorMgr::ShutDown() {
    // The entries are moved to a local list first, so a view that unregisters itself while being
    // destroyed works on the emptied member and cannot disturb this loop.
    auto entries = std::move(_mediatorMap);
    _mediatorMap.clear();
    for (auto& [id, mediator] : entries) {
        if (UIMediator* m = mediator.Get()) {
            if (Engine::GameObject* view = m->ViewComponent()) Engine::Destroy(view);
        }
    }
}

bool MediatorMgr::AnyOpen() const {
    for (const auto& [id, view] : _mediatorMap) {
        if (view && view->IsOpened) return true;
    }
    return false;
}

}  // namespace Game
