// The bridge to the Android (Java) side: static and instance calls by class and method
// name with typed arguments, new objects, static fields, the current activity, and
// messages the Java side sends to a named scene object.
//
//     JavaClass sdk("com.example.Sdk");
//     sdk.CallStatic("logClick", JavaType::Void, {JavaValue::String("Play")});
//     bool eu = sdk.CallStatic("isEurope", JavaType::Boolean).AsBoolean();
//
// The game talks only to IJavaBridge. On Android an implementation over JNI sits
// behind it; on the desktop DesktopJavaBridge (DesktopJavaBridge.h) answers with local
// stand-ins for the Java classes the game uses. A call that cannot be made (no such
// class or method, a Java exception) throws JavaBridgeError to the caller.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/Component.h"

namespace Engine {

class JavaObject;
using JavaObjectPtr = std::shared_ptr<JavaObject>;

// The Java type of a value or of a method's result.
enum class JavaType { Void, Boolean, Int, Long, Float, Double, String, Object };

// Java name of a type ("boolean", "int", "String", "Object", "void").
const char* JavaTypeName(JavaType type);

// One argument or result. A default-constructed value is Java's null (or no result).
class JavaValue {
public:
    JavaValue() = default;

    static JavaValue Boolean(bool v) { return JavaValue(v); }
    static JavaValue Int(std::int32_t v) { return JavaValue(v); }
    static JavaValue Long(std::int64_t v) { return JavaValue(v); }
    static JavaValue Float(float v) { return JavaValue(v); }
    static JavaValue Double(double v) { return JavaValue(v); }
    static JavaValue String(std::string v) { return JavaValue(std::move(v)); }
    static JavaValue Object(JavaObjectPtr v);
    static JavaValue Null() { return {}; }

    bool IsNull() const { return std::holds_alternative<std::monostate>(value); }
    // Object for null and for object references; String for texts.
    JavaType Type() const;
    // Whether this value can be passed where a parameter of `type` is declared
    // (null goes wherever a reference does).
    bool Fits(JavaType type) const;

    // The value as the asked type; JavaBridgeError when it holds another one.
    bool AsBoolean() const;
    std::int32_t AsInt() const;
    std::int64_t AsLong() const;
    float AsFloat() const;
    double AsDouble() const;
    // nullptr for Java's null.
    const std::string* AsString() const;
    JavaObjectPtr AsObject() const;

    // For debug lines: 12, 1.5, true, "text", null, android.os.Bundle@3.
    std::string Describe() const;

private:
    template <class T>
    explicit JavaValue(T v) : value(std::move(v)) {}
    std::variant<std::monostate, bool, std::int32_t, std::int64_t, float, double, std::string, JavaObjectPtr> value;
};

using JavaArgs = std::vector<JavaValue>;

// "(String, int)" for messages.
std::string DescribeArgumentTypes(const JavaArgs& args);

class JavaBridgeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A Java object reference held by the game. Implementations keep what they need to
// reach the real object (a JNI global reference, or a desktop stand-in).
class JavaObject {
public:
    virtual ~JavaObject() = default;
    virtual const std::string& ClassName() const = 0;
};

class IJavaBridge {
public:
    virtual ~IJavaBridge() = default;

    virtual JavaValue CallStatic(std::string_view className, std::string_view method, JavaType returnType,
                                 const JavaArgs& args) = 0;
    virtual JavaValue GetStatic(std::string_view className, std::string_view field, JavaType type) = 0;
    virtual JavaObjectPtr NewObject(std::string_view className, const JavaArgs& args) = 0;
    virtual JavaValue Call(const JavaObjectPtr& target, std::string_view method, JavaType returnType,
                           const JavaArgs& args) = 0;
    // The app's running activity.
    virtual JavaObjectPtr CurrentActivity() = 0;
};

// A Java class addressed by name; each call goes through the current bridge.
class JavaClass {
public:
    explicit JavaClass(std::string className) : name(std::move(className)) {}
    const std::string& Name() const { return name; }

    JavaValue CallStatic(std::string_view method, JavaType returnType, const JavaArgs& args = {}) const;
    JavaValue GetStatic(std::string_view field, JavaType type) const;

private:
    std::string name;
};

// A scene component that takes messages from the Java side ("method", one text).
class IJavaMessageReceiver {
public:
    virtual ~IJavaMessageReceiver() = default;
    // False when the receiver has no such method.
    virtual bool OnJavaMessage(std::string_view method, const std::string& argument) = 0;
};

class JavaBridge {
public:
    // The bridge in use: the desktop one unless another was installed.
    static IJavaBridge& Get();
    // Installs a bridge (nullptr: back to a fresh desktop bridge on next use).
    static void Set(std::shared_ptr<IJavaBridge> bridge);
    static std::shared_ptr<IJavaBridge> Current();

    // Queues a message for the scene object named `objectName`; safe from any thread.
    static void SendMessage(std::string objectName, std::string method, std::string argument);
    // Delivers queued messages to the active scene's receivers, in order (main thread).
    // A message for a missing object or method is logged and dropped. Returns the count
    // delivered.
    static int DeliverMessages();
    static std::size_t PendingMessages();
};

// Delivers the Java side's messages once per frame; sits on a persistent object.
class JavaMessagePump : public Component {
public:
    void Update() override { JavaBridge::DeliverMessages(); }
    std::string TypeName() const override { return "JavaMessagePump"; }
};

}  // namespace Engine
