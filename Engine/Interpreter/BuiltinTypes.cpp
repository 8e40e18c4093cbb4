#include "Engine/Interpreter/BuiltinTypes.h"

#include <string>

#include "Engine/Core/IAsyncResult.h"
#include "Engine/Core/IAsyncStateMachine.h"
#include "Engine/Core/IDisposable.h"
#include "Engine/Input/EventData.h"
#include "Engine/Interpreter/NativeTypeBuilder.h"
#include "Engine/Net/SocketAsyncEventArgs.h"
#include "Engine/Protobuf/IMessage.h"
#include "Engine/Text/TextValue.h"

namespace Engine::Interpreter {

const NativeType& NativeTypeOf(const std::type_info& type)
{
    if (const NativeType* native = NativeTypes::Find(type))
        return *native;
    throw InterpreterError(Text::TypeName(type) + " is not a compiled type script code can see");
}

namespace {

using Protobuf::CodedInputStream;
using Protobuf::CodedOutputStream;

[[noreturn]] void Malformed(const char* what) { throw InterpreterError(std::string("Malformed message: ") + what); }

uint32_t ReadTag(CodedInputStream& input) { return input.ReadTag(); }

int32_t ReadInt32(CodedInputStream& input)
{
    uint64_t value = 0;
    if (!input.ReadVarint64(&value))
        Malformed("a varint is cut short");
    return static_cast<int32_t>(value);
}

bool ReadBool(CodedInputStream& input)
{
    uint64_t value = 0;
    if (!input.ReadVarint64(&value))
        Malformed("a varint is cut short");
    return value != 0;
}

std::string ReadString(CodedInputStream& input)
{
    uint32_t size = 0;
    std::string text;
    if (!input.ReadVarint32(&size) || !input.ReadString(&text, static_cast<int>(size)))
        Malformed("a length-delimited field is cut short");
    return text;
}

void WriteTag(CodedOutputStream& output, uint32_t tag) { output.WriteTag(tag); }
void WriteInt32(CodedOutputStream& output, int32_t value) { output.WriteVarint32SignExtended(value); }
void WriteBool(CodedOutputStream& output, bool value) { output.WriteVarint32(value ? 1 : 0); }
void WriteString(CodedOutputStream& output, std::string value)
{
    output.WriteVarint32(static_cast<uint32_t>(value.size()));
    output.WriteString(value);
}

int32_t ComputeTagSize(uint32_t tag) { return static_cast<int32_t>(CodedOutputStream::VarintSize32(tag)); }
int32_t ComputeInt32Size(int32_t value)
{
    return static_cast<int32_t>(CodedOutputStream::VarintSize32SignExtended(value));
}
int32_t ComputeBoolSize(bool) { return 1; }
int32_t ComputeStringSize(std::string value)
{
    return static_cast<int32_t>(CodedOutputStream::VarintSize32(static_cast<uint32_t>(value.size())) + value.size());
}

const bool registered = [] {
    NativeTypeBuilder<IDisposable>("Engine.IDisposable").Interface().Method("Dispose", &IDisposable::Dispose).Register();
    NativeTypeBuilder<IAsyncStateMachine>("Engine.IAsyncStateMachine")
        .Interface()
        .Method("MoveNext", &IAsyncStateMachine::MoveNext)
        .Method("SetStateMachine", &IAsyncStateMachine::SetStateMachine)
        .Register();
    NativeTypeBuilder<Protobuf::IMessage>("Engine.Protobuf.IMessage").Interface().Register();
    NativeTypeBuilder<CodedInputStream>("Engine.Protobuf.CodedInputStream")
        .Method("ReadTag", &ReadTag)
        .Method("ReadInt32", &ReadInt32)
        .Method("ReadBool", &ReadBool)
        .Method("ReadString", &ReadString)
        .Register();
    NativeTypeBuilder<CodedOutputStream>("Engine.Protobuf.CodedOutputStream")
        .Method("WriteTag", &WriteTag)
        .Method("WriteInt32", &WriteInt32)
        .Method("WriteBool", &WriteBool)
        .Method("WriteString", &WriteString)
        .Method("ComputeTagSize", &ComputeTagSize)
        .Method("ComputeInt32Size", &ComputeInt32Size)
        .Method("ComputeBoolSize", &ComputeBoolSize)
        .Method("ComputeStringSize", &ComputeStringSize)
        .Register();

    using namespace Input;
    NativeTypeBuilder<BaseEventData>("Engine.Input.BaseEventData")
        .Method("Use", &BaseEventData::Use)
        .Method("Reset", &BaseEventData::Reset)
        .Method("used", +[](BaseEventData& data) { return data.used(); })
        .Register();
    NativeTypeBuilder<PointerEventData>("Engine.Input.PointerEventData")
        .Base<BaseEventData>()
        .Field("pointerId", &PointerEventData::pointerId)
        .Field("position", &PointerEventData::position, "Engine.Vector2")
        .Field("delta", &PointerEventData::delta, "Engine.Vector2")
        .Field("pressPosition", &PointerEventData::pressPosition, "Engine.Vector2")
        .Field("scrollDelta", &PointerEventData::scrollDelta, "Engine.Vector2")
        .Field("button", &PointerEventData::button, "Engine.Input.InputButton")
        .Field("clickCount", &PointerEventData::clickCount)
        .Field("eligibleForClick", &PointerEventData::eligibleForClick)
        .Field("dragging", &PointerEventData::dragging)
        .Register();
    NativeTypeBuilder<AxisEventData>("Engine.Input.AxisEventData")
        .Base<BaseEventData>()
        .Field("moveVector", &AxisEventData::moveVector, "Engine.Vector2")
        .Field("moveDir", &AxisEventData::moveDir, "Engine.Input.MoveDirection")
        .Register();

    NativeTypeBuilder<IAsyncResult>("Engine.IAsyncResult")
        .Interface()
        .Method("IsCompleted", +[](IAsyncResult& result) { return result.IsCompleted(); })
        .Method("AsyncState", +[](IAsyncResult& result) { return result.AsyncState(); })
        .Method("CompletedSynchronously", +[](IAsyncResult& result) { return result.CompletedSynchronously(); })
        .Register();
    using Net::SocketAsyncEventArgs;
    NativeTypeBuilder<SocketAsyncEventArgs>("Engine.Net.SocketAsyncEventArgs")
        .Field("socketError", &SocketAsyncEventArgs::socketError, "Engine.Net.SocketError")
        .Field("bytesTransferred", &SocketAsyncEventArgs::bytesTransferred)
        .Field("buffer", &SocketAsyncEventArgs::buffer)
        .Field("userToken", &SocketAsyncEventArgs::userToken, "Object")
        .Register();
    return true;
}();

} // namespace
} // namespace Engine::Interpreter
