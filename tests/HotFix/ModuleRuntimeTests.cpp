// The module runtime: types registered by name and checked as they are, calls by name with
// argument arrays, and modules loaded from memory that share the framework's statics.
#include <gtest/gtest.h>

#include <filesystem>

#include "Engine/Modules/ModuleRuntime.h"
#include "Engine/Modules/TypeRegistry.h"
#include "HotFixSupport.h"
#include "Zarn_MainLibrary/Library/Utils/CLog.h"

using namespace Engine::Modules;

namespace {

// As a field, Rank has no type name of its own, so it needs one given at registration; as an
// argument it crosses as a Native value. Low is its zero value, which the test that sets a field
// to none relies on.
enum class Rank { Low, High };

struct Row {
    int32_t Id = 0;
    std::string Name;
    std::vector<std::vector<int32_t>> Pairs;
    // Starts at High, so that a later Low can only come from a write.
    Rank Level = Rank::High;
    // Level is left out of this list, so the generated description has three fields and a test
    // that wants Level has to add it by hand.
    ZARN_RECORD(Row, Id, Name, Pairs)
};

struct Label {
    Label() = default;
    explicit Label(std::string k) : key(std::move(k)) {}
    std::string key;
};

float Half(float x) { return x / 2; }
// The cast cuts the fraction off: 40 and 2.9 give 40 + 2 = 42.
int64_t Wide(int64_t a, double b) { return a + static_cast<int64_t>(b); }
// Takes one string_view and one string, so that a signature differing only in the first parameter
// can be tried against it.
std::string Join(std::string_view a, std::string b) { return std::string(a) + "+" + b; }
void Nothing() {}

} // namespace

TEST(TypeRegistryTest, MethodsAreCalledByNameWithCheckedArguments)
{
    TypeRegistry types;
    types.Type("Game.Calc").Method("Half", &Half).Method("Wide", &Wide).Method("Join", &Join).Method("Nothing", &Nothing);
    const TypeInfo* calc = types.Find("Game.Calc");
    ASSERT_TRUE(calc);
    EXPECT_EQ(calc->name, "Calc");
    // Lookup is by the full name and minds upper and lower case; a name that is not found gives
    // null, as does an unknown method.
    EXPECT_EQ(types.Find("Game.calc"), nullptr);
    EXPECT_EQ(calc->FindMethod("Missing"), nullptr);

    const Value args[] = {Value(int64_t{40}), Value(2.9)};
    EXPECT_EQ(calc->FindMethod("Wide")->Invoke(args).as<int64_t>(), 42);
    const Value texts[] = {Value("a"), Value("b")};
    EXPECT_EQ(calc->FindMethod("Join")->Invoke(texts).ToString(), "a+b");
    EXPECT_TRUE(calc->FindMethod("Nothing")->Invoke({}).isNone());

    // Wrong count or kind: a clear error naming the method, and the function is not called.
    struct Case {
        std::vector<Value> args;
        const char* error;
    };
    // The second case would compile as a plain C++ call, since an int converts to float. By name
    // there is no such conversion: the kind of each argument has to match the parameter's.
    for (const Case& c : {Case{{}, "Method Game.Calc.Half(Single) takes 1 argument(s), not 0"},
             Case{{Value(int32_t{3})}, "Method Game.Calc.Half(Single): argument 0 is a Int32, not a Single"},
             Case{{Value(1.0f), Value(1.0f)}, "takes 1 argument(s), not 2"}}) {
        try {
            calc->FindMethod("Half")->Invoke(c.args);
            // Reached only if Invoke returned, which means that a bad call was accepted.
            ADD_FAILURE() << c.error;
        } catch (const ModuleError& e) {
            // A search for a part of the message, so a case may give just the words that matter to
            // it, as the third one does.
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
    }

    // Binding gives the plain function of exactly that signature, nothing else.
    const MethodInfo* half = calc->FindMethod("Half");
    const MethodInfo* join = calc->FindMethod("Join");
    // The return type comes first, then the parameters. Once bound, it is an ordinary C++ call, so
    // the int 3 is converted to 3.0f and gives 1.5, though Invoke refuses an Int32 here.
    auto halve = half->Bind<float, float>();
    EXPECT_EQ(halve(3), 1.5f);
    // The calls are wrapped in lambdas because the comma between the template arguments would
    // split the macro's arguments in EXPECT_THROW.
    auto asVoid = [&] { return half->Bind<void, float>(); };
    // Only the first parameter is off, std::string where Join takes std::string_view; convertible
    // is not enough.
    auto byValue = [&] { return join->Bind<std::string, std::string, std::string>(); };
    EXPECT_THROW(asVoid(), ModuleError);
    EXPECT_THROW(byValue(), ModuleError);
}

TEST(TypeRegistryTest, InstancesComeFromTheConstructorTheArgumentsPick)
{
    TypeRegistry types;
    types.Type<Label>("Game.Lang").Constructor<>().Constructor<std::string>();
    const TypeInfo* lang = types.Find("Game.Lang");
    Value key[] = {Value("title")};
    // One string argument picks the second constructor, the empty call below picks the default
    // one, and an Int32 fits neither and throws.
    Instance made = lang->CreateInstance(key);
    ASSERT_TRUE(made.As<Label>());
    EXPECT_EQ(made.As<Label>()->key, "title");
    EXPECT_EQ(made.As<Row>(), nullptr);   // not a Row, whatever the caller hopes
    EXPECT_EQ(lang->CreateInstance().As<Label>()->key, "");
    EXPECT_EQ(Value(made).ToString(), "Game.Lang");
    Value number[] = {Value(int32_t{1})};
    EXPECT_THROW(lang->CreateInstance(number), ModuleError);
}

TEST(TypeRegistryTest, RecordFieldsKeepTheirOrderAndTypeNames)
{
    TypeRegistry types;
    // Has to come before Game.Full: the title field takes its type name from this registration,
    // and a field of an unregistered class is refused.
    types.Type<Label>("Game.Lang").Constructor<std::string>();
    // Registered below by a plain pointer instead of a member pointer, which makes it a static
    // field.
    static std::vector<std::string> shared;
    struct Full {
        uint8_t b;
        int16_t s;
        int64_t l;
        float f;
        double d;
        bool ok;
        Engine::Text::DateTime when;
        std::vector<bool> flags;
        std::vector<std::string> names;
        std::vector<std::vector<std::vector<int32_t>>> groups;
        std::shared_ptr<Label> title;
        uint32_t count = 7;
    };
    // Record registers the listed fields Id, Name and Pairs first; the builder it returns then
    // appends Level as the fourth.
    auto b = types.Record<Row>("Game.Row");
    b.Field("Level", &Row::Level, "ERank");
    types.Record<Full>("Game.Full")
        .Field("b", &Full::b).Field("s", &Full::s).Field("l", &Full::l).Field("f", &Full::f).Field("d", &Full::d)
        .Field("ok", &Full::ok).Field("when", &Full::when).Field("flags", &Full::flags).Field("names", &Full::names)
        .Field("groups", &Full::groups).Field("title", &Full::title).Field("count", &Full::count, "UInt32")
        .Field("shared", &shared);
    // Writes each field as name:type, with a star after static ones, so that order, type names and
    // the static flag are compared in one go.
    auto names = [](const TypeInfo& t) {
        std::vector<std::string> out;
        for (const auto& f : t.fields)
            out.push_back(f.name + ":" + f.typeName + (f.isStatic ? "*" : ""));
        return out;
    };
    // The innermost vector is named as an array and each vector around it as a List, so two levels
    // give List<Int32[]> and the three levels of groups give List<List<Int32[]>>.
    EXPECT_EQ(names(*types.Find("Game.Row")),
        (std::vector<std::string>{"Id:Int32", "Name:String", "Pairs:List<Int32[]>", "Level:ERank"}));
    EXPECT_EQ(names(*types.Find("Game.Full")),
        (std::vector<std::string>{"b:Byte", "s:Int16", "l:Int64", "f:Single", "d:Double", "ok:Boolean",
            "when:DateTime", "flags:Boolean[]", "names:String[]", "groups:List<List<Int32[]>>", "title:Game.Lang",
            "count:UInt32", "shared:String[]*"}));

    // Setting: the value of the field's type, none as the zero value, anything else refused.
    Row row;
    // Indexes follow the order of registration: 0 is Id, 1 Name, 2 Pairs and 3 Level.
    const auto& fields = types.Find("Game.Row")->fields;
    fields[0].Set(&row, int32_t{5});
    fields[2].Set(&row, std::vector<std::vector<int32_t>>{{1, 2}});
    fields[3].Set(&row, std::monostate{});
    EXPECT_EQ(row.Id, 5);
    EXPECT_EQ(row.Pairs, (std::vector<std::vector<int32_t>>{{1, 2}}));
    EXPECT_EQ(row.Level, Rank::Low);
    // Name is a String, so a number is refused and not turned into text.
    EXPECT_THROW(fields[1].Set(&row, int32_t{1}), ModuleError);
    Full full;
    const auto& more = types.Find("Game.Full")->fields;
    Value key[] = {Value("k")};
    // Index 10 is title. The created instance is a temporary, so the field's shared_ptr is what
    // keeps the Label alive for the check that follows.
    more[10].Set(&full, types.Find("Game.Lang")->CreateInstance(key));
    EXPECT_EQ(full.title->key, "k");
    // Index 12 is the static field, which belongs to no object, so null is passed for it and the
    // write lands in the shared variable.
    more[12].Set(nullptr, std::vector<std::string>{"x"});
    EXPECT_EQ(shared, std::vector<std::string>{"x"});
}

TEST(TypeRegistryTest, MistakesAreRefusedAsTheyAreRegistered)
{
    struct Case {
        const char* what;
        // A plain function pointer is enough since the lambdas capture nothing; all they touch is
        // the registry handed to them.
        void (*registerTypes)(TypeRegistry&);
        const char* error;
    };
    const Case cases[] = {
        {"two types of one name", [](TypeRegistry& t) { t.Type("A.B"); t.Type("A.B"); }, "Type A.B is registered twice"},
        {"a name with a blank", [](TypeRegistry& t) { t.Type("A B"); }, "\"A B\" is not a type name"},
        {"an empty name", [](TypeRegistry& t) { t.Type(""); }, "is not a type name"},
        {"two methods of one name", [](TypeRegistry& t) { t.Type("A.B").Method("F", &Nothing).Method("F", &Half); },
            "Type A.B: method F is registered twice"},
        {"two fields of one name", [](TypeRegistry& t) { t.Type<Row>("A.R").Field("Id", &Row::Id).Field("Id", &Row::Id); },
            "Type A.R: field Id is registered twice"},
        {"a type name that does not fit", [](TypeRegistry& t) { t.Type<Row>("A.R").Field("Id", &Row::Id, "Int64"); },
            "field Id is a Int32, not a Int64"},
        {"an unnamed type", [](TypeRegistry& t) { t.Type<Row>("A.R").Field("Level", &Row::Level); },
            "field Level has a type the row mapper does not name"},
        {"a table name for another type", [](TypeRegistry& t) { t.Type<Row>("A.R").Field("Level", &Row::Level, "Int32"); },
            "field Level is not a Int32"},
        {"a class not registered", [](TypeRegistry& t) {
             // Label is unknown here although other cases register it, because each case runs on
             // its own registry.
             struct Holder { std::shared_ptr<Label> l; };
             t.Type<Holder>("A.H").Field("l", &Holder::l);
         }, "field l holds a class that is not registered"},
        {"one class twice", [](TypeRegistry& t) { t.Type<Label>("A.L1"); t.Type<Label>("A.L2"); },
            "its C++ class is registered already as A.L1"},
        {"two like constructors", [](TypeRegistry& t) { t.Type<Label>("A.L").Constructor<>().Constructor<>(); },
            "a constructor with these parameters is registered twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh registry for each case: the names A.B and A.R come back in several of them and
        // would otherwise fail as duplicates, hiding the error under test.
        TypeRegistry types;
        try {
            c.registerTypes(types);
            ADD_FAILURE() << "accepted";
        } catch (const RegistrationError& e) {
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
    }
}

TEST(TypeRegistryTest, NativeRecordsAreDescribedOnce)
{
    const TypeInfo& row = RecordType<Row>();
    // The same address, not just an equal description, so callers may keep the reference and
    // compare by it. No registry is involved.
    EXPECT_EQ(&RecordType<Row>(), &row);
    // Three, as Level is not in the record's list. Asserted, because index 2 is read next.
    ASSERT_EQ(row.fields.size(), 3u);
    EXPECT_EQ(row.fields[2].typeName, "List<Int32[]>");
    // The record declared no constructor to the runtime, yet an instance can be made from its
    // description.
    EXPECT_TRUE(row.CreateInstance().As<Row>());
}

namespace {

struct Counter {
    int32_t count = 0;
    Rank rank = Rank::Low;
    int32_t Add(int32_t by) { return count += by; }
    Rank Ranked() const { return rank; }
};
// A free function whose first parameter is the object. Registered with Method it acts as an
// instance method, and the object does not count among its parameters.
Rank Promote(Counter& c, Rank to) { return c.rank = to; }
int32_t Plain(int32_t v) { return v; }

} // namespace

// One description serves every caller: instance methods run on an object, values of other
// C++ types cross as Native values of their own type, and a generic definition is not what a
// call by name finds.
TEST(TypeRegistryTest, ADescriptionCallsInstanceMethodsAndCarriesNativeValues)
{
    TypeRegistry types;
    types.Type<Counter>("T.Counter")
        .Method("Add", &Counter::Add)
        .Method("Ranked", &Counter::Ranked)
        .Method("Promote", &Promote)
        .Generic("Plain", &Plain)
        .Field("rank", &Counter::rank, "T.Rank");
    const TypeInfo& t = *types.Find("T.Counter");
    Counter c;
    const Value by[] = {Value(int32_t{5})};
    EXPECT_EQ(t.FindMethod("Add")->InvokeOn(&c, by).as<int32_t>(), 5);
    // Add needs an object, so the call without one is refused instead of running on nothing.
    EXPECT_THROW(t.FindMethod("Add")->Invoke(by), ModuleError);

    const Value high[] = {Value::Native(Rank::High)};
    // One parameter, the Rank; its kind only says Native, and the exact C++ type is checked when
    // the call is made.
    EXPECT_EQ(t.FindMethod("Promote")->parameters, std::vector<Kind>{Kind::Native});
    // any_cast throws if the value holds another type, so these lines check the type as well as
    // the value. Promote has to run first: it sets the rank to High that the next two lines read
    // back.
    EXPECT_EQ(std::any_cast<Rank>(t.FindMethod("Promote")->InvokeOn(&c, high).native()), Rank::High);
    EXPECT_EQ(std::any_cast<Rank>(t.FindMethod("Ranked")->InvokeOn(&c, {}).native()), Rank::High);
    EXPECT_EQ(std::any_cast<Rank>(t.fields[0].Get(&c).native()), Rank::High);
    // The kind is Native, as the parameter wants, but the type inside is int64_t and not Rank, so
    // the call is still refused.
    const Value wrong[] = {Value::Native(int64_t{1})};
    EXPECT_THROW(t.FindMethod("Promote")->InvokeOn(&c, wrong), ModuleError);

    EXPECT_EQ(t.FindMethod("Plain"), nullptr);
    // The generic method is kept in the list and marked; only the lookup by name passes over it.
    EXPECT_TRUE(t.methods.back().isGeneric);
}

TEST(ModuleRuntimeTest, AModuleLoadsFromMemoryAndSharesTheFrameworksStatics)
{
    // The number picks one of the test libraries: 0 loads, 1 exports no registration function, and
    // 2 registers Test.Calls twice.
    auto image = HotFixTest::TestModule(0);
    ASSERT_FALSE(image.empty());
    auto loaded = ModuleRuntime::Load("TestModule", image);
    ASSERT_TRUE(loaded) << loaded.error();
    // One star opens the load result, the other the pointer to the module inside it.
    const Module& module = **loaded;
    EXPECT_EQ(module.name(), "TestModule");
    // No symbol image was passed, so there is no symbol file to point to.
    EXPECT_TRUE(module.symbolsPath().empty());
    const TypeInfo* calls = module.GetType("Test.Calls");
    ASSERT_TRUE(calls);
    EXPECT_EQ(module.GetType("Test.Missing"), nullptr);

    const Value sum[] = {Value(int32_t{2}), Value(int32_t{40})};
    EXPECT_EQ(calls->FindMethod("Add")->Invoke(sum).as<int32_t>(), 42);
    const Value off[] = {Value(false)};
    calls->FindMethod("SetShowLog")->Invoke(off);
    EXPECT_FALSE(Zarn::CLog::IsDebug());   // the module flipped the framework's own switch
    // The switch belongs to the whole process, so it is turned on again for the tests that run
    // after this one.
    Zarn::CLog::SetIsShowLog(true);
    try {
        calls->FindMethod("Throw")->Invoke({});
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        // The exception leaves the module and is caught here by its standard type, with its
        // message intact.
        EXPECT_STREQ(e.what(), "thrown inside the module");
    }
    // The object is made by the module's own type and handed back to one of its methods as an
    // argument.
    const Value greeting[] = {Value(module.GetType("Test.Greeting")->CreateInstance())};
    EXPECT_EQ(calls->FindMethod("Read")->Invoke(greeting).ToString(), "hello");

    // A second load of the same image is a module of its own; the first one's file is still
    // open, so nothing mixes the two up.
    auto again = ModuleRuntime::Load("TestModule", image, image);
    ASSERT_TRUE(again) << again.error();
    EXPECT_NE(again->get(), loaded->get());
    EXPECT_EQ((*again)->symbolsSize(), image.size());
    EXPECT_EQ(std::filesystem::file_size((*again)->symbolsPath()), image.size());
    const Value text[] = {Value("again")};
    EXPECT_EQ((*again)->GetType("Test.Calls")->FindMethod("Echo")->Invoke(text).ToString(), "again");
}

TEST(ModuleRuntimeTest, BadImagesFailWithTheReason)
{
    auto good = HotFixTest::TestModule(0);
    std::vector<uint8_t> notElf(good.begin(), good.end());
    // An ELF file is known by its first four bytes, so changing the first is enough to make it
    // something else.
    notElf[0] = 'X';
    // 256 bytes still hold the whole ELF header, so this image gets past the check that stops the
    // one above and fails only in the loader.
    std::vector<uint8_t> truncated(good.begin(), good.begin() + 256);
    struct Case {
        const char* what;
        std::vector<uint8_t> image;
        // Left empty, it means that the case loads without symbols.
        std::vector<uint8_t> symbols;
        const char* error;
    };
    const Case cases[] = {
        {"empty", {}, {}, "Module M: the image is not a shared library"},
        {"not a library", notElf, {}, "the image is not a shared library"},
        {"truncated", truncated, {}, "the loader refused it"},
        {"no registration", HotFixTest::TestModule(1), {}, "it exports no ZarnRegisterModule function"},
        {"wrong registration", HotFixTest::TestModule(2), {}, "its registration failed: Type Test.Calls is registered twice"},
        {"symbols that are not", good, {1, 2, 3, 4}, "the symbol image is not debug information"},
    };
    // A failed load is reported through the result's error text, not by an exception.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto loaded = c.symbols.empty() ? ModuleRuntime::Load("M", c.image)
                                        : ModuleRuntime::Load("M", c.image, std::span<const uint8_t>(c.symbols));
        ASSERT_FALSE(loaded);
        EXPECT_NE(loaded.error().find(c.error), std::string::npos) << loaded.error();
    }
}
