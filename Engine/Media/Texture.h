#pragma once
// A texture: a name, a size in pixels and, for textures decoded from an image or made by a
// script, the pixels themselves. Textures that only stand for an asset (a sprite's sheet in an
// object template, a video's output) carry their size alone.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

class Texture {
public:
    std::string name;
    int width = 0;
    int height = 0;
    // RGBA, 8 bits a channel, the top row first; empty when the texture keeps no pixels.
    std::vector<uint8_t> pixels;

    bool hasPixels() const
    {
        return width > 0 && height > 0 && pixels.size() == static_cast<size_t>(width) * height * 4;
    }

    // A texture of the size with every pixel transparent black.
    static std::shared_ptr<Texture> Create(int width, int height)
    {
        auto t = std::make_shared<Texture>();
        t->width = width;
        t->height = height;
        t->pixels.assign(static_cast<size_t>(width) * height * 4, 0);
        return t;
    }
};

} // namespace Engine
