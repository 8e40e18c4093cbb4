#pragma once
// A graphic that shows a sprite (none: a plain rectangle of its colour), and one that shows a
// whole texture.
#include <memory>

#include "Engine/Math/Rect.h"
#include "Engine/UI/Graphic.h"
#include "Engine/UI/Sprite.h"

namespace Engine::UI {

class Image : public Graphic {
public:
    enum class Type { Simple, Sliced, Tiled, Filled };

    Type type = Type::Simple;
    bool preserveAspect = false;
    float fillAmount = 1;

    const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
    void setSprite(std::shared_ptr<Sprite> sprite);
    // Sizes the element to its sprite's size in pixels (nothing without a sprite); its anchors
    // close on their minimum.
    void SetNativeSize();

private:
    std::shared_ptr<Sprite> sprite_;
};

class RawImage : public Graphic {
public:
    Rect uvRect{0, 0, 1, 1};

    const std::shared_ptr<Texture>& texture() const { return texture_; }
    void setTexture(std::shared_ptr<Texture> texture);
    void SetNativeSize();

private:
    std::shared_ptr<Texture> texture_;
};

} // namespace Engine::UI
