#pragma once
// The engine's compiled interfaces and classes that script code sees, registered when the
// engine library loads:
//   "Engine.IDisposable" (Dispose), "Engine.IAsyncStateMachine" (MoveNext, SetStateMachine)
//   "Engine.Protobuf.IMessage"                                     interface
//   "Engine.Protobuf.CodedInputStream"   ReadTag, ReadInt32, ReadBool, ReadString
//   "Engine.Protobuf.CodedOutputStream"  WriteTag, WriteInt32, WriteBool, WriteString, and the
//       static ComputeTagSize, ComputeInt32Size, ComputeBoolSize, ComputeStringSize
//   "Engine.Input.BaseEventData"      Use, Reset, used
//   "Engine.Input.PointerEventData"   the base's, and the fields pointerId, position, delta,
//       pressPosition, scrollDelta, button, clickCount, eligibleForClick, dragging
//   "Engine.Input.AxisEventData"      the base's, and the fields moveVector, moveDir
//   "Engine.IAsyncResult"             IsCompleted, AsyncState, CompletedSynchronously
//   "Engine.Net.SocketAsyncEventArgs" the fields socketError (its number), bytesTransferred,
//       buffer (a Lua string), userToken
// A stream that meets a malformed message raises InterpreterError.
#include <typeinfo>

#include "Engine/Interpreter/Errors.h"
#include "Engine/Interpreter/Type.h"

namespace Engine::Interpreter {

// The registered type of T; throws InterpreterError when T has none.
const NativeType& NativeTypeOf(const std::type_info& type);
template <class T>
const NativeType& NativeTypeOf()
{
    return NativeTypeOf(typeid(T));
}

} // namespace Engine::Interpreter
