// Scene files: fields, references, templates, errors; the scene manager's loads.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/Registry.h"
#include "support/TestEngine.h"

using namespace engine;
using testing_support::platformFixtures;
using testing_support::TestEngine;

// Files give a mode by name. A number is checked against 0..1, the range of these two values, so
// adding one changes the messages that the bad-file test expects.
enum class Mode { Slow, Fast };
TRELLIS_ENUM(Mode, "Slow", "Fast")

struct Waypoint {
    std::string name;
    Vec3 at;
    // These are the keys of one entry in the "waypoints" list. Another key, such as "nme", fails
    // with the index of its entry.
    static void bind(RecordBuilder<Waypoint>& b) { b.field("name", &Waypoint::name).field("at", &Waypoint::at); }
};

// Has a field of each kind the tests load from a scene file, and two operations that actions can
// call, so one component is enough to check reading, references, copying and errors.
class Linker : public Component {
    TRELLIS_CLASS(Linker)
public:
    // A file gives an object as a path, such as "Spawn/Point". The Ref turns false when its object
    // is destroyed, which the scene change test relies on.
    Ref<GameObject> target;
    // Given by the path of the object that carries the component. If that object has no Linker,
    // the load fails.
    Ref<Linker> other;
    // Written as "template:Name" and set to the template's prototype, which stays inactive and
    // serves as the source for instantiate().
    Ref<GameObject> prefab;
    int count = 0;
    float speed = 0;
    std::string label;
    Color color;
    std::vector<int> list;
    Mode mode = Mode::Slow;
    std::vector<Waypoint> waypoints;
    AudioClip* clip = nullptr;
    // Each action names a target, a component and an operation, with an argument where the
    // operation takes one. All of it is checked when the file loads, not when the list runs.
    ActionList onFire;
    // Not bound to a file key. It changes through Add() alone and so shows that an action ran, and
    // with which argument.
    int added = 0;
    void Add(int n) { added += n; }
    void Fire() { onFire.run(); }
};
TRELLIS_REGISTER(Linker)
void Linker::bind(ClassBuilder<Linker>& b) {
    // The texts are the keys allowed in a file. A key that isn't bound here fails the load instead
    // of being ignored, so a misspelt "cuont" is noticed.
    b.field("target", &Linker::target)
        .field("other", &Linker::other)
        .field("prefab", &Linker::prefab)
        .field("count", &Linker::count)
        .field("speed", &Linker::speed)
        .field("label", &Linker::label)
        .field("color", &Linker::color)
        .field("list", &Linker::list)
        .field("mode", &Linker::mode)
        .field("waypoints", &Linker::waypoints)
        .field("clip", &Linker::clip)
        .field("onFire", &Linker::onFire);
    // Actions can call just the operations named here. The int parameter of Add() is what an
    // action's argument is checked against.
    b.op("Add", &Linker::Add).op("Fire", &Linker::Fire);
}

namespace {

struct Scenes : ::testing::Test {
    // Comes first because the two references below lead into this engine.
    TestEngine t{platformFixtures(), "scenes"};
    SceneManager& sm = t.engine().scenes();
    World& w = t.engine().world();
};

TEST_F(Scenes, FieldsOfEveryKindAndReferencesResolve) {
    // openNow() has the scene in place when it returns, so no frame needs to be stepped before the
    // checks. loadScene() works at the end of the frame instead.
    ASSERT_TRUE(sm.openNow("Level")) << (t.errors.empty() ? "" : t.errors.front());
    auto* m = w.find("Manager")->getComponent<Linker>();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->target.get(), w.find("Spawn/Point"));
    EXPECT_EQ(m->other.get(), w.find("Enemy")->getComponent<Linker>());
    EXPECT_EQ(m->count, 7);
    EXPECT_FLOAT_EQ(m->speed, 2.5f);
    EXPECT_EQ(m->label, "hello");
    // The file's alpha is the byte 128 of 255, about 0.502, not exactly one half.
    EXPECT_NEAR(m->color.a, 128 / 255.0, 1e-6);
    EXPECT_EQ(m->list, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(m->mode, Mode::Fast);
    ASSERT_EQ(m->waypoints.size(), 2u);
    EXPECT_EQ(m->waypoints[1].at.z, 2);
    ASSERT_NE(m->clip, nullptr);
    EXPECT_FLOAT_EQ(m->clip->length, 0.5f);
    // The angle has been through a rotation and back, so it is compared with a tolerance.
    EXPECT_NEAR(w.find("Manager")->transform().eulerAngles().y, 90, 1e-3);
    EXPECT_EQ(w.find("Spawn/Point")->tag(), "Respawn");
    // Runs the two actions of the list in order: the first calls Add with 5, the second switches
    // off the object "Spawn".
    m->Fire();
    EXPECT_EQ(m->added, 5);
    EXPECT_FALSE(w.find("Spawn/Point"));  // its parent was switched off by the second action
}

TEST_F(Scenes, InactiveObjectsAndDisabledComponentsLoadAsAuthored) {
    ASSERT_TRUE(sm.openNow("Level"));
    GameObject* off = nullptr;
    // find() passes over objects that aren't active, so the scene's own list is searched for
    // "Off".
    for (auto& o : w.activeScene().objects())
        if (o->name() == "Off") off = o.get();
    ASSERT_NE(off, nullptr);
    EXPECT_FALSE(off->activeSelf());
    EXPECT_FALSE(off->getComponent<Linker>()->enabled());
}

TEST_F(Scenes, TemplateInstancesGetTheirOwnCopiesWithReferencesIntoTheCopy) {
    ASSERT_TRUE(sm.openNow("Level"));
    GameObject* placed = w.find("Enemy");
    ASSERT_NE(placed, nullptr);
    // The template's copy in the scene carries a position of its own, given where it is placed.
    EXPECT_EQ(placed->transform().position().x, 5);
    auto* m = w.find("Manager")->getComponent<Linker>();
    ASSERT_TRUE(m->prefab);
    EXPECT_FALSE(m->prefab->activeInHierarchy()) << "a prototype is never live";

    GameObject* a = w.instantiate(*m->prefab);
    // The second form also sets the position and rotation of the copy.
    GameObject* b = w.instantiate(*m->prefab, {1, 1, 1}, Quat{});
    for (GameObject* copy : {a, b}) {
        auto* l = copy->getComponent<Linker>();
        EXPECT_EQ(l->count, 3);
        EXPECT_EQ(l->target.get(), copy->findChild("Eyes")) << "reference remapped into the copy";
        EXPECT_TRUE(copy->activeInHierarchy());
        EXPECT_EQ(copy->tag(), "Enemy");
    }
    // The action's target was remapped in the same way as the field, so it switches off the "Eyes"
    // of this copy. The checks below make sure that the other copy and the prototype, from which
    // later copies are made, keep theirs.
    a->getComponent<Linker>()->Fire();
    EXPECT_FALSE(a->findChild("Eyes")->activeSelf());
    EXPECT_TRUE(b->findChild("Eyes")->activeSelf()) << "the action of one copy must not reach another";
    EXPECT_TRUE(m->prefab->findChild("Eyes")->activeSelf());
}

TEST_F(Scenes, ALoadReplacesTheSceneAtTheEndOfTheFrameAndKeptObjectsSurvive) {
    ASSERT_TRUE(sm.openNow("Level"));
    GameObject* keep = w.createObject("Keeper");
    w.dontDestroyOnLoad(keep);
    // A Ref and not a plain pointer, because it is asked again after the object is gone. A plain
    // pointer would dangle by then.
    Ref<GameObject> manager(w.find("Manager"));
    std::vector<std::string> changes;
    sm.onActiveSceneChanged([&](const std::string& a, const std::string& b) { changes.push_back(a + ">" + b); });
    sm.loadScene("Other");
    EXPECT_TRUE(manager) << "the old scene stays until the end of the frame";
    t.driver().step();
    EXPECT_FALSE(manager);
    EXPECT_EQ(sm.activeSceneName(), "Other");
    EXPECT_NE(w.find("Marker"), nullptr);
    // The same pointer as before, so the object was carried over and not copied. Comparing the
    // address is valid because kept objects aren't destroyed by the load.
    EXPECT_EQ(w.find("Keeper"), keep);
    // A single entry with the old and the new name: the change is announced once for a load.
    EXPECT_EQ(changes, (std::vector<std::string>{"Level>Other"}));
}

TEST_F(Scenes, BackgroundLoadRisesOverSeveralFrames) {
    ASSERT_TRUE(sm.openNow("Level"));
    // Four frames make each step worth a quarter of the progress.
    sm.setAsyncLoadFrames(4);
    auto op = sm.loadSceneAsync("Other");
    ASSERT_TRUE(op);
    std::vector<float> seen;
    // The limit of 10 ends the loop if the load never finishes. The comparison below then fails
    // instead of the test hanging.
    while (!op->isDone() && seen.size() < 10) {
        t.driver().step();
        seen.push_back(op->progress());
        // Asked again after the step, because the last step finishes the load and changes the
        // scene. Until then the old scene must still be the active one.
        if (!op->isDone()) {
            EXPECT_EQ(sm.activeSceneName(), "Level");
        }
    }
    // Quarters are exact in binary, so the floats can be compared without a tolerance.
    EXPECT_EQ(seen, (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
    EXPECT_EQ(sm.activeSceneName(), "Other");
}

TEST_F(Scenes, UnknownOrUnsafeNamesAreLoggedAndTheOpenSceneStays) {
    ASSERT_TRUE(sm.openNow("Level"));
    // "../scenes/Other" reaches for a known scene by way of a path, and "level" differs from
    // "Level" in case alone. Both must get the same answer as a name that doesn't exist.
    for (const char* name : {"NoSuchScene", "../scenes/Other", "", "level"}) {
        t.errors.clear();
        sm.loadScene(name);
        // loadScene() acts at the end of the frame, so the step is needed before it can be said
        // that the scene stayed.
        t.driver().step();
        EXPECT_EQ(sm.activeSceneName(), "Level") << name;
        ASSERT_EQ(t.errors.size(), 1u) << name;
        EXPECT_NE(t.errors[0].find("there is no scene of that name"), std::string::npos) << t.errors[0];
    }
    // The background form reports an unknown name by returning null from the call itself, so no
    // operation is left to wait for.
    EXPECT_EQ(sm.loadSceneAsync("Nope"), nullptr);
}

// One file text and a part of the error it must give. The part can begin in the middle of the
// message, so some rows check the place and others just the reason.
struct BadCase {
    const char* text;
    const char* expected;
};

TEST_F(Scenes, BadFilesFailAtLoadWithFilePathAndReason) {
    // The large numbers are picked by the type they overflow. 3000000000 is above the int maximum
    // of 2147483647 and would wrap to -1294967296; 18446744073709551615 is the unsigned 64-bit
    // maximum and would turn into -1; 1e39 fits a double but not a float, whose limit is about
    // 3.4e38. Each must be refused with its original digits, not stored changed.
    const BadCase cases[] = {
        {"{ \"objects\": [ ", "test.json: not valid JSON"},
        {"[]", "test.json: expected an object at the top"},
        {R"({"objects": [ {"name": "A", "components": [ {"type": "Nope"} ]} ]})",
         "test.json: objects[0].components[0]: unknown component type 'Nope'"},
        {R"({"objects": [ {"name": "A", "components": [ {"type": "Linker", "cuont": 1} ]} ]})",
         "test.json: objects[0].components[0]: unknown field 'cuont'"},
        {R"({"objects": [ {"name": "A", "components": [ {"type": "Linker", "count": "x"} ]} ]})",
         "test.json: objects[0].components[0].count: expected a number, found a string"},
        {R"({"objects": [ {"name": "A", "components": [ {"type": "Linker", "count": 1.5} ]} ]})",
         "expected an integer"},
        {R"({"objects": [ {"name": "A", "components": [ {"type": "Linker", "target": "B/C"} ]} ]})",
         "objects[0].components[0].target: no object at path 'B/C'"},
        {R"({"objects": [ {"name": "A", "components": [ {"type": "Linker", "other": "A"} ]}, {"name": "B", "components": [ {"type": "Linker", "other": "A"} ]} ]})",
         ""},
        {R"({"objects": [ {"name": "A"}, {"name": "B", "components": [ {"type": "Linker", "other": "A"} ]} ]})",
         "object 'A' has no Linker component"},
        {R"({"objects": [ {"name": "A", "components": [ {"type": "Linker", "mode": "Medium"} ]} ]})",
         "unknown enumeration name 'Medium' (known: Slow, Fast)"},
        {R"({"objects": [ {"name": "A", "components": [ {"type": "Linker", "mode": 7} ]} ]})",
         "enumeration value 7 is out of range"},
        {R"({"objects": [ {"name": "A", "components": [ {"type": "Linker", "waypoints": [ {"nme": "x"} ]} ]} ]})",
         "objects[0].components[0].waypoints[0]: unknown field 'nme'"},
        {R"({"objects": [ {"name": "A", "components": [ {"type": "Linker", "clip": "Missing"} ]} ]})",
         "no asset named 'Missing'"},
        {R"({"objects": [ {"name": "A", "components": [ {"type": "Linker", "prefab": "template:Missing"} ]} ]})",
         "template 'Missing' can't be used"},
        {R"({"objects": [ {"name": "A", "components": [ {"type": "Linker", "onFire": [ {"target": "A", "component": "Linker", "operation": "Boom"} ]} ]} ]})",
         "objects[0].components[0].onFire[0]: unknown operation 'Boom' of Linker"},
        {R"({"objects": [ {"name": "A", "components": [ {"type": "Linker", "onFire": [ {"target": "A", "component": "Linker", "operation": "Add", "argument": "x"} ]} ]} ]})",
         "onFire[0].argument: argument must be an integer, found a string"},
        {R"({"objects": [ {"name": "A", "colour": 1} ]})", "objects[0]: unknown object key 'colour'"},
        {R"({"objects": [ {"name": "A", "position": [1, 2]} ]})", "objects[0].position: expected [x, y, z]"},
        {R"({"objects": [ {"name": "A", "children": [ {"nam": "B"} ]} ]})", "objects[0].children[0]: unknown object key 'nam'"},
        {R"({"objects": [ {"name": "A", "components": [ {"type": "Linker", "color": "#GG0000"} ]} ]})",
         "expected a colour"},
        // Numbers the parser or the field can't hold, broken text: errors with the place, not exceptions.
        {R"({"objects": [ {"name": "A", "components": [ {"type": "Linker", "speed": 1e400} ]} ]})",
         "test.json: not valid JSON at objects[0].components[0].speed: [json.exception.out_of_range.406] number "
         "overflow parsing '1e400'"},
        {R"({"objects": 1e400})", "test.json: not valid JSON at objects: "},
        {R"({"objects": [ {"name": "A", "components": [ {"type": "Linker", "speed": 1e300} ]} ]})",
         "test.json: objects[0].components[0].speed: number 1e+300 is out of the number range"},
        {R"({"objects": [ {"name": "A", "components": [ {"type": "Linker", "count": 3000000000} ]} ]})",
         "objects[0].components[0].count: number 3000000000 is out of the integer range"},
        {R"({"objects": [ {"name": "A", "components": [ {"type": "Linker", "count": -3000000000} ]} ]})",
         "objects[0].components[0].count: number -3000000000 is out of the integer range"},
        {R"({"objects": [ {"name": "A", "components": [ {"type": "Linker", "list": [1, 18446744073709551615]} ]} ]})",
         "objects[0].components[0].list[1]: number 18446744073709551615 is out of the integer range"},
        {R"({"objects": [ {"name": "A", "components": [ {"type": "Linker", "mode": 18446744073709551615} ]} ]})",
         "enumeration value 18446744073709551615 is out of range 0..1"},
        {R"({"objects": [ {"name": "A", "components": [ {"type": "Linker", "mode": -1} ]} ]})",
         "enumeration value -1 is out of range 0..1"},
        {R"({"objects": [ {"name": "A", "position": [0, 1e39, 0]} ]})",
         "objects[0].position: number 1e+39 is out of the number range"},
        {"{\"objects\": [ {\"name\": \"A\", \"components\": [ {\"type\": \"Linker\", \"label\": \"\xff\"} ]} ]}",
         "test.json: not valid JSON at objects[0].components[0].label: [json.exception.parse_error.101]"},
        {"{\"objects\": [ {\"name\": \"A\xc3\"} ]}", "not valid JSON at objects[0].name"},
        {R"({"objects": [ {"name": "A", "components": [ {"type": "Linker", "onFire": [ {"target": "A", "component": "Linker", "operation": "Add", "argument": 10000000000} ]} ]} ]})",
         "onFire[0].argument: number 10000000000 is out of the integer range"},
        {R"({"objects": [ {"name": "A", "components": [ {"type": "Linker", "onFire": [ {"target": "A", "component": 5, "operation": "Add"} ]} ]} ]})",
         "onFire[0]: action's \"component\" must be a class name"},
    };
    for (const auto& c : cases) {
        // A new scene for each text, so objects built before a load failed can't be found by the
        // references of the next one.
        Scene scene("test");
        // The name is a label for the messages: the text comes from memory, and "test.json" is
        // what the errors then begin with.
        LoadResult r = t.engine().loader().loadSceneText(c.text, "test.json", scene);
        // A row without an expected error is one that must load.
        if (c.expected[0] == 0) {
            EXPECT_TRUE(r.ok()) << r.error;
            continue;
        }
        EXPECT_FALSE(r.ok()) << c.text;
        EXPECT_NE(r.error.find(c.expected), std::string::npos) << "got: " << r.error << "\nwanted: " << c.expected;
        // The message itself is always valid text, whatever bytes the file held.
        EXPECT_NO_THROW((void)Json(r.error).dump()) << r.error;
    }
}

// A chain of objects `depth` levels deep, built without recursion like the loader must read it.
std::string nestedObjects(int depth) {
    std::string text = R"({"objects": [)";
    // depth - 1 objects are opened around the leaf, so the leaf sits on level depth. For depth 1
    // both loops do nothing and the leaf is the root.
    for (int i = 1; i < depth; ++i) text += R"({"name": "N", "children": [)";
    text += R"({"name": "Leaf"})";
    for (int i = 1; i < depth; ++i) text += "]}";
    return text + "]}";
}

TEST_F(Scenes, NestingDeeperThanTheLimitFailsAtLoadInsteadOfOverflowingTheStack) {
    // With the limit of 100, the first two rows are the last depth that loads and the first that
    // doesn't. 30000 levels make sure that the depth is noticed on the way down, before recursion
    // could use up the stack.
    const struct {
        int depth;
        bool loads;
    } cases[] = {{SceneLoader::kMaxObjectDepth, true}, {SceneLoader::kMaxObjectDepth + 1, false}, {30000, false}};
    for (const auto& c : cases) {
        Scene scene("test");
        LoadResult r = t.engine().loader().loadSceneText(nestedObjects(c.depth), "deep.json", scene);
        // Messages are cut to 200 characters because the path to an object so deep can be very
        // long.
        EXPECT_EQ(r.ok(), c.loads) << c.depth << ": " << r.error.substr(0, 200);
        if (c.loads) continue;
        EXPECT_TRUE(r.error.starts_with("deep.json: objects[0].children[0].children[0]")) << r.error.substr(0, 200);
        EXPECT_NE(r.error.find(": objects nest more than 100 levels deep"), std::string::npos) << r.error.substr(0, 200);
    }
}

TEST_F(Scenes, TemplateCyclesFailWithTheFileAndTheChainAndLeaveTheLoaderUsable) {
    // An error passes through several files on its way up, and each adds its file and place. The
    // expected parts follow that path: for CycleA it goes from the scene to CycleA, on to CycleB,
    // and ends at the chain that closes the circle.
    const struct {
        const char* text;
        std::vector<std::string> expected;
    } cases[] = {
        {R"({"objects": [ {"template": "SelfT"} ]})",
         {"test.json: objects[0]: template 'SelfT' can't be used: ", "templates/SelfT.json: object.children[0]: ",
          "template cycle: SelfT -> SelfT"}},
        {R"({"objects": [ {"name": "A", "children": [ {"template": "CycleA"} ]} ]})",
         {"test.json: objects[0].children[0]: template 'CycleA' can't be used: ",
          "templates/CycleA.json: object.children[0].children[0]: template 'CycleB' can't be used: ",
          "templates/CycleB.json: object.children[0]: ", "template cycle: CycleA -> CycleB -> CycleA"}},
        {R"({"objects": [ {"template": "CycleB"} ]})", {"template cycle: CycleB -> CycleA -> CycleB"}},
        // A template that refers to itself as a spawnable template is a cycle as well.
        {R"({"objects": [ {"name": "A", "components": [ {"type": "Linker", "prefab": "template:SpawnsItself"} ]} ]})",
         {"templates/SpawnsItself.json: object.components[0].prefab: ", "template cycle: SpawnsItself -> SpawnsItself"}},
    };
    for (int round = 0; round < 2; ++round)  // the same answer again: nothing half-loaded stays behind
        for (const auto& c : cases) {
            Scene scene("test");
            LoadResult r = t.engine().loader().loadSceneText(c.text, "test.json", scene);
            ASSERT_FALSE(r.ok()) << c.text;
            // All parts must be in the one message, so a load that reports just the innermost file
            // fails here.
            for (const auto& e : c.expected) EXPECT_NE(r.error.find(e), std::string::npos) << r.error << "\nwanted: " << e;
        }
    // A template counts as usable once it is among the prototypes, so none whose load was broken
    // off by a cycle may be left there under such a name.
    for (auto* proto : w.prototypes().roots()) EXPECT_EQ(proto->name().find("Cycle"), std::string::npos);
    Scene scene("test");
    // A good template still loads after the failures, so the list of templates being loaded was
    // emptied again on the way out of each error.
    EXPECT_TRUE(t.engine().loader().loadSceneText(R"({"objects": [ {"template": "Enemy"} ]})", "ok.json", scene).ok());
}

// The loader keeps a file's parsed form between loads: a file whose text changed must load as
// it is now, never as it was.
TEST_F(Scenes, ReloadingAFileBuildsItsCurrentText) {
    // The first two texts are equal, so the second load may use the stored form. The third differs
    // by one digit, the fourth is cut off, and the fifth must load although the one before it
    // failed.
    const char* texts[] = {
        R"({"objects": [ {"name": "A", "components": [ {"type": "Linker", "count": 1} ]} ]})",
        R"({"objects": [ {"name": "A", "components": [ {"type": "Linker", "count": 1} ]} ]})",
        R"({"objects": [ {"name": "A", "components": [ {"type": "Linker", "count": 2} ]} ]})",
        R"({"objects": [ {"name": "A", "components": [ {"type": "Linker", "count": 2} )",
        R"({"objects": [ {"name": "A", "components": [ {"type": "Linker", "count": 3} ]} ]})",
    };
    const int expected[] = {1, 1, 2, 0, 3};  // 0: the broken text fails
    for (std::size_t i = 0; i < std::size(texts); ++i) {
        Scene scene("test");
        // The file name is the same each time. A store that went by name alone would still give 1
        // for the third text.
        LoadResult r = t.engine().loader().loadSceneText(texts[i], "same.json", scene);
        if (expected[i] == 0) {
            EXPECT_NE(r.error.find("same.json: not valid JSON"), std::string::npos) << r.error;
            continue;
        }
        ASSERT_TRUE(r.ok()) << r.error;
        ASSERT_EQ(r.roots.size(), 1u);
        // Reads the count from the object just built, so a result left over from an earlier text
        // shows up as a wrong number.
        EXPECT_EQ(r.roots[0]->getComponent<Linker>()->count, expected[i]) << texts[i];
    }
}

TEST_F(Scenes, BadDataThroughTheSceneManagerIsLoggedAndTheOpenSceneStays) {
    ASSERT_TRUE(sm.openNow("Other"));
    const struct {
        const char* scene;
        const char* expected;
    } cases[] = {
        {"OutOfRange", "OutOfRange.json: not valid JSON at objects[0].components[0].speed: "},
        {"Cyclic", "Cyclic.json: objects[1]: template 'CycleA' can't be used: "},
    };
    for (const auto& c : cases) {
        // Both ways of loading must give the same single message. The background one returns null
        // at once, so bad data is found at the call and not some frames later.
        for (bool background : {false, true}) {
            t.errors.clear();
            if (background) EXPECT_EQ(sm.loadSceneAsync(c.scene), nullptr);
            else sm.loadScene(c.scene);
            // For loadScene() the failure belongs to the end of the frame; the step also shows
            // that a refused background load doesn't change the scene afterwards.
            t.driver().step();
            EXPECT_EQ(sm.activeSceneName(), "Other") << c.scene;
            ASSERT_EQ(t.errors.size(), 1u) << c.scene;
            EXPECT_NE(t.errors[0].find(std::string("Scene '") + c.scene + "' couldn't be loaded: "), std::string::npos);
            EXPECT_NE(t.errors[0].find(c.expected), std::string::npos) << t.errors[0];
        }
    }
}

// A folder of generated templates: what the limits mean once templates are placed in templates.
struct GeneratedTemplates : ::testing::Test {
    std::filesystem::path dir = testing_support::makeTempDir("templates");
    GeneratedTemplates() {
        // Stays empty, because these tests hand the scene text to the loader directly.
        std::filesystem::create_directories(dir / "scenes");
        std::filesystem::create_directories(dir / "templates");
    }
    // The engines are local to the test bodies, so they are gone before their folder is removed.
    ~GeneratedTemplates() override { std::filesystem::remove_all(dir); }
    // Wraps the object in the "object" key of a template file. The file name without its ending is
    // the name by which the template is placed. Write before the engine first loads the template,
    // as prototypes are kept.
    void write(const std::string& name, const std::string& objectJson) {
        std::ofstream(dir / "templates" / (name + ".json")) << R"({"object": )" << objectJson << "}";
    }
    // `levels` objects deep, the root named `name`.
    static std::string chain(const std::string& name, int levels) {
        // Built from the inside out. With 3 levels this is the leaf, one "N" around it, and the
        // named root: the loop adds levels - 2 objects and the return adds the last. For a single
        // level the leaf is dropped and the root stands alone.
        std::string text = R"({"name": "Leaf"})";
        for (int i = 2; i < levels; ++i) text = R"({"name": "N", "children": [)" + text + "]}";
        return levels == 1 ? R"({"name": ")" + name + "\"}"
                           : R"({"name": ")" + name + R"(", "children": [)" + text + "]}";
    }
    // A scene placing `templateName` under a chain of `above` objects.
    static std::string placedUnder(int above, const std::string& templateName) {
        // With above = 2 the text is N, in it another N, and in that the template, so the root of
        // the copy is on level above + 1.
        std::string text = R"({"template": ")" + templateName + "\"}";
        for (int i = 0; i < above; ++i) text = R"({"name": "N", "children": [)" + text + "]}";
        return R"({"objects": [)" + text + "]}";
    }
};

TEST_F(GeneratedTemplates, ATemplatesObjectsCountTowardsTheDepthWhereItIsPlaced) {
    // 60 levels are well within the limit of 100 by themselves, so a failure below comes from
    // where the copy is placed.
    write("Tall", chain("Tall", 60));
    const int fits = SceneLoader::kMaxObjectDepth - 60;  // objects above the copy's root
    // Fresh engines load the template at the placement; a second load finds it cached.
    for (bool cachedFirst : {false, true}) {
        // A new engine for each round, as the first would otherwise still hold the template from
        // the round before and the fresh case would be tested just once.
        TestEngine e{dir, "templates"};
        if (cachedFirst) {
            // Loading it beforehand makes the placement copy a finished prototype instead of
            // reading the file. Its height must be counted on that path too.
            ASSERT_NE(e.engine().loader().prototype("Tall"), nullptr);
        }
        for (int above : {fits, fits + 1}) {
            Scene scene("test");
            LoadResult r = e.engine().loader().loadSceneText(placedUnder(above, "Tall"), "test.json", scene);
            // 40 objects above and 60 in the copy make exactly 100 and load; 41 above make 101 and
            // fail.
            EXPECT_EQ(r.ok(), above == fits) << above << (cachedFirst ? " cached: " : " fresh: ") << r.error.substr(0, 300);
            if (!r.ok()) {
                EXPECT_NE(r.error.find("objects nest more than 100 levels deep"), std::string::npos);
            }
        }
        // Either way the template itself is fine where it fits.
        EXPECT_NE(e.engine().loader().prototype("Tall"), nullptr);
    }
}

TEST_F(GeneratedTemplates, TemplatesPlacingTemplatesAreBoundedInNesting) {
    // T0's root is a copy of T1, T1's of T2, ...: no object depth is added, only template files.
    const int n = SceneLoader::kMaxTemplateNesting + 8;
    // With the limit of 32, n is 40: T0 to T39 each place the next, and T40 is a plain object.
    // That is 41 templates in a row without a cycle.
    for (int i = 0; i < n; ++i) write("T" + std::to_string(i), R"({"template": "T)" + std::to_string(i + 1) + "\"}");
    write("T" + std::to_string(n), R"({"name": "End"})");
    TestEngine e{dir, "templates"};
    std::string error;
    // On failure the result is null and the reason is written to the string passed in.
    EXPECT_EQ(e.engine().loader().prototype("T0", &error), nullptr);
    EXPECT_NE(error.find("templates nest more than 32 deep: T0 -> T1 -> "), std::string::npos) << error.substr(0, 300);
    // Entered further down the chain, where it is as deep as allowed, it loads.
    const std::string fits = "T" + std::to_string(n + 1 - SceneLoader::kMaxTemplateNesting);
    // 40 + 1 - 32 is 9, and T9 to T40 are exactly 32 templates. The same engine is used on
    // purpose: T9 was part of the chain that just failed, and that failure must not be remembered
    // against it.
    EXPECT_NE(e.engine().loader().prototype(fits, &error), nullptr) << error.substr(0, 300);
}

TEST_F(Scenes, ABrokenSceneFileIsReportedAndLeavesTheOpenSceneAlone) {
    ASSERT_TRUE(sm.openNow("Other"));
    sm.loadScene("Broken");
    // The scene would be replaced at the end of this frame, so the checks that it stayed mean
    // something only after the step.
    t.driver().step();
    EXPECT_EQ(sm.activeSceneName(), "Other");
    ASSERT_FALSE(t.errors.empty());
    // The reference is wrong in an otherwise readable file, so the message has the place in the
    // objects and the path that led nowhere.
    EXPECT_NE(t.errors.back().find("Broken.json: objects[0].components[0].target: no object at path 'Nowhere'"),
              std::string::npos)
        << t.errors.back();
}

}  // namespace
