/*
 * Carries calls from the game to the installed IJavaBridge and carries Java messages back to
 * components in the active scene. JavaClass passes its stored name to JavaBridge::Get, which makes
 * the desktop bridge on first use. Arguments and results travel as JavaValue, a variant whose
 * accessors throw JavaBridgeError instead of converting. In the other direction SendMessage queues
 * under a mutex, and DeliverMessages empties the queue on the main thread.
 */
#include "engine/platform/JavaBridge.h"

#include <deque>
#include <sstream>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/platform/DesktopJavaBridge.h"

namespace Engine {

const char* JavaTypeName(JavaType type) {
    switch (type) {
        case JavaType::Void: return "void";
        case JavaType::Boolean: return "boolean";
        case JavaType::Int: return "int";
        case JavaType::Long: return "long";
        case JavaType::Float: return "float";
        case JavaType::Double: return "double";
        case JavaType::String: return "String";
        case JavaType::Object: return "Object";
    }
    return "?";
}

// A null pointer becomes the empty value, so IsNull has one form to test, and Describe and
// DescribeArgumentTypes can dereference a held object without a check of their own.
JavaValue JavaValue::Object(JavaObjectPtr v) {
    if (!v) return {};
    return JavaValue(std::move(v));
}

JavaType JavaValue::Type() const {
    // The indexes follow the order of the variant's alternatives in the header; reordering or
    // inserting one means changing this switch and the one in Describe.
    switch (value.index()) {
        case 0: return JavaType::Object;  // null
        case 1: return JavaType::Boolean;
        case 2: return JavaType::Int;
        case 3: return JavaType::Long;
        case 4: return JavaType::Float;
        case 5: return JavaType::Double;
        case 6: return JavaType::String;
        default: return JavaType::Object;
    }
}

// There is no numeric widening: an Int does not fit Long, nor a Float Double. Null fits String and
// Object but not Int, and nothing fits Void, because Type never returns it.
bool JavaValue::Fits(JavaType type) const {
    if (IsNull()) return type == JavaType::Object || type == JavaType::String;
    const JavaType own = Type();
    if (own == type) return true;
    // Texts are objects too (HashMap.put(Object, Object)).
    return type == JavaType::Object && own == JavaType::String;
}

namespace {
[[noreturn]] void WrongType(const JavaValue& v, const char* wanted) {
    throw JavaBridgeError(std::string("Java value ") + v.Describe() + " is not a " + wanted);
}
}  // namespace

bool JavaValue::AsBoolean() const {
    if (const bool* v = std::get_if<bool>(&value)) return *v;
    WrongType(*this, "boolean");
}
std::int32_t JavaValue::AsInt() const {
    if (const auto* v = std::get_if<std::int32_t>(&value)) return *v;
    WrongType(*this, "int");
}
// The held type must match exactly: Int(3).AsLong() throws rather than giving 3.
std::int64_t JavaValue::AsLong() const {
    if (const auto* v = std::get_if<std::int64_t>(&value)) return *v;
    WrongType(*this, "long");
}
float JavaValue::AsFloat() const {
    if (const auto* v = std::get_if<float>(&value)) return *v;
    WrongType(*this, "float");
}
double JavaValue::AsDouble() const {
    if (const auto* v = std::get_if<double>(&value)) return *v;
    WrongType(*this, "double");
}
// The pointer leads into this value's own storage, so it is valid only while the value lives
// unchanged; copy the text before a temporary result goes away.
const std::string* JavaValue::AsString() const {
    if (IsNull()) return nullptr;
    if (const auto* v = std::get_if<std::string>(&value)) return v;
    WrongType(*this, "String");
}
JavaObjectPtr JavaValue::AsObject() const {
    if (IsNull()) return nullptr;
    if (const auto* v = std::get_if<JavaObjectPtr>(&value)) return *v;
    WrongType(*this, "object");
}

std::string JavaValue::Describe() const {
    std::ostringstream out;
    switch (value.index()) {
        case 0: out << "null"; break;
        case 1: out << (std::get<bool>(value) ? "true" : "false"); break;
        case 2: out << std::get<std::int32_t>(value); break;
        case 3: out << std::get<std::int64_t>(value) << 'L'; break;
        // Streams print six significant digits by default, so Double(0.1234567) reads 0.123457 and
        // Float(1) reads 1f.
        case 4: out << std::get<float>(value) << 'f'; break;
        case 5: out << std::get<double>(value); break;
        case 6: out << '"' << std::get<std::string>(value) << '"'; break;
        default: {
            const auto& object = std::get<JavaObjectPtr>(value);
            out << object->ClassName() << '@' << static_cast<const void*>(object.get());
        }
    }
    return out.str();
}

std::string DescribeArgumentTypes(const JavaArgs& args) {
    std::string text = "(";
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i) text += ", ";
        // Null is tested first: Type reports Object for it too, and AsObject would then give a
        // null pointer to dereference.
        if (args[i].IsNull()) {
            text += "null";
        } else if (args[i].Type() == JavaType::Object) {
            text += args[i].AsObject()->ClassName();
        } else {
            text += JavaTypeName(args[i].Type());
        }
    }
    return text + ")";
}

JavaValue JavaClass::CallStatic(std::string_view method, JavaType returnType, const JavaArgs& args) const {
    return JavaBridge::Get().CallStatic(name, method, returnType, args);
}

JavaValue JavaClass::GetStatic(std::string_view field, JavaType type) const {
    return JavaBridge::Get().GetStatic(name, field, type);
}

namespace {
struct Message {
    std::string objectName;
    std::string method;
    std::string argument;
};
struct BridgeState {
    std::mutex mutex;  // guards the message queue; the bridge itself is main-thread only
    std::shared_ptr<IJavaBridge> bridge;
    std::deque<Message> messages;
};
BridgeState& State() {
    static BridgeState state;
    return state;
}
}  // namespace

// The returned reference does not keep the bridge alive; a caller that needs it across a Set
// should hold the pointer from Current.
IJavaBridge& JavaBridge::Get() {
    auto& s = State();
    if (!s.bridge) s.bridge = MakeDesktopJavaBridge();
    return *s.bridge;
}

void JavaBridge::Set(std::shared_ptr<IJavaBridge> bridge) { State().bridge = std::move(bridge); }

std::shared_ptr<IJavaBridge> JavaBridge::Current() {
    // Called for its effect: it creates the desktop bridge when none is set.
    Get();
    return State().bridge;
}

void JavaBridge::SendMessage(std::string objectName, std::string method, std::string argument) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.messages.push_back({std::move(objectName), std::move(method), std::move(argument)});
}

std::size_t JavaBridge::PendingMessages() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return s.messages.size();
}

int JavaBridge::DeliverMessages() {
    auto& s = State();
    std::deque<Message> batch;
    {
        // Held only for the swap: a receiver that calls SendMessage takes the same non-recursive
        // mutex and would deadlock if delivery ran under it.
        std::lock_guard lock(s.mutex);
        batch.swap(s.messages);  // messages sent while delivering wait for the next frame
    }
    int delivered = 0;
    for (const Message& m : batch) {
        GameObject* target = Scene::Active().Find(m.objectName);
        bool taken = false;
        if (target) {
            std::vector<Ref<Component>> receivers;  // a receiver may add or remove components
            for (const auto& component : target->Components()) {
                if (component->IsAlive() && dynamic_cast<IJavaMessageReceiver*>(component.get())) {
                    receivers.emplace_back(component.get());
                }
            }
            for (const auto& component : receivers) {
                // Casting a null pointer gives null, so a Ref that yields null is skipped. The
                // loop goes on after a receiver takes the message, yet the message counts once.
                auto* receiver = dynamic_cast<IJavaMessageReceiver*>(component.Get());
                if (receiver && receiver->OnJavaMessage(m.method, m.argument)) taken = true;
            }
        }
        if (taken) {
            ++delivered;
        } else {
            Log::Warning("Java message " + m.method + " for '" + m.objectName + "' has no receiver");
        }
    }
    return delivered;
}

}  // namespace Engine
