// The Lua domain itself: script classes, the stack, binders, delegates, redirections and the
// compiled objects lent to script code.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>

#include "Engine/Core/UIAction.h"
#include "Engine/Interpreter/NativeTypeBuilder.h"
#include "InterpreterSupport.h"

using namespace InterpreterTests;
using Engine::Vector2;
using Engine::Vector3;

namespace {

// A compiled type the tests call from script code.
struct Probe {
    // Static, because the registered functions are static and no Probe is ever made. The values
    // are therefore shared by the tests of the process and outlive their domains.
    static inline int sum = 0;
    static inline Engine::UIAction<int> listener;
    static inline Vector3 lastVector;

    static int Add(int a, int b) { return sum = a + b; }
    // Keeps the delegate, so that a test can call it after the script that passed it has finished.
    static void Listen(Engine::UIAction<int> action) { listener = std::move(action); }
    static Vector3 Scale(Vector3 v, float factor) { return lastVector = v * factor; }
    static void Fail(std::string_view why) { throw std::out_of_range(std::string(why)); }
};

// The local static registers the type at the first call and only then; later calls return the same
// description.
const NativeType& ProbeType()
{
    static const NativeType& type = NativeTypeBuilder<Probe>("Tests.Probe")
                                        .Method("Add", &Probe::Add)
                                        .Method("Listen", &Probe::Listen)
                                        .Method("Scale", &Probe::Scale)
                                        .Method("Fail", &Probe::Fail)
                                        .Register();
    return type;
}
// Calls ProbeType() during static initialisation, so scripts can import Tests.Probe in tests that
// never call it themselves.
const bool probeRegistered = (ProbeType(), true);

// A redirection in the stack form. The arguments lie in call order below esp, so the last one, b,
// is at esp - 1 and a at esp - 2. The result is pushed at esp - 2, over the arguments, and the new
// top is returned: 2 and 3 leave 50.
StackPtr AddTimesTen(Interpreter&, StackPtr esp, EvaluationStack& stack, const NativeMethod&, bool)
{
    int b = stack.Read<int>(esp - 1);
    int a = stack.Read<int>(esp - 2);
    return stack.Push(esp - 2, (a + b) * 10);
}

} // namespace

// Child has no constructor and redefines Add with another number of parameters, so the checks can
// tell a method of its own from an inherited one.
TEST(LuaDomain, ClassesInstantiateFromScriptAndCompiledCodeAndFindMethodsAlongTheirBases)
{
    auto domain = std::make_shared<Domain>();
    RunScript(*domain, R"(
        local Base = class("Game.Base")
        function Base:ctor(n) self.n = n or 7 end
        function Base:Twice() return self.n * 2 end
        function Base:Add(a, b) return a + b end
        local Child = class("Game.Child", Base)
        function Child:Add(a) return a end
        made = Child(4)
    )");
    auto child = domain->GetScriptClass("Game.Child");
    ASSERT_TRUE(child);
    EXPECT_EQ(child->BaseClass()->FullName(), "Game.Base");

    ScriptObject fromScript = Evaluate<ScriptObject>(*domain, "made");
    // Passes no argument, so the inherited constructor falls back to n = 7 and Twice gives 14
    // below, against 8 for the instance made with 4. The any_cast also checks that the number came
    // back as an int32_t, as it throws for another type.
    ScriptObject fromCpp = domain->Instantiate("Game.Child");
    EXPECT_EQ(std::any_cast<int32_t>(domain->Invoke(child->GetMethod("Twice").get(), fromScript, {})), 8);
    EXPECT_EQ(std::any_cast<int32_t>(domain->Invoke(child->GetMethod("Twice").get(), fromCpp, {})), 14);
    // The same table gives the same instance object.
    EXPECT_EQ(Evaluate<ScriptObject>(*domain, "made"), fromScript);

    // By name alone the class's own method; by parameter count the inherited one too.
    EXPECT_EQ(child->GetMethod("Add")->DeclaringType().FullName(), "Game.Child");
    EXPECT_EQ(child->GetMethod("Add", 1)->DeclaringType().FullName(), "Game.Child");
    EXPECT_EQ(child->GetMethod("Add", 2)->DeclaringType().FullName(), "Game.Base");
    // The count leaves out the self that a method declared with a colon receives.
    EXPECT_EQ(child->GetMethod("Twice", 0)->ParameterCount(), 0);
    EXPECT_FALSE(child->GetMethod("Add", 3));
    EXPECT_FALSE(child->GetMethod("Missing"));
    std::array<std::any, 2> args{std::any(int32_t(2)), std::any(int32_t(3))};
    EXPECT_EQ(std::any_cast<int32_t>(domain->Invoke(child->GetMethod("Add", 2).get(), fromCpp, args)), 5);
    EXPECT_EQ(fromCpp->ToString(), "Game.Child");
}

// A compiled type has one description: what script code calls (see the value types below) a
// call by name calls too, a value of another C++ type crossing as itself.
TEST(LuaDomain, ScriptCodeAndCallsByNameShareTheCompiledTypesDescription)
{
    // No domain is made in this test: the record is found and its methods are called without an
    // interpreter.
    const Engine::Modules::TypeInfo* probe = Engine::Modules::NativeRecords().Find("Tests.Probe");
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->cppType, &ProbeType().CppType());
    const Engine::Modules::Value args[] = {int32_t{2}, int32_t{3}};
    EXPECT_EQ(probe->FindMethod("Add")->Invoke(args).as<int32_t>(), 5);
    // A Vector3 has no kind of its own among the record's values. It is marked Native and travels
    // wrapped, both as an argument and as the result.
    EXPECT_EQ(probe->FindMethod("Scale")->parameters[0], Engine::Modules::Kind::Native);
    const Engine::Modules::Value scale[] = {Engine::Modules::Value::Native(Vector3(1, 0, 0)), 3.0f};
    auto scaled = probe->FindMethod("Scale")->Invoke(scale);
    EXPECT_EQ(std::any_cast<Vector3>(scaled.native()), Vector3(3, 0, 0));
}

TEST(LuaDomain, BadScriptsAndBadClassesFailWithClearTexts)
{
    auto domain = std::make_shared<Domain>();
    // Defines the class once, so that the third case is its second definition and the two-base
    // case has something to import.
    RunScript(*domain, R"(class("Game.Once"))");
    struct Case {
        const char* source;
        const char* fragment;
    };
    // The cases share one domain, so each failure must leave it fit for the next. They cover
    // loading, class definitions, imports, the trace of a script error, and the number and types
    // of arguments. The escape character followed by Lua is how a precompiled chunk starts.
    const Case cases[] = {
        {"local x = = 1", "does not load"},
        {"\x1bLua", "attempt to load a binary chunk"},
        {"class(\"Game.Once\")", "The class Game.Once is defined twice"},
        {"class(\"\")", "A class needs a full name"},
        {"class(\"Game.Bad\", {})", "Base 1 of Game.Bad is no class or compiled type"},
        {"class(\"Game.Two\", import(\"Game.Once\"), import(\"Game.Once\"))", "can have one script base class"},
        {"import(\"No.Such\")", "No type is named No.Such"},
        {"local function inner() error(\"boom\") end inner()", "in local 'inner'"},
        {"import(\"Tests.Probe\").Add(1)", "Tests.Probe.Add takes 2 arguments, got 1"},
        {"import(\"Tests.Probe\").Add(1, \"x\")", "Expected Int32, got string"},
    };
    for (const Case& c : cases) {
        auto status = domain->Run(c.source, "bad");
        ASSERT_FALSE(status.ok()) << c.source;
        EXPECT_NE(status.error().find(c.fragment), std::string::npos) << c.source << " -> " << status.error();
    }
    EXPECT_THROW(domain->Instantiate("Game.Missing"), InterpreterError);
    EXPECT_THROW(domain->Invoke(nullptr, domain->Instantiate("Game.Once"), {}), InterpreterError);
}

// The exception crosses from C++ into Lua and out to C++ again. It must arrive as the type that
// was thrown, so that compiled callers can catch it as usual.
TEST(LuaDomain, CompiledErrorsComeBackThroughScriptCodeAsThemselves)
{
    auto domain = std::make_shared<Domain>();
    RunScript(*domain, R"(
        local C = class("Game.Caller")
        function C:Call() import("Tests.Probe").Fail("from compiled") end
        function C:Catch() local ok, e = pcall(self.Call, self) return tostring(e) end
    )");
    auto caller = domain->Instantiate("Game.Caller");
    const auto& type = caller->Type();
    // Expecting std::out_of_range and not InterpreterError is the point: the script call in
    // between does not wrap it.
    EXPECT_THROW(domain->Invoke(type.GetMethod("Call").get(), caller, {}), std::out_of_range);
    // Script code that catches it sees its text.
    EXPECT_EQ(std::any_cast<std::string>(domain->Invoke(type.GetMethod("Catch").get(), caller, {})), "from compiled");
}

TEST(LuaDomain, ValueTypesNeedTheirBinderAndThenBehaveAsValues)
{
    auto domain = std::make_shared<Domain>();
    // Run before the binders are registered: the type can be described and still not be
    // constructed by a script.
    EXPECT_FALSE(domain->Run("return import('Engine.Vector3')(1, 2, 3)").ok());
    domain->RegisterValueTypeBinder(typeid(Vector3), std::make_unique<Vector3Binder>());
    domain->RegisterValueTypeBinder(typeid(Engine::Quaternion), std::make_unique<QuaternionBinder>());
    // Missing components are zero, so b is (3, 0, 0) and a + b is (4, 2, 2). The dot product is 1
    // * 3 = 3, the distance is the root of 4 + 4 + 4, and the magnitude of a is the root of 1 + 4
    // + 4, which is 3. A quaternion made without arguments is the identity.
    RunScript(*domain, R"(
        local V = import("Engine.Vector3")
        local Q = import("Engine.Quaternion")
        a = V(1, 2, 2)
        b = V(3)
        sum = a + b
        readOnly = not pcall(function() a.x = 9 end)
        scaled = import("Tests.Probe").Scale(a, 2)
        dot, dotColon = V.Dot(a, b), a:Dot(b)
        dist, len = V.Distance(a, b), a.magnitude
        same, text = (a == V(1, 2, 2)), tostring(a)
        turned = Q.Euler(0, 90, 0) * V(0, 0, 1)
        identity = Q() == Q(0, 0, 0, 1)
    )");
    EXPECT_EQ(Evaluate<Vector3>(*domain, "sum"), Vector3(4, 2, 2));
    // Unchanged by the refused write to a.x and by the call to Scale.
    EXPECT_EQ(Evaluate<Vector3>(*domain, "a"), Vector3(1, 2, 2));
    EXPECT_TRUE(Evaluate<bool>(*domain, "readOnly"));
    EXPECT_EQ(Evaluate<Vector3>(*domain, "scaled"), Vector3(2, 4, 4));
    // Read on the C++ side, to show that the compiled function worked on the script's vector.
    EXPECT_EQ(Probe::lastVector, Vector3(2, 4, 4));
    EXPECT_FLOAT_EQ(Evaluate<float>(*domain, "dot"), 3);
    EXPECT_FLOAT_EQ(Evaluate<float>(*domain, "dotColon"), 3);
    EXPECT_FLOAT_EQ(Evaluate<float>(*domain, "dist"), std::sqrt(12.0f));
    EXPECT_FLOAT_EQ(Evaluate<float>(*domain, "len"), 3);
    EXPECT_TRUE(Evaluate<bool>(*domain, "same"));
    EXPECT_TRUE(Evaluate<bool>(*domain, "identity"));
    EXPECT_EQ(Evaluate<std::string>(*domain, "text"), "(1.0, 2.0, 2.0)");
    Vector3 turned = Evaluate<Vector3>(*domain, "turned");
    // A quarter turn about y carries the z axis onto the x axis. The tolerance takes up the
    // rounding of the trigonometry.
    EXPECT_NEAR(turned.x, 1, 1e-5);
    EXPECT_NEAR(turned.z, 0, 1e-5);
    EXPECT_THROW(Evaluate<Vector3>(*domain, "1"), InvalidCastError);
    // A type without its binder cannot cross.
    EXPECT_THROW(Evaluate<Vector2>(*domain, "nil"), InterpreterError);
}

// Two registrations are needed: an adapter for the shape of the call, Action<Int32>, and a
// converter for the delegate type, Engine.UIAction. The test adds them one after the other and
// reads which one is reported as lacking.
TEST(LuaDomain, ScriptFunctionsBecomeCompiledDelegatesThroughAnAdapterAndAConverter)
{
    auto domain = std::make_shared<Domain>();
    RunScript(*domain, "heard = {} function listener(v) heard[#heard + 1] = v end");
    // Neither the shape nor the kind is known yet.
    auto noAdapter = domain->Run("import('Tests.Probe').Listen(listener)");
    EXPECT_NE(noAdapter.error().find("No delegate adapter is registered for the shape Action<Int32>"), std::string::npos)
        << noAdapter.error();
    domain->RegisterMethodDelegate<int32_t>();
    // With the adapter in place the same call gets one step further and now fails at the
    // converter.
    auto noConverter = domain->Run("import('Tests.Probe').Listen(listener)");
    EXPECT_NE(noConverter.error().find("No delegate converter is registered for Engine.UIAction (Action<Int32>)"),
              std::string::npos)
        << noConverter.error();

    // Registers the converter, among other things, so the same script line now succeeds.
    Zarn::ILRRegister().InitInterpreter(*domain);
    RunScript(*domain, "import('Tests.Probe').Listen(listener)");
    // Called from C++ after the script run has ended; the Lua function still appends to its heard
    // table.
    Probe::listener(5);
    Probe::listener(6);
    EXPECT_EQ(Evaluate<std::vector<int>>(*domain, "heard"), (std::vector<int>{5, 6}));

    // A delegate that names another shape converts, and fails when it is called.
    RunScript(*domain, "import('Tests.Probe').Listen(Delegate('Action<Boolean>', listener))");
    // Listen merely stored the delegate, so the mismatch shows here, when an int is handed to a
    // function declared to take a Boolean.
    EXPECT_THROW(Probe::listener(7), InvalidCastError);
    // A type name that is not known is refused when the delegate is made, not when it is called.
    EXPECT_FALSE(domain->Run("Delegate('Action<Nothing>', listener)").ok());
    // The listener is static, so without this it would hold on to the script function after this
    // test's domain has gone.
    Probe::listener = {};
}

// A redirection belongs to the domain it is registered with and to calls from its scripts. C++
// callers and other domains keep the compiled method.
TEST(LuaDomain, RedirectionsReplaceWhatScriptCodeCallsOnly)
{
    auto domain = std::make_shared<Domain>();
    RunScript(*domain, "before = import('Tests.Probe').Add(2, 3)");
    domain->RegisterMethodRedirection(*ProbeType().GetMethod("Add"), &AddTimesTen);
    RunScript(*domain, "after = import('Tests.Probe').Add(2, 3)");
    // The value computed before the redirection stays 2 + 3 = 5; the same call afterwards gives 5
    // * 10 = 50.
    EXPECT_EQ(Evaluate<int>(*domain, "before"), 5);
    EXPECT_EQ(Evaluate<int>(*domain, "after"), 50);
    EXPECT_EQ(Probe::Add(2, 3), 5);
    // Another domain keeps the compiled method.
    auto other = std::make_shared<Domain>();
    RunScript(*other, "after = import('Tests.Probe').Add(2, 3)");
    EXPECT_EQ(Evaluate<int>(*other, "after"), 5);
}

TEST(LuaDomain, ScriptObjectsOutliveTheirDomainSafelyAndThenRefuseWhatNeedsIt)
{
    // Outlives the domain in the block below, which leaves a script object without its
    // interpreter.
    ScriptObject kept;
    {
        auto domain = std::make_shared<Domain>();
        RunScript(*domain, R"(
            local K = class("Game.Kept")
            function K:ToString() return "kept " .. import("Tests.Probe").Add(1, 2) end
        )");
        kept = domain->Instantiate("Game.Kept");
        // Shows that the method works while the domain lives, so the failure below is due to the
        // domain's end.
        EXPECT_EQ(kept->ToString(), "kept 3");
    }
    // The type's name can still be read without the domain; running the class's ToString cannot be
    // done.
    EXPECT_EQ(kept->Type().FullName(), "Game.Kept");
    try {
        kept->ToString();
        // Reached if nothing was raised. A try block is used because EXPECT_THROW would check the
        // type but not the text.
        ADD_FAILURE() << "a call that needs the domain went through";
    } catch (const InterpreterError& e) {
        EXPECT_NE(std::string(e.what()).find("domain of this script code is gone"), std::string::npos) << e.what();
    }
}

namespace {

// A real precompiled chunk of "return 42", as a crafted download would carry one.
std::string PrecompiledChunk()
{
    // A plain Lua state of its own, as the domain offers scripts no dumper. The C function
    // lua_dump needs no library to be opened.
    lua_State* L = luaL_newstate();
    std::string bytes;
    const char* source = "return 42";
    // On success the compiled function is left on top of the stack, where lua_dump takes it from.
    // On failure the string stays empty, which the caller asserts against.
    if (luaL_loadbufferx(L, source, std::strlen(source), "=chunk", "t") == LUA_OK)
        lua_dump(
            L,
            [](lua_State*, const void* p, size_t n, void* out) {
                // Lua may deliver the chunk in several pieces, so they are appended; returning 0
                // tells it to go on.
                static_cast<std::string*>(out)->append(static_cast<const char*>(p), n);
                return 0;
            },
            &bytes, 0);
    lua_close(L);
    return bytes;
}

} // namespace

// Script code runs text only and reaches no file: precompiled chunks are refused in every form
// `load` takes, the dumper and the file loaders are gone, and the domain keeps working.
TEST(LuaDomain, ScriptCodeLoadsTextChunksOnlyAndReachesNoFile)
{
    auto domain = std::make_shared<Domain>();
    const std::string binary = PrecompiledChunk();
    ASSERT_FALSE(binary.empty());
    // Pushed with its length, because a binary chunk can contain zero bytes that would end a C
    // string early.
    lua_pushlstring(domain->State(), binary.data(), binary.size());
    lua_setglobal(domain->State(), "binary");

    struct Case {
        const char* script;
        const char* error;
    };
    // load reports a refusal by returning nil and a message, and assert turns that into the error
    // checked here. Asking for mode 'b' or 'bt' does not help, nor does delivering the chunk
    // through a reader function. The other cases call something that is absent, so Lua's error
    // names the missing field, method or global.
    const Case cases[] = {
        {"assert(load(binary))", "attempt to load a binary chunk"},
        {"assert(load(binary, 'chunk', 'b'))", "attempt to load a binary chunk"},
        {"assert(load(binary, 'chunk', 'bt', {}))", "attempt to load a binary chunk"},
        {"local given; assert(load(function() if given then return nil end given = true return binary end))",
            "attempt to load a binary chunk"},
        {"return load(string.dump(function() return 1 end))()", "field 'dump'"},
        {"return (''):dump()", "method 'dump'"},
        {"dofile('/etc/hostname')", "global 'dofile'"},
        {"loadfile('/etc/hostname')", "global 'loadfile'"},
        {"require('io')", "global 'require'"},
        {"package.loadlib('libc.so.6', '*')", "global 'package'"},
        {"io.open('/etc/hostname')", "global 'io'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        auto status = domain->Run(c.script, "sandbox");
        ASSERT_FALSE(status.ok());
        EXPECT_NE(status.error().find(c.error), std::string::npos) << status.error();
    }

    // Text chunks load as before: with the script's globals, or with an environment of their own.
    RunScript(*domain, R"(
        shared = 3
        assert(load("return 1 + 1")() == 2)
        assert(load("return shared")() == 3)
        assert(load("return x", "env", "t", {x = 5})() == 5)
        local parts = {"return ", "7"}
        local i = 0
        assert(load(function() i = i + 1 return parts[i] end)() == 7)
        loaded = true
    )");
    // Set by the script's last line, so it also shows that the asserts before it passed. The
    // reader there returns "return ", "7" and then nil, which ends the chunk and gives 7.
    EXPECT_TRUE(Evaluate<bool>(*domain, "loaded"));
}
