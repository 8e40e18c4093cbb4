// Script classes implementing compiled interfaces through the registry's cross-binding
// adaptors: disposal, state machines and Protocol Buffers messages.
#include <gtest/gtest.h>

#include <google/protobuf/io/zero_copy_stream_impl_lite.h>

#include <string>

#include "InterpreterSupport.h"
#include "Zarn_MainLibrary/Library/Manager/ILRMgr/Adapt_IMessage.h"
#include "Zarn_MainLibrary/Library/Manager/ILRMgr/IAsyncStateMachineClassInheritanceAdaptor.h"
#include "Zarn_MainLibrary/Library/Manager/ILRMgr/IDisposableClassInheritanceAdaptor.h"

using namespace InterpreterTests;
using google::protobuf::Adapt_IMessage;
using Zarn::IAsyncStateMachineClassInheritanceAdaptor;
using Zarn::IDisposableClassInheritanceAdaptor;

namespace {

// Evaluates the expression to a script instance, asks the domain for its adaptor and casts that to
// T. A failed cast throws, so a test ends here with a clear text instead of dereferencing a null
// pointer.
template <class T>
std::shared_ptr<T> AdaptorOf(Domain& domain, std::string_view expression)
{
    auto adaptor = std::dynamic_pointer_cast<T>(domain.AdaptorFor(Evaluate<ScriptObject>(domain, expression)));
    if (!adaptor)
        throw std::logic_error("no adaptor of the type asked for");
    return adaptor;
}

// A compiled state machine that a script one is handed.
struct CompiledMachine final : Engine::IAsyncStateMachine {
    // Counts the calls that reach the C++ object, so a test can tell a step that went through from
    // one that was refused.
    int steps = 0;
    void MoveNext() override { ++steps; }
    void SetStateMachine(IAsyncStateMachine&) override {}
};

// Hands back the text of what the call raised, so that one expectation checks both that it failed
// and why. A call that returns normally gives the marker text, which a case can also expect.
// Something not derived from std::exception passes through and fails the test.
std::string WhatIs(const std::function<void()>& call)
{
    try {
        call();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(nothing raised)";
}

} // namespace

// Two instances of one class separate the adaptor that has already looked Dispose up from the one
// that has not. The inner block then ends the domain while an adaptor is still held.
TEST(CrossBinding, DisposeFindsTheScriptMethodOnceAndNeedsTheDomain)
{
    // Declared outside the block so that the adaptor is still there when the domain is released at
    // the closing brace.
    std::shared_ptr<IDisposableClassInheritanceAdaptor::IDisposableAdaptor> kept;
    {
        auto domain = RegisteredDomain();
        RunScript(*domain, R"(
            local Res = class("Game.Res", import("Engine.IDisposable"))
            function Res:ctor() self.closed = 0 end
            function Res:Dispose() self.closed = self.closed + 1 end
            a, b = Res(), Res()
        )");
        auto first = AdaptorOf<IDisposableClassInheritanceAdaptor::IDisposableAdaptor>(*domain, "a");
        EXPECT_EQ(domain->AdaptorFor(Evaluate<ScriptObject>(*domain, "a")), first) << "one adaptor per instance";
        first->Dispose();
        // The class's Dispose changes: the adaptor that used it keeps the one it found, a fresh
        // one finds the new one.
        RunScript(*domain, "local C = import('Game.Res') function C:Dispose() self.closed = self.closed + 100 end");
        // Adds 1 again through the function found at the first call, so a.closed goes from 1 to 2.
        // Looking Dispose up again would have made it 101.
        first->Dispose();
        // This is the first time b's adaptor is asked for anything, so its lookup comes after the
        // redefinition and adds 100.
        AdaptorOf<IDisposableClassInheritanceAdaptor::IDisposableAdaptor>(*domain, "b")->Dispose();
        EXPECT_EQ(Evaluate<int>(*domain, "a.closed"), 2);
        EXPECT_EQ(Evaluate<int>(*domain, "b.closed"), 100);
        EXPECT_EQ(first->ToString(), "Game.Res");
        kept = first;
    }
    // The adaptor itself is still a valid object here. Calling into the script is what fails, and
    // it fails by raising.
    EXPECT_NE(WhatIs([&] { kept->Dispose(); }).find("domain of this adaptor is gone"), std::string::npos);
}

TEST(CrossBinding, StateMachinesStepAndReceiveTheirBoxedForm)
{
    auto domain = RegisteredDomain();
    // SetStateMachine both keeps the box and steps it at once, which shows that the box works
    // during the call. StepBoxAgain uses the kept box later, when the call has ended.
    RunScript(*domain, R"(
        local Machine = class("Game.Machine", import("Engine.IAsyncStateMachine"))
        function Machine:ctor() self.steps = 0 end
        function Machine:MoveNext() self.steps = self.steps + 1 end
        function Machine:SetStateMachine(box) self.box = box box:MoveNext() end
        function Machine:ToString() return "machine at " .. self.steps end
        function Machine:StepBoxAgain() self.box:MoveNext() end
        m, other = Machine(), Machine()
    )");
    auto machine = AdaptorOf<IAsyncStateMachineClassInheritanceAdaptor::IAsyncStateMachineAdaptor>(*domain, "m");
    machine->MoveNext();
    RunScript(*domain, "local C = import('Game.Machine') function C:MoveNext() self.steps = self.steps + 10 end");
    // The adaptor still runs the MoveNext it found before the class changed: 1 + 1 = 2, where the
    // new one would have given 11.
    machine->MoveNext();
    EXPECT_EQ(Evaluate<int>(*domain, "m.steps"), 2) << "MoveNext was looked up once";
    EXPECT_EQ(machine->ToString(), "machine at 2");

    // A script machine's boxed form reaches the script as its instance.
    auto other = AdaptorOf<IAsyncStateMachineClassInheritanceAdaptor::IAsyncStateMachineAdaptor>(*domain, "other");
    // The script gets the table of the other machine, not a wrapper around its adaptor. Its
    // box:MoveNext() is an ordinary script call, so it runs the redefined method and other.steps
    // becomes 10.
    machine->SetStateMachine(*other);
    EXPECT_TRUE(Evaluate<bool>(*domain, "m.box == other"));
    EXPECT_EQ(Evaluate<int>(*domain, "other.steps"), 10);

    // A compiled one is lent for the call: the script steps it then, and not after.
    CompiledMachine compiled;
    machine->SetStateMachine(compiled);
    EXPECT_EQ(compiled.steps, 1);
    auto again = Evaluate<ScriptObject>(*domain, "m");
    // Invoked on the same instance, whose self.box still holds the compiled machine from the call
    // above. Keeping the box raises nothing; stepping it does.
    EXPECT_NE(WhatIs([&] { domain->Invoke(again->Type().GetMethod("StepBoxAgain").get(), again, {}); })
                  .find("was lent to a call that has returned"),
              std::string::npos);
    // Still 1: the refused step did not reach the C++ object.
    EXPECT_EQ(compiled.steps, 1);
}

namespace {

// The tags follow the Protocol Buffers wire format, field number * 8 + wire type: 8 is field 1 as
// a varint, 18 is field 2 with a length in front. ReadTag gives 0 at the end of the input, which
// ends the loop. CalculateSize must skip a zero x and an empty name just as WriteTo does, or the
// size would not match the bytes. NoWrite leaves WriteTo out and returns the global size, which a
// test sets.
constexpr const char* kMessages = R"(
    local IMessage = import("Engine.Protobuf.IMessage")
    local Out = import("Engine.Protobuf.CodedOutputStream")

    local Point = class("Game.Point", IMessage)
    function Point:ctor() self.x = 0 self.name = "" end
    function Point:MergeFrom(input)
      while true do
        local tag = input:ReadTag()
        if tag == 0 then return end
        if tag == 8 then self.x = input:ReadInt32()
        elseif tag == 18 then self.name = input:ReadString()
        else error("unknown tag " .. tag) end
      end
    end
    function Point:WriteTo(output)
      if self.x ~= 0 then output:WriteTag(8) output:WriteInt32(self.x) end
      if self.name ~= "" then output:WriteTag(18) output:WriteString(self.name) end
    end
    function Point:CalculateSize()
      local size = 0
      if self.x ~= 0 then size = size + Out.ComputeTagSize(8) + Out.ComputeInt32Size(self.x) end
      if self.name ~= "" then size = size + Out.ComputeTagSize(18) + Out.ComputeStringSize(self.name) end
      return size
    end

    local NoWrite = class("Game.NoWrite", IMessage)
    function NoWrite:MergeFrom(input) self.merged = true end
    function NoWrite:CalculateSize() return size end
    local Plain = class("Game.Plain")

    point, noWrite, plain = Point(), NoWrite(), Plain()
)";

// The streams sit in a block of their own because the string is longer than the message while they
// live: the coded stream gives the unused part of its buffer back when it is destroyed. Reading
// the bytes before that would include the unused tail.
std::string Serialise(Engine::Protobuf::IMessage& message)
{
    std::string bytes;
    {
        google::protobuf::io::StringOutputStream raw(&bytes);
        google::protobuf::io::CodedOutputStream output(&raw);
        message.WriteTo(output);
    }
    return bytes;
}

// The array stream reads the caller's string in place without copying it, so the string has to
// outlive the merge, as it does here.
void Merge(Engine::Protobuf::IMessage& message, const std::string& bytes)
{
    google::protobuf::io::ArrayInputStream raw(bytes.data(), static_cast<int>(bytes.size()));
    google::protobuf::io::CodedInputStream input(&raw);
    message.MergeFrom(input);
}

} // namespace

TEST(CrossBinding, ScriptMessagesForwardLibprotobufStreams)
{
    auto domain = RegisteredDomain();
    RunScript(*domain, kMessages);
    auto point = AdaptorOf<Adapt_IMessage::Adaptor>(*domain, "point");
    // Tag 8, then 150 as the varint 96 01 (0x16 + 1 * 128), then tag 18, length 2 and "hi": 1 + 2
    // + 1 + 1 + 2 = 7 bytes.
    const std::string bytes("\x08\x96\x01\x12\x02hi", 7);
    Merge(*point, bytes);
    EXPECT_EQ(Evaluate<int>(*domain, "point.x"), 150);
    EXPECT_EQ(Evaluate<std::string>(*domain, "point.name"), "hi");
    EXPECT_EQ(point->CalculateSize(), 7);
    EXPECT_EQ(Serialise(*point), bytes);

    // A negative number takes ten bytes, as libprotobuf writes it.
    RunScript(*domain, "point.x = -1 point.name = ''");
    // One byte for the tag and ten for -1, which is extended to 64 bits and sent 7 bits a byte.
    // The emptied name adds nothing.
    EXPECT_EQ(point->CalculateSize(), 11);
    std::string negative = Serialise(*point);
    EXPECT_EQ(negative.size(), 11u);
    // Cleared first, so that the -1 read below can only come from the merge.
    RunScript(*domain, "point.x = 0");
    Merge(*point, negative);
    EXPECT_EQ(Evaluate<int>(*domain, "point.x"), -1);

    // A message cut short is an error, and what was read stays.
    EXPECT_NE(WhatIs([&] { Merge(*point, std::string("\x12\x05hi", 4)); }).find("Malformed message"), std::string::npos);
}

// The adaptor looks its methods up one by one when they are called, so a class that lacks one can
// still use the others.
TEST(CrossBinding, AMessageMethodIsLookedUpAtItsFirstUseAndItsResultChecked)
{
    auto domain = RegisteredDomain();
    RunScript(*domain, kMessages);
    auto noWrite = AdaptorOf<Adapt_IMessage::Adaptor>(*domain, "noWrite"); // made without complaint
    Merge(*noWrite, "");
    EXPECT_TRUE(Evaluate<bool>(*domain, "noWrite.merged"));
    EXPECT_EQ(WhatIs([&] { Serialise(*noWrite); }),
              "can't find the method: Game.NoWrite.WriteTo:Engine.Protobuf.IMessage, paramCount=1");
    // Found once it exists.
    RunScript(*domain, "local C = import('Game.NoWrite') function C:WriteTo(output) output:WriteTag(8) output:WriteInt32(1) end");
    // The same adaptor is asked again: the failed lookup above was not remembered.
    EXPECT_EQ(Serialise(*noWrite), std::string("\x08\x01", 2));

    // Without any compiled base the base part is empty.
    auto plain = std::dynamic_pointer_cast<Adapt_IMessage::Adaptor>(
        Adapt_IMessage().CreateAdaptor(*domain, Evaluate<ScriptObject>(*domain, "plain")));
    // Game.Plain implements no interface, so its adaptor was made directly instead of being asked
    // of the domain.
    EXPECT_EQ(WhatIs([&] { plain->CalculateSize(); }), "can't find the method: Game.Plain.CalculateSize:, paramCount=0");

    struct Case {
        const char* size;
        const char* fragment;
    };
    // Each size is Lua source put into the global that CalculateSize returns. 2^40 // 1 is a whole
    // number but far outside 32 bits, and the string '3' is not converted to a number.
    const Case cases[] = {
        {"3", "(nothing raised)"},
        {"nil", "Game.NoWrite.CalculateSize returned nothing"},
        {"1.5", "not a 32-bit integer"},
        {"2^40 // 1", "not a 32-bit integer"},
        {"'3'", "not a 32-bit integer"},
    };
    for (const Case& c : cases) {
        RunScript(*domain, std::string("size = ") + c.size);
        EXPECT_NE(WhatIs([&] { noWrite->CalculateSize(); }).find(c.fragment), std::string::npos) << c.size;
    }
    RunScript(*domain, "size = 1.5");
    // The loop compares texts only; this pins the type of the exception.
    EXPECT_THROW(noWrite->CalculateSize(), InvalidCastError);
}
