// Lifecycle order, activation, destruction and per-frame dispatch of components.
#include <limits>

#include <gtest/gtest.h>

#include "platform/core/Registry.h"
#include "support/TestEngine.h"

using namespace engine;
using testing_support::TestEngine;

namespace {

// Components have no way to be handed the fixture's log, so they reach it through this pointer. It
// is null outside a test's body, and note() then drops the entry.
std::vector<std::string>* journal = nullptr;

// Entries read like "A:awake", the object's name and then the hook, so one list shows the order
// across objects too.
void note(const Component& c, const std::string& what) {
    if (journal) journal->push_back(c.gameObject()->name() + ":" + what);
}

// Overrides each hook the tests put in order, so a hook called twice, too early or not at all
// shows up as a difference in the log.
class LifecycleProbe : public Component {
    TRELLIS_CLASS(LifecycleProbe)
    void awake() override { note(*this, "awake"); }
    void onEnable() override { note(*this, "enable"); }
    void start() override { note(*this, "start"); }
    void fixedUpdate() override { note(*this, "fixed"); }
    void update() override { note(*this, "update"); }
    void lateUpdate() override { note(*this, "late"); }
    void onDisable() override { note(*this, "disable"); }
    void onDestroy() override { note(*this, "destroy"); }
    void onApplicationQuit() override { note(*this, "quit"); }
};
TRELLIS_REGISTER(LifecycleProbe)
void LifecycleProbe::bind(ClassBuilder<LifecycleProbe>&) {}

// Overrides a single phase and counts its calls. That makes it a frame counter for the activation
// tests and the probe for which phases get dispatched.
class UpdateOnly : public Component {
    TRELLIS_CLASS(UpdateOnly)
    void update() override { ++updates; }
    int updates = 0;
};
TRELLIS_REGISTER(UpdateOnly)
void UpdateOnly::bind(ClassBuilder<UpdateOnly>&) {}

// For the searches by type: a final class (found by its exact type) and a class with a subclass
// (found through it).
class Beacon final : public Component {
    TRELLIS_CLASS(Beacon)
};
TRELLIS_REGISTER(Beacon)
void Beacon::bind(ClassBuilder<Beacon>&) {}

// Left open to subclassing, so a search for it can't stop at comparing exact types: it has to
// accept a FlashLamp as well.
class Lamp : public Component {
    TRELLIS_CLASS(Lamp)
};
TRELLIS_REGISTER(Lamp)
void Lamp::bind(ClassBuilder<Lamp>&) {}

class FlashLamp : public Lamp {
    TRELLIS_CLASS(FlashLamp)
};
TRELLIS_REGISTER(FlashLamp)
void FlashLamp::bind(ClassBuilder<FlashLamp>&) {}

class Lifecycle : public ::testing::Test {
protected:
    void SetUp() override { journal = &log; }
    // Runs before the members are destroyed. Hooks the probes receive while the engine shuts down
    // find a null journal and write nothing.
    void TearDown() override { journal = nullptr; }
    // Declared before the engine and so destroyed after it.
    std::vector<std::string> log;
    TestEngine t;
};

TEST_F(Lifecycle, OrderFromCreationThroughFirstFrameToDestruction) {
    GameObject* o = t.engine().world().createObject("A");
    o->addComponent<LifecycleProbe>();
    // On an active object awake and enable run inside addComponent, before any frame. Start waits
    // for the first frame, as the next expectation shows.
    EXPECT_EQ(log, (std::vector<std::string>{"A:awake", "A:enable"}));
    log.clear();
    // 1/60 s at time scale 1 holds no whole 0.02 s physics step; the second frame does.
    t.driver().step();
    EXPECT_EQ(log, (std::vector<std::string>{"A:start", "A:update", "A:late"}));
    log.clear();
    t.driver().step();
    // After two frames 2/60 s = 0.033 s has passed, which holds one 0.02 s step. The fixed update
    // comes ahead of the update, and start isn't repeated.
    EXPECT_EQ(log, (std::vector<std::string>{"A:fixed", "A:update", "A:late"}));
    log.clear();
    t.engine().world().destroy(o);
    EXPECT_TRUE(log.empty()) << "destroy takes effect at the end of the frame";
    t.driver().step();
    // The object marked for destruction still gets its whole last frame. Disable and then destroy
    // follow after the late update.
    EXPECT_EQ(log, (std::vector<std::string>{"A:fixed", "A:update", "A:late", "A:disable", "A:destroy"}));
}

TEST_F(Lifecycle, InactiveObjectIsAwokenOnFirstActivationAndStartsOnce) {
    GameObject* o = t.engine().world().createObject("B");
    // Must come before the component is added: on an active object awake would run at once.
    o->setActive(false);
    o->addComponent<LifecycleProbe>();
    t.driver().step();
    EXPECT_TRUE(log.empty());
    o->setActive(true);
    t.driver().step();
    // Off and on between two frames: disable and enable are delivered immediately, while awake and
    // start have had their one call and don't come again.
    o->setActive(false);
    o->setActive(true);
    t.driver().step();
    // The inactive frame's game time still counts towards physics steps: one falls in each later frame.
    EXPECT_EQ(log, (std::vector<std::string>{"B:awake", "B:enable", "B:start", "B:fixed", "B:update", "B:late",
                                             "B:disable", "B:enable", "B:fixed", "B:update", "B:late"}));
}

TEST_F(Lifecycle, ParentDeactivationReachesChildrenAndDisabledComponentSkipsUpdates) {
    World& w = t.engine().world();
    GameObject* parent = w.createObject("P");
    GameObject* child = w.createObject("C", parent);
    auto* u = child->addComponent<UpdateOnly>();
    t.driver().step(2);
    EXPECT_EQ(u->updates, 2);
    parent->setActive(false);
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(child->activeSelf());
    t.driver().step(3);
    EXPECT_EQ(u->updates, 2);
    // The parent comes back before the component is disabled, so from here the component's own
    // switch is what holds the count at 2.
    parent->setActive(true);
    u->setEnabled(false);
    t.driver().step(3);
    EXPECT_EQ(u->updates, 2);
    u->setEnabled(true);
    t.driver().step();
    EXPECT_EQ(u->updates, 3);
}

TEST_F(Lifecycle, OnlyOverriddenPhasesAreDispatched) {
    World& w = t.engine().world();
    w.createObject("U")->addComponent<UpdateOnly>();
    t.driver().step();
    // The counts are per phase: one component that overrides update alone adds to the update count
    // and leaves the other two at zero.
    EXPECT_EQ(w.liveCount(kUpdate), 1u);
    EXPECT_EQ(w.liveCount(kLateUpdate), 0u);
    EXPECT_EQ(w.liveCount(kFixedUpdate), 0u);
}

TEST_F(Lifecycle, DestroyingDuringUpdateKeepsTheRestOfTheFrameIntact) {
    // Components destroyed by another's update still finish the frame safely, and the rest update.
    struct Killer : UpdateOnly {
        GameObject* victim = nullptr;
        void update() override {
            UpdateOnly::update();
            // A local struct can't use the test's variable w, so the world is reached through the
            // free function.
            if (victim) engine::world().destroy(victim);
            // Cleared so that the destruction is asked for once and no pointer is kept to an
            // object that is gone after this frame.
            victim = nullptr;
        }
    };
    World& w = t.engine().world();
    // Killer isn't registered, so it is built by makeComponent and handed over ready-made. The
    // cast gets its own type back to set the victim.
    auto* k = static_cast<Killer*>(w.createObject("K")->addComponent(makeComponent<Killer>()));
    GameObject* v = w.createObject("V");
    auto* vu = v->addComponent<UpdateOnly>();
    auto* other = w.createObject("W")->addComponent<UpdateOnly>();
    k->victim = v;
    Ref<GameObject> ref(v);
    t.driver().step();
    // The victim is gone by the end of the frame that asked for it, and the component added after
    // it still had its update in that frame.
    EXPECT_FALSE(ref);
    EXPECT_EQ(other->updates, 1);
    (void)vu;
    t.driver().step();
    EXPECT_EQ(other->updates, 2);
    // K and W remain; V's component no longer counts.
    EXPECT_EQ(w.liveCount(kUpdate), 2u);
}

TEST_F(Lifecycle, DelayedDestroyWaitsGameTime) {
    World& w = t.engine().world();
    GameObject* o = w.createObject("D");
    Ref<GameObject> ref(o);
    // One second of game time at scale 0.5 is two seconds of real time. After 1.9 s the clock
    // stands at 0.95 and the object lives; 0.2 s more brings it to 1.05.
    w.destroy(o, 1.0);
    t.engine().setTimeScale(0.5);
    t.driver().advanceReal(1.9);
    EXPECT_TRUE(ref);
    t.driver().advanceReal(0.2);
    // One more frame, since destruction takes effect at a frame's end.
    t.driver().step();
    EXPECT_FALSE(ref);
}

TEST_F(Lifecycle, FindByNamePathTagAndType) {
    World& w = t.engine().world();
    GameObject* a = w.createObject("Canvas");
    GameObject* b = w.createObject("Panel", a);
    b->setTag("Player");
    b->addComponent<UpdateOnly>();
    GameObject* hidden = w.createObject("Hidden");
    hidden->addComponent<UpdateOnly>();
    hidden->setActive(false);
    // A bare name finds an object below the top level too; a name with slashes is followed as a
    // path. Neither kind of search needs the object to have a component.
    EXPECT_EQ(w.find("Panel"), b);
    EXPECT_EQ(w.find("Canvas/Panel"), b);
    // An inactive object isn't found by name, and a search by type leaves it out unless asked with
    // true.
    EXPECT_EQ(w.find("Hidden"), nullptr);
    EXPECT_EQ(w.findWithTag("Player"), b);
    EXPECT_EQ(w.findObjectsOfType<UpdateOnly>().size(), 1u);
    EXPECT_EQ(w.findObjectsOfType<UpdateOnly>(true).size(), 2u);
}

TEST_F(Lifecycle, SearchesByTypeFindFinalClassesAndSubclassesAlike) {
    World& w = t.engine().world();
    GameObject* signal = w.createObject("Signal");
    // Added first on purpose, so the search for the Beacon has to pass over a component of another
    // class.
    signal->addComponent<UpdateOnly>();
    Beacon* beacon = signal->addComponent<Beacon>();
    GameObject* torch = w.createObject("Torch");
    FlashLamp* flash = torch->addComponent<FlashLamp>();
    GameObject* lantern = w.createObject("Lantern");
    Lamp* lamp = lantern->addComponent<Lamp>();

    EXPECT_EQ(signal->getComponent<Beacon>(), beacon) << "after a component of another class";
    EXPECT_EQ(torch->getComponent<Beacon>(), nullptr);
    EXPECT_EQ(lantern->getComponent<Beacon>(), nullptr);
    EXPECT_EQ(torch->getComponent<Lamp>(), flash) << "a subclass is a Lamp";
    EXPECT_EQ(lantern->getComponent<FlashLamp>(), nullptr);
    EXPECT_EQ(w.findObjectsOfType<Beacon>(), std::vector<Beacon*>{beacon});
    // The order is part of the check: the torch's lamp was made before the lantern's.
    EXPECT_EQ(w.findObjectsOfType<Lamp>(), (std::vector<Lamp*>{flash, lamp}));
    EXPECT_EQ(w.findObjectOfType<Beacon>(), beacon);
    signal->setActive(false);
    EXPECT_TRUE(w.findObjectsOfType<Beacon>().empty());
    EXPECT_EQ(w.findObjectsOfType<Beacon>(true), std::vector<Beacon*>{beacon});
}

TEST_F(Lifecycle, WorldTransformFollowsParent) {
    World& w = t.engine().world();
    GameObject* p = w.createObject("P");
    GameObject* c = w.createObject("C", p);
    p->transform().setLocalPosition({10, 0, 0});
    p->transform().setLocalEulerAngles({0, 90, 0});
    c->transform().setLocalPosition({0, 0, 1});
    // The parent's yaw of 90 turns the child's unit along z into one along x, so x is 10 + 1 and z
    // is 0.
    Vec3 world = c->transform().position();
    EXPECT_NEAR(world.x, 11, 1e-5);
    EXPECT_NEAR(world.z, 0, 1e-5);
    c->setParent(nullptr);  // keeps its world pose
    EXPECT_NEAR(c->transform().localPosition().x, 11, 1e-5);
    EXPECT_NEAR(c->transform().eulerAngles().y, 90, 1e-3);
}

// rotation() and lossyScale() compose their own parts of the chain; they must agree with the
// full pose transformPoint uses, on chains shallow and deeper than the walk keeps on its stack.
TEST_F(Lifecycle, WorldRotationAndScaleAgreeWithTheWorldPoseAtAnyDepth) {
    World& w = t.engine().world();
    for (int depth : {1, 2, 5, 32, 33, 70}) {
        GameObject* o = nullptr;
        for (int i = 0; i < depth; ++i) {
            // Each new object becomes the child of the last one; the first gets a null parent and
            // is the root.
            o = w.createObject("N", o);
            o->transform().setLocalPosition({1, 0, 0});
            // Alternating axes: the rotations don't commute, so the order of composing shows.
            o->transform().setLocalEulerAngles(i % 2 ? Vec3{0, 0, 7} : Vec3{11, 0, 0});
            // Three scales in a row multiply to 1 on each axis, so the product stays small at
            // depth 70. The factors are powers of two, which multiply without rounding and allow
            // the exact comparison below.
            const Vec3 scales[] = {{2, 1, 0.5f}, {0.5f, 1, 2}, {1, 1, 1}};
            o->transform().setLocalScale(scales[i % 3]);
        }
        const Transform& tr = o->transform();
        // The leftover after whole groups of three decides: depth 70 leaves one scale, {2, 1,
        // 0.5}. A leftover of two gives 2 * 0.5 = 1 on x, the same as none.
        EXPECT_EQ(tr.lossyScale().x, depth % 3 == 1 ? 2.0f : 1.0f) << depth;
        EXPECT_EQ(tr.lossyScale().z, depth % 3 == 1 ? 0.5f : 1.0f) << depth;
        const Vec3 v{0.3f, -0.2f, 0.7f};
        // Subtracting the position takes out the translation and leaves what rotation and scale do
        // to v.
        const Vec3 expected = tr.transformPoint(v) - tr.position();
        // Scale first, then rotation: the scales differ by axis, so the other order would give
        // another vector.
        const Vec3 got = tr.rotation().rotate(v.scaled(tr.lossyScale()));
        EXPECT_NEAR(got.x, expected.x, 1e-4) << depth;
        EXPECT_NEAR(got.y, expected.y, 1e-4) << depth;
        EXPECT_NEAR(got.z, expected.z, 1e-4) << depth;
    }
}

TEST_F(Lifecycle, QuitIsDeliveredOnce) {
    t.engine().world().createObject("Q")->addComponent<LifecycleProbe>();
    // Drops the awake and enable entries. No frame is run, so no start is logged either.
    log.clear();
    t.engine().notifyQuit();
    t.engine().notifyQuit();
    EXPECT_EQ(log, (std::vector<std::string>{"Q:quit"}));
}

TEST(TimeScale, IsKeptWithinZeroToTheMaximumAndNonsenseIsRefused) {
    struct Case {
        double scale;
        double kept;
        const char* error;  // a fragment of the logged error, or none
    };
    // The upper limit itself is accepted. Going under the range is corrected to 0 without an
    // error, while going over it is refused and keeps the old scale.
    const Case cases[] = {
        {0.01, 0.01, nullptr},
        {kMaxTimeScale, kMaxTimeScale, nullptr},
        {-5, 0, nullptr},  // below 0 is 0
        {1e20, 1, "Time scale 1e+20 refused: it must be within 0..100; it stays 1"},
        {100.5, 1, "Time scale 100.5 refused"},
        {std::numeric_limits<double>::infinity(), 1, "Time scale inf refused"},
        {std::numeric_limits<double>::quiet_NaN(), 1, "Time scale nan refused"},
    };
    for (const auto& c : cases) {
        // A new engine for each case, so the scale kept on refusal is the starting 1 and errors
        // don't carry over.
        TestEngine t;
        t.engine().setTimeScale(c.scale);
        EXPECT_EQ(t.engine().time().timeScale, c.kept) << c.scale;
        if (c.error) {
            // An assertion rather than an expectation, because the next line reads the first
            // error.
            ASSERT_EQ(t.errors.size(), 1u) << c.scale;
            EXPECT_NE(t.errors[0].find(c.error), std::string::npos) << t.errors[0];
        } else {
            EXPECT_TRUE(t.errors.empty()) << c.scale;
        }
    }
}

TEST(FrameLoop, AFrameRunsABoundedNumberOfFixedStepsAndDropsTheSurplus) {
    struct Case {
        int fps;
        double scale;  // set on the clock directly, past setTimeScale's own check
        double gamePerFrame;
    };
    const Case cases[] = {
        {60, 1, 1.0 / 60},       // below one step: carried to the next frame
        {60, 100, 100.0 / 60},   // the highest scale at the usual rate isn't capped
        {1, 1, 1.0 / 3},         // a stall counts 1/3 s of real time
        {1, 100, 2.0},           // 1/3 s of real time x 100 is capped at 2 s of game time
        {60, 1e20, 2.0},         // even an absurd scale runs 100 steps, not 10^19
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fps << " fps at scale " << c.scale);
        TestEngine t;
        int steps = 0, most = 0;
        t.engine().setFixedStepHook([&](double) { ++steps; });
        t.engine().time().timeScale = c.scale;
        // The case needs its own frame rate, so it drives the engine with its own driver.
        HeadlessDriver driver(t.engine(), c.fps);
        for (int frame = 1; frame <= 3; ++frame) {
            const int before = steps;
            driver.step();
            // Keeps the highest number of steps in one frame, since the limit is per frame and a
            // total could hide a burst.
            most = std::max(most, steps - before);
            const Time& time = t.engine().time();
            EXPECT_NEAR(time.time, frame * c.gamePerFrame, 1e-9);
            // Physics keeps up with game time to within one step: nothing is owed to later frames.
            EXPECT_LT(time.time - time.fixedTime, time.fixedDeltaTime + 1e-9);
        }
        // The cap of 2 s of game time divided by 0.02 s steps gives 100.
        EXPECT_LE(most, 100);
        // Worked for 60 fps at scale 1: 3/60 s is 2.5 steps, so 2 have run. For 1 fps it is
        // exactly 50, and the small addition keeps a rounding error from truncating that to 49.
        EXPECT_EQ(steps, static_cast<int>(3 * c.gamePerFrame / 0.02 + 1e-6));
    }
}

TEST(RefTest, ReadsNullOnceTheTargetIsGone) {
    TestEngine t;
    GameObject* o = t.engine().world().createObject("X");
    auto* c = o->addComponent<UpdateOnly>();
    Ref<GameObject> ro(o);
    // A reference to a component has to go null with the object that owns it, though the component
    // itself was never named in the destroy call.
    Ref<UpdateOnly> rc(c);
    t.engine().world().destroy(o);
    t.driver().step();
    EXPECT_FALSE(ro);
    EXPECT_FALSE(rc);
    // The freed slot is reused by a new object; the old reference must not see it.
    GameObject* n = t.engine().world().createObject("Y");
    EXPECT_FALSE(ro);
    // The new object's own reference works, so the old one reads null because of what it referred
    // to, not because the slot is unusable.
    EXPECT_EQ(Ref<GameObject>(n).get(), n);
}

}  // namespace
