/*
 * Carries calls made by Java name to C++ code. The bridge finds the class by name, or checks that
 * the target is a desktop object, and hands the call over; ResolveDesktopMethod then picks an
 * entry from that class's or object's method table, and its body runs. A failed lookup throws
 * JavaBridgeError at the step where it fails. The two built-in containers fill their tables in
 * their constructors, with bodies that work on the entries of that same object.
 */
#include "engine/platform/DesktopJavaBridge.h"

#include <algorithm>

#include "engine/platform/DesktopDeviceClasses.h"
#include "engine/platform/DesktopGameCenter.h"
#include "engine/platform/DesktopNotifications.h"
#include "engine/platform/DesktopPublisherSdk.h"

namespace Engine {
namespace {

// The count is compared before the loop, which indexes both lists together. The result type plays
// no part here; ResolveDesktopMethod checks it afterwards.
bool Matches(const DesktopJavaMethod& m, std::string_view name, const JavaArgs& args) {
    if (m.name != name || m.parameters.size() != args.size()) return false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (!args[i].Fits(m.parameters[i])) return false;
    }
    return true;
}

std::string Signature(std::string_view owner, std::string_view method, const JavaArgs& args) {
    return std::string(owner) + "." + std::string(method) + DescribeArgumentTypes(args);
}

}  // namespace

// The returned reference points into the caller's vector, so it must be used before that vector
// changes. The callers below run the body at once.
const DesktopJavaMethod& ResolveDesktopMethod(const std::vector<DesktopJavaMethod>& methods, std::string_view owner,
                                              std::string_view method, JavaType returnType, const JavaArgs& args) {
    // The first fitting entry wins, not the most specific one: where the arguments fit two
    // overloads, the one listed first is called.
    auto it = std::find_if(methods.begin(), methods.end(),
                           [&](const DesktopJavaMethod& m) { return Matches(m, method, args); });
    if (it == methods.end()) throw JavaBridgeError("NoSuchMethodError: " + Signature(owner, method, args));
    // Checked after the search, so a wrong result type is an error even if a later entry with the
    // same parameters returns the wanted type.
    if (it->result != returnType) {
        throw JavaBridgeError("NoSuchMethodError: " + Signature(owner, method, args) + " returns " +
                              JavaTypeName(it->result) + ", not " + JavaTypeName(returnType));
    }
    return *it;
}

JavaValue DesktopJavaClass::CallStatic(std::string_view method, JavaType returnType, const JavaArgs& args) {
    return ResolveDesktopMethod(staticMethods, Name(), method, returnType, args).body(args);
}

JavaValue DesktopJavaClass::GetStatic(std::string_view field, JavaType) {
    throw JavaBridgeError("NoSuchFieldError: " + Name() + "." + std::string(field));
}

// The default for a class without constructors. A subclass that overrides this can still call it
// to reject arguments it does not take.
JavaObjectPtr DesktopJavaClass::NewObject(const JavaArgs& args) {
    throw JavaBridgeError("NoSuchMethodError: " + Name() + ".<init>" + DescribeArgumentTypes(args));
}

JavaValue DesktopJavaObject::Call(std::string_view method, JavaType returnType, const JavaArgs& args) {
    return ResolveDesktopMethod(methods, className, method, returnType, args).body(args);
}

// --- android.os.Bundle ---

DesktopBundle::DesktopBundle() : DesktopJavaObject(Class) {
    const std::pair<const char*, JavaType> puts[] = {
        {"putString", JavaType::String}, {"putInt", JavaType::Int},     {"putLong", JavaType::Long},
        {"putFloat", JavaType::Float},   {"putDouble", JavaType::Double}, {"putBoolean", JavaType::Boolean},
    };
    for (const auto& [name, type] : puts) {
        // The body holds a plain pointer to this bundle and is stored inside it, so a copied
        // bundle's methods would still write into the original.
        methods.push_back({name, {JavaType::String, type}, JavaType::Void, [this](const JavaArgs& a) {
                               // A null key is stored under empty text, so it shares one entry
                               // with the key "".
                               const std::string* key = a[0].AsString();
                               Put(key ? *key : std::string(), a[1]);
                               return JavaValue();
                           }});
    }
    methods.push_back({"size", {}, JavaType::Int, [this](const JavaArgs&) {
                           return JavaValue::Int(static_cast<std::int32_t>(entries.size()));
                       }});
}

void DesktopBundle::Put(const std::string& key, JavaValue value) {
    auto it = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.first == key; });
    if (it != entries.end()) {
        it->second = std::move(value);
    } else {
        entries.emplace_back(key, std::move(value));
    }
}

// --- java.util.HashMap ---

namespace {
// Two nulls are one key. Values of different types never match, so an Int 1 and a Long 1 take two
// entries; apart from texts, values of one type are compared by their description.
bool SameKey(const JavaValue& a, const JavaValue& b) {
    if (a.IsNull() || b.IsNull()) return a.IsNull() && b.IsNull();
    if (a.Type() != b.Type()) return false;
    if (a.Type() == JavaType::String) return *a.AsString() == *b.AsString();
    return a.Describe() == b.Describe();
}
}  // namespace

DesktopHashMap::DesktopHashMap() : DesktopJavaObject(Class) {
    methods.push_back({"put", {JavaType::Object, JavaType::Object}, JavaType::Object, [this](const JavaArgs& a) {
                           auto it = std::find_if(entries.begin(), entries.end(),
                                                  [&](const auto& e) { return SameKey(e.first, a[0]); });
                           if (it == entries.end()) {
                               entries.emplace_back(a[0], a[1]);
                               return JavaValue();
                           }
                           // Stores the new value and returns the old one, as Java's put does:
                           // putting 5 and then 7 under one key returns 5, and size stays 1.
                           return std::exchange(it->second, a[1]);
                       }});
    methods.push_back({"size", {}, JavaType::Int, [this](const JavaArgs&) {
                           return JavaValue::Int(static_cast<std::int32_t>(entries.size()));
                       }});
}

namespace {

// Makes a registrable class from an object type T that has a Class name and a constructor without
// arguments.
template <class T>
class BuiltInClass final : public DesktopJavaClass {
public:
    const std::string& Name() const override { return name; }
    JavaObjectPtr NewObject(const JavaArgs& args) override {
        if (!args.empty()) return DesktopJavaClass::NewObject(args);
        return std::make_shared<T>();
    }

private:
    std::string name = T::Class;
};

}  // namespace

// --- the bridge ---

DesktopJavaBridge::DesktopJavaBridge() : activity(std::make_shared<DesktopActivity>()) {
    RegisterClass(std::make_shared<BuiltInClass<DesktopBundle>>());
    RegisterClass(std::make_shared<BuiltInClass<DesktopHashMap>>());
}

void DesktopJavaBridge::RegisterClass(std::shared_ptr<DesktopJavaClass> javaClass) {
    if (!javaClass) return;
    const std::string name = javaClass->Name();
    // Replacing a class drops the bridge's hold on the earlier one, so a pointer taken from
    // FindClass before may no longer be valid.
    classes[name] = std::move(javaClass);
}

bool DesktopJavaBridge::HasClass(std::string_view className) const { return FindClass(className) != nullptr; }

DesktopJavaClass* DesktopJavaBridge::FindClass(std::string_view className) const {
    auto it = classes.find(className);
    return it == classes.end() ? nullptr : it->second.get();
}

DesktopJavaClass& DesktopJavaBridge::RequireClass(std::string_view className) const {
    DesktopJavaClass* found = FindClass(className);
    if (!found) throw JavaBridgeError("ClassNotFoundException: " + std::string(className));
    return *found;
}

JavaValue DesktopJavaBridge::CallStatic(std::string_view className, std::string_view method, JavaType returnType,
                                        const JavaArgs& args) {
    return RequireClass(className).CallStatic(method, returnType, args);
}

JavaValue DesktopJavaBridge::GetStatic(std::string_view className, std::string_view field, JavaType type) {
    return RequireClass(className).GetStatic(field, type);
}

JavaObjectPtr DesktopJavaBridge::NewObject(std::string_view className, const JavaArgs& args) {
    return RequireClass(className).NewObject(args);
}

JavaValue DesktopJavaBridge::Call(const JavaObjectPtr& target, std::string_view method, JavaType returnType,
                                  const JavaArgs& args) {
    if (!target) throw JavaBridgeError("NullPointerException: " + std::string(method) + " on null");
    // The target may be another kind of JavaObject, which has no desktop method table to search.
    auto* object = dynamic_cast<DesktopJavaObject*>(target.get());
    if (!object) throw JavaBridgeError("object of " + target->ClassName() + " does not belong to the desktop bridge");
    return object->Call(method, returnType, args);
}

JavaObjectPtr DesktopJavaBridge::CurrentActivity() { return activity; }

std::shared_ptr<DesktopJavaBridge> MakeDesktopJavaBridge() {
    auto bridge = std::make_shared<DesktopJavaBridge>();
    // RegisterClass replaces on an equal name, so of two classes with one name here the later
    // would answer.
    bridge->RegisterClass(std::make_shared<DesktopPublisherSdk>());
    bridge->RegisterClass(std::make_shared<DesktopBuild>());
    bridge->RegisterClass(std::make_shared<DesktopLocale>());
    bridge->RegisterClass(std::make_shared<DesktopNotificationManager>());
    bridge->RegisterClass(std::make_shared<DesktopGameCenter>());
    return bridge;
}

}  // namespace Engine
