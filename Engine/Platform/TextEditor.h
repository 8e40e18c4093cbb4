#pragma once
// The text-editing helper that reaches the system clipboard: a text with a selection.
#include <algorithm>
#include <cstddef>
#include <string>

#include "Engine/Device.h"

namespace Engine {

class TextEditor {
public:
    std::string text;

    void SelectAll()
    {
        selectStart_ = 0;
        selectEnd_ = text.size();
    }
    // Puts the selected part of the text on the clipboard; with nothing selected, nothing.
    void Copy()
    {
        size_t end = std::min(selectEnd_, text.size());
        if (selectStart_ < end)
            Device::SetClipboard(text.substr(selectStart_, end - selectStart_));
    }

private:
    size_t selectStart_ = 0;
    size_t selectEnd_ = 0;
};

} // namespace Engine
