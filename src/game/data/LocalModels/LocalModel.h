// Loading one config table into memory: every row in file order (beans) and the rows by
// key (beansMap). A table is read once, when its loader is built, and never changes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/Log.h"
#include "game/data/LocalModels/LocalBean.h"

namespace Game::LocalModels {

// The part of table loading that does not depend on the row type; the table tool's dump
// uses ReadBeans too, so it prints exactly what the game reads.
class LocalModelBase {
public:
    using BeanSink = std::function<void(std::unique_ptr<LocalBean>)>;

    static constexpr std::string_view folder = "Pack/ExcelData/";

    // The row count in the first four bytes (TableReadError when they are missing).
    static int GetElementCount(std::span<const std::uint8_t> raws);
    static std::string GetDbFileName(std::string_view filename);

    // Reads the count and the rows, handing each complete row to sink. On the first fault
    // it logs, stops and returns false; the rows handed over so far stay valid.
    static bool ReadBeans(std::span<const std::uint8_t> raws, const BeanBuilder& builder, std::string_view path,
                          const BeanSink& sink);

    // Loads "Pack/ExcelData/" + the builder's file name through the resource loader.
    static bool ReadTableFile(const BeanBuilder& builder, const BeanSink& sink);
};

template <class T, class K>
class LocalModel : public LocalModelBase {
    static_assert(std::is_base_of_v<LocalBean, T>);

public:
    using BeanPtr = std::shared_ptr<const T>;

    virtual ~LocalModel() = default;
    LocalModel(const LocalModel&) = delete;
    LocalModel& operator=(const LocalModel&) = delete;

    // The loader's own list, in file order.
    const std::vector<BeanPtr>& GetAllElement() const { return beans; }

    // The row with this key (the last one in the file when a key repeats), or empty with
    // a warning naming the loader.
    BeanPtr GetElementById(const K& key) const {
        if (auto it = beansMap.find(key); it != beansMap.end()) return it->second;
        Engine::Log::Warning(GetClassName() + " find element Error key = " + KeyText(key));
        return nullptr;
    }

    // Whether the whole file was read; false when it was missing, truncated or corrupt.
    bool ReadSucceeded() const { return readSucceeded; }

protected:
    LocalModel() = default;

    // Called by the concrete loader's constructor (virtual calls are not yet dispatched
    // to it from here), so a table is complete once its loader exists.
    void initialise() {
        readSucceeded = ReadFromFile();
        ArrangeElements();
    }

    bool ReadFromFile() {
        const std::unique_ptr<BeanBuilder> builder = GetBuilder();
        return ReadTableFile(*builder, [this](std::unique_ptr<LocalBean> bean) {
            // The builder of T makes T rows.
            beans.push_back(BeanPtr(static_cast<T*>(bean.release())));
        });
    }

    virtual std::unique_ptr<BeanBuilder> GetBuilder() const = 0;
    virtual K GetBeanKey(const T& bean) const = 0;
    // The namespace-qualified name used in lookup warnings.
    virtual std::string GetClassName() const = 0;

    virtual void ArrangeElements() {
        beansMap.reserve(beans.size());
        for (const auto& bean : beans) beansMap[GetBeanKey(*bean)] = bean;
    }

    std::vector<BeanPtr> beans;
    std::unordered_map<K, BeanPtr> beansMap;

private:
    static std::string KeyText(const K& key) {
        if constexpr (std::is_arithmetic_v<K>) {
            return std::to_string(key);
        } else {
            return std::string(key);
        }
    }

    bool readSucceeded = false;
};

}  // namespace Game::LocalModels
