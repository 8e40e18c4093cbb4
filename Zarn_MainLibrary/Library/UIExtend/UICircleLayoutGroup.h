#pragma once
// A layout group that places its layout children on a circle around its centre: the first in
// the start direction (in turns; 0 is straight up, a quarter turn is to the left), each next one
// m_Sapce degrees further counter-clockwise; with a middle alignment the arc is centred on the
// start direction. Children may also be turned with their place. Padding and spacing are not
// used. The children are placed in the vertical input pass; the other passes do nothing more.
#include "Engine/UI/LayoutGroup.h"

class UICircleLayoutGroup : public Engine::UI::LayoutGroup {
public:
    int m_Radius = 165;
    float m_Sapce = 45;
    float m_StartAxis = 0;
    bool m_RotateChild = true;

    void CalculateLayoutInputHorizontal() override { LayoutGroup::CalculateLayoutInputHorizontal(); }
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override {}
    void SetLayoutVertical() override {}
};
