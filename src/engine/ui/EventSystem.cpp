/*
 * Follows each finger from press to release and sends pointer events to the component that takes
 * them. Process runs at the start of a frame, matches each touch to a slot by finger id, and
 * passes it to Begin, Move or End. Begin picks the press and drag targets once, and the later
 * steps use those stored targets instead of searching again. The static queries read the slots of
 * the current event system, so their answers date from the last Process.
 */
#include "engine/ui/EventSystem.h"

#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerHandler.h"

namespace Engine {
namespace {

Ref<EventSystem>& Current() {
    static Ref<EventSystem> current;
    return current;
}

IPointerHandler* AsHandler(Component* c) { return c ? dynamic_cast<IPointerHandler*>(c) : nullptr; }

// The nearest enabled component at or above the graphic that takes presses (or drags).
Component* FindHandler(const Graphic* hit, bool press) {
    if (!hit) return nullptr;
    // A component that is a handler but declines this kind of event is passed over, and the search
    // goes on upwards. Press and drag can therefore end up at different levels of the tree.
    for (const Transform* t = hit->transform(); t; t = t->Parent()) {
        for (const auto& c : t->gameObject()->Components()) {
            Component* comp = c.get();
            if (!comp->IsAlive() || !comp->Enabled()) continue;
            if (auto* h = dynamic_cast<IPointerHandler*>(comp)) {
                if (press ? h->HandlesPress() : h->HandlesDrag()) return comp;
            }
        }
    }
    return nullptr;
}

// The third field is the movement since the last position. Begin passes the same point for all
// three, so a press reports no movement.
PointerEventData EventFor(int fingerId, Vector2 position, Vector2 last, Vector2 pressPosition) {
    return {fingerId, position, position - last, pressPosition};
}

}  // namespace

INKBLOOM_REGISTER_COMPONENT(EventSystem, [](EventSystem& e, FieldReader& f) { e.dragThreshold = f.Float("dragThreshold", e.dragThreshold); });

EventSystem::EventSystem() { hook.owner = this; }
EventSystem::~EventSystem() {
    // Covers destruction without a preceding OnDisable, since the scene would otherwise keep a
    // pointer to a dead hook. OnDisable clears hookedScene, so the hook is not removed twice.
    if (hookedScene) hookedScene->RemoveSystem(&hook);
}

EventSystem* EventSystem::current() { return Current().Get(); }

// The event system enabled last becomes the current one.
void EventSystem::OnEnable() {
    hookedScene = gameObject()->GetScene();
    if (hookedScene) hookedScene->AddSystem(&hook);
    Current() = this;
}

void EventSystem::OnDisable() {
    if (hookedScene) hookedScene->RemoveSystem(&hook);
    hookedScene = nullptr;
    // Another event system may have become current since, and it must keep its place.
    if (Current().Get() == this) Current().Reset();
}

// A touch that has just ended still counts here, because its slot stays used until the touch
// disappears from the input.
bool EventSystem::IsPointerOverGameObject() {
    const EventSystem* es = current();
    if (!es) return false;
    if (es->mouseOverUI) return true;
    for (const auto& s : es->touches) {
        if (s.used && s.overUI) return true;
    }
    return false;
}

bool EventSystem::IsPointerOverGameObject(int fingerId) {
    const EventSystem* es = current();
    const TouchState* s = es ? es->Find(fingerId) : nullptr;
    return s && s->overUI;
}

// Only Begin sets beganOverUI, so a touch first seen after its Began phase answers false.
bool EventSystem::IsTouchOverUI(int fingerId) {
    const EventSystem* es = current();
    const TouchState* s = es ? es->Find(fingerId) : nullptr;
    return s && s->beganOverUI;
}

Graphic* EventSystem::Raycast(Vector2 screenPoint) const {
    const Scene* scene = gameObject() ? gameObject()->GetScene() : nullptr;
    const auto& canvases = Canvas::DrawOrder();
    // The draw order is walked backwards, so what is drawn last, on top, is tested first. The list
    // can hold canvases of other scenes, which are skipped.
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        const Canvas* canvas = *it;
        if (canvas->gameObject()->GetScene() != scene) continue;
        if (Graphic* hit = canvas->Raycast(screenPoint)) return hit;
    }
    return nullptr;
}

void EventSystem::SetSelected(Component* component) {
    Component* previous = selected.Get();
    if (previous == component) return;
    // The new selection is stored before the old component is told, so an OnDeselect that asks for
    // Selected() already sees the new one.
    selected = component;
    if (IPointerHandler* h = AsHandler(previous)) h->OnDeselect();
}

EventSystem::TouchState* EventSystem::Find(int fingerId) {
    for (auto& s : touches) {
        if (s.used && s.fingerId == fingerId) return &s;
    }
    return nullptr;
}
const EventSystem::TouchState* EventSystem::Find(int fingerId) const {
    for (const auto& s : touches) {
        if (s.used && s.fingerId == fingerId) return &s;
    }
    return nullptr;
}

EventSystem::TouchState* EventSystem::Allocate(int fingerId) {
    for (auto& s : touches) {
        if (!s.used) {
            s = TouchState{};
            s.used = true;
            s.fingerId = fingerId;
            return &s;
        }
    }
    return nullptr;  // more fingers than anyone has: the extra ones are not UI touches
}

// Starts a slot afresh for a finger that came down, keeping only its id. The id is copied out
// first because the reset wipes it.
void EventSystem::Begin(TouchState& s, Vector2 position) {
    const int finger = s.fingerId;
    s = TouchState{};
    s.used = true;
    s.fingerId = finger;
    s.pressPosition = s.lastPosition = position;
    // press and drag stay empty here, so Move and End send no events for this touch.
    if (Input::IsOverScreenKeyboard(position)) {
        // The keys take it: nothing beneath is pressed and the field keeps its focus.
        s.beganOverUI = s.overUI = true;
        s.eligibleForClick = false;
        return;
    }
    const Graphic* hit = Raycast(position);
    s.beganOverUI = s.overUI = hit != nullptr;
    s.press = FindHandler(hit, true);
    s.drag = FindHandler(hit, false);
    s.eligibleForClick = true;
    // Pressing anything but the selected component, empty space included, takes the focus away.
    // This comes before OnPointerDown, so a handler that selects something there is not undone.
    if (selected && selected.Get() != s.press.Get()) SetSelected(nullptr);
    if (IPointerHandler* h = AsHandler(s.press.Get())) h->OnPointerDown(EventFor(finger, position, position, position));
}

void EventSystem::Move(TouchState& s, Vector2 position) {
    if (position == s.lastPosition) return;
    const PointerEventData data = EventFor(s.fingerId, position, s.lastPosition, s.pressPosition);
    // The distance is taken from the press point, not from the last position, so slow movement
    // adds up. With a threshold of 10, a press at x = 100 that moves to 106 and then 112 starts
    // dragging at 112, and that first drag event reports a movement of 6.
    if (!s.dragging && s.drag && Vector2::Distance(position, s.pressPosition) >= dragThreshold) {
        s.dragging = true;
        s.eligibleForClick = false;
        // A separate press target is released now and forgotten, so End cannot send it a second
        // OnPointerUp. When one component takes both, it keeps the press until End but gets no
        // click.
        if (s.press && s.press.Get() != s.drag.Get()) {
            if (IPointerHandler* h = AsHandler(s.press.Get())) h->OnPointerUp(data);
            s.press.Reset();
        }
        if (IPointerHandler* h = AsHandler(s.drag.Get())) h->OnBeginDrag(data);
    }
    if (s.dragging) {
        if (IPointerHandler* h = AsHandler(s.drag.Get())) h->OnDrag(data);
    }
    s.lastPosition = position;
}

void EventSystem::End(TouchState& s, Vector2 position, bool canceled) {
    // Delivers the last movement first, which may itself start a drag and so rule out the click.
    // Afterwards the last position equals position, so the closing events report no movement.
    Move(s, position);
    const PointerEventData data = EventFor(s.fingerId, position, s.lastPosition, s.pressPosition);
    if (s.dragging) {
        if (IPointerHandler* h = AsHandler(s.drag.Get())) h->OnEndDrag(data);
        s.dragging = false;
    }
    if (Component* pressed = s.press.Get()) {
        if (IPointerHandler* h = AsHandler(pressed)) h->OnPointerUp(data);
        // A click only when the touch is let go over the component it pressed.
        if (!canceled && s.eligibleForClick && s.press && FindHandler(Raycast(position), true) == s.press.Get()) {
            if (IPointerHandler* h2 = AsHandler(s.press.Get())) h2->OnPointerClick(data);
        }
    }
    s.press.Reset();
    s.drag.Reset();
    // The slot stays in use so that queries still find the touch during the frame it ends in.
    // Process frees it later.
    s.ended = true;
}

void EventSystem::Process() {
    const long long frame = Time::frameCount;
    const int count = Input::touchCount();
    for (int i = 0; i < count; ++i) {
        const Touch touch = Input::GetTouch(i);
        TouchState* s = Find(touch.fingerId);
        // A finger id that comes down again before its old slot was freed reuses that slot.
        if (s && s->ended && touch.phase == TouchPhase::Began) s->ended = false;
        if (!s) {
            s = Allocate(touch.fingerId);
            if (!s) continue;
            // A touch first seen midway has no press or drag target and sends no events. Starting
            // from its present position avoids a false jump.
            if (touch.phase != TouchPhase::Began) s->lastPosition = s->pressPosition = touch.position;
        }
        switch (touch.phase) {
            case TouchPhase::Began:
                Begin(*s, touch.position);
                break;
            case TouchPhase::Moved:
            case TouchPhase::Stationary:
                if (s->ended) break;
                s->overUI = Raycast(touch.position) != nullptr;
                Move(*s, touch.position);
                break;
            case TouchPhase::Ended:
            case TouchPhase::Canceled:
                if (s->ended) break;
                s->overUI = Raycast(touch.position) != nullptr;
                End(*s, touch.position, touch.phase == TouchPhase::Canceled);
                break;
        }
        s->seenFrame = frame;  // after Begin, which starts the state afresh
    }
    // Touches that are gone are forgotten (their end was seen in an earlier frame).
    for (auto& s : touches) {
        // A slot not stamped with this frame's number had no touch in the input, so it becomes
        // free for another finger.
        if (s.used && s.seenFrame != frame) s = TouchState{};
    }
    mouseOverUI = Raycast(Input::mousePosition()) != nullptr;
}

}  // namespace Engine
