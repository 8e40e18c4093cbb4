#include "Zarn_MainLibrary/Library/Utils/Utils.h"

#include "Engine/Platform/Application.h"
#include "Engine/Platform/TextEditor.h"

namespace Zarn {

void Utils::ApplicationQuit() { Engine::Application::Quit(); }

void Utils::CopyToClipboard(const std::string& str)
{
    Engine::TextEditor editor;
    editor.text = str;
    editor.SelectAll();
    editor.Copy();
}

} // namespace Zarn
