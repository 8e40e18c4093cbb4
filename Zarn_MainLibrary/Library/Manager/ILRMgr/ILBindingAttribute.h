#pragma once
// Marks a class whose binding to an interpreter domain is generated. A mark, not a behaviour:
// a class carries it by deriving from it. No class of the framework carries it.
namespace Zarn {

struct ILBindingAttribute {};

} // namespace Zarn
