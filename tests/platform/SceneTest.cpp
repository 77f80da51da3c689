// Scene files: fields, references, templates, errors; the scene manager's loads.
#include <gtest/gtest.h>

#include "platform/core/Registry.h"
#include "support/TestEngine.h"

using namespace engine;
using testing_support::platformFixtures;
using testing_support::TestEngine;

enum class Mode { Slow, Fast };
TRELLIS_ENUM(Mode, "Slow", "Fast")

struct Waypoint {
    std::string name;
    Vec3 at;
    static void bind(RecordBuilder<Waypoint>& b) { b.field("name", &Waypoint::name).field("at", &Waypoint::at); }
};

class Linker : public Component {
    TRELLIS_CLASS(Linker)
public:
    Ref<GameObject> target;
    Ref<Linker> other;
    Ref<GameObject> prefab;
    int count = 0;
    float speed = 0;
    std::string label;
    Color color;
    std::vector<int> list;
    Mode mode = Mode::Slow;
    std::vector<Waypoint> waypoints;
    AudioClip* clip = nullptr;
    ActionList onFire;
    int added = 0;
    void Add(int n) { added += n; }
    void Fire() { onFire.run(); }
};
TRELLIS_REGISTER(Linker)
void Linker::bind(ClassBuilder<Linker>& b) {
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
    b.op("Add", &Linker::Add).op("Fire", &Linker::Fire);
}

namespace {

struct Scenes : ::testing::Test {
    TestEngine t{platformFixtures(), "scenes"};
    SceneManager& sm = t.engine().scenes();
    World& w = t.engine().world();
};

TEST_F(Scenes, FieldsOfEveryKindAndReferencesResolve) {
    ASSERT_TRUE(sm.openNow("Level")) << (t.errors.empty() ? "" : t.errors.front());
    auto* m = w.find("Manager")->getComponent<Linker>();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->target.get(), w.find("Spawn/Point"));
    EXPECT_EQ(m->other.get(), w.find("Enemy")->getComponent<Linker>());
    EXPECT_EQ(m->count, 7);
    EXPECT_FLOAT_EQ(m->speed, 2.5f);
    EXPECT_EQ(m->label, "hello");
    EXPECT_NEAR(m->color.a, 128 / 255.0, 1e-6);
    EXPECT_EQ(m->list, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(m->mode, Mode::Fast);
    ASSERT_EQ(m->waypoints.size(), 2u);
    EXPECT_EQ(m->waypoints[1].at.z, 2);
    ASSERT_NE(m->clip, nullptr);
    EXPECT_FLOAT_EQ(m->clip->length, 0.5f);
    EXPECT_NEAR(w.find("Manager")->transform().eulerAngles().y, 90, 1e-3);
    EXPECT_EQ(w.find("Spawn/Point")->tag(), "Respawn");
    m->Fire();
    EXPECT_EQ(m->added, 5);
    EXPECT_FALSE(w.find("Spawn/Point"));  // its parent was switched off by the second action
}

TEST_F(Scenes, InactiveObjectsAndDisabledComponentsLoadAsAuthored) {
    ASSERT_TRUE(sm.openNow("Level"));
    GameObject* off = nullptr;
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
    EXPECT_EQ(placed->transform().position().x, 5);
    auto* m = w.find("Manager")->getComponent<Linker>();
    ASSERT_TRUE(m->prefab);
    EXPECT_FALSE(m->prefab->activeInHierarchy()) << "a prototype is never live";

    GameObject* a = w.instantiate(*m->prefab);
    GameObject* b = w.instantiate(*m->prefab, {1, 1, 1}, Quat{});
    for (GameObject* copy : {a, b}) {
        auto* l = copy->getComponent<Linker>();
        EXPECT_EQ(l->count, 3);
        EXPECT_EQ(l->target.get(), copy->findChild("Eyes")) << "reference remapped into the copy";
        EXPECT_TRUE(copy->activeInHierarchy());
        EXPECT_EQ(copy->tag(), "Enemy");
    }
    a->getComponent<Linker>()->Fire();
    EXPECT_FALSE(a->findChild("Eyes")->activeSelf());
    EXPECT_TRUE(b->findChild("Eyes")->activeSelf()) << "the action of one copy must not reach another";
    EXPECT_TRUE(m->prefab->findChild("Eyes")->activeSelf());
}

TEST_F(Scenes, ALoadReplacesTheSceneAtTheEndOfTheFrameAndKeptObjectsSurvive) {
    ASSERT_TRUE(sm.openNow("Level"));
    GameObject* keep = w.createObject("Keeper");
    w.dontDestroyOnLoad(keep);
    Ref<GameObject> manager(w.find("Manager"));
    std::vector<std::string> changes;
    sm.onActiveSceneChanged([&](const std::string& a, const std::string& b) { changes.push_back(a + ">" + b); });
    sm.loadScene("Other");
    EXPECT_TRUE(manager) << "the old scene stays until the end of the frame";
    t.driver().step();
    EXPECT_FALSE(manager);
    EXPECT_EQ(sm.activeSceneName(), "Other");
    EXPECT_NE(w.find("Marker"), nullptr);
    EXPECT_EQ(w.find("Keeper"), keep);
    EXPECT_EQ(changes, (std::vector<std::string>{"Level>Other"}));
}

// Scene data and input scripts call operations by class name; only live components answer.
TEST_F(Scenes, ACallByClassNameReachesALiveInstanceAndRefusesTheWrongArgument) {
    GameObject* o = w.createObject("Callee");
    auto* linker = o->addComponent<Linker>();
    EXPECT_FALSE(callOnInstance("Linker", "Add", ArgValue{true}));
    EXPECT_FALSE(callOnInstance("Linker", "Add"));
    EXPECT_TRUE(t.logged("Linker.Add takes an integer, not a boolean; call skipped"));
    EXPECT_EQ(linker->added, 0);
    EXPECT_TRUE(callOnInstance("Linker", "Add", ArgValue{3}));
    EXPECT_EQ(linker->added, 3);
    EXPECT_FALSE(callOnInstance("NoSuchClass", "Add", ArgValue{3}));
    o->setActive(false);
    EXPECT_FALSE(callOnInstance("Linker", "Add", ArgValue{3}));
    EXPECT_EQ(linker->added, 3);
}

TEST_F(Scenes, BackgroundLoadRisesOverSeveralFrames) {
    ASSERT_TRUE(sm.openNow("Level"));
    sm.setAsyncLoadFrames(4);
    auto op = sm.loadSceneAsync("Other");
    ASSERT_TRUE(op);
    std::vector<float> seen;
    while (!op->isDone() && seen.size() < 10) {
        t.driver().step();
        seen.push_back(op->progress());
        if (!op->isDone()) {
            EXPECT_EQ(sm.activeSceneName(), "Level");
        }
    }
    EXPECT_EQ(seen, (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
    EXPECT_EQ(sm.activeSceneName(), "Other");
}

TEST_F(Scenes, UnknownOrUnsafeNamesAreLoggedAndTheOpenSceneStays) {
    ASSERT_TRUE(sm.openNow("Level"));
    for (const char* name : {"NoSuchScene", "../scenes/Other", "", "level"}) {
        t.errors.clear();
        sm.loadScene(name);
        t.driver().step();
        EXPECT_EQ(sm.activeSceneName(), "Level") << name;
        ASSERT_EQ(t.errors.size(), 1u) << name;
        EXPECT_NE(t.errors[0].find("there is no scene of that name"), std::string::npos) << t.errors[0];
    }
    EXPECT_EQ(sm.loadSceneAsync("Nope"), nullptr);
}

struct BadCase {
    const char* text;
    const char* expected;
};

TEST_F(Scenes, BadFilesFailAtLoadWithFilePathAndReason) {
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
    };
    for (const auto& c : cases) {
        Scene scene("test");
        LoadResult r = t.engine().loader().loadSceneText(c.text, "test.json", scene);
        if (c.expected[0] == 0) {
            EXPECT_TRUE(r.ok()) << r.error;
            continue;
        }
        EXPECT_FALSE(r.ok()) << c.text;
        EXPECT_NE(r.error.find(c.expected), std::string::npos) << "got: " << r.error << "\nwanted: " << c.expected;
    }
}

TEST_F(Scenes, ABrokenSceneFileIsReportedAndLeavesTheOpenSceneAlone) {
    ASSERT_TRUE(sm.openNow("Other"));
    sm.loadScene("Broken");
    t.driver().step();
    EXPECT_EQ(sm.activeSceneName(), "Other");
    ASSERT_FALSE(t.errors.empty());
    EXPECT_NE(t.errors.back().find("Broken.json: objects[0].components[0].target: no object at path 'Nowhere'"),
              std::string::npos)
        << t.errors.back();
}

}  // namespace
