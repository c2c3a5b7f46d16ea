// The Java bridge on the desktop: Java classes are stand-ins written in C++ and
// registered by class name. "android.os.Bundle" and "java.util.HashMap" are built in
// (they keep what is put into them, so what the game sends can be read back), and the
// current activity is a plain desktop object.
//
// Methods are found like Java finds them: by name and by the types of the arguments;
// a call that matches no method, or asks for a result type the method does not have,
// throws JavaBridgeError, as the real bridge does for a missing method.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/platform/JavaBridge.h"

namespace Engine {

// One Java method: its name, parameter types and result type, and what it does.
struct DesktopJavaMethod {
    std::string name;
    std::vector<JavaType> parameters;
    JavaType result = JavaType::Void;
    std::function<JavaValue(const JavaArgs&)> body;
};

// Finds the method for a call among overloads; throws JavaBridgeError when none fits.
const DesktopJavaMethod& ResolveDesktopMethod(const std::vector<DesktopJavaMethod>& methods,
                                              std::string_view owner, std::string_view method,
                                              JavaType returnType, const JavaArgs& args);

// A Java class on the desktop. Subclasses list their static methods and fields and
// say how to make instances.
class DesktopJavaClass {
public:
    virtual ~DesktopJavaClass() = default;
    virtual const std::string& Name() const = 0;
    virtual JavaValue CallStatic(std::string_view method, JavaType returnType, const JavaArgs& args);
    virtual JavaValue GetStatic(std::string_view field, JavaType type);
    virtual JavaObjectPtr NewObject(const JavaArgs& args);

protected:
    // Static methods, for the default CallStatic.
    std::vector<DesktopJavaMethod> staticMethods;
};

// An object of a desktop Java class.
class DesktopJavaObject : public JavaObject {
public:
    const std::string& ClassName() const override { return className; }
    JavaValue Call(std::string_view method, JavaType returnType, const JavaArgs& args);

protected:
    explicit DesktopJavaObject(std::string name) : className(std::move(name)) {}
    std::vector<DesktopJavaMethod> methods;

private:
    std::string className;
};

// android.os.Bundle: typed values under text keys. A put replaces the key's value and
// keeps its first position.
class DesktopBundle final : public DesktopJavaObject {
public:
    static constexpr const char* Class = "android.os.Bundle";
    DesktopBundle();
    const std::vector<std::pair<std::string, JavaValue>>& Entries() const { return entries; }

private:
    void Put(const std::string& key, JavaValue value);
    std::vector<std::pair<std::string, JavaValue>> entries;
};

// java.util.HashMap with object keys and values (texts, boxed numbers).
class DesktopHashMap final : public DesktopJavaObject {
public:
    static constexpr const char* Class = "java.util.HashMap";
    DesktopHashMap();
    // In insertion order (a HashMap has no order; this one keeps the first).
    const std::vector<std::pair<JavaValue, JavaValue>>& Entries() const { return entries; }

private:
    std::vector<std::pair<JavaValue, JavaValue>> entries;
};

// The desktop's "activity": there is one, and it does nothing.
class DesktopActivity final : public DesktopJavaObject {
public:
    static constexpr const char* Class = "android.app.Activity";
    DesktopActivity() : DesktopJavaObject(Class) {}
};

class DesktopJavaBridge final : public IJavaBridge {
public:
    // With the built-in classes (Bundle, HashMap) registered.
    DesktopJavaBridge();

    // Adds or replaces a class.
    void RegisterClass(std::shared_ptr<DesktopJavaClass> javaClass);
    bool HasClass(std::string_view className) const;
    DesktopJavaClass* FindClass(std::string_view className) const;

    JavaValue CallStatic(std::string_view className, std::string_view method, JavaType returnType,
                         const JavaArgs& args) override;
    JavaValue GetStatic(std::string_view className, std::string_view field, JavaType type) override;
    JavaObjectPtr NewObject(std::string_view className, const JavaArgs& args) override;
    JavaValue Call(const JavaObjectPtr& target, std::string_view method, JavaType returnType,
                   const JavaArgs& args) override;
    JavaObjectPtr CurrentActivity() override;

private:
    DesktopJavaClass& RequireClass(std::string_view className) const;
    std::map<std::string, std::shared_ptr<DesktopJavaClass>, std::less<>> classes;
    JavaObjectPtr activity;
};

// The bridge the desktop game uses: the built-in classes plus the desktop stand-ins of
// the platform's Java services (the publisher SDK, android.os.Build, java.util.Locale, ...).
std::shared_ptr<DesktopJavaBridge> MakeDesktopJavaBridge();

}  // namespace Engine
