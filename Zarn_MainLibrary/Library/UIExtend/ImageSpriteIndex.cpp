/*
 * Switches a list of images to the sprites at one index in two passes: the first checks the index
 * against every entry, the second changes the images. The registration at the end reads authored
 * fields straight into the component; reading Index only stores the number and does not touch an
 * image.
 */
#include "Zarn_MainLibrary/Library/UIExtend/ImageSpriteIndex.h"

#include <stdexcept>
#include <string>

#include "Engine/Scene/ComponentRegistry.h"
#include "Engine/Scene/RefJson.h"

void ImageSpriteIndex::SetIndex(int index)
{
    // With entries of 3 and 2 sprites, index 2 passes entry 0 and throws at entry 1, while Index
    // still has its old value. Entries without an image are checked too.
    for (size_t i = 0; i < ImageList.size(); ++i)
        if (index < 0 || static_cast<size_t>(index) >= ImageList[i].Sprites.size())
            throw std::out_of_range("ImageSpriteIndex on '" + gameObject().name() + "': index " + std::to_string(index) +
                                    " is outside the sprites of entry " + std::to_string(i));
    Index = index;
    for (const auto& entry : ImageList) {
        if (!entry.Image)
            continue;
        const auto& sprite = entry.Sprites[static_cast<size_t>(Index)];
        entry.Image->setSprite(sprite);
        entry.Image->setEnabled(static_cast<bool>(sprite));
        if (IsSetNativeSize)
            entry.Image->SetNativeSize();
    }
}

namespace {

void ReadFields(const nlohmann::json& j, ImageSpriteIndexData& d, const std::string& where)
{
    Engine::Json::ReadField(j, "Image", d.Image, where);
    Engine::Json::ReadField(j, "Sprites", d.Sprites, where);
}

[[maybe_unused]] const bool registered = [] {
    Engine::ComponentRegistry::Register<ImageSpriteIndex>("ImageSpriteIndex", [](ImageSpriteIndex& s, const nlohmann::json& f) {
        const std::string where = "ImageSpriteIndex";
        if (auto it = f.find("ImageList"); it != f.end()) {
            if (!it->is_array())
                throw Engine::Json::JsonError("JSON " + where + ".ImageList: expected an array");
            // An authored list replaces the present one; without the key the list stays as it is.
            s.ImageList.clear();
            for (size_t i = 0; i < it->size(); ++i) {
                ImageSpriteIndexData d;
                // The path names the entry, as in "ImageSpriteIndex.ImageList[2]", so that a read
                // error can be traced to it.
                ReadFields((*it)[i], d, where + ".ImageList[" + std::to_string(i) + "]");
                s.ImageList.push_back(std::move(d));
            }
        }
        Engine::Json::ReadField(f, "Index", s.Index, where);
        Engine::Json::ReadField(f, "IsSetNativeSize", s.IsSetNativeSize, where);
    });
    return true;
}();

} // namespace
