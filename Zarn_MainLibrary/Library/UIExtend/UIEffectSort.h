#pragma once
// Lifts the renderers of particle effects and other non-UI renderers on its object and below
// above their canvas: automatically one over the nearest canvas's sorting order when it starts,
// or at a fixed order once one is set.
#include "Engine/Json/JsonMapper.h"
#include "Engine/Scene/Component.h"

class UIEffectSort : public Engine::Component {
public:
    bool IsAutoOrder = true;
    int Order = 0;

    void Start() override { sort(); }
    void sort();
    void SetOrder(int order);

    ZARN_JSON_READ_FIELDS(UIEffectSort, IsAutoOrder, Order)
};
