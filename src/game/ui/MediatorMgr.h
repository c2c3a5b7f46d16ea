// The live views, keyed by their class name ("PlayView", "ScoreView", ...): at most one
// view of each class exists. Other parts find a view here and treat it as its class:
//
//     auto* play = MediatorMgr::Instance().GetMediator<PlayView>("PlayView");
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Object.h"
#include "game/core/SingletonClass.h"

namespace Game {

class UIMediator;

class MediatorMgr : public SingletonClass<MediatorMgr> {
public:
    // Ignored for an empty id or one already taken; otherwise adds the view and makes
    // the id its MediatorName.
    void Register(const std::string& id, UIMediator* mediator);
    void UnRegister(std::string_view id);
    UIMediator* GetMediator(std::string_view id) const;
    template <class T>
    T* GetMediator(std::string_view id) const {
        return dynamic_cast<T*>(GetMediator(id));
    }
    // ToCloseMenu on every view, in the order they were registered.
    void CloseAll();
    // Destroys every view's object and forgets them all.
    void ShutDown();
    std::size_t Count() const { return _mediatorMap.size(); }
    // Some view is open (IsOpened).
    bool AnyOpen() const;

private:
    friend class SingletonClass<MediatorMgr>;
    MediatorMgr() = default;

    std::vector<std::pair<std::string, Engine::Ref<UIMediator>>> _mediatorMap;  // registration order
};

}  // namespace Game
