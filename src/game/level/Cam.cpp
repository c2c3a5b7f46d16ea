/*
 * Start and LateUpdate both refresh the four corner points through UpdateFrame, and CornerAngle
 * works from the stored points instead of asking the camera again. Start must therefore refresh
 * before it logs the angle, because the corners begin at zero. Without a camera on the object the
 * points stay as they are.
 */
#include "game/level/Cam.h"

#include <cmath>
#include <string>

#include "engine/ComponentRegistry.h"
#include "engine/Log.h"
#include "engine/Transform.h"
#include "engine/render/Camera.h"

namespace Game {

void Cam::UpdateFrame() {
    const auto* camera = GetComponent<Engine::Camera>();
    if (!camera) return;
    const Engine::Vector3 corners[4] = {{0, 0, dis}, {1, 0, dis}, {1, 1, dis}, {0, 1, dis}};
    for (std::size_t i = 0; i < frame.size(); ++i) {
        Engine::Vector3 p = camera->ViewportToWorldPoint(corners[i]);
        p.z = transform()->Position().z + dis;  // the depth the frame is taken at
        frame[i] = p;
    }
}

float Cam::CornerAngle() const {
    const Engine::Vector3 eye = transform()->Position();
    const Engine::Vector3 a = frame[0] - eye;
    const Engine::Vector3 b = frame[1] - eye;
    const float lengths = a.Magnitude() * b.Magnitude();
    if (lengths <= 0) return 0;
    // The dot product over the product of the lengths. Directions (-5, 0, 10) and (5, 0, 10) give
    // 75 / 125 = 0.6, about 53 degrees. Rounding can push the value slightly past 1, where acos
    // has no answer, hence the clamp.
    const float cosine = (a.x * b.x + a.y * b.y + a.z * b.z) / lengths;
    return std::acos(std::clamp(cosine, -1.0f, 1.0f)) * Engine::Rad2Deg;
}

void Cam::Start() {
    UpdateFrame();
    Engine::Log::Info("Cam: angle between the bottom corners at depth " + std::to_string(dis) + ": " +
                      std::to_string(CornerAngle()));
}

void Cam::LateUpdate() { UpdateFrame(); }

INKBLOOM_REGISTER_COMPONENT(Cam, [](Cam& c, Engine::FieldReader& f) { c.dis = f.Float("dis", c.dis); });

}  // namespace Game
