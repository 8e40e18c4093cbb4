#pragma once
// The engine's small value types in JSON, as objects of their components ({"x":1,"y":2,"z":3});
// a missing component keeps its value.
#include <nlohmann/json.hpp>
#include <string>

#include "Engine/Color.h"
#include "Engine/Json/JsonMapper.h"
#include "Engine/Math.h"

namespace Engine {

inline void ReadFields(const nlohmann::json& j, Vector2& v, const std::string& where)
{
    Json::ReadField(j, "x", v.x, where);
    Json::ReadField(j, "y", v.y, where);
}
inline void WriteFields(nlohmann::json& j, const Vector2& v)
{
    j["x"] = v.x;
    j["y"] = v.y;
}

inline void ReadFields(const nlohmann::json& j, Vector3& v, const std::string& where)
{
    Json::ReadField(j, "x", v.x, where);
    Json::ReadField(j, "y", v.y, where);
    Json::ReadField(j, "z", v.z, where);
}
inline void WriteFields(nlohmann::json& j, const Vector3& v)
{
    j["x"] = v.x;
    j["y"] = v.y;
    j["z"] = v.z;
}

inline void ReadFields(const nlohmann::json& j, Quaternion& q, const std::string& where)
{
    Json::ReadField(j, "x", q.x, where);
    Json::ReadField(j, "y", q.y, where);
    Json::ReadField(j, "z", q.z, where);
    Json::ReadField(j, "w", q.w, where);
}
inline void WriteFields(nlohmann::json& j, const Quaternion& q)
{
    j["x"] = q.x;
    j["y"] = q.y;
    j["z"] = q.z;
    j["w"] = q.w;
}

inline void ReadFields(const nlohmann::json& j, Color& c, const std::string& where)
{
    Json::ReadField(j, "r", c.r, where);
    Json::ReadField(j, "g", c.g, where);
    Json::ReadField(j, "b", c.b, where);
    Json::ReadField(j, "a", c.a, where);
}
inline void WriteFields(nlohmann::json& j, const Color& c)
{
    j["r"] = c.r;
    j["g"] = c.g;
    j["b"] = c.b;
    j["a"] = c.a;
}

} // namespace Engine
