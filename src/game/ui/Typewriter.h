// Reveals a text one character at a time on the label of its object, then runs an
// action. The typing rate is `speed` characters per second (10 unless the template
// says otherwise); a speed of 0 or less shows the whole text at once. Characters are
// UTF-8 code points, so an accented letter appears whole.
#pragma once

#include <functional>
#include <string>

#include "engine/Component.h"
#include "engine/Coroutine.h"
#include "engine/Object.h"

namespace Engine {
class Text;
}

namespace Game {

class Typewriter : public Engine::Component {
public:
    std::string con;      // the full text
    float speed = 10;     // characters per second
    bool isOnStart = false;
    std::function<void()> ac;
    bool isWriting = false;

    void ToPrinter(std::string conText, std::function<void()> action);
    void StopAll();
    void EndWrite();
    // The text on the same object, found on first use.
    Engine::Text* _Context();

    void Start() override;

private:
    Engine::Coroutine Write();
    Engine::Ref<Engine::Text> _conText;
};

}  // namespace Game
