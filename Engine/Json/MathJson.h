#pragma once
// The engine's small value types in JSON, as objects of their components ({"x":1,"y":2,"z":3});
// a missing component keeps its value.
#include "Engine/Math/Color.h"
#include "Engine/Json/JsonMapper.h"
#include "Engine/Math/Math.h"
#include "Engine/Math/Rect.h"

namespace Engine {

ZARN_JSON_FIELDS_OF(Vector2, x, y)
ZARN_JSON_FIELDS_OF(Vector3, x, y, z)
ZARN_JSON_FIELDS_OF(Quaternion, x, y, z, w)
ZARN_JSON_FIELDS_OF(Color, r, g, b, a)
ZARN_JSON_FIELDS_OF(Rect, x, y, width, height)

} // namespace Engine
