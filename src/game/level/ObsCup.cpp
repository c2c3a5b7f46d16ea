/*
 * Keeps a target cup's count, face and success state, and holds its body until the pouring event
 * arrives. Enabling the cup sets up the body and adds the listener, and disabling undoes both.
 * Each new count goes through SetEnterNum, which picks the face and, on the first success, starts
 * the flower.
 */
#include "game/level/ObsCup.h"

#include <string>
#include <typeinfo>

#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"
#include "engine/render/Sprite.h"
#include "game/core/EventDispatcher.h"
#include "game/core/EventNameList.h"
#include "game/level/FlowerInfo.h"

namespace Game {

std::string ObsCup::ExpressionPath(int face) {
    // The face sprites are named by a format filled with their folder.
    std::string path = ExpressionFormat;
    // The 3 is the length of "{0}", which the format must contain, or replace throws; face 1 gives
    // "Texture/UI_expression_1".
    path.replace(path.find("{0}"), 3, ExpressionFolder);
    return path + std::to_string(face);
}

void ObsCup::ShowFace(int face) {
    if (expression) expression->sprite = Engine::Sprite::Load(ExpressionPath(face));
}

// Counts 1 and 0 return before the success test, so with succeedNum at 1 the cup succeeds only at
// count 2.
void ObsCup::SetEnterNum(int value) {
    enterNum = value;
    if (value == 1) {
        ShowFace(1);
        return;
    }
    if (value == 0) {
        ShowFace(2);
        return;
    }
    // With succeedNum 20, a count of 19 stops here and 20 goes on. Once isSucceed is set, the
    // flower is not played again, though a count falling to 1 or 0 still changes the face.
    if (value < succeedNum || isSucceed) return;
    ShowFace(3);
    isSucceed = true;
    if (fi) fi->Play();
}

std::string ObsCup::GetModelName() const { return typeid(*this) == typeid(ObsCup) ? "Cup" : ""; }

void ObsCup::Register() {
    // The base step finds the body and applies onStartBody before the event can switch it to
    // dynamic.
    ObsRigidbody::Register();
    EventDispatcher::Instance().AddListenerTrigger(EventNameList::Event_StartGeneratorFlowObj,
                                                   EventHandler::Bind(this, &ObsCup::OnGeneratorFlowObj));
}

void ObsCup::Unregister() {
    SetRigidbodyState(false);
    // Names the same object and method as Register, so the listener added there is the one
    // removed.
    EventDispatcher::Instance().RemoveListenerTrigger(EventNameList::Event_StartGeneratorFlowObj,
                                                      EventHandler::Bind(this, &ObsCup::OnGeneratorFlowObj));
}

void ObsCup::OnGeneratorFlowObj() { SetRigidbodyState(true); }

void ObsCup::SetFlower(std::shared_ptr<FlowerInfo> flower) { fi = std::move(flower); }

void ObsCup::SetFlowerIcon(std::string_view iconName) {
    if (fi) fi->SetFlowerIcon(iconName);
}

INKBLOOM_REGISTER_COMPONENT(ObsCup, [](ObsCup& c, Engine::FieldReader& f) {
    ObsRigidbody::ReadFields(c, f);
    c.succeedNum = f.Int("succeedNum", c.succeedNum);
    if (f.Has("cupType")) {
        const std::string type = f.String("cupType", "Cup1");
        if (type == "Cup1") {
            c.cupType = CupType::Cup1;
        } else if (type == "Cup2") {
            c.cupType = CupType::Cup2;
        } else if (type == "Cup3") {
            c.cupType = CupType::Cup3;
        } else {
            f.Fail("cupType", "expected \"Cup1\", \"Cup2\" or \"Cup3\"");
        }
    }
    // Copied into the callback, so its error text does not depend on the reader.
    const std::string where = f.Where();
    f.ObjectReference("expression", [&c, where](Engine::GameObject* face) {
        // Without a face object the reference stays empty and ShowFace does nothing.
        if (!face) return;
        auto* renderer = face->GetComponent<Engine::SpriteRenderer>();
        if (!renderer) throw Engine::TemplateError(where + ": field \"expression\": no SpriteRenderer on " + face->Name());
        c.expression = renderer;
    });
});

}  // namespace Game
