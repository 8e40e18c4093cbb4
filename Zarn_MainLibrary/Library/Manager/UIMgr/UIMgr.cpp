/*
 * Binds the scene's canvas, hangs the content's UI root into it and loads screens under the root's
 * named nodes. The calls build on each other: Initialize finds the canvas, InitializeUIRoot needs
 * it and fills the node table, and LoadUI needs the root that this leaves behind. Screens and root
 * are loaded through AssetbundleMgr, and both are stretched over their parent. The cut-out sizes
 * come from CanvasAdaptive, which calls SetNodePadding again when they are measured anew.
 */
#include "Zarn_MainLibrary/Library/Manager/UIMgr/UIMgr.h"

#include <stdexcept>

#include "Engine/UI/Graphic.h"
#include "Engine/UI/UITweenShortcuts.h"
#include "Zarn_MainLibrary/Library/Manager/AssetBundleMgr/AssetbundleMgr.h"
#include "Zarn_MainLibrary/Library/Manager/CTask/AsyncRoutines/RoutineBase.h"
#include "Zarn_MainLibrary/Library/Manager/UIMgr/CanvasAdaptive.h"
#include "Zarn_MainLibrary/Library/UIExtend/UILangText.h"
#include "Zarn_MainLibrary/Library/Utils/CLog.h"
#include "Zarn_MainLibrary/Settings.h"

namespace Zarn {
namespace {

using Engine::UI::RectTransform;

// The screen templates come from content: one whose root is no UI element is refused.
RectTransform& RectOf(Engine::SceneObject& instance, const std::string& location)
{
    auto rt = RectTransform::Find(instance);
    if (!rt) {
        // The instance is already in existence here, so it is destroyed before the throw;
        // otherwise the refused template would stay behind.
        Engine::SceneObject::Destroy(&instance);
        throw std::runtime_error(location + ": the template's root is not a UI element (no RectTransform)");
    }
    return *rt;
}

// Offsets are distances from the anchors. With the anchors in the parent's corners and offsets of
// zero, the element covers its parent exactly and follows its size.
void Stretch(RectTransform& rt)
{
    rt.setAnchorMin({0, 0});
    rt.setAnchorMax({1, 1});
    rt.setOffsetMin({0, 0});
    rt.setOffsetMax({0, 0});
}

// Takes the location by value: the coroutine still uses it for the error text after the wait, when
// a caller's string might be gone. A load that yields nothing becomes an exception, so callers can
// use the result without a test.
Tasks::CTask<Engine::Ref<Engine::SceneObject>> LoadTemplate(std::string location)
{
    if (!AssetbundleMgr::I)
        throw std::logic_error("UIMgr: the asset access does not exist");
    auto instance = co_await AssetbundleMgr::I->LoadPrefab(location);
    if (!instance)
        throw std::runtime_error(location + ": no object template at this location");
    co_return instance;
}

} // namespace

void UIMgr::Initialize()
{
    auto holder = Engine::SceneObject::Find(CanvasObjectName);
    if (!holder)
        throw std::runtime_error("UIMgr.Initialize: the first scene has no object \"UICanvas\"");
    canvas = holder->GetComponent<Engine::UI::Canvas>();
    if (!canvas)
        throw std::runtime_error("UIMgr.Initialize: \"UICanvas\" has no canvas");
    UICamera = canvas->worldCamera;
    // Unlike the canvas, the adaptation may be absent: SetNodePadding and SetUIBgPadding then do
    // nothing.
    canvasAdaptive = holder->GetComponent<CanvasAdaptive>();
    Engine::SceneObject::DontDestroyOnLoad(*holder);
}

Tasks::CTask<> UIMgr::InitializeUIRoot()
{
    if (!canvas)
        throw std::logic_error("UIMgr.InitializeUIRoot: no canvas (Initialize first)");
    auto instance = co_await LoadTemplate(RootLocation);
    RectTransform& root = RectOf(*instance, RootLocation);
    UIRoot = &root;
    root.SetParent(&canvas->transform(), true);
    Stretch(root);
    root.localScale = Engine::Vector3::one();
    for (auto&& rt : instance->GetComponentsInChildren<RectTransform>()) {
        const std::string& name = rt->gameObject().name();
        // Only a name that begins with "UI" makes a node: "UIPopup" is taken, "PopupUI" is not.
        // The root is left out, because padding it as well as its nodes would inset them twice.
        if (&*rt == &root || name.rfind("UI", 0) != 0)
            continue;
        if (!_uiNodeList.emplace(name, Engine::Ref<RectTransform>(&*rt)).second)
            throw std::runtime_error("UIMgr.InitializeUIRoot: two UI nodes are named \"" + name + "\"");
    }
    // Applies sizes measured before the root existed; CanvasAdaptive skips the padding while there
    // is no root.
    SetNodePadding();
}

Tasks::CTask<Engine::Ref<Engine::SceneObject>> UIMgr::LoadUI(std::string uiPath, std::string uiNode)
{
    const std::string location = "UI/" + uiPath;
    auto instance = co_await LoadTemplate(location);
    RectTransform& rt = RectOf(*instance, location);
    // Looked up after the wait, so the screen goes under the node as the table holds it now, not
    // as it was when the load began.
    auto node = _GetUINode(uiNode);
    rt.SetParent(&*node, true);
    Stretch(rt);
    co_return instance;
}

// Answers from the table first, then searches below the root, which also finds nodes whose names
// do not begin with "UI". An entry that has become empty is searched for again. Without a root
// there is nothing to fall back on, so the call throws.
Engine::Ref<Engine::Transform> UIMgr::_GetUINode(const std::string& node)
{
    if (auto it = _uiNodeList.find(node); it != _uiNodeList.end() && it->second)
        return it->second;
    if (!UIRoot)
        throw std::logic_error("UIMgr: the UI root is not loaded");
    Engine::Ref<RectTransform> found;
    if (auto child = UIRoot->gameObject().FindChild(node))
        found = RectTransform::Find(*child);
    if (!found) {
        CLog::Error("未找到UI节点:" + node);
        found = UIRoot;
    }
    // The fallback is stored too, so an unknown name is logged once and afterwards answers with
    // the root directly. Whatever is stored here also takes part in the next SetNodePadding.
    _uiNodeList[node] = found;
    return found;
}

Tasks::CTask<> UIMgr::UIAnim(Engine::Ref<Engine::SceneObject> target, EUIAnim anim)
{
    if (!target)
        throw std::invalid_argument("UIMgr.UIAnim: no target");
    switch (anim) {
    case EUIAnim::FadeIn:
    case EUIAnim::FadeOut:
        for (auto&& graphic : target->GetComponentsInChildren<Engine::UI::Graphic>()) {
            auto tween = Engine::DOFade(*graphic, 0, 0.5f);
            // The tween is written towards alpha 0; From reverses it, so the graphic starts
            // invisible and ends at the alpha it has now. ScaleIn uses the same turn.
            if (anim == EUIAnim::FadeIn)
                tween.From();
        }
        break;
    case EUIAnim::ScaleIn:
        Engine::DOScale(target->transform(), Engine::Vector3::zero(), 0.5f).SetEase(Engine::Ease::OutBack).From();
        break;
    case EUIAnim::ScaleOut:
        // Runs 0.3 s, while the task below still waits 0.5 s, so the target stays at zero scale
        // for about 0.2 s before the caller goes on.
        Engine::DOScale(target->transform(), Engine::Vector3::zero(), 0.3f).SetEase(Engine::Ease::InBack);
        break;
    // None and values outside the enum end at once, without the wait.
    default:
        co_return;
    }
    co_await Tasks::RoutineBase::WaitForSeconds(0.5f, false);
}

void UIMgr::SetNodePadding()
{
    if (!canvasAdaptive)
        return;
    const auto h = static_cast<float>(canvasAdaptive->CutoutsHeight);
    const auto b = static_cast<float>(canvasAdaptive->CutoutsBottonHeight);
    const bool portrait = Settings::IsPortrait();
    for (auto& [name, rt] : _uiNodeList) {
        if (!rt)
            continue;
        // In portrait, h = 80 and b = 0 pull the top edge down by 80 and leave the bottom in
        // place; in landscape the same sizes act on the right and left edges. The offsets are set,
        // not added, so repeated calls do not pile up.
        rt->setOffsetMax(portrait ? Engine::Vector2{0, -h} : Engine::Vector2{-h, 0});
        rt->setOffsetMin(portrait ? Engine::Vector2{0, b} : Engine::Vector2{b, 0});
    }
}

void UIMgr::SetUIBgPadding(const Engine::Ref<RectTransform>& rect)
{
    if (!rect || !canvasAdaptive)
        return;
    // The opposite signs to the portrait insets of SetNodePadding: a rect stretched over a node
    // that lost 80 at the top gets those 80 back.
    rect->setOffsetMax({0, static_cast<float>(canvasAdaptive->CutoutsHeight)});
    rect->setOffsetMin({0, -static_cast<float>(canvasAdaptive->CutoutsBottonHeight)});
}

void UIMgr::RefreshLang()
{
    if (!canvas)
        return;
    auto labels = canvas->gameObject().GetComponentsInChildren<UILangText>();
    for (auto it = labels.rbegin(); it != labels.rend(); ++it)
        if (*it)
            (*it)->Refresh();
}

} // namespace Zarn
