#pragma once
// Sprites as the UI sees them: a name, a part of a texture and a size in pixels. In object
// templates a sprite or texture field is {"name": "logo", "width": 512, "height": 256}
// or null; the JSON mapper reads such fields as asset references.
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "Engine/Json/JsonMapper.h"
#include "Engine/Math/Math.h"
#include "Engine/Math/Rect.h"
#include "Engine/Media/Texture.h"

namespace Engine::UI {

using Texture = Engine::Texture;

class Sprite {
public:
    std::string name;
    Rect rect;                 // the part of its texture, in pixels
    float pixelsPerUnit = 100;
    std::shared_ptr<Texture> texture;

    static std::shared_ptr<Sprite> Create(std::string name, float width, float height)
    {
        auto s = std::make_shared<Sprite>();
        s->name = std::move(name);
        s->rect = {0, 0, width, height};
        return s;
    }
};

inline void ReadReference(const nlohmann::json& j, std::shared_ptr<Sprite>& out, const std::string& where)
{
    if (j.is_null()) {
        out.reset();
        return;
    }
    if (!j.is_object())
        throw Json::JsonError("JSON " + where + ": expected a sprite {name, width, height} or null");
    std::string name;
    float width = 0, height = 0;
    Json::ReadField(j, "name", name, where);
    Json::ReadField(j, "width", width, where);
    Json::ReadField(j, "height", height, where);
    out = Sprite::Create(std::move(name), width, height);
    Json::ReadField(j, "pixelsPerUnit", out->pixelsPerUnit, where);
}

} // namespace Engine::UI

namespace Engine {

// Found by the JSON mapper beside the texture type.
inline void ReadReference(const nlohmann::json& j, std::shared_ptr<Texture>& out, const std::string& where)
{
    if (j.is_null()) {
        out.reset();
        return;
    }
    auto t = std::make_shared<Texture>();
    if (!j.is_object())
        throw Json::JsonError("JSON " + where + ": expected a texture {name, width, height} or null");
    Json::ReadField(j, "name", t->name, where);
    Json::ReadField(j, "width", t->width, where);
    Json::ReadField(j, "height", t->height, where);
    out = std::move(t);
}

} // namespace Engine
