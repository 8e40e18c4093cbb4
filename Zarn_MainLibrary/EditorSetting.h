#pragma once
// An empty marker component for the editor's scene set-up.
#include "Engine/Scene/Component.h"

class EditorSetting : public Engine::Component {};
