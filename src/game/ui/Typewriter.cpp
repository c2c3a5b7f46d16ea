/*
 * Types a text onto the label of its own object by showing ever longer prefixes of it from a
 * coroutine, then runs the stored action. StopAll abandons the typing without running the action,
 * while EndWrite jumps to the full text and does run it.
 */
#include "game/ui/Typewriter.h"

#include "engine/ComponentRegistry.h"
#include "engine/ui/Text.h"
#include "engine/ui/Utf8.h"

namespace Game {

INKBLOOM_REGISTER_COMPONENT(Typewriter, [](Typewriter& t, Engine::FieldReader& f) {
    t.con = f.String("con", t.con);
    t.speed = f.Float("speed", t.speed);
    t.isOnStart = f.Bool("isOnStart", t.isOnStart);
});

Engine::Text* Typewriter::_Context() {
    if (!_conText) _conText = GetComponent<Engine::Text>();
    return _conText.Get();
}

void Typewriter::Start() {
    if (isOnStart) StartCoroutine(Write());
}

void Typewriter::ToPrinter(std::string conText, std::function<void()> action) {
    con = std::move(conText);
    ac = std::move(action);
    StartCoroutine(Write());
}

Engine::Coroutine Typewriter::Write() {
    isWriting = true;
    const std::size_t n = Engine::Utf8::Length(con);
    for (std::size_t p = 1; p <= n; ++p) {
        if (Engine::Text* label = _Context()) label->SetText(std::string(Engine::Utf8::Prefix(con, p)));
        // At 10 characters a second each pass waits 0.1 s, the last one included, so the action
        // runs 0.1 s after the text is complete.
        if (speed > 0) co_await Engine::WaitForSeconds(1.0f / speed);
    }
    isWriting = false;
    if (ac) ac();
}

void Typewriter::StopAll() {
    StopAllCoroutines();
    isWriting = false;
}

void Typewriter::EndWrite() {
    StopAllCoroutines();
    isWriting = false;
    if (Engine::Text* label = _Context()) label->SetText(con);
    if (ac) ac();
}

}  // namespace Game
