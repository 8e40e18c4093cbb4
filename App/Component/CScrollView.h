#pragma once
// A list of integer items over the recycling scroll view, with a selection: the scroller drives
// the cells' places and reports the item nearest its position; SelectCell selects an item and
// scrolls to it. OnSelected hears each new selection, OnUpdateCell each cell filled with an item.
#include <functional>
#include <memory>
#include <vector>

#include "Engine/Resources/Resources.h"
#include "Engine/Scene/Object.h"
#include "Engine/UI/RecyclingScrollView.h"
#include "Engine/UI/Scroller.h"

namespace Zarn {

class CScrollView : public Engine::UI::ScrollView<int> {
private:
    Engine::Ref<Engine::UI::Scroller> scroller;
    std::shared_ptr<Engine::ObjectTemplate> cellPrefab;

public:
    int SelectedIndex = -1;
    std::function<void(int index, int item)> OnSelected;
    std::function<void(int index, int item, Engine::Ref<Engine::SceneObject> cell)> OnUpdateCell;

    void UpdateData(std::vector<int> items);
    void SelectCell(int index);
    // The template of one cell, as the scroll view asks for it.
    std::shared_ptr<Engine::ObjectTemplate> CellPrefab() const override { return cellPrefab; }

    // Set in the editor (the object template).
    void SetScroller(Engine::Ref<Engine::UI::Scroller> value) { scroller = std::move(value); }
    void SetCellPrefab(std::shared_ptr<Engine::ObjectTemplate> value) { cellPrefab = std::move(value); }

    void OnDestroy() override;

protected:
    void Initialize() override;
    void UpdateCell(int index, const int& item, Engine::SceneObject& cell) override;

private:
    void UpdateSelection(int index);
};

} // namespace Zarn
