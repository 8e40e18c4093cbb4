#pragma once
// Anything the UI draws: a colour, whether pointer raycasts hit it, and the notifications that
// its mesh must be rebuilt. Nothing is drawn; the vertices-dirty callbacks run at once, whenever
// something that the mesh shows changes (the colour, a text, a sprite).
#include <cstdint>
#include <functional>
#include <vector>

#include "Engine/Core/Event.h"
#include "Engine/Math/Color.h"
#include "Engine/Scene/Component.h"
#include "Engine/UI/RectTransform.h"

namespace Engine::UI {

class Canvas;

// One corner of what a graphic draws.
struct UIVertex {
    Vector3 position;
    Color color;
};

class Graphic : public Component {
public:
    bool raycastTarget = true;

    Color color() const { return color_; }
    void setColor(Color value);

    RectTransform& rectTransform() const { return RectTransform::Of(gameObject()); }
    // The nearest canvas on the object or above it; none outside a canvas.
    Ref<Canvas> canvas() const;

    // What the graphic would draw, in its local space: the four corners of its rectangle (lower
    // left, upper left, upper right, lower right) in its colour. What a renderer would be given.
    virtual void OnPopulateMesh(std::vector<UIVertex>& vertices) const;

    void SetVerticesDirty();
    void SetLayoutDirty();
    void SetAllDirty();

    // The callback runs whenever the vertices must be rebuilt, for as long as the connection
    // lives.
    [[nodiscard]] Connection RegisterDirtyVerticesCallback(std::function<void()> callback)
    {
        return dirtyVertices_.Connect(std::move(callback));
    }

    void Awake() override { RectTransform::Of(gameObject()); }

private:
    Color color_ = Color::white();
    Event<> dirtyVertices_;
};

} // namespace Engine::UI
