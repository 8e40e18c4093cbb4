#pragma once
// A scroll view that shows a long list with a few cells: the cells are made from one template
// as the view needs them and reused as the position moves. Positions are in items; each visible
// cell gets its place in the view as a number from 0 to 1 (scrollOffset is where the item at
// the scroll position sits, cellInterval the distance between neighbours), so a cell can pose
// itself along the view as it likes.
//
// A view derives from ScrollView<TItem> and gives its cell template; cells derive from
// ScrollViewCell<TItem>. When the position changes, each visible cell that now shows another
// item gets UpdateContent with it, then the view's UpdateCell hook runs for it; every visible
// cell then gets UpdatePosition with its place.
#include <cmath>
#include <memory>
#include <stdexcept>
#include <vector>

#include "Engine/Resources/Resources.h"
#include "Engine/Scene/Component.h"
#include "Engine/Scene/Object.h"
#include "Engine/Scene/SceneObject.h"

namespace Engine::UI {

template <class TItem>
class ScrollViewCell : public Component {
public:
    int Index = -1;

    virtual bool IsVisible() const { return gameObject().activeSelf(); }
    virtual void SetVisible(bool visible) { gameObject().SetActive(visible); }
    virtual void UpdateContent(TItem item) = 0;
    virtual void UpdatePosition(float position) = 0;
};

template <class TItem>
class ScrollView : public Component {
public:
    float cellInterval = 0.2f;
    float scrollOffset = 0.5f;
    bool loop = false;
    Ref<Transform> cellContainer; // the cells' parent; none: the view's own object

    const std::vector<TItem>& items() const { return ItemsSource; }
    int cellCount() const { return static_cast<int>(pool_.size()); }

protected:
    // The template of one cell; its root object carries the cell component.
    virtual std::shared_ptr<ObjectTemplate> CellPrefab() const = 0;
    // Runs once, before the first position update.
    virtual void Initialize() {}
    // A cell was filled with an item.
    virtual void UpdateCell(int index, const TItem& item, SceneObject& cell) {}

    void UpdateContents(std::vector<TItem> items)
    {
        ItemsSource = std::move(items);
        Refresh();
    }
    void Refresh() { Place(currentPosition, true); }
    void UpdatePosition(float position) { Place(position, false); }

    std::vector<TItem> ItemsSource;
    float currentPosition = 0;

private:
    static int Circular(int index, int count) { return index < 0 ? count - 1 + (index + 1) % count : index % count; }

    void EnsureInitialized()
    {
        if (initialized_)
            return;
        initialized_ = true;
        Initialize();
    }

    void AddCell()
    {
        auto prefab = CellPrefab();
        if (!prefab)
            throw std::runtime_error("ScrollView on '" + gameObject().name() + "': no cell template");
        SceneObject& parent = cellContainer ? cellContainer->gameObject() : gameObject();
        SceneObject& made = Instantiate(*prefab, &parent);
        auto cell = made.GetComponent<ScrollViewCell<TItem>>();
        if (!cell) {
            SceneObject::DestroyImmediate(&made);
            throw std::runtime_error("ScrollView on '" + gameObject().name() + "': the cell template '" +
                                     prefab->path() + "' has no cell component");
        }
        cell->SetVisible(false);
        pool_.emplace_back(&*cell);
    }

    void Place(float position, bool refresh)
    {
        EnsureInitialized();
        currentPosition = position;
        if (cellInterval <= 0)
            return;
        const int count = static_cast<int>(ItemsSource.size());
        float p = position - scrollOffset / cellInterval;
        int first = static_cast<int>(std::ceil(p));
        float firstPosition = (static_cast<float>(first) - p) * cellInterval;
        int needed = static_cast<int>(std::floor((1 - firstPosition) / cellInterval)) + 1;
        while (count > 0 && static_cast<int>(pool_.size()) < needed)
            AddCell();
        std::erase_if(pool_, [](const Ref<ScrollViewCell<TItem>>& c) { return !c; });
        const int cells = static_cast<int>(pool_.size());
        for (int i = 0; i < cells; ++i) {
            int index = first + i;
            float place = firstPosition + static_cast<float>(i) * cellInterval;
            auto cell = pool_[static_cast<size_t>(Circular(index, cells))];
            if (!cell)
                continue;
            if (loop && count > 0)
                index = Circular(index, count);
            if (index < 0 || index >= count || place > 1) {
                cell->SetVisible(false);
                continue;
            }
            if (refresh || cell->Index != index || !cell->IsVisible()) {
                cell->Index = index;
                cell->SetVisible(true);
                cell->UpdateContent(ItemsSource[static_cast<size_t>(index)]);
                UpdateCell(index, ItemsSource[static_cast<size_t>(index)], cell->gameObject());
            }
            cell->UpdatePosition(place);
        }
    }

    std::vector<Ref<ScrollViewCell<TItem>>> pool_;
    bool initialized_ = false;
};

} // namespace Engine::UI
