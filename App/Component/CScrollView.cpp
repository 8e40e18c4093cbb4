#include "App/Component/CScrollView.h"

#include <stdexcept>

#include "Engine/Scene/ComponentRegistry.h"
#include "Engine/Scene/RefJson.h"

namespace Zarn {

void CScrollView::UpdateData(std::vector<int> items)
{
    const auto count = static_cast<int>(items.size());
    UpdateContents(std::move(items));
    if (scroller)
        scroller->SetTotalCount(count);
}

void CScrollView::SelectCell(int index)
{
    if (index < 0 || index >= static_cast<int>(ItemsSource.size()) || index == SelectedIndex)
        return;
    UpdateSelection(index);
    if (scroller)
        scroller->ScrollTo(index, 0.35f, Engine::Ease::OutCubic);
}

void CScrollView::Initialize()
{
    ScrollView<int>::Initialize();
    if (!scroller)
        return;
    scroller->OnValueChanged([this](float position) { UpdatePosition(position); });
    scroller->OnSelectionChanged([this](int index) { UpdateSelection(index); });
}

void CScrollView::UpdateCell(int index, const int& item, Engine::SceneObject& cell)
{
    if (auto callback = OnUpdateCell)
        callback(index, item, Engine::Ref<Engine::SceneObject>(&cell));
}

void CScrollView::UpdateSelection(int index)
{
    if (index == SelectedIndex)
        return;
    SelectedIndex = index;
    if (index >= 0 && index < static_cast<int>(ItemsSource.size()))
        if (auto callback = OnSelected)
            callback(index, ItemsSource[static_cast<size_t>(index)]);
}

void CScrollView::OnDestroy()
{
    // The scroller may outlive the view: its callbacks must not call into a freed one.
    if (scroller) {
        scroller->OnValueChanged({});
        scroller->OnSelectionChanged({});
    }
}

namespace {

// The cell template: an object template written in place, or the path of a built-in one.
std::shared_ptr<Engine::ObjectTemplate> ReadTemplate(const nlohmann::json& j, const std::string& where)
{
    if (j.is_object()) {
        auto made = Engine::ObjectTemplate::Parse(where, j.dump());
        if (!made)
            throw Engine::Json::JsonError(made.error());
        return std::move(made).value();
    }
    if (!j.is_string())
        throw Engine::Json::JsonError("JSON " + where + ": expected an object template or the path of a built-in one");
    auto found = Engine::Resources::Load<Engine::ObjectTemplate>(j.get<std::string>());
    if (!found)
        throw Engine::Json::JsonError("JSON " + where + ": no built-in object template '" + j.get<std::string>() + "'");
    return found;
}

[[maybe_unused]] const bool registered = [] {
    Engine::ComponentRegistry::Register<CScrollView>("CScrollView", [](CScrollView& v, const nlohmann::json& f) {
        const std::string where = "CScrollView";
        Engine::Ref<Engine::UI::Scroller> scroller;
        Engine::Json::ReadField(f, "scroller", scroller, where);
        v.SetScroller(scroller);
        if (auto it = f.find("cellPrefab"); it != f.end())
            v.SetCellPrefab(ReadTemplate(*it, where + ".cellPrefab"));
        Engine::Json::ReadField(f, "cellInterval", v.cellInterval, where);
        Engine::Json::ReadField(f, "scrollOffset", v.scrollOffset, where);
        Engine::Json::ReadField(f, "loop", v.loop, where);
        Engine::Json::ReadField(f, "cellContainer", v.cellContainer, where);
    });
    return true;
}();

} // namespace

} // namespace Zarn
