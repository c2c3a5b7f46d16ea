// A list of listeners for one UI event (a button's click, a slider's value, the end of
// an edit). Listeners may be added or removed while the event runs: additions are heard
// from the next time, removals at once. Raising it allocates nothing.
//
//     int id = button->onClick.AddListener([] { ... });
//     button->onClick.RemoveListener(id);
#pragma once

#include <algorithm>
#include <functional>
#include <vector>

#include "engine/render/CallbackList.h"

namespace Engine {

template <class... Args>
class UIEvent {
public:
    int AddListener(std::function<void(Args...)> listener) {
        const int id = list.Add(std::move(listener));
        ids.push_back(id);
        return id;
    }
    void RemoveListener(int id) {
        if (std::erase(ids, id) > 0) list.Remove(id);
    }
    void RemoveAllListeners() {
        list.Clear();
        ids.clear();
    }
    void Invoke(Args... args) { list.Invoke(args...); }
    int ListenerCount() const { return static_cast<int>(ids.size()); }

private:
    CallbackList<void(Args...)> list;
    std::vector<int> ids;
};

}  // namespace Engine
