#pragma once
// A slider over [minValue, maxValue]; its value is always inside, and a whole number when asked.
#include "Engine/Core/Event.h"
#include "Engine/UI/Selectable.h"

namespace Engine::UI {

class Slider : public Selectable {
public:
    Event<float> onValueChanged;

    float value() const { return value_; }
    // Clamps (and rounds); the listeners hear a value that changed.
    void setValue(float v) { Set(v, true); }
    void SetValueWithoutNotify(float v) { Set(v, false); }
    float normalizedValue() const;
    void setNormalizedValue(float v);

    float minValue() const { return min_; }
    float maxValue() const { return max_; }
    void setMinValue(float v);
    void setMaxValue(float v);
    bool wholeNumbers() const { return whole_; }
    void setWholeNumbers(bool whole);

private:
    void Set(float v, bool notify);
    float Clamp(float v) const;

    float value_ = 0;
    float min_ = 0;
    float max_ = 1;
    bool whole_ = false;
};

} // namespace Engine::UI
