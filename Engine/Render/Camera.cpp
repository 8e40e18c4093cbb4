/*
 * Keeps the live cameras in the order they woke and answers every query from that list. Awake
 * appends a camera and OnDestroy removes it, both dropping dead references on the way. DrawOrder
 * starts from allCameras, so inactive cameras are already gone, and reads each camera's CameraData
 * for its render type and stack.
 */
#include "Engine/Render/Camera.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "Engine/Core/ModuleStates.h"
#include "Engine/Json/FieldJson.h"
#include "Engine/Scene/ComponentRegistry.h"
#include "Engine/Scene/SceneObject.h"

namespace Engine {
namespace {

// Every camera that woke and is not destroyed, in the order they woke; the engine's owner
// keeps the list, so a fresh engine starts with none.
struct LiveCameras {
    std::vector<Ref<Camera>> cameras;
};

std::vector<Ref<Camera>>& Cameras() { return ModuleStates::I().Get<LiveCameras>().cameras; }

bool Drawing(const Camera& c) { return c.isActiveAndEnabled(); }

CameraRenderType RenderTypeOf(const Camera& c)
{
    auto data = c.GetComponent<CameraData>();
    return data ? data->renderType : CameraRenderType::Base;
}

} // namespace

void Camera::Awake()
{
    auto& cameras = Cameras();
    std::erase_if(cameras, [](const Ref<Camera>& c) { return !c; });
    cameras.emplace_back(this);
}

void Camera::OnDestroy()
{
    std::erase_if(Cameras(), [this](const Ref<Camera>& c) { return !c || c == this; });
}

Ref<Camera> Camera::main()
{
    for (const auto& c : Cameras())
        if (c && Drawing(*c) && c->gameObject().CompareTag("MainCamera"))
            return c;
    return nullptr;
}

std::vector<Ref<Camera>> Camera::allCameras()
{
    std::vector<Ref<Camera>> out;
    for (const auto& c : Cameras())
        if (c && Drawing(*c))
            out.push_back(c);
    return out;
}

std::vector<Ref<Camera>> Camera::DrawOrder()
{
    std::vector<Ref<Camera>> bases;
    for (const auto& c : allCameras())
        if (RenderTypeOf(*c) == CameraRenderType::Base)
            bases.push_back(c);
    // Stability keeps the waking order among equal depths: A (1), B (0), C (0) sort to B, C, A.
    std::stable_sort(bases.begin(), bases.end(), [](const Ref<Camera>& a, const Ref<Camera>& b) {
        return a->depth < b->depth;
    });
    std::vector<Ref<Camera>> out;
    auto add = [&out](const Ref<Camera>& c) {
        // Keeps the first place only: an overlay O in the stacks of both B and A is drawn after B
        // and skipped after A.
        if (std::find(out.begin(), out.end(), c) == out.end())
            out.push_back(c);
    };
    for (const auto& base : bases) {
        add(base);
        if (auto data = base->GetComponent<CameraData>())
            for (const auto& overlay : data->cameraStack)
                if (overlay && Drawing(*overlay) && RenderTypeOf(*overlay) == CameraRenderType::Overlay)
                    add(overlay);
    }
    return out;
}

// Adding the data does not alter DrawOrder, since its defaults are Base and an empty stack.
CameraData& Camera::GetCameraData() { return gameObject().GetOrAddComponent<CameraData>(); }

namespace {

[[maybe_unused]] const bool registered = [] {
    ComponentRegistry::Register<Camera>("Camera");
    ComponentRegistry::Register<CameraData>("CameraData", [](CameraData& d, const nlohmann::json& f) {
        const std::string where = "CameraData";
        Json::ReadEnum(f, "renderType", d.renderType, std::array<std::string_view, 2>{"Base", "Overlay"}, where);
        Json::ReadField(f, "cameraStack", d.cameraStack, where);
    });
    return true;
}();

} // namespace

} // namespace Engine
