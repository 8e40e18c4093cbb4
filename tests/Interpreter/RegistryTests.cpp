// The framework's registrations against the Lua domain: their order, the shared converters,
// the converted delegates, the cross-binding adaptors and the construction helpers.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Engine/Core/IAsyncResult.h"
#include "Engine/Core/UIAction.h"
#include "Engine/Interpreter/NativeTypeBuilder.h"
#include "Engine/Net/SocketAsyncEventArgs.h"
#include "Engine/Tween/TweenDelegates.h"
#include "InterpreterSupport.h"
#include "Zarn_MainLibrary/Library/Manager/ILRMgr/Adapt_IMessage.h"
#include "Zarn_MainLibrary/Library/Manager/ILRMgr/IAsyncStateMachineClassInheritanceAdaptor.h"
#include "Zarn_MainLibrary/Library/Manager/ILRMgr/IDisposableClassInheritanceAdaptor.h"
#include "Zarn_MainLibrary/Library/Manager/ILRMgr/ILBindingAttribute.h"
#include "Zarn_MainLibrary/Library/Manager/ILRMgr/ILRHelper.h"
#include "Zarn_MainLibrary/Library/UIExtend/EventListener.h"

using namespace InterpreterTests;
using namespace Engine;
using Zarn::ILRRegister;

namespace {

// A Lua domain that notes every registration it is given.
class RecordingDomain final : public Domain {
public:
    // One text per registration, a kind word followed by a name, in call order. Nothing clears it,
    // so initialising the same domain twice leaves both runs here, one after the other.
    std::vector<std::string> log;
    // Keyed by the registered name, so a later registration under the same name replaces the
    // earlier pointer. The pointers don't own anything; the tests only compare them by address.
    std::map<std::string, const DelegateConvertor*> convertors;

    void RegisterValueTypeBinder(const std::type_info& type, std::unique_ptr<ValueTypeBinderBase> binder) override
    {
        // The name has to be read before the binder is moved on: after the move the unique_ptr is
        // null. The adapter and adaptor overrides keep the same order for the same reason.
        log.push_back(std::string("binder ") + binder->TypeName());
        Domain::RegisterValueTypeBinder(type, std::move(binder));
    }
    void RegisterDelegateAdapter(std::unique_ptr<DelegateAdapter> adapter) override
    {
        log.push_back("adapter " + adapter->Shape());
        Domain::RegisterDelegateAdapter(std::move(adapter));
    }
    void RegisterDelegateConvertor(const std::type_info& target, const std::string& name,
                                   std::shared_ptr<const DelegateConvertor> convertor) override
    {
        log.push_back("converter " + name);
        // The address is taken while this parameter still owns the converter; once moved from, the
        // shared_ptr would yield null and comparisons between domains would prove nothing.
        convertors[name] = convertor.get();
        Domain::RegisterDelegateConvertor(target, name, std::move(convertor));
    }
    void RegisterCrossBindingAdaptor(std::unique_ptr<CrossBindingAdaptor> adaptor) override
    {
        log.push_back("adaptor " + adaptor->BaseType().FullName());
        Domain::RegisterCrossBindingAdaptor(std::move(adaptor));
    }
    void RegisterMethodRedirection(const NativeMethod& method, Redirection redirection) override
    {
        log.push_back("redirection " + method.FullName());
        Domain::RegisterMethodRedirection(method, redirection);
    }
};

} // namespace


// Compared as a whole with a domain's log, so adding, dropping, renaming or moving a single
// registration fails the test until this list is changed to match. Each text is the prefix
// RecordingDomain writes plus the type name, shape, converter name or method name.
const std::vector<std::string> kRegistrationOrder = {
    "binder Engine.Vector2",
    "binder Engine.Vector3",
    "binder Engine.Vector4",
    "binder Engine.Quaternion",
    "adapter Action<List<Object>>",
    "adapter Action<ScriptInstance>",
    "adapter Func<google.protobuf.Adapt_IMessage.Adaptor>",
    "adapter Action<google.protobuf.Adapt_IMessage.Adaptor>",
    "adapter Func<google.protobuf.Adapt_IMessage.Adaptor, Int32>",
    "adapter Func<Boolean>",
    "adapter Action<Int32>",
    "adapter Action<Boolean>",
    "adapter Action<Engine.Vector2>",
    "adapter Action<Engine.Vector2Int>",
    "adapter Func<Engine.Vector2, Single>",
    "adapter Action<Single>",
    "adapter Func<ScriptInstance, Int32>",
    "adapter Func<ScriptInstance, Single>",
    "adapter Func<KeyValuePair<Int32, Int32>, KeyValuePair<Int32, Int32>, Int32>",
    "adapter Func<KeyValuePair<Int32, ScriptInstance>, Int32>",
    "adapter Func<KeyValuePair<Int32, ScriptInstance>, ScriptInstance>",
    "adapter Func<Single>",
    "adapter Func<Int32>",
    "adapter Func<ScriptInstance, Boolean>",
    "adapter Func<ScriptInstance, String>",
    "adapter Func<ScriptInstance, ScriptInstance, Int32>",
    "adapter Action<Engine.Input.BaseEventData>",
    "adapter Action<Engine.Input.PointerEventData>",
    "adapter Action<Engine.Input.AxisEventData>",
    "adapter Action<String>",
    "adapter Action<String, String>",
    "adapter Action<Int32, Boolean>",
    "adapter Action<Int32, Int32>",
    "adapter Action<Int32, ScriptInstance>",
    "adapter Func<google.protobuf.Adapt_IMessage.Adaptor, Boolean>",
    "converter Engine.UIAction (Action)",
    "converter Engine.UIAction (Action<Int32>)",
    "converter Engine.UIAction (Action<Boolean>)",
    "converter Engine.UIAction (Action<Engine.Input.BaseEventData>)",
    "converter Action<Engine.Input.PointerEventData>",
    "converter Action<Engine.Input.AxisEventData>",
    "converter Engine.TweenCallback (Action)",
    "converter Engine.Predicate (Func<ScriptInstance, Boolean>)",
    "converter Engine.UIAction (Action<Engine.Vector2>)",
    "converter Engine.TweenSetter (Action<Single>)",
    "converter Engine.Comparison (Func<KeyValuePair<Int32, Int32>, KeyValuePair<Int32, Int32>, Int32>)",
    "converter Engine.UIAction (Action<Single>)",
    "converter Engine.TweenCallback (Action<Int32>)",
    "converter Engine.TweenGetter (Func<Single>)",
    "converter Engine.TweenGetter (Func<Int32>)",
    "converter Engine.TweenSetter (Action<Int32>)",
    "converter Engine.UIAction (Action<String>)",
    "converter Engine.Comparison (Func<ScriptInstance, ScriptInstance, Int32>)",
    "converter Engine.Predicate (Func<google.protobuf.Adapt_IMessage.Adaptor, Boolean>)",
    "adapter Action<Object, Engine.Net.SocketAsyncEventArgs>",
    "converter Engine.EventHandler (Action<Object, Engine.Net.SocketAsyncEventArgs>)",
    "adapter Action<Engine.IAsyncResult>",
    "converter Engine.AsyncCallback (Action<Engine.IAsyncResult>)",
    "converter Engine.ThreadStart (Action)",
    "adapter Action<Byte[]>",
    "adapter Action<Engine.Net.SocketError>",
    "redirection Zarn.CLog.LogStackTrace",
    "redirection Zarn.CLog.ErrorStackTrace",
    "adaptor Engine.Protobuf.IMessage",
    "adaptor Engine.IAsyncStateMachine",
    "adaptor Engine.IDisposable",
    "redirection Engine.Json.JsonMapper.ToObject",
};

// Three initialisations over two domains: the logs show what was registered and in which order,
// the converter maps show which objects were handed over.
TEST(ILRRegister, RegistersEverythingInOrderAgainForEachCallWithConvertersMadeOnce)
{
    auto first = std::make_shared<RecordingDomain>();
    ILRRegister().InitInterpreter(*first);
    EXPECT_EQ(first->log, kRegistrationOrder);
    // A copy, because the second initialisation writes into first->convertors again; a reference
    // would be compared with itself further down.
    auto converters = first->convertors;
    // The expected order holds 22 converter lines. A map of the same size means that no two of
    // them share a name, so no entry has hidden another.
    EXPECT_EQ(converters.size(), 22u);

    // Again on the same domain and on another: everything again, with the same converters.
    ILRRegister().InitInterpreter(*first);
    auto second = std::make_shared<RecordingDomain>();
    ILRRegister().InitInterpreter(*second);
    std::vector<std::string> twice = kRegistrationOrder;
    // The inserted range comes from kRegistrationOrder, not from twice itself, since growing a
    // vector invalidates iterators into it.
    twice.insert(twice.end(), kRegistrationOrder.begin(), kRegistrationOrder.end());
    EXPECT_EQ(first->log, twice);
    EXPECT_EQ(second->log, kRegistrationOrder);
    // Compares names and addresses. A converter built anew for each initialisation would appear
    // under the same name with a different pointer.
    EXPECT_EQ(first->convertors, converters);
    EXPECT_EQ(second->convertors, converters);
}

namespace {

// The script side of the delegate tests: `record` notes its arguments as one text per call.
constexpr const char* kRecorder = R"(
    calls = {}
    function record(...)
      local parts = {}
      for i = 1, select("#", ...) do
        local v = select(i, ...)
        parts[#parts + 1] = type(v) == "table" and (v.Key and (v.Key .. "=" .. tostring(v.Value)) or tostring(v.name)) or tostring(v)
      end
      calls[#calls + 1] = table.concat(parts, ",")
    end
    local Item = class("Game.Item")
    function Item:ctor(name, rank) self.name = name self.rank = rank end
    one, two = Item("one", 1), Item("two", 2)
)";

} // namespace

// Evaluate reads a script function as a compiled delegate type, and the delegate is then called
// from C++. The recorder turns the arguments of each call into one text, so a single list checks
// both their values and the order of the calls.
TEST(ILRRegister, ConvertedDelegatesCallTheScriptFunctionWithTheSameArgumentsAndResult)
{
    auto domain = RegisteredDomain();
    RunScript(*domain, kRecorder);
    // These handles refer to the script's own global instances, which lets the predicates and
    // comparisons below receive objects whose fields were set by the script constructor.
    ScriptObject one = Evaluate<ScriptObject>(*domain, "one");
    ScriptObject two = Evaluate<ScriptObject>(*domain, "two");

    // The trailing parentheses call the delegate just read. Parameterless kinds wrap record in a
    // function with a literal, because record without arguments would only add an empty text.
    Evaluate<UIAction<>>(*domain, "function() record('click') end")();
    Evaluate<UIAction<int32_t>>(*domain, "record")(5);
    Evaluate<UIAction<bool>>(*domain, "record")(true);
    // 0.5 and the later 1.5 have exact binary forms, so the float widens to a Lua number without
    // stray digits in the recorded text.
    Evaluate<UIAction<float>>(*domain, "record")(0.5f);
    Evaluate<UIAction<std::string>>(*domain, "record")("text");
    // A vector has neither Key nor name for the recorder to print, so the script passes its two
    // fields on separately.
    Evaluate<UIAction<Vector2>>(*domain, "function(v) record(v.x, v.y) end")(Vector2(1, 2));
    Evaluate<TweenCallback<>>(*domain, "function() record('done') end")();
    Evaluate<TweenCallback<int32_t>>(*domain, "record")(3);
    Evaluate<TweenSetter<float>>(*domain, "record")(1.5f);
    Evaluate<TweenSetter<int32_t>>(*domain, "record")(9);
    Evaluate<ThreadStart>(*domain, "function() record('thread') end")();
    // The integers arrive as Lua integers and print as "5", "3" and "9", while the vector's fields
    // arrive as floats, which is why 1 and 2 are recorded as "1.0,2.0".
    EXPECT_EQ(Evaluate<std::vector<std::string>>(*domain, "calls"),
              (std::vector<std::string>{"click", "5", "true", "0.5", "text", "1.0,2.0", "done", "3", "1.5", "9", "thread"}));

    EXPECT_FLOAT_EQ(Evaluate<TweenGetter<float>>(*domain, "function() return 2.5 end")(), 2.5f);
    EXPECT_EQ(Evaluate<TweenGetter<int32_t>>(*domain, "function() return 4 end")(), 4);
    // The ranks sit on both sides of the limit: 1 > 1 is false for the first item, 2 > 1 is true
    // for the second.
    auto byRank = Evaluate<Predicate<ScriptObject>>(*domain, "function(item) return item.rank > 1 end");
    EXPECT_FALSE(byRank(one));
    EXPECT_TRUE(byRank(two));
    auto byKey = Evaluate<Comparison<std::pair<int, int>>>(*domain, "function(a, b) return a.Key - b.Key end");
    // Only the keys count: 1 - 4 gives -3. The values 9 and 0 would give 9 if the pair's halves
    // were swapped.
    EXPECT_EQ(byKey({1, 9}, {4, 0}), -3);
    auto byName = Evaluate<Comparison<ScriptObject>>(*domain, "function(a, b) return #a.name - #b.name end");
    // Both names are three characters long, so 3 - 3 gives 0 although the objects differ.
    EXPECT_EQ(byName(one, two), 0);
}

// Converting a delegate does not look at its shape; the mismatch surfaces as an exception when the
// result is invoked. Callers therefore can't take a successful conversion as proof that the call
// will work.
TEST(ILRRegister, ADelegateOfAnotherShapeConvertsAndFailsOnlyWhenCalled)
{
    auto domain = RegisteredDomain();
    RunScript(*domain, "function f() end");
    // The three parameterless kinds take the same shape and each makes its own kind.
    static_assert(!std::is_same_v<UIAction<>, TweenCallback<>> && !std::is_same_v<UIAction<>, ThreadStart>);
    // Read as std::any to get the script's delegate still unconverted, so that the same one can be
    // given to several converters by hand. The cast throws if the script value is something other
    // than a Delegate.
    Delegate parameterless = std::any_cast<Delegate>(Evaluate<std::any>(*domain, "Delegate('Action', f)"));
    Delegate wrongShape = std::any_cast<Delegate>(Evaluate<std::any>(*domain, "Delegate('Action<Int32>', f)"));
    // Pairs a target type with a call that knows how to unpack it. Holding the type_info by
    // reference is fine because typeid objects live until the program ends.
    struct Case {
        const std::type_info& target;
        std::function<void(const std::any&)> call;
    };
    // any_cast needs the exact stored type, so each lambda names its own kind; a converter that
    // made one of the other parameterless kinds would fail with bad_any_cast.
    const Case cases[] = {
        {typeid(UIAction<>), [](const std::any& d) { std::any_cast<UIAction<>>(d)(); }},
        {typeid(TweenCallback<>), [](const std::any& d) { std::any_cast<TweenCallback<>>(d)(); }},
        {typeid(ThreadStart), [](const std::any& d) { std::any_cast<ThreadStart>(d)(); }},
    };
    for (const Case& c : cases) {
        const DelegateConvertor* convert = domain->ConvertorFor(c.target);
        ASSERT_TRUE(convert);
        std::any made = (*convert)(parameterless);
        EXPECT_EQ(made.type(), c.target);
        EXPECT_NO_THROW(c.call(made));
        std::any wrong = (*convert)(wrongShape); // converting is fine
        EXPECT_THROW(c.call(wrong), InvalidCastError);
        // An empty delegate behaves like a wrong shape up to this point: the converter accepts it,
        // and the error comes with the call.
        std::any missing = (*convert)(Delegate());
        EXPECT_THROW(c.call(missing), InterpreterError);
    }
    // The same late failure through Evaluate, without fetching the converter by hand: a Boolean
    // delegate is read as an Int32 action without complaint.
    auto boolAsInt = Evaluate<UIAction<int32_t>>(*domain, "Delegate('Action<Boolean>', f)");
    // Written as try and catch because the message is checked too: it names the delegate's own
    // shape first and the shape the call needs second. Without the explicit failure, a call that
    // returned normally would pass unnoticed.
    try {
        boolAsInt(1);
        ADD_FAILURE() << "a delegate of the wrong shape ran";
    } catch (const InvalidCastError& e) {
        EXPECT_STREQ(e.what(), "Unable to cast a delegate of shape Action<Boolean> to Action<Int32>");
    }
}

namespace {

// The initial value makes a constructed object recognisable: reading 42 back means the default
// constructor ran.
struct Made {
    int value = 42;
};
// Declaring the int constructor removes the implicit default one, and no constructor is registered
// for it either, so creating it without arguments must fail.
struct NoDefault {
    explicit NoDefault(int) {}
};
// The lambda runs once, while this file's globals are initialised, so both types are registered
// before a test body looks them up. The bool exists only to give that call a place to run.
const bool helperTypes = [] {
    NativeTypeBuilder<Made>("Tests.Made").Constructor<>().Register();
    NativeTypeBuilder<NoDefault>("Tests.NoDefault").Register();
    return true;
}();

} // namespace

// One creation function serves two sorts of type: a script class yields a ScriptObject, a compiled
// class a shared_ptr to the object, both wrapped in std::any.
TEST(ILRRegister, CreateInterpreterInstanceMakesScriptAndCompiledObjects)
{
    auto domain = RegisteredDomain();
    RunScript(*domain, R"(local Made = class("Game.Made") function Made:ctor() self.made = true end)");
    // Runs the same checks for both entry points. The braced list compiles only while the two
    // functions have the same signature, so changing one alone breaks the build here.
    for (auto create : {&ILRRegister::CreateInterpreterInstance, &Zarn::ILRHelper::CreateInterpreterInstance}) {
        auto script = std::any_cast<ScriptObject>(create(domain->GetType("Game.Made")));
        ASSERT_TRUE(script);
        EXPECT_EQ(script->Type().FullName(), "Game.Made");
        RunScript(*domain, "function madeOf(o) return o.made end");
        // The field is read on the script side by passing the object back through a predicate.
        // Only the script constructor sets made, so true means that it ran.
        auto check = Evaluate<Predicate<ScriptObject>>(*domain, "madeOf");
        EXPECT_TRUE(check(script)) << "the constructor ran";

        // The domain's wrapper of a compiled type, and the compiled type itself.
        for (const Type* type : {domain->GetType("Tests.Made"), static_cast<const Type*>(NativeTypes::Find("Tests.Made"))}) {
            // The cast throws unless the result holds exactly a shared_ptr<Made>, so the wrapper
            // and the compiled type must both lead to the same kind of result.
            auto made = std::any_cast<std::shared_ptr<Made>>(create(type));
            ASSERT_TRUE(made);
            EXPECT_EQ(made->value, 42);
        }
        // A null type and a type without a usable constructor are both reported as
        // InterpreterError, not as an empty std::any.
        EXPECT_THROW(create(nullptr), InterpreterError);
        EXPECT_THROW(create(domain->GetType("Tests.NoDefault")), InterpreterError);
    }
}

// Apart from the last check this is settled at compile time: losing the mark on an adaptor class
// stops the build instead of failing a run.
TEST(ILRRegister, AdaptorClassesCarryTheAdaptorMark)
{
    static_assert(Zarn::IsILAdapter<google::protobuf::Adapt_IMessage>);
    static_assert(Zarn::IsILAdapter<Zarn::IAsyncStateMachineClassInheritanceAdaptor>);
    static_assert(Zarn::IsILAdapter<Zarn::IDisposableClassInheritanceAdaptor>);
    // The mark does not come from inheritance: IsILAdapter holds for Adapt_IMessage although the
    // class does not derive from ILBindingAttribute.
    static_assert(!std::is_base_of_v<Zarn::ILBindingAttribute, google::protobuf::Adapt_IMessage>);
    EXPECT_EQ(google::protobuf::Adapt_IMessage().AdaptorType(), typeid(google::protobuf::Adapt_IMessage::Adaptor));
}

// The same script runs in two domains. Without the registrations the call reaches the compiled
// mapper, which refuses script classes; with them the redirection builds the script record.
TEST(ILRRegister, TheJsonMapperMapsScriptRecordsOnceItsRedirectionIsRegistered)
{
    // Indexing ToObject with a class picks the generic argument, which the error text below shows
    // as ToObject<Game.Row>. The constructor leaves a field that no JSON text here supplies.
    constexpr const char* kRecord = R"(
        local Row = class("Game.Row")
        function Row:ctor() self.made = true end
        JsonMapper = import("Engine.Json.JsonMapper")
        function parse(text) return JsonMapper.ToObject[Row](text) end
    )";
    auto plain = std::make_shared<Domain>();
    RunScript(*plain, kRecord);
    auto refused = plain->Run("parse('{}')");
    EXPECT_NE(refused.error().find("Engine.Json.JsonMapper.ToObject<Game.Row>: the compiled mapper maps compiled records only"),
              std::string::npos)
        << refused.error();

    auto domain = RegisteredDomain();
    RunScript(*domain, kRecord);
    // One key for each sort of value: integer, text, boolean, array, nested object and null. Row
    // declares none of them, so the fields come from the JSON alone.
    RunScript(*domain, R"(row = parse('{"id": 7, "name": "seven", "ok": true, "tags": [1, 2], "at": {"x": 1.5}, "gone": null}'))");
    EXPECT_EQ(Evaluate<ScriptObject>(*domain, "row")->Type().FullName(), "Game.Row");
    // made is not in the JSON, so it can only come from the constructor: the mapper creates a
    // proper instance before filling it.
    EXPECT_TRUE(Evaluate<bool>(*domain, "row.made"));
    EXPECT_EQ(Evaluate<int>(*domain, "row.id"), 7);
    EXPECT_EQ(Evaluate<std::string>(*domain, "row.name"), "seven");
    EXPECT_TRUE(Evaluate<bool>(*domain, "row.ok"));
    EXPECT_EQ(Evaluate<std::vector<int>>(*domain, "row.tags"), (std::vector<int>{1, 2}));
    EXPECT_FLOAT_EQ(Evaluate<float>(*domain, "row.at.x"), 1.5f);
    // Compared inside the script, since a JSON null ends up as nil and a nil field can't be told
    // apart from one that was never set.
    EXPECT_TRUE(Evaluate<bool>(*domain, "row.gone == nil"));
    // An array where a record is wanted, an unfinished object and a number instead of a text. Each
    // must come back as a failed status that mentions JSON.
    for (const char* bad : {"parse('[1]')", "parse('{')", "parse(12)"}) {
        auto status = domain->Run(bad);
        EXPECT_FALSE(status.ok()) << bad;
        EXPECT_NE(status.error().find("JSON"), std::string::npos) << status.error();
    }
}

// Events are passed by reference: the script works on the caller's own object while the call lasts
// and loses access to it afterwards.
TEST(ILRRegister, EventDataDelegatesReachScriptCodeWithTheEventLentForTheCall)
{
    using Engine::Input::AxisEventData;
    using Engine::Input::BaseEventData;
    using Engine::Input::PointerEventData;
    auto domain = RegisteredDomain();
    EXPECT_TRUE(domain->ConvertorFor(typeid(EventListener::PointerDataDelegate)));
    EXPECT_TRUE(domain->ConvertorFor(typeid(EventListener::AxisDataDelegate)));
    // The base-data delegate type has no converter of its own; base events reach script code
    // through UIAction<BaseEventData&>, as used further down.
    EXPECT_FALSE(domain->ConvertorFor(typeid(EventListener::BaseDataDelegate)));

    // onClick copies plain values into clicked, which stay readable later, and also keeps the
    // event itself in kept to show that this reference does not stay usable.
    RunScript(*domain, R"(
        function onClick(data)
          clicked = { id = data.pointerId, x = data.position.x, count = data.clickCount, kind = tostring(data) }
          data:Use()
          kept = data
        end
        function onSelect(data) selectedAs = tostring(data) data:Use() end
        function onMove(data) moved = data.moveDir end
    )");
    auto click = Evaluate<EventListener::PointerDataDelegate>(*domain, "onClick");
    PointerEventData press;
    press.pointerId = 3;
    press.position = {10, 20};
    press.clickCount = 2;
    click(press);
    // Use() was called from the script, so the flag on the C++ object shows that the script had
    // this very event and not a copy.
    EXPECT_TRUE(press.used());
    EXPECT_EQ(Evaluate<int>(*domain, "clicked.id"), 3);
    EXPECT_FLOAT_EQ(Evaluate<float>(*domain, "clicked.x"), 10);
    EXPECT_EQ(Evaluate<int>(*domain, "clicked.count"), 2);
    EXPECT_EQ(Evaluate<std::string>(*domain, "clicked.kind"), "Engine.Input.PointerEventData");
    // press is still alive in C++ here, so the refusal comes from the end of the call and not from
    // the end of the object.
    EXPECT_FALSE(domain->Run("return kept.pointerId").ok()) << "the event was lent for the call only";

    // A base-data action sees a pointer event as what it is.
    PointerEventData selected;
    // The reference in the parameter type matters: taken by value, the pointer event would be cut
    // down to its base part and the used flag would be set on a copy.
    Evaluate<UIAction<BaseEventData&>>(*domain, "onSelect")(selected);
    EXPECT_TRUE(selected.used());
    EXPECT_EQ(Evaluate<std::string>(*domain, "selectedAs"), "Engine.Input.PointerEventData");

    AxisEventData move;
    move.moveDir = Engine::Input::MoveDirection::Right;
    Evaluate<EventListener::AxisDataDelegate>(*domain, "onMove")(move);
    // An enum value reaches the script as its number, hence the comparison with the cast
    // enumerator.
    EXPECT_EQ(Evaluate<int>(*domain, "moved"), static_cast<int>(Engine::Input::MoveDirection::Right));

    auto wrong = Evaluate<EventListener::PointerDataDelegate>(*domain, "Delegate('Action<Engine.Input.AxisEventData>', onMove)");
    EXPECT_THROW(wrong(press), InvalidCastError);
}

// Covers the socket event handler, the async callback and the bare error code, each with arguments
// the script can read during the call, then the two mismatched shapes.
TEST(ILRRegister, SocketDelegatesReachScriptCodeWithTheirArgumentsLentForTheCall)
{
    using Engine::Net::SocketAsyncEventArgs;
    using Engine::Net::SocketError;
    auto domain = RegisteredDomain();
    RunScript(*domain, R"(
        function onCompleted(sender, e)
          completed = { sender = sender, error = e.socketError, bytes = e.bytesTransferred,
                        buffer = e.buffer, token = e.userToken }
          kept = e
        end
        function onResult(result)
          finished = { done = result:IsCompleted(), state = result:AsyncState(),
                       sync = result:CompletedSynchronously(), kind = tostring(result) }
        end
        function onError(code) failed = code end
    )");

    SocketAsyncEventArgs received;
    received.socketError = SocketError::ConnectionReset;
    received.bytesTransferred = 3;
    // The zero byte in the middle checks that the buffer crosses by length: handled as a C string
    // it would end after "a".
    received.buffer = {'a', 0, 'b'};
    received.userToken = int32_t{7};
    auto completed = Evaluate<EventHandler<SocketAsyncEventArgs>>(*domain, "onCompleted");
    completed(std::string("listener"), received);
    EXPECT_EQ(Evaluate<std::string>(*domain, "completed.sender"), "listener");
    // The error is seen as its numeric value: ConnectionReset reads as 10054.
    EXPECT_EQ(Evaluate<int>(*domain, "completed.error"), 10054);
    EXPECT_EQ(Evaluate<int>(*domain, "completed.bytes"), 3);
    // The expected text needs its explicit length of 3, otherwise the std::string constructor
    // would stop at the embedded zero too.
    EXPECT_EQ(Evaluate<std::string>(*domain, "completed.buffer"), std::string("a\0b", 3));
    EXPECT_EQ(Evaluate<int>(*domain, "completed.token"), 7);
    EXPECT_FALSE(domain->Run("return kept.bytesTransferred").ok()) << "the arguments were lent for the call only";
    // An empty std::any as sender becomes nil. The handler assigns a new completed table on each
    // call, so the earlier "listener" can't linger.
    completed(std::any(), received);
    EXPECT_TRUE(Evaluate<bool>(*domain, "completed.sender == nil"));

    // A compiled implementation the script knows only through its interface. The two flags have
    // opposite values, so mixing up their methods would show.
    struct Finished final : IAsyncResult {
        bool IsCompleted() const override { return true; }
        std::any AsyncState() const override { return std::string("state"); }
        bool CompletedSynchronously() const override { return false; }
    } finished;
    Evaluate<AsyncCallback>(*domain, "onResult")(finished);
    EXPECT_TRUE(Evaluate<bool>(*domain, "finished.done"));
    EXPECT_EQ(Evaluate<std::string>(*domain, "finished.state"), "state");
    EXPECT_FALSE(Evaluate<bool>(*domain, "finished.sync"));
    // The script sees the interface's name, not that of the local struct behind it.
    EXPECT_EQ(Evaluate<std::string>(*domain, "finished.kind"), "Engine.IAsyncResult");

    // The error-code shape has no converter: compiled code takes the adapter's delegate.
    Evaluate<std::function<void(SocketError)>>(*domain, "onError")(SocketError::TimedOut);
    EXPECT_EQ(Evaluate<int>(*domain, "failed"), 10060);

    // Both mismatches are accepted by Evaluate and throw only when invoked, the same rule as for
    // the parameterless kinds above.
    auto wrongHandler = Evaluate<EventHandler<SocketAsyncEventArgs>>(*domain, "Delegate('Action<Engine.IAsyncResult>', onResult)");
    EXPECT_THROW(wrongHandler(std::any(), received), InvalidCastError);
    auto wrongCallback = Evaluate<AsyncCallback>(*domain, "Delegate('Action<Engine.Net.SocketError>', onError)");
    EXPECT_THROW(wrongCallback(finished), InvalidCastError);
}
