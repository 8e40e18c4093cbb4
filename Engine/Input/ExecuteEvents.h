#pragma once
// Delivers one event to one object. The handlers of an object are its components that
// implement the event's interface and are enabled, on an object active in the hierarchy; each
// is called in the order the components were added, and an exception out of one is logged and
// does not keep the others from theirs. Handlers are taken by member, for example
//   ExecuteEvents::Execute(target, data, &IPointerClickHandler::OnPointerClick);
#include <type_traits>
#include <vector>

#include "Engine/Core/Log.h"
#include "Engine/Input/EventHandlers.h"
#include "Engine/Scene/Object.h"
#include "Engine/Scene/SceneObject.h"

namespace Engine::Input {

class ExecuteEvents {
public:
    // Calls every handler of the kind on the object (not on its parents); false when it has none.
    template <class H, class P, class D>
        requires std::is_base_of_v<P, D>
    static bool Execute(SceneObject* target, D& data, void (H::*handler)(P&))
    {
        if (!target)
            return false;
        std::vector<Ref<Component>> handlers = Handlers<H>(*target);
        for (const Ref<Component>& c : handlers) {
            // An earlier handler may have disabled or destroyed this one.
            auto* h = c ? dynamic_cast<H*>(c.get()) : nullptr;
            if (!h || !c->isActiveAndEnabled())
                continue;
            try {
                (h->*handler)(data);
            } catch (...) {
                Log::Exception(std::current_exception());
            }
        }
        return !handlers.empty();
    }
    template <class H, class P, class D>
        requires std::is_base_of_v<P, D>
    static bool Execute(const Ref<SceneObject>& target, D& data, void (H::*handler)(P&))
    {
        return Execute(target.get(), data, handler);
    }

    // Delivers to the first object, from the given one up through its parents, that handles
    // the kind; that object, or none.
    template <class H, class P, class D>
        requires std::is_base_of_v<P, D>
    static Ref<SceneObject> ExecuteHierarchy(SceneObject* root, D& data, void (H::*handler)(P&))
    {
        Ref<SceneObject> target = GetEventHandler<H>(root);
        if (target)
            Execute(target.get(), data, handler);
        return target;
    }
    template <class H, class P, class D>
        requires std::is_base_of_v<P, D>
    static Ref<SceneObject> ExecuteHierarchy(const Ref<SceneObject>& root, D& data, void (H::*handler)(P&))
    {
        return ExecuteHierarchy(root.get(), data, handler);
    }

    // The first object, from the given one up through its parents, that handles the kind.
    template <class H>
    static Ref<SceneObject> GetEventHandler(SceneObject* root)
    {
        for (SceneObject* o = root; o; o = o->parent().get())
            if (CanHandle<H>(*o))
                return Ref<SceneObject>(o);
        return {};
    }
    template <class H>
    static Ref<SceneObject> GetEventHandler(const Ref<SceneObject>& root)
    {
        return GetEventHandler<H>(root.get());
    }

    template <class H>
    static bool CanHandle(const SceneObject& object)
    {
        return !Handlers<H>(object).empty();
    }

private:
    template <class H>
    static std::vector<Ref<Component>> Handlers(const SceneObject& object)
    {
        std::vector<Ref<Component>> out;
        if (!object.activeInHierarchy())
            return out;
        for (Ref<Component>& c : object.GetComponents<Component>())
            if (dynamic_cast<H*>(c.get()) && c->isActiveAndEnabled())
                out.push_back(std::move(c));
        return out;
    }
};

} // namespace Engine::Input
