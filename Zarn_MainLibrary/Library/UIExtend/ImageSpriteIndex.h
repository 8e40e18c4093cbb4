#pragma once
// Shows the sprite of one index on several images at once: each entry gives an image and its
// sprites, one per index. A missing sprite hides its image.
#include <memory>
#include <vector>

#include "Engine/Scene/Component.h"
#include "Engine/Scene/Object.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/Sprite.h"

struct ImageSpriteIndexData {
    Engine::Ref<Engine::UI::Image> Image;
    std::vector<std::shared_ptr<Engine::UI::Sprite>> Sprites;
};

class ImageSpriteIndex : public Engine::Component {
public:
    std::vector<ImageSpriteIndexData> ImageList;
    int Index = 0;
    bool IsSetNativeSize = false;

    // The index must lie within every entry's sprites; an index outside them is refused with
    // an error before any image changes.
    void SetIndex(int index);
};
