// Physics: bodies falling and resting, contact messages and which pairs report them, stepping by
// game time, queries, bad data, and callbacks that tear the world down while it reports.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "support/TestEngine.h"

using namespace engine;
using testing_support::platformFixtures;
using testing_support::TestEngine;

namespace {

// Every contact message an object's components hear, with the physics step it came in.
struct ContactProbe : Component {
    // The strings are copies, taken when the message arrives, so an entry can still be read after
    // the other object has been destroyed.
    struct Entry {
        std::string what;  // "enter", "stay", "exit", "hit", "unhit"
        std::string other;
        std::string otherTag;
        // Serves as an identity when messages are grouped by collider. The collider may be gone by
        // the time a test reads the entry, so compare this pointer and don't follow it.
        const Collider* otherCollider;
        // Lets a test check that messages came on consecutive steps and look up where an object
        // stood at that step.
        std::uint64_t step;
        // Filled for "hit" and "unhit"; trigger messages carry no contact details and leave it
        // default-made.
        Collision collision;
    };
    std::vector<Entry> heard;
    std::function<void(Collider&)> onEnter;  // a test's action, run on trigger or collision enter
    std::vector<Entry>* sink = nullptr;      // a copy that outlives the probe

    // Every handler goes through here, so heard keeps the order of arrival. A null c marks a
    // trigger message.
    void note(const char* what, Collider& other, const Collision* c = nullptr) {
        heard.push_back({what, other.gameObject()->name(), other.gameObject()->tag(), &other, physics().stepCount(),
                         c ? *c : Collision{}});
        if (sink) sink->push_back(heard.back());
    }
    void onTriggerEnter(Collider& o) override {
        // Recorded before the action runs, because the action may destroy or disable either side,
        // and the message that set it off must already be in heard and sink.
        note("enter", o);
        if (onEnter) onEnter(o);
    }
    void onTriggerStay(Collider& o) override { note("stay", o); }
    void onTriggerExit(Collider& o) override { note("exit", o); }
    void onCollisionEnter(const Collision& c) override {
        note("hit", *c.collider, &c);
        if (onEnter) onEnter(*c.collider);
    }
    void onCollisionExit(const Collision& c) override { note("unhit", *c.collider, &c); }

    // Each comparison adds 0 or 1 to n; a message that never came gives 0.
    int count(const std::string& what) const {
        int n = 0;
        for (auto& e : heard) n += e.what == what;
        return n;
    }
};

// Moves its object at a constant velocity every physics step (a kinematic player walking).
struct Mover : Component {
    Vec3 velocity;
    void fixedUpdate() override {
        // Advances by velocity times the step's time: at 2 m/s and 0.02 s per step, 0.04 m a step.
        transform().setPosition(transform().position() + velocity * static_cast<float>(time().deltaTime));
    }
};

// Builds an object inactive, adds and fills its components, then activates it, so every
// component joins the world with its final fields and pose.
class Spawn {
public:
    // Deactivates the object before anything else is set, and it stays inactive until live(). A
    // chain that doesn't end in live() leaves an object that takes no part in the test.
    Spawn(World& w, const std::string& name, Vec3 position, const std::string& tag = "Untagged") : o_(w.createObject(name)) {
        o_->setActive(false);
        o_->setTag(tag);
        o_->transform().setPosition(position);
    }
    template <class T>
    Spawn& with(const std::function<void(T&)>& fill = {}) {
        // The cast holds because the component was made as a T on this very line. An empty fill
        // keeps the component's default fields.
        T* c = static_cast<T*>(o_->addComponent(makeComponent<T>()));
        if (fill) fill(*c);
        return *this;
    }
    Spawn& box(Vec3 size, bool trigger = false) {
        return with<BoxCollider>([&](BoxCollider& b) {
            b.size = size;
            b.isTrigger = trigger;
        });
    }
    Spawn& sphere(float radius, bool trigger = false) {
        return with<SphereCollider>([&](SphereCollider& s) {
            s.radius = radius;
            s.isTrigger = trigger;
        });
    }
    // The defaults give a dynamic body that falls. Tests pass (true) for a kinematic one and
    // (false, false) for a dynamic one that floats where it is put.
    Spawn& body(bool kinematic = false, bool gravity = true) {
        return with<Rigidbody>([&](Rigidbody& r) {
            r.isKinematic = kinematic;
            r.useGravity = gravity;
        });
    }
    Spawn& probe() { return with<ContactProbe>(); }
    Spawn& scale(Vec3 s) {
        o_->transform().setLocalScale(s);
        return *this;
    }
    GameObject* live() {
        // Activation comes last: position, tag, scale and component fields are all set by now, so
        // physics first sees the finished object.
        o_->setActive(true);
        return o_;
    }

private:
    // Created by the world and destroyed through it; Spawn has no destructor, so the object
    // outlives the builder.
    GameObject* o_;
};

// The object must carry a ContactProbe, as there is no null check. The reference is good for as
// long as that component lives.
ContactProbe& probeOf(GameObject* o) { return *o->getComponent<ContactProbe>(); }

// Measures the straight-line distance, not each axis by itself, and a distance equal to the
// tolerance still passes.
bool near(Vec3 a, Vec3 b, float tolerance) { return (a - b).length() <= tolerance; }

std::string str(Vec3 v) { return describeVec(v); }

// GoogleTest builds a new fixture for each test, so no test sees another's objects. The engine
// must stay declared ahead of the two references, which are initialised from it.
struct Physics : ::testing::Test {
    TestEngine t{platformFixtures(), "physics"};
    World& w = t.engine().world();
    PhysicsWorld& phys = t.engine().physics();

    // The box is 1 high and centred at -0.5, which puts its top at y = 0; it reaches 20 to each
    // side of the origin.
    GameObject* ground() { return Spawn(w, "Ground", {0, -0.5f, 0}).box({40, 1, 40}).live(); }
    // Runs whole physics steps: at 60 frames per second, 50 steps take 60 frames.
    void steps(std::uint64_t n) {
        // Waits on the step counter rather than on a number of frames, since a frame of 1/60 s is
        // shorter than a step of 0.02 s and some frames run no step. The cap of n * 2 + 2 frames,
        // 12 for 5 steps, ends the wait if physics stalls. A failed ASSERT leaves this helper but
        // not the calling test.
        const std::uint64_t target = phys.stepCount() + n;
        ASSERT_TRUE(t.driver().stepUntil([&] { return phys.stepCount() >= target; }, n * 2 + 2));
    }
};

// --- bodies ---

TEST_F(Physics, BodiesFallAndComeToRestOnAStaticBox) {
    struct Case {
        const char* what;
        std::function<void(Spawn&)> shape;
        float restingY;  // of the body's object; the floor's top is at 0
    };
    // Each resting height is the distance from the object's origin to the bottom of its shape. The
    // box at scale 2 has a half height of 1 * 2 / 2 = 1. The sphere centred at -1 reaches down to
    // -1 - 0.5 = -1.5, so its origin rests at 1.5. The capsule rests on its half height of 1, not
    // on its radius of 0.3.
    const Case cases[] = {
        {"sphere", [](Spawn& s) { s.sphere(0.5f); }, 0.5f},
        {"box", [](Spawn& s) { s.box({1, 1, 1}); }, 0.5f},
        {"capsule", [](Spawn& s) { s.with<CapsuleCollider>([](CapsuleCollider& c) { c.radius = 0.3f; }); }, 1.0f},
        {"box at world scale 2", [](Spawn& s) { s.box({1, 1, 1}).scale({2, 2, 2}); }, 1.0f},
        {"sphere below the origin", [](Spawn& s) { s.with<SphereCollider>([](SphereCollider& c) { c.center = {0, -1, 0}; }); }, 1.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new engine for each case, so a body left over from the case before can't be in the
        // way.
        TestEngine fresh{platformFixtures(), "physics-fall"};
        World& fw = fresh.engine().world();
        Spawn(fw, "Ground", {0, -0.5f, 0}).box({40, 1, 40}).live();
        Spawn s(fw, "Body", {0, 4, 0});
        c.shape(s);
        // Upright: a body whose shape hangs below its origin would topple at the least asymmetry.
        GameObject* body = s.with<Rigidbody>([](Rigidbody& r) { r.freezeRotation = true; }).live();
        // A body whose origin drops 3.5 m, from 4 to 0.5, lands after about 0.85 s; the rest of
        // the 3 s lets it settle before its speed is checked.
        fresh.driver().advanceGame(3);
        Vec3 p = body->transform().position();
        EXPECT_NEAR(p.y, c.restingY, 0.05) << str(p);
        EXPECT_NEAR(p.x, 0, 1e-3);
        EXPECT_NEAR(p.z, 0, 1e-3);
        EXPECT_LT(body->getComponent<Rigidbody>()->velocity().length(), 0.05f);
    }
}

TEST_F(Physics, StepsFollowGameTime) {
    // A free fall's velocity counts the steps taken: g x 0.02 s per step, exactly.
    struct Case {
        double timeScale;
        double realSeconds;
        int steps;
    };
    // Steps are real seconds times the scale, divided by 0.02 s, with no step for a remainder.
    // Half speed for 2 s gives 1 game second, so 50 steps; scale 0.01 gives 0.04 s and 2 steps in
    // 4 s, but 0.01 s and no step in 1 s.
    const Case cases[] = {{1, 1, 50}, {0.5, 2, 50}, {0.01, 4, 2}, {0.01, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("time scale " + std::to_string(c.timeScale));
        TestEngine fresh{platformFixtures(), "physics-time"};
        // Nothing lies below the ball, so no contact can disturb the velocity that stands for the
        // step count.
        GameObject* ball = Spawn(fresh.engine().world(), "Ball", {0, 100, 0}).sphere(0.5f).body().live();
        fresh.engine().setTimeScale(c.timeScale);
        // Read after the spawn, so the difference covers the advance and nothing before it.
        const std::uint64_t before = fresh.engine().physics().stepCount();
        fresh.driver().advanceReal(c.realSeconds);
        EXPECT_EQ(fresh.engine().physics().stepCount() - before, std::uint64_t(c.steps));
        EXPECT_NEAR(ball->getComponent<Rigidbody>()->velocity().y, -9.81 * 0.02 * c.steps, 1e-3);
    }
}

TEST_F(Physics, ForcesChangeVelocityAsTheirModeSays) {
    // Force and Acceleration act over the next step, so velocity is unchanged right after the
    // call; Impulse and VelocityChange act at once. Force and Impulse divide by the mass, the
    // other two ignore it. In numbers: 10 / 2 * 0.02 = 0.1, 10 * 0.02 = 0.2, 10 / 2 = 5, and 10.
    struct Case {
        ForceMode mode;
        float afterCall;      // velocity x at once
        float afterOneStep;   // and after the next step
    };
    // Mass 2, push of 10 along x.
    const Case cases[] = {{ForceMode::Force, 0, 10.0f / 2 * 0.02f},
                          {ForceMode::Acceleration, 0, 10.0f * 0.02f},
                          {ForceMode::Impulse, 10.0f / 2, 10.0f / 2},
                          {ForceMode::VelocityChange, 10, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        TestEngine fresh{platformFixtures(), "physics-force"};
        GameObject* o = Spawn(fresh.engine().world(), "Puck", {}).sphere(0.5f).body(false, false).live();
        auto* rb = o->getComponent<Rigidbody>();
        rb->mass = 2;
        fresh.driver().step(2);  // the mass is applied at a step
        rb->addForce({10, 0, 0}, c.mode);
        EXPECT_NEAR(rb->velocity().x, c.afterCall, 1e-5);
        // One step past the current count, with up to 4 frames to reach it, because a single frame
        // may run no step.
        const std::uint64_t target = fresh.engine().physics().stepCount() + 1;
        fresh.driver().stepUntil([&] { return fresh.engine().physics().stepCount() >= target; }, 4);
        EXPECT_NEAR(rb->velocity().x, c.afterOneStep, 1e-5);
    }
}

TEST_F(Physics, DragTakesItsShareOfTheVelocityEachStep) {
    // Without gravity and with nothing to touch, drag is the one thing that changes the velocity.
    GameObject* o = Spawn(w, "Puck", {}).sphere(0.5f).body(false, false).live();
    auto* rb = o->getComponent<Rigidbody>();
    rb->drag = 5;
    rb->setVelocity({10, 0, 0});
    steps(1);
    // One step keeps 1 - 5 * 0.02 = 0.9 of the speed, so 10 becomes 9.
    EXPECT_NEAR(rb->velocity().x, 10 * (1 - 5 * 0.02), 1e-3);
}

TEST_F(Physics, TheSameInputsGiveTheSamePoses) {
    // The engine is local to the lambda, so each run starts from nothing and carries no state over
    // to the next.
    auto run = [](std::vector<Vec3>& out) {
        TestEngine e{platformFixtures(), "physics-determinism"};
        World& ew = e.engine().world();
        Spawn(ew, "Ground", {0, -0.5f, 0}).box({40, 1, 40}).live();
        for (int i = 0; i < 6; ++i) {
            // Starting heights 1.1 apart and small sideways shifts make the tilted crates fall
            // onto each other. A pile of many contacts shows up a difference in the order of
            // solving that one falling body would hide.
            GameObject* o = Spawn(ew, "Crate" + std::to_string(i), {0.3f * i, 1.0f + 1.1f * i, 0.1f * i}).box({1, 1, 1}).body().live();
            o->transform().setEulerAngles({10.0f * i, 20.0f * i, 0});
        }
        e.driver().advanceGame(2);
        for (int i = 0; i < 6; ++i) out.push_back(ew.find("Crate" + std::to_string(i))->transform().position());
    };
    std::vector<Vec3> first, second;
    run(first);
    run(second);
    // Must hold before the loop, which indexes both lists by the length of the first.
    ASSERT_EQ(first.size(), second.size());
    // Compared exactly, with no tolerance: the two runs must agree to the last bit.
    for (std::size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i], second[i]) << i;
}

TEST_F(Physics, CodeMovesDynamicBodiesAndStaticColliders) {
    ground();
    GameObject* ball = Spawn(w, "Ball", {0, 0.5f, 0}).sphere(0.5f).body().live();
    GameObject* wall = Spawn(w, "Wall", {5, 1, 0}).box({1, 2, 4}).live();
    // Runs some steps first, so both objects are already simulated when code moves them.
    steps(5);
    // Teleported by code: physics goes on from there instead of pulling it back.
    ball->transform().setPosition({-6, 0.5f, 3});
    wall->transform().setPosition({8, 1, 0});
    // The new poses have to survive several steps, which shows that physics took them over.
    steps(5);
    EXPECT_TRUE(near(ball->transform().position(), {-6, 0.5f, 3}, 0.05f)) << str(ball->transform().position());
    RaycastHit hit;
    ASSERT_TRUE(phys.raycast({0, 1, 0}, {1, 0, 0}, 100, hit));
    EXPECT_EQ(hit.collider->gameObject(), wall);
    // The moved wall's near face is at 8 - 0.5 = 7.5; a collider left at its old place would give
    // 4.5. The ball now stands at z = 3, clear of the ray.
    EXPECT_NEAR(hit.distance, 7.5f, 0.01f);
}

// --- contacts ---

TEST_F(Physics, KinematicCapsuleWalksThroughATriggerZone) {
    // Walking at 2 m/s for 4 s takes the player from x = -4 to about 4, in through one side of the
    // zone and out through the other.
    GameObject* player = Spawn(w, "Player", {-4, 1, 0}, "Player")
                             .with<CapsuleCollider>([](CapsuleCollider& c) { c.radius = 0.4f; c.height = 2; })
                             .body(true)
                             .with<Mover>([](Mover& m) { m.velocity = {2, 0, 0}; })
                             .probe()
                             .live();
    GameObject* zone = Spawn(w, "Zone", {0, 1, 0}, "Finish").box({2, 2, 2}, true).probe().live();
    std::map<std::uint64_t, float> xAtStep;
    // Keyed by the same step counter that the probe writes into its entries, so a message's step
    // can be turned into the player's position at that moment.
    t.engine().setFixedStepHook([&](double) { xAtStep[phys.stepCount()] = player->transform().position().x; });
    t.driver().advanceGame(4);

    for (GameObject* side : {zone, player}) {
        SCOPED_TRACE(side->name());
        const auto& heard = probeOf(side).heard;
        // An enter, at least one stay and an exit. As an ASSERT it also protects front() and
        // back() below from an empty list.
        ASSERT_GE(heard.size(), 3u);
        EXPECT_EQ(heard.front().what, "enter");
        EXPECT_EQ(heard.back().what, "exit");
        EXPECT_EQ(probeOf(side).count("enter"), 1);
        EXPECT_EQ(probeOf(side).count("exit"), 1);
        // A stay on every step in between, none missing, none doubled.
        for (std::size_t i = 1; i < heard.size(); ++i) EXPECT_EQ(heard[i].step, heard[i - 1].step + 1) << i;
        for (auto& e : heard) EXPECT_EQ(e.otherTag, side == zone ? "Player" : "Finish");
        // The volumes overlap while |x| < 1 + 0.4: entered and left at those edges.
        EXPECT_NEAR(xAtStep[heard.front().step], -1.4f, 0.06f);
        // The tolerance of 0.06 is one and a half steps of walking at 0.04 m, as the crossing is
        // noticed on a step and not at the exact edge.
        EXPECT_NEAR(xAtStep[heard.back().step], 1.4f, 0.06f);
    }
    // The pair is one event told to two objects, so neither side may hear a stay that the other
    // misses.
    EXPECT_EQ(probeOf(zone).count("stay"), probeOf(player).count("stay"));
}

TEST_F(Physics, WhichPairsReport) {
    // Two overlapping colliders; what the first one hears after a few steps.
    enum Kind { Static, StaticTrigger, Kinematic, KinematicTrigger, Dynamic, DynamicTrigger };
    struct Case {
        Kind a, b;
        const char* heard;  // "" nothing, "enter" a trigger pair, "hit" a collision
    };
    // The table follows two rules. A pair with a trigger reports when at least one side has a
    // Rigidbody, kinematic or not. A pair without a trigger reports when at least one side is
    // dynamic. Static here means a collider with no Rigidbody at all.
    const Case cases[] = {
        {Static, Static, ""},
        {Static, StaticTrigger, ""},
        {StaticTrigger, StaticTrigger, ""},
        {Kinematic, Static, ""},
        {Kinematic, Kinematic, ""},
        {StaticTrigger, Kinematic, "enter"},
        {StaticTrigger, Dynamic, "enter"},
        {KinematicTrigger, Static, "enter"},
        {DynamicTrigger, Kinematic, "enter"},
        {Dynamic, Static, "hit"},
        {Dynamic, Kinematic, "hit"},
        {Dynamic, Dynamic, "hit"},
    };
    auto make = [](World& cw, const char* name, Kind k, Vec3 at) {
        bool trigger = k == StaticTrigger || k == KinematicTrigger || k == DynamicTrigger;
        Spawn s(cw, name, at);
        s.box({1, 1, 1}, trigger).probe();
        if (k == Kinematic || k == KinematicTrigger) s.body(true);
        // Gravity is off so that the pair stays in place instead of falling during the test.
        if (k == Dynamic || k == DynamicTrigger) s.body(false, false);
        return s.live();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + " with " + std::to_string(c.b));
        TestEngine fresh{platformFixtures(), "physics-pairs"};
        World& cw = fresh.engine().world();
        GameObject* a = make(cw, "A", c.a, {0, 0, 0});
        // Unit boxes half a unit apart already overlap by 0.5 when they join the world, so no
        // movement is needed to start the contact.
        GameObject* b = make(cw, "B", c.b, {0.5f, 0, 0});
        fresh.driver().step(3);
        // Looks at the first message alone: stays may follow an enter, and how many depends on the
        // steps run.
        std::string heardA = probeOf(a).heard.empty() ? "" : probeOf(a).heard.front().what;
        std::string heardB = probeOf(b).heard.empty() ? "" : probeOf(b).heard.front().what;
        EXPECT_EQ(heardA, c.heard);
        EXPECT_EQ(heardB, c.heard) << "both sides hear the same";
    }
}

TEST_F(Physics, DynamicBodiesCollideAndSeparateOnBothSides) {
    GameObject* a = Spawn(w, "A", {-2, 0, 0}).sphere(0.5f).body(false, false).probe().live();
    GameObject* b = Spawn(w, "B", {2, 0, 0}).sphere(0.5f).body(false, false).probe().live();
    a->getComponent<Rigidbody>()->setVelocity({2, 0, 0});
    b->getComponent<Rigidbody>()->setVelocity({-2, 0, 0});
    // The surfaces start 3 apart and close at 4 m/s, so they meet after 0.75 s, about 45 of the
    // 120 frames allowed.
    ASSERT_TRUE(t.driver().stepUntil([&] { return probeOf(a).count("hit") && probeOf(b).count("hit"); }, 120));
    // These references point into the heard vectors, which can move their storage when they grow.
    // Read them before the engine steps again.
    const Collision& ca = probeOf(a).heard.front().collision;
    const Collision& cb = probeOf(b).heard.front().collision;
    EXPECT_EQ(ca.gameObject, b);
    EXPECT_EQ(cb.gameObject, a);
    EXPECT_EQ(ca.rigidbody, b->getComponent<Rigidbody>());
    EXPECT_TRUE(near(ca.normal, {-1, 0, 0}, 1e-3f)) << "out of the other, towards the receiver: " << str(ca.normal);
    EXPECT_TRUE(near(cb.normal, {1, 0, 0}, 1e-3f)) << str(cb.normal);
    EXPECT_TRUE(near(ca.point, {0, 0, 0}, 0.1f)) << str(ca.point);
    // The other body's velocity minus the receiver's, from before the impact: -2 - 2 = -4 for A,
    // and 2 - (-2) = 4 for B.
    EXPECT_TRUE(near(ca.relativeVelocity, {-4, 0, 0}, 1e-3f)) << "the approach: " << str(ca.relativeVelocity);
    EXPECT_TRUE(near(cb.relativeVelocity, {4, 0, 0}, 1e-3f)) << str(cb.relativeVelocity);

    // The impact has changed both velocities, so they are set again to make the balls part.
    a->getComponent<Rigidbody>()->setVelocity({-1, 0, 0});
    b->getComponent<Rigidbody>()->setVelocity({1, 0, 0});
    ASSERT_TRUE(t.driver().stepUntil([&] { return probeOf(a).count("unhit") && probeOf(b).count("unhit"); }, 120));
    // Extra frames after the exit give a repeated message time to appear before the counts are
    // checked.
    t.driver().step(30);
    for (GameObject* o : {a, b}) EXPECT_EQ(probeOf(o).count("hit"), 1) << o->name();
    for (GameObject* o : {a, b}) EXPECT_EQ(probeOf(o).count("unhit"), 1) << o->name();
}

TEST_F(Physics, MessagesReachTheBodysObjectFromAChildCollider) {
    ground();
    GameObject* body = Spawn(w, "Body", {0, 3, 0}).body().probe().live();
    // The sphere hangs below the body's origin, so without this the body could tip over and its
    // height would no longer be the one expected.
    body->getComponent<Rigidbody>()->freezeRotation = true;
    GameObject* foot = w.createObject("Foot", body);
    foot->transform().setLocalPosition({0, -1, 0});
    foot->addComponent<SphereCollider>();
    // Probes sit on the collider's own object and on the body's object, to show that both hear the
    // hit and each hears it once.
    foot->addComponent(makeComponent<ContactProbe>());
    ASSERT_EQ(foot->getComponent<SphereCollider>()->attachedRigidbody(), body->getComponent<Rigidbody>());
    t.driver().advanceGame(2);
    // The foot's centre is 1 below the body and its bottom another 0.5 below that, so the body
    // rests at 1.5.
    EXPECT_NEAR(body->transform().position().y, 1.5f, 0.05f);
    EXPECT_EQ(probeOf(body).count("hit"), 1);
    EXPECT_EQ(probeOf(foot).count("hit"), 1);
    // The message names what was touched, not the body's own foot. at() throws on an empty list
    // where an index would read out of bounds.
    EXPECT_EQ(probeOf(body).heard.at(0).other, "Ground");
}

TEST_F(Physics, LeavingTheWorldWhileOverlappingEndsThePairForTheOtherSide) {
    enum Who { ZoneSide, PlayerSide };
    struct Case {
        const char* what;
        Who actor;
        std::function<void(GameObject*)> act;
        bool actorHearsExit;  // its other live components still hear it
    };
    // Disabling one component leaves the actor's probe live, so it hears the exit too;
    // deactivating or destroying the object silences the probe. With the player's Rigidbody
    // disabled the colliders still overlap, but a trigger and a collider without a body are not a
    // reporting pair, so that ends it as well.
    const Case cases[] = {
        {"zone collider disabled", ZoneSide, [](GameObject* o) { o->getComponent<BoxCollider>()->setEnabled(false); }, true},
        {"zone deactivated", ZoneSide, [](GameObject* o) { o->setActive(false); }, false},
        {"zone destroyed", ZoneSide, [](GameObject* o) { world().destroy(o); }, false},
        {"player collider disabled", PlayerSide, [](GameObject* o) { o->getComponent<CapsuleCollider>()->setEnabled(false); }, true},
        {"player's body disabled", PlayerSide, [](GameObject* o) { o->getComponent<Rigidbody>()->setEnabled(false); }, true},
        {"player destroyed", PlayerSide, [](GameObject* o) { world().destroy(o); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestEngine fresh{platformFixtures(), "physics-leave"};
        World& cw = fresh.engine().world();
        // Zone and player share a position, so they overlap from the first step and neither has to
        // move.
        GameObject* zone = Spawn(cw, "Zone", {0, 1, 0}, "Finish").box({2, 2, 2}, true).probe().live();
        GameObject* player = Spawn(cw, "Player", {0, 1, 0}, "Player")
                                 .with<CapsuleCollider>([](CapsuleCollider& k) { k.radius = 0.4f; })
                                 .body(true)
                                 .probe()
                                 .live();
        fresh.driver().step(4);
        ASSERT_EQ(probeOf(zone).count("enter"), 1);
        GameObject* actor = c.actor == ZoneSide ? zone : player;
        GameObject* other = c.actor == ZoneSide ? player : zone;
        // Both probes are looked up before the act, while the two objects are certain to exist.
        ContactProbe& otherProbe = probeOf(other);
        ContactProbe& actorProbe = probeOf(actor);
        // Tells afterwards whether the actor still exists; its probe may be read only if it does.
        // The other side is never destroyed here.
        Ref<GameObject> actorRef = actor;
        c.act(actor);
        fresh.driver().step(6);
        EXPECT_EQ(otherProbe.count("exit"), 1);
        EXPECT_EQ(otherProbe.heard.back().what, "exit") << "nothing after the exit";
        if (actorRef) {
            EXPECT_EQ(actorProbe.count("exit"), c.actorHearsExit ? 1 : 0);
        }
    }
}

TEST_F(Physics, CallbacksMayTearDownWhatIsBeingReported) {
    // Three balls enter a zone in the same step; the zone's first enter does something drastic.
    // Whatever it does, nothing crashes and every side's messages stay well formed: per other
    // collider an enter, stays, and one exit; and whoever is still there at the end heard every
    // pair end (an object being destroyed hears nothing more).
    struct Case {
        const char* what;
        std::function<void(GameObject* zone, Collider& other)> act;
    };
    const Case cases[] = {
        {"destroy the other", [](GameObject*, Collider& o) { world().destroy(o.gameObject()); }},
        {"disable the other's collider", [](GameObject*, Collider& o) { o.setEnabled(false); }},
        {"deactivate the other", [](GameObject*, Collider& o) { o.gameObject()->setActive(false); }},
        {"disable own collider", [](GameObject* z, Collider&) { z->getComponent<BoxCollider>()->setEnabled(false); }},
        {"destroy self", [](GameObject* z, Collider&) { world().destroy(z); }},
        {"destroy every ball", [](GameObject*, Collider&) {
             for (auto* b : world().findAllWithTag("Ball")) world().destroy(b);
         }},
        {"add a collider", [](GameObject* z, Collider&) { z->addComponent<SphereCollider>()->center = {0, -50, 0}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestEngine fresh{platformFixtures(), "physics-teardown"};
        World& cw = fresh.engine().world();
        // The zone's top is at 0.5 and the balls' lowest points start at 0.7. All three fall the
        // same 0.2 m, so their enters come in one step, and the action on the first happens while
        // the others are being reported.
        GameObject* zone = Spawn(cw, "Zone", {0, 0, 0}).box({6, 1, 6}, true).probe().live();
        std::vector<Ref<GameObject>> balls;
        for (int i = 0; i < 3; ++i)
            balls.push_back(Spawn(cw, "Ball" + std::to_string(i), {-2.0f + 2 * i, 1.2f, 0}, "Ball").sphere(0.5f).body().probe().live());
        // Limits the action to the zone's first enter; the later ones are recorded without acting.
        bool done = false;
        probeOf(zone).onEnter = [&](Collider& other) {
            if (!done) c.act(zone, other);
            done = true;
        };
        // The probes hold pointers to these vectors. A std::map keeps its elements in place as
        // keys are added, so the pointers stay good; a container that moves its elements would
        // break them.
        std::map<std::string, std::vector<ContactProbe::Entry>> kept;  // the probes may be destroyed
        // Held as Ref so that the check at the end can tell which objects are still there.
        std::map<std::string, Ref<GameObject>> objects{{"Zone", zone}};
        for (auto& b : balls) objects[b->name()] = b;
        for (auto& [name, o] : objects) probeOf(o.get()).sink = &kept[name];
        // The balls must drop 2.2 m, from 1.2 to -1, to clear the zone's underside at -0.5. That
        // takes about 0.7 s of the 1.5 s that 90 frames give.
        fresh.driver().step(90);
        ASSERT_TRUE(done);
        for (auto& [object, heard] : kept) {
            std::map<const Collider*, std::string> state;  // per other collider: "" or "in"
            for (auto& e : heard) {
                // A collider seen for the first time gets an empty string here, which already
                // means "not inside".
                std::string& s = state[e.otherCollider];
                if (e.what == "enter") {
                    EXPECT_EQ(s, "") << object << " enter twice from " << e.other;
                    s = "in";
                } else if (e.what == "stay") {
                    EXPECT_EQ(s, "in") << "stay without enter from " << e.other;
                } else if (e.what == "exit") {
                    EXPECT_EQ(s, "in") << "exit without enter from " << e.other;
                    s = "";
                }
            }
            // The balls have fallen through or are gone: every pair has ended.
            if (!objects[object]) continue;
            for (auto& [other, s] : state) EXPECT_EQ(s, "") << object << " never heard the exit";
        }
        // Guards against a run in which nothing was heard and the checks above passed on empty
        // lists.
        EXPECT_GE(kept["Zone"].size(), 1u);
    }
}

// --- queries ---

TEST_F(Physics, RaycastMeetsTheNearestAndTriggersOnlyWhenAsked) {
    Spawn(w, "Zone", {3, 0, 0}).box({1, 1, 1}, true).live();
    Spawn(w, "Wall", {6, 0, 0}).box({1, 1, 1}).live();
    // A body of two parts: a sphere on its object and a box on a child.
    GameObject* body = Spawn(w, "Body", {14, 0, 0}).sphere(0.5f).body(false, false).live();
    GameObject* nose = w.createObject("Nose", body);
    nose->transform().setLocalPosition({1.5f, 0, 0});
    nose->addComponent<BoxCollider>()->size = {0.5f, 0.5f, 0.5f};
    // No frame has run since the objects were built, so their poses are brought into physics
    // before the first query.
    phys.syncTransforms();
    struct Case {
        Vec3 origin, direction;
        float maxDistance;
        bool triggers;
        const char* hit;  // null: nothing
        float distance;
        Vec3 normal;
    };
    // Distances run to the near face: 3 - 0.5 = 2.5 for the zone and 6 - 0.5 = 5.5 for the wall,
    // which a limit of 5 doesn't reach. The nose's centre is at 14 + 1.5 = 15.5 and its far face
    // at 15.75, so a ray from 20 travels 4.25. A direction of zero length meets nothing.
    const Case cases[] = {
        {{0, 0, 0}, {1, 0, 0}, 100, false, "Wall", 5.5f, {-1, 0, 0}},
        {{0, 0, 0}, {1, 0, 0}, 100, true, "Zone", 2.5f, {-1, 0, 0}},
        {{0, 0, 0}, {2, 0, 0}, 100, false, "Wall", 5.5f, {-1, 0, 0}},  // the direction needn't be a unit
        {{0, 0, 0}, {1, 0, 0}, 5, false, nullptr, 0, {}},
        {{0, 0, 0}, {-1, 0, 0}, 100, true, nullptr, 0, {}},
        {{0, 0, 0}, {0, 0, 0}, 100, true, nullptr, 0, {}},
        {{20, 0, 0}, {-1, 0, 0}, 100, false, "Nose", 4.25f, {1, 0, 0}},
        {{14, 5, 0}, {0, -1, 0}, 100, false, "Body", 4.5f, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(str(c.origin) + " towards " + str(c.direction));
        RaycastHit hit;
        bool got = phys.raycast(c.origin, c.direction, c.maxDistance, hit, c.triggers);
        ASSERT_EQ(got, c.hit != nullptr);
        // Without a hit there is no collider to read, and a zero direction would make the point
        // check below divide by zero.
        if (!got) continue;
        // The hit names the object of the collider that was struck, so the child box answers as
        // "Nose" and not as the body it belongs to.
        EXPECT_EQ(hit.collider->gameObject()->name(), c.hit);
        EXPECT_NEAR(hit.distance, c.distance, 0.01f);
        EXPECT_TRUE(near(hit.normal, c.normal, 1e-3f)) << str(hit.normal);
        // The distance is in world units whatever the direction's length. For {2, 0, 0} the factor
        // is 5.5 / 2 = 2.75, which leads back to x = 5.5.
        EXPECT_TRUE(near(hit.point, c.origin + c.direction * (c.distance / c.direction.length()), 0.01f)) << str(hit.point);
    }
}

TEST_F(Physics, OverlapSphereListsEveryTouchingColliderOnce) {
    Spawn(w, "Floor", {0, 0, 0}).box({1, 1, 1}).live();
    GameObject* body = Spawn(w, "Ball", {2, 0, 0}).sphere(0.5f).body(false, false).live();
    // The hat sits at the ball's centre and shares its body, yet is listed as a collider of its
    // own. Its near face at 1.9 is inside the radius of 2.
    w.createObject("Hat", body)->addComponent<BoxCollider>()->size = {0.2f, 0.2f, 0.2f};
    Spawn(w, "Zone", {-2, 0, 0}).box({1, 1, 1}, true).live();
    Spawn(w, "Far", {10, 0, 0}).box({1, 1, 1}).live();
    auto names = [](const std::vector<Collider*>& found) {
        std::vector<std::string> out;
        for (Collider* c : found) out.push_back(c->gameObject()->name());
        return out;
    };
    using Names = std::vector<std::string>;
    // The lists are compared in order, and the expected order is that in which the objects were
    // created.
    EXPECT_EQ(names(phys.overlapSphere({0, 0, 0}, 2)), (Names{"Floor", "Ball", "Hat"}));
    EXPECT_EQ(names(phys.overlapSphere({0, 0, 0}, 2, true)), (Names{"Floor", "Ball", "Hat", "Zone"}));
    // The query sphere lies wholly inside the floor's box, without reaching its surface, and still
    // counts as touching it.
    EXPECT_EQ(names(phys.overlapSphere({0, 0, 0}, 0.4f)), (Names{"Floor"}));
    EXPECT_EQ(names(phys.overlapSphere({5, 5, 5}, 1)), (Names{}));
}

// --- bad data ---

TEST_F(Physics, BadColliderDataIsLoggedAndLeftOutUntilFixed) {
    // Each case adds a collider with one bad field, names the text the log must contain, and
    // repairs that same field.
    struct Case {
        std::function<Collider*(GameObject*)> add;
        const char* logged;
        std::function<void(Collider*)> fix;
    };
    const Case cases[] = {
        {[](GameObject* o) { auto* b = o->addComponent<BoxCollider>(); b->size = {-1, 1, 1}; return b; },
         "BoxCollider on 'Holder/Crate': size (-1, 1, 1) has a negative component",
         [](Collider* c) { static_cast<BoxCollider*>(c)->size = {1, 1, 1}; }},
        {[](GameObject* o) { auto* s = o->addComponent<SphereCollider>(); s->radius = -0.5f; return s; },
         "SphereCollider on 'Holder/Crate': radius -0.5",
         [](Collider* c) { static_cast<SphereCollider*>(c)->radius = 0.5f; }},
        {[](GameObject* o) { auto* k = o->addComponent<CapsuleCollider>(); k->direction = 3; return k; },
         "CapsuleCollider on 'Holder/Crate': direction 3 is not an axis",
         [](Collider* c) { static_cast<CapsuleCollider*>(c)->direction = 1; }},
        {[](GameObject* o) { auto* b = o->addComponent<BoxCollider>(); b->center = {NAN, 0, 0}; return b; },
         "BoxCollider on 'Holder/Crate': center (nan, 0, 0) is not finite",
         [](Collider* c) { c->center = {}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logged);
        TestEngine fresh{platformFixtures(), "physics-bad"};
        World& cw = fresh.engine().world();
        // The crate has a parent so that the log can be seen to give the whole path,
        // "Holder/Crate".
        GameObject* crate = cw.createObject("Crate", cw.createObject("Holder"));
        Collider* col = c.add(crate);
        // The bad field is found when transforms are synced, without a physics step.
        fresh.engine().physics().syncTransforms();
        ASSERT_EQ(fresh.errors.size(), 1u);
        EXPECT_NE(fresh.errors[0].find(c.logged), std::string::npos) << fresh.errors[0];
        EXPECT_NE(fresh.errors[0].find("left out of physics"), std::string::npos);
        EXPECT_FALSE(col->inPhysicsWorld());
        RaycastHit hit;
        // The ray goes straight down through the crate's position, so it misses only because the
        // collider isn't in the physics world. The same ray hits once the field is repaired.
        EXPECT_FALSE(fresh.engine().physics().raycast({0, 5, 0}, {0, -1, 0}, 10, hit));
        fresh.driver().step(5);
        EXPECT_EQ(fresh.errors.size(), 1u) << "logged once, not every step";
        c.fix(col);
        // Writing the field is all the repair takes; physics looks at the collider again on its
        // own within these frames.
        fresh.driver().step(2);
        EXPECT_TRUE(col->inPhysicsWorld());
        EXPECT_TRUE(fresh.engine().physics().raycast({0, 5, 0}, {0, -1, 0}, 10, hit));
    }
}

TEST_F(Physics, ABodyWithoutAPositiveMassIsLoggedOnceAndWeighsOne) {
    struct Case {
        float mass;
        const char* logged;
    };
    for (const Case& c : {Case{-2, "Rigidbody on 'Rock': mass -2 is not a positive number"},
                          Case{0, "Rigidbody on 'Rock': mass 0 is not a positive number"},
                          Case{NAN, "Rigidbody on 'Rock': mass nan is not a positive number"}}) {
        SCOPED_TRACE(c.logged);
        TestEngine fresh{platformFixtures(), "physics-mass"};
        GameObject* o = Spawn(fresh.engine().world(), "Rock", {0, 50, 0}).sphere(0.5f).body(false, false).live();
        auto* rb = o->getComponent<Rigidbody>();
        // Set while the body is already live, so the bad value has to be caught by the steps that
        // follow.
        rb->mass = c.mass;
        fresh.driver().step(10);
        // Ten frames run several steps, yet the complaint appears once.
        ASSERT_EQ(fresh.errors.size(), 1u);
        EXPECT_NE(fresh.errors[0].find(c.logged), std::string::npos) << fresh.errors[0];
        rb->addForce({3, 0, 0}, ForceMode::Impulse);
        // An impulse of 3 gives a velocity of 3 / 1 = 3, which shows that a mass of 1 is in use in
        // place of the bad one.
        EXPECT_NEAR(rb->velocity().x, 3, 1e-5);
    }
}

// --- scenes ---

TEST_F(Physics, ScenesDeclareBodiesAndColliders) {
    // Opening may fail without logging anything, so the message checks for an empty list before
    // reading the first error.
    ASSERT_TRUE(t.engine().scenes().openNow("PhysicsDrop")) << (t.errors.empty() ? "" : t.errors[0]);
    GameObject* ball = w.find("Ball");
    ASSERT_NE(ball, nullptr);
    EXPECT_EQ(ball->getComponent<Rigidbody>()->mass, 3);
    EXPECT_EQ(w.find("Post")->getComponent<CapsuleCollider>()->direction, 2);
    t.driver().advanceGame(3);
    EXPECT_NEAR(ball->transform().position().y, 1.0f, 0.05f) << "radius 0.5 at scale 2";
    auto names = [](const std::vector<Collider*>& found) {
        std::vector<std::string> out;
        for (Collider* c : found) out.push_back(c->gameObject()->name());
        return out;
    };
    using Names = std::vector<std::string>;
    // The ball must have come to rest around y = 1 for this small sphere to find it, so this comes
    // after the advance.
    EXPECT_EQ(names(phys.overlapSphere({0, 1, 0}, 0.1f, true)), (Names{"Ball", "Goal"}));
    EXPECT_EQ(names(phys.overlapSphere({3, 1, 0}, 0.1f)), (Names{"Post"}));
    // GoogleTest evaluates the streamed message only on failure, when the list holds at least one
    // error, so reading the first is in bounds.
    EXPECT_TRUE(t.errors.empty()) << t.errors[0];
}

}  // namespace

namespace {

// Per-axis freezes: a frozen axis neither falls nor takes a push; the others do.
TEST(PhysicsFreezes, AFrozenAxisTakesNoMotionAndTheOthersStillDo) {
    TestEngine t{platformFixtures(), "freezes"};
    World& w = t.engine().world();
    GameObject* o = w.createObject("Crate");
    // Inactive while the fields are set, so the body joins physics with its freezes already in
    // place and doesn't fall for a step first.
    o->setActive(false);
    o->transform().setPosition({0, 5, 0});
    auto* body = o->addComponent<Rigidbody>();
    body->freezePositionY = true;
    body->freezePositionX = true;
    body->freezeRotationZ = true;
    o->addComponent<SphereCollider>()->radius = 0.5f;
    o->setActive(true);
    t.driver().step();
    // Pushes all three axes alike, so that any difference between them comes from the freezes.
    body->addForce({10, 10, 10}, ForceMode::VelocityChange);
    body->setAngularVelocity({1, 1, 1});
    // The condition is never true, so all 30 frames run, half a second in all.
    t.driver().stepUntil([] { return false; }, 30);
    const Vec3 p = o->transform().position();
    EXPECT_FLOAT_EQ(p.x, 0);
    EXPECT_FLOAT_EQ(p.y, 5);  // no fall either
    // At 10 m/s for half a second the free axis covers about 5 m; 4 leaves room for the uneven fit
    // of steps to frames.
    EXPECT_GT(p.z, 4);
    EXPECT_EQ(body->velocity().x, 0);
    EXPECT_EQ(body->angularVelocity().z, 0);
    EXPECT_GT(body->angularVelocity().y, 0.5f);
    // Freed, it falls.
    body->freezePositionY = false;
    t.driver().stepUntil([] { return false; }, 30);
    // Half a second of falling is about 1.2 m, from 5 to near 3.8. It also shows that the earlier
    // upward push wasn't kept while the axis was frozen, as that would have sent the crate up.
    EXPECT_LT(o->transform().position().y, 4.5f);
}

}  // namespace
