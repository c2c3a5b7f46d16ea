/*
 * Looks up each picture by a fixed texture name and puts it on a button or image of the panel. The
 * registration binds the component's references from the loaded data, and Awake relies on them
 * when it sends the pictures through Optional and Apply. A missing picture and an unbound
 * reference both travel as null and are skipped, so one gap does not stop the rest.
 */
#include "game/services/ImageLoad.h"

#include <memory>
#include <string>

#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

namespace RateSystem {
namespace {

// The picture at "Texture/<name>", or nothing when the game has none (the sprite cache
// would hand out a placeholder instead).
std::shared_ptr<Engine::Sprite> Optional(const char* name) {
    const std::string path = std::string("Texture/") + name;
    if (!Engine::Resources::Find(path, {".png"})) return nullptr;
    return Engine::Sprite::Load(path);
}

// The art carries its own colours: the tint the template gives its plain fallback goes.
void Apply(Engine::Image* image, const std::shared_ptr<Engine::Sprite>& sprite) {
    if (!image || !sprite) return;
    image->sprite = sprite;
    image->color = Engine::Color::White();
}

void ApplyButton(Engine::Button* button, const char* normal, const char* clicked) {
    if (!button) return;
    // The normal picture goes on the Image of the button's own game object; without one, Apply
    // does nothing. The two pictures are looked up independently, so either can be missing without
    // holding back the other.
    if (auto sprite = Optional(normal)) Apply(button->GetComponent<Engine::Image>(), sprite);
    if (auto sprite = Optional(clicked)) button->SetPressedSprite(std::move(sprite));
}

template <class T>
void Bind(Engine::FieldReader& f, const char* key, Engine::Ref<T>& field) {
    // The data refers to a game object while the field holds that object's T component; no object
    // gives null, which Awake tolerates.
    f.ObjectReference(key, [&field](Engine::GameObject* go) { field = go ? go->GetComponent<T>() : nullptr; });
}

}  // namespace

INKBLOOM_REGISTER_COMPONENT(ImageLoad, [](ImageLoad& c, Engine::FieldReader& f) {
    Bind(f, "closeButton", c.closeButton);
    Bind(f, "likeButton", c.likeButton);
    Bind(f, "dislikeButton", c.dislikeButton);
    Bind(f, "likeFace", c.likeFace);
    Bind(f, "disLikeFace", c.disLikeFace);
    Bind(f, "external_BG_Image", c.external_BG_Image);
    Bind(f, "internal_BG_Image", c.internal_BG_Image);
    Bind(f, "title_BG_Image", c.title_BG_Image);
    Bind(f, "mail_BG_Image", c.mail_BG_Image);
    Bind(f, "suggestion_BG_Image", c.suggestion_BG_Image);
});

void ImageLoad::Awake() {
    ApplyButton(closeButton.Get(), "CloseButton_Normal", "CloseButton_Clicked");
    ApplyButton(likeButton.Get(), "LikeButton_Normal", "LikeButton_Clicked");
    ApplyButton(dislikeButton.Get(), "DisLikeButton_Normal", "DisLikeButton_Clicked");
    Apply(likeFace.Get(), Optional("LikeFace"));
    Apply(disLikeFace.Get(), Optional("DisLikeFace"));
    Apply(external_BG_Image.Get(), Optional("External_BackGround"));
    Apply(internal_BG_Image.Get(), Optional("Internal_Background"));
    // One sprite serves both inputs, so the lookup runs once.
    const auto input = Optional("Input_Background");
    Apply(mail_BG_Image.Get(), input);
    Apply(suggestion_BG_Image.Get(), input);
    Apply(title_BG_Image.Get(), Optional("Tiltle_Background"));
}

}  // namespace RateSystem
