// The desktop Java bridge: method lookup by name and argument types, the built-in
// Bundle and HashMap, messages from the Java side.
#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/platform/DesktopJavaBridge.h"
#include "engine/platform/JavaBridge.h"
#include "support/SceneFixture.h"

using namespace Engine;

namespace {

// A small Java class for the tests. Each entry gives a name, the argument types, the result type
// and the code to run; the bridge compares the first three with the call, so the code can read its
// arguments without checking them.
class Greeter final : public DesktopJavaClass {
public:
    Greeter() {
        staticMethods.push_back({"greet", {JavaType::String}, JavaType::String, [](const JavaArgs& a) {
                                     return JavaValue::String("hello " + *a[0].AsString());
                                 }});
        // Same name as the entry above with another argument type, which makes the two an overload
        // pair.
        staticMethods.push_back({"greet", {JavaType::Int}, JavaType::String, [](const JavaArgs& a) {
                                     return JavaValue::String("number " + std::to_string(a[0].AsInt()));
                                 }});
        // Declared to return a String but answers null, as a Java method may.
        staticMethods.push_back({"maybe", {}, JavaType::String, [](const JavaArgs&) { return JavaValue::Null(); }});
    }
    // Returns a reference to a member, so the text lives as long as the class object. Calls find
    // the class by this full name.
    const std::string& Name() const override { return name; }

private:
    std::string name = "com.example.Greeter";
};

TEST(DesktopJavaBridge, OverloadsAreChosenByArgumentTypes) {
    DesktopJavaBridge bridge;
    bridge.RegisterClass(std::make_shared<Greeter>());
    EXPECT_EQ(*bridge.CallStatic("com.example.Greeter", "greet", JavaType::String, {JavaValue::String("you")}).AsString(),
              "hello you");
    EXPECT_EQ(*bridge.CallStatic("com.example.Greeter", "greet", JavaType::String, {JavaValue::Int(3)}).AsString(),
              "number 3");
    // A Java null is accepted where a String is expected and reads as a null pointer, so callers
    // must check before they dereference.
    EXPECT_EQ(bridge.CallStatic("com.example.Greeter", "maybe", JavaType::String, {}).AsString(), nullptr);
}

// Each case breaks one thing and leaves the rest right, so the message shows which check refused
// the call. A long argument finds no greet, since it isn't narrowed to int. In the last case the
// int overload matches and just the requested result type is wrong.
TEST(DesktopJavaBridge, WhatJavaWouldRefuseThrows) {
    DesktopJavaBridge bridge;
    bridge.RegisterClass(std::make_shared<Greeter>());
    struct Case {
        const char* what;
        std::string className, method;
        JavaType result;
        JavaArgs args;
        const char* message;
    };
    const Case cases[] = {
        {"unknown class", "com.example.Missing", "greet", JavaType::Void, {}, "ClassNotFoundException: com.example.Missing"},
        {"unknown method", "com.example.Greeter", "wave", JavaType::Void, {}, "NoSuchMethodError: com.example.Greeter.wave()"},
        {"argument types", "com.example.Greeter", "greet", JavaType::String, {JavaValue::Long(1)},
         "NoSuchMethodError: com.example.Greeter.greet(long)"},
        {"result type", "com.example.Greeter", "greet", JavaType::Int, {JavaValue::Int(1)}, "returns String, not int"},
    };
    for (const auto& c : cases) {
        // Caught by hand and not with EXPECT_THROW because the text of the message is checked too.
        // It need only contain the expected part.
        try {
            bridge.CallStatic(c.className, c.method, c.result, c.args);
            ADD_FAILURE() << c.what << " was accepted";
        } catch (const JavaBridgeError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
        }
    }
    EXPECT_THROW(bridge.Call(nullptr, "size", JavaType::Int, {}), JavaBridgeError);
    // Reading a value as another type throws, unlike reading a null as a string, which gives a
    // null pointer.
    EXPECT_THROW(JavaValue::Int(1).AsString(), JavaBridgeError);
}

TEST(DesktopJavaBridge, BundleKeepsTypedValuesInPutOrder) {
    DesktopJavaBridge bridge;
    JavaObjectPtr bundle = bridge.NewObject("android.os.Bundle", {});
    bridge.Call(bundle, "putString", JavaType::Void, {JavaValue::String("a"), JavaValue::String("x")});
    // 2 to the power of 40 doesn't fit in 32 bits, so a long cut down to an int on the way would
    // be noticed.
    bridge.Call(bundle, "putLong", JavaType::Void, {JavaValue::String("b"), JavaValue::Long(1LL << 40)});
    bridge.Call(bundle, "putBoolean", JavaType::Void, {JavaValue::String("c"), JavaValue::Boolean(true)});
    bridge.Call(bundle, "putInt", JavaType::Void, {JavaValue::String("a"), JavaValue::Int(2)});  // replaces, keeps place
    // Four puts but three keys, since \"a\" was used twice.
    EXPECT_EQ(bridge.Call(bundle, "size", JavaType::Int, {}).AsInt(), 3);
    const auto& entries = dynamic_cast<DesktopBundle&>(*bundle).Entries();
    EXPECT_EQ(entries[0].first, "a");
    // The second put replaced the string \"x\" with the int 2, so the type of an entry may change
    // along with its value, while its index stays 0.
    EXPECT_EQ(entries[0].second.AsInt(), 2);
    EXPECT_EQ(entries[1].second.AsLong(), 1LL << 40);
    // A long is not an int to Java.
    EXPECT_THROW(bridge.Call(bundle, "putInt", JavaType::Void, {JavaValue::String("d"), JavaValue::Long(1)}), JavaBridgeError);
    // The Bundle here has no constructor that takes an int, so creating one is refused like an
    // unknown method.
    EXPECT_THROW(bridge.NewObject("android.os.Bundle", {JavaValue::Int(1)}), JavaBridgeError);
}

// As in Java, put answers null for a new key and the old value for a known one: first null, then
// \"1\". The size stays 1 because the second put replaces.
TEST(DesktopJavaBridge, HashMapPutAnswersThePreviousValue) {
    DesktopJavaBridge bridge;
    JavaObjectPtr map = bridge.NewObject("java.util.HashMap", {});
    EXPECT_TRUE(bridge.Call(map, "put", JavaType::Object, {JavaValue::String("k"), JavaValue::String("1")}).IsNull());
    EXPECT_EQ(*bridge.Call(map, "put", JavaType::Object, {JavaValue::String("k"), JavaValue::String("2")}).AsString(), "1");
    EXPECT_EQ(bridge.Call(map, "size", JavaType::Int, {}).AsInt(), 1);
    EXPECT_EQ(bridge.CurrentActivity()->ClassName(), "android.app.Activity");
    // Asking twice must give the same object, so code may compare activities by identity.
    EXPECT_EQ(bridge.CurrentActivity(), bridge.CurrentActivity());
}

TEST(DesktopJavaBridge, TheDefaultBridgeKnowsThePublisherSdk) {
    // Drops any bridge set earlier, so that Current() has to supply the default one.
    JavaBridge::Set(nullptr);
    auto bridge = std::dynamic_pointer_cast<DesktopJavaBridge>(JavaBridge::Current());
    ASSERT_TRUE(bridge);
    EXPECT_TRUE(bridge->HasClass("com.nimbrook.library.NimBrookSDK"));
    EXPECT_TRUE(bridge->HasClass("android.os.Bundle"));
    EXPECT_TRUE(bridge->HasClass("java.util.HashMap"));
    EXPECT_TRUE(bridge->HasClass("android.os.Build"));
    EXPECT_TRUE(bridge->HasClass("java.util.Locale"));
}

// Sits on a game object and accepts just the method Take. Returning false tells the delivery that
// the message was not handled.
class Receiver final : public Component, public IJavaMessageReceiver {
public:
    bool OnJavaMessage(std::string_view method, const std::string& argument) override {
        if (method != "Take") return false;
        taken.push_back(argument);
        return true;
    }
    std::vector<std::string> taken;
};

class JavaMessages : public TestSupport::SceneFixture {};

// Sending only queues: all three messages are pending until DeliverMessages() runs. It answers 2,
// the number accepted, and the refused third message is logged and dropped, so the next delivery
// finds nothing.
TEST_F(JavaMessages, AreDeliveredInOrderToTheNamedObject) {
    auto* receiver = GameObject::Create("Target")->AddComponent<Receiver>();
    JavaBridge::SendMessage("Target", "Take", "1");
    JavaBridge::SendMessage("Target", "Take", "2");
    JavaBridge::SendMessage("Target", "Other", "3");
    EXPECT_EQ(JavaBridge::PendingMessages(), 3u);
    // Must exist before the delivery, since that is when the unhandled message is logged.
    TestSupport::LogCatcher log;
    EXPECT_EQ(JavaBridge::DeliverMessages(), 2);
    EXPECT_EQ(receiver->taken, (std::vector<std::string>{"1", "2"}));
    EXPECT_TRUE(log.Contains("Java message Other for 'Target' has no receiver"));
    EXPECT_EQ(JavaBridge::DeliverMessages(), 0);
}

}  // namespace
