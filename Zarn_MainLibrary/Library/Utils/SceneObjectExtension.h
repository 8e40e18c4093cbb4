#pragma once
// Scene-object helpers shared with the hot-fix code. Visibility is by scale: a hidden object
// stays active and keeps running, it only has zero size. A missing object (none or destroyed)
// raises Engine::DestroyedObjectError.
#include "Engine/Scene/Object.h"
#include "Engine/Scene/SceneObject.h"
#include "Engine/Scene/Transform.h"

namespace SceneObjectExtension {

void SetVisible(const Engine::Ref<Engine::SceneObject>& obj, bool isVisible);
void SetVisible(const Engine::Ref<Engine::Transform>& transform, bool isVisible);
bool IsVisible(const Engine::Ref<Engine::SceneObject>& obj);
bool IsVisible(const Engine::Ref<Engine::Transform>& transform);
// The object's layer and, when isAllchild, that of every object below it, depth first.
void SetLayer(const Engine::Ref<Engine::SceneObject>& obj, int layer, bool isAllchild = true);
// World position zero, world rotation identity, local scale one.
void Normalize(const Engine::Ref<Engine::Transform>& trans);
// Local position zero, local rotation identity, local scale one.
void NormalizeLocal(const Engine::Ref<Engine::Transform>& trans);

template <class T>
T& GetAddComponent(const Engine::Ref<Engine::SceneObject>& gameObject)
{
    // GetComponent never answers with a component that is being destroyed.
    return gameObject->GetOrAddComponent<T>();
}

} // namespace SceneObjectExtension

using SceneObjectExtension::GetAddComponent;
using SceneObjectExtension::IsVisible;
using SceneObjectExtension::Normalize;
using SceneObjectExtension::NormalizeLocal;
using SceneObjectExtension::SetLayer;
using SceneObjectExtension::SetVisible;
