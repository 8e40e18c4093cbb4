/*
 * Tests the path from files in a resources folder to live objects, and the JSON mapping beneath
 * it. Loading reads and checks a template's structure; instantiating it then creates the object
 * tree, fills the component fields, resolves references between objects and finally wakes the
 * active components. Problems therefore appear at two stages, and the tests keep them apart: a
 * malformed template fails to load, while an unknown component or a bad field value fails when a
 * copy is made. The number of live objects before and after shows that a failed copy is removed
 * completely.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "Engine/Services.h"
#include "Engine/Scene/ComponentRegistry.h"
#include "Engine/Device.h"
#include "Engine/Json/JsonMapper.h"
#include "Engine/Json/MathJson.h"
#include "Engine/Core/Log.h"
#include "Engine/Resources/ConfigAsset.h"
#include "Engine/Resources/Resources.h"
#include "Engine/Scene/Runtime.h"

using namespace Engine;
namespace fs = std::filesystem;

namespace {

// Shared by the whole file because the templates create the Label objects themselves and a test
// cannot hand them a pointer; SetUp clears it.
std::vector<std::string> g_awakes;

// A widget whose fields the template fills; Awake records what it found, so the order of
// fields and wake is visible.
struct Label : Component {
    std::string text = "default";
    int32_t size = 14;
    Color color;
    Ref<SceneObject> target;
    Ref<Label> buddy;
    std::vector<std::string> tags;
    // Names the members a template may fill. Members the template leaves out keep the initial
    // values above.
    ZARN_JSON_READ_FIELDS(Label, text, size, color, target, buddy, tags)

    void Awake() override
    {
        g_awakes.push_back(gameObject().name() + ":" + text + ":" + (target ? target->name() : "none") + ":" +
                           (buddy ? buddy->text : "none"));
    }
};

// Ties the "type" text in a template to this struct; a type that is not registered makes the
// instantiation fail.
ZARN_REGISTER_COMPONENT(Label, "Label");

// Several defaults differ from zero or empty, so a field missing from the JSON can be told from
// one that was reset.
struct Profile {
    int64_t id = 0;
    bool enabled = true;
    std::string url = "none";
    std::optional<std::string> note;
    std::vector<int32_t> values;
    Vector3 offset{1, 2, 3};
    ZARN_JSON_FIELDS(Profile, id, enabled, url, note, values, offset)
};

struct TestAsset : ConfigAsset<TestAsset> {
    static constexpr std::string_view AssetPath = "Config/TestAsset";
    // Differs from the 9 in the test's file, so a default cannot pass for a value that was read.
    int32_t Level = 3;
    ZARN_JSON_FIELDS(TestAsset, Level)
};

class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The name holds the process id alone, so tests of this fixture share the folder one after
        // the other; clearing it at both ends keeps them independent.
        root_ = fs::temp_directory_path() / ("zarn-resources-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        Engine::Services::Restart();
        DeviceProfile p = DeviceProfile::ForDataFolder((root_ / "data").string());
        p.resourcesFolder = (root_ / "Resources").string();
        // The profile is set after the restart and before the first load, since it carries the
        // resources folder.
        Device::SetProfile(p);
        g_awakes.clear();
    }
    void TearDown() override
    {
        Engine::Services::Restart();
        fs::remove_all(root_);
    }
    // Takes a path below the resources folder, with its full extension; loading uses the same path
    // without the extension.
    void Put(const std::string& relative, const std::string& content)
    {
        fs::path file = root_ / "Resources" / relative;
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << content;
    }
    static size_t LiveObjects()
    {
        return Runtime::I().Objects().size();
    }

    fs::path root_;
};

// The root's Label refers to objects that come later in the text, so references can be resolved
// only after the whole tree exists. "localPosition" leaves out z, and Logo is inactive with a
// Label that must not wake.
const char* kScreen = R"({
  "name": "Screen", "layer": 5,
  "components": [
    {"type": "Transform", "fields": {"localPosition": {"x": 1, "y": 2}, "localScale": {"x": 2, "y": 2, "z": 2}}},
    {"type": "Label", "fields": {"text": "root", "target": {"$ref": "Panel/Logo"}, "buddy": {"$ref": "Panel"},
                                  "color": {"r": 0.5, "a": 0.25}, "tags": ["a", "b"]}}
  ],
  "children": [
    {"name": "Panel", "components": [{"type": "Label", "fields": {"text": "panel", "target": null}}],
     "children": [{"name": "Logo", "active": false, "components": [{"type": "Label"}]}]},
    {"name": "Empty"}
  ]
})";

} // namespace

TEST_F(ResourcesTest, TemplatesMakeLiveCopiesWithFieldsSetBeforeAwake)
{
    Put("UI/Screen.prefab.json", kScreen);
    auto screen = Resources::Load<ObjectTemplate>("UI/Screen");
    ASSERT_TRUE(screen);
    // Pointers are compared: a second load returns the same template object.
    EXPECT_EQ(screen, Resources::Load<ObjectTemplate>("UI/Screen")); // loaded once
    SceneObject& canvas = SceneObject::Create("Canvas");

    SceneObject& a = Instantiate(*screen, &canvas);
    EXPECT_EQ(a.name(), "Screen");
    EXPECT_EQ(a.parent(), &canvas);
    EXPECT_EQ(a.layer, 5);
    // z is absent from the template and stays 0.
    EXPECT_EQ(a.transform().localPosition, Vector3(1, 2, 0));
    EXPECT_EQ(a.transform().localScale, Vector3(2, 2, 2));
    auto label = a.GetComponent<Label>();
    ASSERT_TRUE(label);
    EXPECT_EQ(label->size, 14); // not in the template: the component's own default
    EXPECT_EQ(label->color, Color(0.5f, 0, 0, 0.25f));
    EXPECT_EQ(label->tags, (std::vector<std::string>{"a", "b"}));
    auto logo = a.FindChild("Panel/Logo");
    ASSERT_TRUE(logo);
    EXPECT_EQ(label->target, logo);
    // The reference names an object, but the field is a Ref<Label>, so it resolves to the Label
    // component on Panel.
    EXPECT_EQ(label->buddy, a.FindChild("Panel")->GetComponent<Label>());
    EXPECT_FALSE(logo->activeSelf());
    EXPECT_EQ(a.children().size(), 2u);
    // Every field was in place when the first Awake ran; the inactive Logo has not woken.
    EXPECT_EQ(g_awakes, (std::vector<std::string>{"Screen:root:Logo:panel", "Panel:panel:none:none"}));

    SceneObject& b = Instantiate(*screen);
    EXPECT_NE(&a, &b);
    EXPECT_EQ(b.parent(), nullptr);
    // References must lead into the same copy; one resolved once for the template would point at
    // the first copy's Logo.
    EXPECT_EQ(b.GetComponent<Label>()->target, b.FindChild("Panel/Logo")); // its own copy
}

TEST_F(ResourcesTest, TextAssetsAndRecordsByPath)
{
    Put("VersionCheck/VerCheckLang.json", "[{\"Key\":\"CheckResInfo\"}]");
    // The length is passed because the first byte is zero.
    Put("Data/blob.bytes", std::string("\x00\x01\xFF", 3));
    Put("Config/TestAsset.asset.json", R"({"Level": 9})");
    auto lang = Resources::Load<TextAsset>("VersionCheck/VerCheckLang");
    ASSERT_TRUE(lang);
    EXPECT_EQ(lang->name, "VerCheckLang");
    EXPECT_EQ(lang->text, "[{\"Key\":\"CheckResInfo\"}]");
    auto blob = Resources::Load<TextAsset>("Data/blob");
    ASSERT_TRUE(blob);
    EXPECT_EQ(blob->bytes().size(), 3u);
    // Holds only if the bytes are unsigned; a signed char would compare as -1 against 255.
    EXPECT_EQ(blob->bytes()[2], 0xFF);

    auto asset = TestAsset::Instance();
    ASSERT_TRUE(asset);
    EXPECT_EQ(asset->Level, 9);
    EXPECT_EQ(asset, TestAsset::Instance()); // the same object on every access
}

TEST_F(ResourcesTest, MissingUnreadableAndOutsidePaths)
{
    Put("Bad/Broken.prefab.json", "{\"name\": ");
    Put("Bad/Shape.prefab.json", R"({"children": [{"components": [{"fields": {}}]}]})");
    Put("Bad/Layer.prefab.json", R"({"layer": 40})");
    Put("Bad/Text.txt", "fine");
    // "errors" also decides the TryLoad result below. A path with nothing there, or with a file of
    // another kind such as the text under "Bad/Text", is a quiet miss with 0 errors; broken
    // content and paths that lead outside count 1.
    struct Case {
        const char* path;
        size_t errors;
    } cases[] = {
        {"Nothing/Here", 0}, {"Bad/Broken", 1}, {"Bad/Shape", 1}, {"Bad/Layer", 1},
        {"Bad/Text", 0},     {"../Bad/Text", 1}, {"/etc/passwd", 1}, {"Bad/../Bad/Broken", 1}, {"", 1},
    };
    for (const auto& c : cases) {
        LogCapture log;
        EXPECT_FALSE(Resources::Load<ObjectTemplate>(c.path)) << c.path;
        EXPECT_EQ(log.Count(LogType::Error), c.errors) << c.path;
        // Without logging: nothing at the path is a success without a template, the rest fail.
        auto tried = Resources::TryLoad<ObjectTemplate>(c.path);
        EXPECT_EQ(tried.ok(), c.errors == 0) << c.path;
        // Load must log the very text that TryLoad returns. For a quiet miss both sides are empty,
        // so error() has to be callable on a success and give an empty text.
        EXPECT_EQ(tried.ok() ? std::string() : log.Texts(LogType::Error).at(0), tried.error()) << c.path;
    }
    EXPECT_TRUE(Resources::Load<TextAsset>("Bad/Text"));
    LogCapture log;
    // Unlike a missing template, a missing configuration asset is an error. An instance that
    // another test loaded in this process must not outlive the restart in SetUp, or it would be
    // found here.
    EXPECT_FALSE(TestAsset::Instance());
    EXPECT_EQ(log.Texts(LogType::Error),
              std::vector<std::string>{"The configuration asset 'Config/TestAsset' is not among the built-in resources"});
}

// A template whose objects are nested `depth` levels below its root.
std::string NestedTemplate(int depth)
{
    // NestedTemplate(1) gives {"children":[{}]}, so each level adds two levels of JSON nesting,
    // the object and its array.
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += R"({"children":[)";
    text += "{}";
    for (int i = 0; i < depth; ++i)
        text += "]}";
    return text;
}

TEST_F(ResourcesTest, TemplateTextsThatCannotBeReadAreRefusedWithTheReason)
{
    const std::string deepJson = std::string(Json::MaxDepth + 1, '[') + std::string(Json::MaxDepth + 1, ']');
    // The messages lead to the faulty spot: "template.children[0].active" is the field of the
    // first child. Two limits meet in the last rows. 101 nested objects make 203 JSON levels,
    // below 256, and reach the object limit of 100; 16000 run into the JSON limit first.
    struct Case {
        std::string text;
        const char* mentions;
    } cases[] = {
        {"[1e400]", "number overflow"},
        {R"({"children": [{"name": -1e400}]})", "number overflow"},
        {R"({"name": 5})", "template.name: expected a text"},
        {R"({"children": [{"active": 1}]})", "template.children[0].active: expected true or false"},
        {R"({"layer": 1.5})", "template.layer: expected an integer"},
        {R"({"layer": 32})", "template.layer: expected 0 to 31"},
        {R"({"layer": -1})", "template.layer: expected 0 to 31"},
        {R"({"children": {}})", "template.children: expected an array"},
        {R"({"components": [{"type": 3}]})", "template.components[0]: expected an object with a \"type\" text"},
        {R"({"components": [{"type": "Label", "fields": []}]})", "template.components[0].fields: expected an object"},
        {"[]", "template: expected an object"},
        {R"({"components": )" + deepJson + "}", "nested deeper than 256 levels"},
        {NestedTemplate(16000), "nested deeper than 256 levels"},
        {NestedTemplate(ObjectTemplate::MaxDepth + 1), "objects are nested deeper than 100 levels"},
    };
    for (const auto& c : cases) {
        auto parsed = ObjectTemplate::Parse("Bad/T", c.text);
        // The text is cut to 80 characters in the failure message because the deepest template is
        // very long.
        if (parsed)
            ADD_FAILURE() << c.text.substr(0, 80);
        else
            EXPECT_NE(parsed.error().find(c.mentions), std::string::npos) << parsed.error();
    }

    // The deepest template allowed is read, made and destroyed like any other.
    auto deepest = ObjectTemplate::Parse("Deep/T", NestedTemplate(ObjectTemplate::MaxDepth)).value();
    SceneObject& copy = Instantiate(*deepest);
    Ref<SceneObject> leaf = &copy;
    // Goes down one child per level, so after MaxDepth steps it must stand on the innermost
    // object, which has no children.
    for (int i = 0; i < ObjectTemplate::MaxDepth; ++i) {
        ASSERT_EQ(leaf->children().size(), 1u);
        leaf = *leaf->children().begin();
    }
    EXPECT_TRUE(leaf->children().empty());
    // Destroys the whole chain at once, from the root down to the leaf, so the count can be taken
    // right away without running a frame.
    SceneObject::DestroyImmediate(&copy);
    EXPECT_EQ(LiveObjects(), 0u);
}

// These templates all load, because component types, field values and references are checked only
// when a copy is made. Among the rows, 3000000000 exceeds int32_t, "Plain" exists but has no
// Label, and a bare "Panel" is not a reference without "$ref".
TEST_F(ResourcesTest, ATemplateThatCannotBeMadeLeavesNothingBehind)
{
    const char* bad[] = {
        R"({"children": [{"name": "A", "components": [{"type": "NoSuchComponent"}]}]})",
        R"({"components": [{"type": "Label", "fields": {"size": "large"}}]})",
        R"({"components": [{"type": "Label", "fields": {"size": 3000000000}}]})",
        R"({"components": [{"type": "Label", "fields": {"target": {"$ref": "Missing"}}}]})",
        R"({"components": [{"type": "Label", "fields": {"buddy": {"$ref": "Plain"}}}], "children": [{"name": "Plain"}]})",
        R"({"components": [{"type": "Label", "fields": {"target": "Panel"}}]})",
    };
    size_t before = LiveObjects();
    int i = 0;
    for (const char* text : bad) {
        // A new path for each text: a template is loaded once per path, so a reused path could
        // return the previous row's template.
        std::string path = "Bad/T" + std::to_string(i++);
        Put(path + ".prefab.json", text);
        auto t = Resources::Load<ObjectTemplate>(path);
        ASSERT_TRUE(t) << text;
        EXPECT_THROW(Instantiate(*t), ResourceError) << text;
        EXPECT_EQ(LiveObjects(), before) << text;
    }
    // Some rows had already attached a Label when they failed, yet none woke: waking waits until
    // the fields and references are done.
    EXPECT_TRUE(g_awakes.empty());
}

// TryInstantiate returns the reason and Instantiate throws it. The reason names the template and
// the position of the component inside it.
TEST_F(ResourcesTest, TryInstantiateReportsWhatKeepsATemplateFromBeingMade)
{
    Put("Bad/Unknown.prefab.json", R"({"children": [{"name": "A", "components": [{"type": "NoSuchComponent"}]}]})");
    auto bad = Resources::Load<ObjectTemplate>("Bad/Unknown");
    ASSERT_TRUE(bad);
    size_t before = LiveObjects();
    auto refused = TryInstantiate(*bad);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "Instantiate 'Bad/Unknown': template.children[0].components[0]: the component type "
                               "'NoSuchComponent' is not registered");
    EXPECT_EQ(LiveObjects(), before);
    try {
        Instantiate(*bad);
        // Reached only if Instantiate returned instead of throwing.
        ADD_FAILURE() << "a template that cannot be made is refused";
    } catch (const ResourceError& e) {
        EXPECT_EQ(e.what(), refused.error()) << "the same reason either way";
    }

    Put("Good/Plain.prefab.json", R"({"name": "Plain", "children": [{"name": "Inner"}]})");
    auto good = Resources::Load<ObjectTemplate>("Good/Plain");
    ASSERT_TRUE(good);
    auto made = TryInstantiate(*good);
    ASSERT_TRUE(made) << made.error();
    // The result and the reference inside it are checked separately: success alone does not say
    // that the object is still alive.
    ASSERT_TRUE(*made);
    EXPECT_EQ((*made)->name(), "Plain");
    EXPECT_TRUE((*made)->FindChild("Inner"));
    // Plain and Inner make two; the refused attempts before added none.
    EXPECT_EQ(LiveObjects(), before + 2);
}

TEST(JsonMapper, ReadsTypedRecordsKeepingDefaultsAndExactIntegers)
{
    // The id is 2^53 + 1; a detour through double would turn it into 9007199254740992. An explicit
    // null empties the optional "note", while the absent "url" keeps its default.
    auto p = Json::ToObject<Profile>(R"({"id": 9007199254740993, "values": [1, -2], "note": null})");
    EXPECT_EQ(p.id, 9007199254740993); // not representable as a double
    EXPECT_TRUE(p.enabled);
    EXPECT_EQ(p.url, "none");
    EXPECT_EQ(p.note, std::nullopt);
    EXPECT_EQ(p.values, (std::vector<int32_t>{1, -2}));
    EXPECT_EQ(p.offset, Vector3(1, 2, 3));
    // The lowest value has no positive counterpart in 64 bits, so a reader that takes the digits
    // first and negates afterwards would overflow.
    EXPECT_EQ(Json::ToObject<Profile>(R"({"id": -9223372036854775808})").id, INT64_MIN);

    // Writes and reads back a record, to show that the largest integer and a filled optional
    // survive both directions.
    Profile q;
    q.id = INT64_MAX;
    q.note = "n";
    Profile back = Json::ToObject<Profile>(Json::ToJson(q));
    EXPECT_EQ(back.id, INT64_MAX);
    EXPECT_EQ(back.note, "n");
    EXPECT_EQ(Json::ToJson(std::vector<int>{1, 2}), "[1,2]");

    // An integer field depends on how the number is written, not just on its value: 9e9 and 1.0
    // are whole numbers but are refused as floating point. 9223372036854775808 is one more than
    // int64_t can hold. For array elements the message carries the index, as in values[1].
    struct Bad {
        std::string text;
        const char* mentions;
    } bad[] = {
        {R"({"id": 9223372036854775808})", "id"}, {R"({"id": 1.5})", "id"},
        {R"({"enabled": 1})", "enabled"},          {R"({"values": [1, "x"]})", "values[1]"},
        {R"({"offset": [1, 2]})", "offset"},       {R"({"id": )", "JSON text"},
        {R"([1])", "object"},
        {R"({"id": 9e9})", "id: expected an integer, found 9000000000.0"},
        {R"({"id": true})", "id: expected an integer, found true"},
        {R"({"values": [1.0]})", "values[0]: expected an integer, found 1.0"},
        {R"({"values": [3000000000]})", "values[0]: 3000000000 is out of range"},
        {R"({"values": [1e400]})", "number overflow"},
        {std::string(300, '[') + std::string(300, ']'), "nested deeper than 256 levels"},
    };
    // Exactly MaxDepth levels are still accepted, which places the limit between this text and the
    // 300 levels above.
    EXPECT_TRUE(Json::Parse(std::string(Json::MaxDepth, '[') + std::string(Json::MaxDepth, ']')));
    for (const auto& b : bad) {
        try {
            Json::ToObject<Profile>(b.text);
            ADD_FAILURE() << b.text;
        } catch (const Json::JsonError& e) {
            // Other exception types are not caught here and would fail the test, so every refusal
            // has to arrive as a JsonError.
            EXPECT_NE(std::string(e.what()).find(b.mentions), std::string::npos) << e.what();
        }
    }
}
