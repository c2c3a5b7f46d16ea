// An ordered list of callbacks (render hooks) that may be added to or removed from while
// it is being called: additions wait for the next call, removals take effect at once.
// Calling it allocates nothing.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace Engine {

template <class Signature>
class CallbackList;

template <class... Args>
class CallbackList<void(Args...)> {
public:
    using Callback = std::function<void(Args...)>;

    // Lower `order` runs first; equal orders run in the order they were added. Returns an
    // id for Remove.
    int Add(Callback callback, int order = 0) {
        const int id = ++lastId;
        Entry entry{id, order, std::move(callback), false};
        if (depth > 0) {
            pending.push_back(std::move(entry));
        } else {
            Insert(std::move(entry));
        }
        return id;
    }

    void Remove(int id) {
        for (auto& e : entries) {
            if (e.id == id) e.removed = true;
        }
        std::erase_if(pending, [id](const Entry& e) { return e.id == id; });
        if (depth == 0) Compact();
    }

    void Clear() {
        for (auto& e : entries) e.removed = true;
        pending.clear();
        if (depth == 0) Compact();
    }

    bool Empty() const {
        return pending.empty() && std::none_of(entries.begin(), entries.end(), [](const Entry& e) { return !e.removed; });
    }

    void Invoke(Args... args) {
        ++depth;
        // Index walk: entries never move while depth > 0 (additions go to `pending`).
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (!entries[i].removed) entries[i].callback(args...);
        }
        if (--depth == 0) {
            Compact();
            for (auto& e : pending) Insert(std::move(e));
            pending.clear();
        }
    }

private:
    struct Entry {
        int id;
        int order;
        Callback callback;
        bool removed;
    };

    void Insert(Entry entry) {
        auto at = std::upper_bound(entries.begin(), entries.end(), entry.order,
                                   [](int order, const Entry& e) { return order < e.order; });
        entries.insert(at, std::move(entry));
    }
    void Compact() {
        std::erase_if(entries, [](const Entry& e) { return e.removed; });
    }

    std::vector<Entry> entries;
    std::vector<Entry> pending;
    int lastId = 0;
    int depth = 0;
};

}  // namespace Engine
