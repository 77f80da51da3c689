// Animation state machines: parameters, transitions by condition, "Any" and exit time, state
// listeners, controller swap, layers, and controllers with bad data.
#include <gtest/gtest.h>

#include <functional>

#include "platform/animation/Animator.h"
#include "platform/widgets/Button.h"
#include "support/TestEngine.h"

using namespace engine;
using testing_support::platformFixtures;
using testing_support::TestEngine;

namespace {

// Writes down every state change its Animator tells it of: "exit Idle>Walk", "enter >Idle".
class StateJournal : public Component, public AnimatorStateListener {
    // The Animated scene carries one of these on Hero, since SetUp only looks it up there and
    // never adds it.
    TRELLIS_CLASS(StateJournal)
public:
    std::vector<std::string> entries;
    void onAnimatorStateEnter(const AnimatorStateChange& c) override { note("enter", c); }
    void onAnimatorStateExit(const AnimatorStateChange& c) override { note("exit", c); }

private:
    // Layer 0 gets no tag, while a higher layer is named, so layer 1 entering Empty from nothing
    // gives "enter L1 >Empty". An empty name before ">" marks a first entry, and an empty name
    // after it marks a layer that leaves its state without going to another.
    void note(const char* what, const AnimatorStateChange& c) {
        entries.push_back(std::string(what) + (c.layer ? " L" + std::to_string(c.layer) + " " : " ") +
                          std::string(c.from) + ">" + std::string(c.to));
    }
};

}  // namespace

TRELLIS_REGISTER(StateJournal)
void StateJournal::bind(ClassBuilder<StateJournal>&) {}

namespace {

using Strings = std::vector<std::string>;

// Each test gets a new engine with the Animated scene open and no frame stepped yet. The first
// d.step() is therefore the update in which the default states are entered.
struct Animators : ::testing::Test {
    // Must stay the first member: d and w are references taken from it, and members are
    // initialised in the order they are declared.
    TestEngine t{platformFixtures(), "animator"};
    HeadlessDriver& d = t.driver();
    World& w = t.engine().world();
    // Both pointers are looked up in the scene by SetUp and aren't owned by the fixture.
    Animator* hero = nullptr;
    StateJournal* journal = nullptr;

    // The ASSERTs end a test here if the scene or its controller didn't load, so no body runs on a
    // null hero->controller().
    void SetUp() override {
        ASSERT_TRUE(t.engine().scenes().openNow("Animated")) << (t.errors.empty() ? "" : t.errors.front());
        hero = w.find("Hero")->getComponent<Animator>();
        journal = w.find("Hero")->getComponent<StateJournal>();
        ASSERT_NE(hero->controller(), nullptr);
    }
    // Gives null when the file can't be loaded, which the test of bad data relies on.
    AnimatorController* controller(const char* name) { return t.engine().resources().load<AnimatorController>(name); }
    // Errors logged since the last call.
    Strings takeErrors() { return std::exchange(t.errors, {}); }
};

// Follows one trigger from being set to being used up, then the two ways a trigger can wait: until
// its other condition holds, or until it is reset.
TEST_F(Animators, ATriggerFiresItsTransitionOnceAndIsConsumed) {
    d.step();
    EXPECT_EQ(hero->currentStateName(), "Idle");
    // Pressed through the scene: the button's action sets the trigger.
    ASSERT_TRUE(w.find("JumpButton")->getComponent<Button>()->press());
    // getBool reads triggers too, which is how the tests see whether one is still pending.
    EXPECT_TRUE(hero->getBool("Jump"));
    d.step();
    EXPECT_EQ(hero->currentStateName(), "Jump");
    EXPECT_FALSE(hero->getBool("Jump")) << "consumed by the transition it fired";
    // Frames last 1/60 s, so 30 of them make 0.5 s, counted from the frame that entered Jump.
    d.step(30);  // 0.5 s: the exit time of Jump
    EXPECT_EQ(hero->currentStateName(), "Idle");
    // A trigger still set would start a second jump within these frames.
    d.step(5);
    EXPECT_EQ(hero->currentStateName(), "Idle") << "one trigger, one jump";

    // A trigger no transition can take yet stays set until one can, or until it is reset.
    hero->setBool("Grounded", false);
    // With Grounded false the jump can't be taken. Three frames pass to show that waiting doesn't
    // drop the trigger.
    hero->setTrigger("Jump");
    d.step(3);
    EXPECT_EQ(hero->currentStateName(), "Idle");
    hero->setBool("Grounded", true);
    d.step();
    EXPECT_EQ(hero->currentStateName(), "Jump");
    d.step(30);
    hero->setBool("Grounded", false);
    hero->setTrigger("Jump");
    // The reset comes before Grounded turns true, so at the next step the missing trigger is all
    // that keeps the hero in Idle.
    hero->resetTrigger("Jump");
    hero->setBool("Grounded", true);
    d.step();
    EXPECT_EQ(hero->currentStateName(), "Idle");
    EXPECT_TRUE(t.errors.empty()) << t.errors.front();
}

// Runs one machine through a table of parameter changes, one frame per row, and checks the state
// after each.
TEST_F(Animators, FloatIntAndBoolConditionsPickTheStateAndOnlyAFramesLastValueCounts) {
    struct Step {
        std::function<void(Animator&)> set;
        const char* expected;
    };
    // The rows depend on their order, because state and parameters carry over. Speed 1 is expected
    // to give Walk when coming from Run, and Mode 4 is what ends the Dance begun two rows earlier.
    const Step steps[] = {
        {[](Animator& a) { a.setFloat("Speed", 0.05f); }, "Idle"},
        {[](Animator& a) { a.setFloat("Speed", 0.2f); }, "Walk"},
        {[](Animator& a) { a.setFloat("Speed", 3); }, "Run"},
        {[](Animator& a) { a.setFloat("Speed", 1); }, "Walk"},
        {[](Animator& a) { a.setFloat("Speed", 0); }, "Idle"},
        // Set twice in one frame, the machine only sees the second value.
        {[](Animator& a) {
             // A machine that reacted to each call would leave Idle on the 5. Conditions are
             // tested in the update, when only the 0 is left.
             a.setFloat("Speed", 5);
             a.setFloat("Speed", 0);
         },
         "Idle"},
        {[](Animator& a) {
             a.setInteger("Mode", 0);
             a.setInteger("Mode", 3);
         },
         "Dance"},
        {[](Animator& a) { a.setInteger("Mode", 3); }, "Dance"},
        {[](Animator& a) { a.setInteger("Mode", 4); }, "Idle"},
        {[](Animator& a) {
             // Grounded is false when the trigger is set, so the hero stays in Idle.
             a.setBool("Grounded", false);
             a.setTrigger("Jump");
         },
         "Idle"},
    };
    d.step();
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        steps[i].set(*hero);
        d.step();
        EXPECT_EQ(hero->currentStateName(), steps[i].expected) << "step " << i;
    }
    // Unlike a trigger, a number stays as it was set after a transition has used it.
    EXPECT_EQ(hero->getInteger("Mode"), 4);
    EXPECT_FLOAT_EQ(hero->getFloat("Speed"), 0);
}

// Hit is entered from Run and then from itself, which shows that the Any transition isn't skipped
// when its target is already the current state.
TEST_F(Animators, AnAnyStateTransitionLeavesEveryStateAndReentersItsOwn) {
    d.step();
    hero->setFloat("Speed", 3);
    // Two frames leave room for a route through another state; only arriving in Run matters here.
    d.step(2);
    ASSERT_EQ(hero->currentStateName(), "Run");
    // Drops the entries of starting up and of reaching Run, so the list below holds the two hits
    // alone.
    journal->entries.clear();
    hero->setTrigger("Hit");
    d.step();
    EXPECT_EQ(hero->currentStateName(), "Hit");
    // Six frames are 0.1 s, short of the 0.25 s after which Hit ends, so the second trigger finds
    // the hero still in Hit.
    d.step(6);
    hero->setTrigger("Hit");  // hit again while reeling: the reaction starts over
    d.step();
    EXPECT_EQ(hero->currentStateName(), "Hit");
    // The name alone can't tell a restart from staying put. A time of exactly 0 can, and it shows
    // that the entering frame adds nothing.
    EXPECT_EQ(hero->currentStateTime(), 0);
    EXPECT_EQ(journal->entries, (Strings{"exit Run>Hit", "enter Run>Hit", "exit Hit>Hit", "enter Hit>Hit"}));
    // Without this the speed of 3 would still be set when Hit ends, and the hero needn't settle in
    // Idle.
    hero->setFloat("Speed", 0);
    d.step(15);  // 0.25 s
    EXPECT_EQ(hero->currentStateName(), "Idle");
}

// Checks the exact frame in which Jump ends, for several time scales and Animator speeds.
TEST_F(Animators, ExitTimeCountsGameSecondsInTheStateTimesSpeed) {
    struct Case {
        double timeScale;
        float speed;
        int framesToExit;  // after the frame that entered Jump
    };
    // Jump lasts 0.5 s, or 30 frames, divided by time scale times speed: at scale 0.5 that is 30 /
    // 0.5 = 60 frames, at speed 2 it is 30 / 2 = 15.
    const Case cases[] = {{1, 1, 30}, {0.5, 1, 60}, {1, 2, 15}, {1, 0.5f, 60}};
    for (const Case& c : cases) {
        t.engine().setTimeScale(c.timeScale);
        hero->speed = c.speed;
        // Puts each case at the same start, and in the first case it runs before any update has
        // happened.
        hero->play("Idle");
        hero->setTrigger("Jump");
        d.step();
        ASSERT_EQ(hero->currentStateName(), "Jump");
        // Stops one frame short, so that leaving too early fails here and leaving too late fails
        // after the next step.
        d.step(static_cast<std::uint64_t>(c.framesToExit - 1));
        EXPECT_EQ(hero->currentStateName(), "Jump") << c.timeScale << " x " << c.speed;
        d.step();
        EXPECT_EQ(hero->currentStateName(), "Idle") << c.timeScale << " x " << c.speed;
    }
}

// Three journals listen: one on Hero, one on another object and one on Hero but disabled. Only the
// first may be told.
TEST_F(Animators, ListenersOnTheObjectHearExitThenEnterAndTheFirstEntryAtTheFirstUpdate) {
    EXPECT_TRUE(journal->entries.empty()) << "nothing is entered before the first update";
    GameObject* other = w.createObject("Bystander");
    auto* bystander = other->addComponent<StateJournal>();
    auto* sleeper = w.find("Hero")->addComponent<StateJournal>();
    sleeper->setEnabled(false);
    d.step();
    // The journal is read without another step, so play() has to tell its listeners before it
    // returns.
    hero->play("Walk");
    EXPECT_EQ(journal->entries, (Strings{"enter >Idle", "enter L1 >Empty", "exit Idle>Walk", "enter Idle>Walk"}));
    EXPECT_TRUE(bystander->entries.empty()) << "only listeners on the Animator's object";
    EXPECT_TRUE(sleeper->entries.empty()) << "a disabled listener isn't told";
}

// Switching the object off and on must drop both the state and the parameters that were set.
TEST_F(Animators, ReenablingStartsAfreshAtTheDefaults) {
    d.step();
    hero->setFloat("Speed", 1);
    d.step();
    ASSERT_EQ(hero->currentStateName(), "Walk");
    GameObject* o = w.find("Hero");
    o->setActive(false);
    // No frame runs between this and the checks: Idle and the default Speed can be read at once,
    // while the entries are announced only in the next update.
    o->setActive(true);
    EXPECT_EQ(hero->currentStateName(), "Idle");
    EXPECT_FLOAT_EQ(hero->getFloat("Speed"), 0);
    journal->entries.clear();
    d.step();
    EXPECT_EQ(journal->entries, (Strings{"enter >Idle", "enter L1 >Empty"}));
}

// Covers what survives a change of controller, in which order listeners hear of it, and what is
// left once the controller is null.
TEST_F(Animators, ASwappedControllerKeepsParametersOfTheSameNameAndType) {
    d.step();
    hero->setFloat("Speed", 0.5f);
    hero->setBool("Grounded", false);
    d.step();
    ASSERT_EQ(hero->currentStateName(), "Walk");
    journal->entries.clear();

    hero->setController(controller("Rider"));
    // The old states are left during the call itself, on both layers and towards no state.
    // Entering the new one waits for the next update.
    EXPECT_EQ(journal->entries, (Strings{"exit Walk>", "exit L1 Empty>"}));
    // The new default state is already readable here, although no listener has been told of it
    // yet.
    EXPECT_EQ(hero->currentStateName(), "Seated");
    EXPECT_EQ(hero->layerCount(), 1);
    EXPECT_FLOAT_EQ(hero->getFloat("Speed"), 0.5f) << "Float in both: kept";
    EXPECT_EQ(hero->getInteger("Grounded"), 7) << "Bool before, Int now: the new default";
    EXPECT_TRUE(t.errors.empty());
    d.step();
    EXPECT_EQ(hero->currentStateName(), "Riding") << "the kept speed drives the new machine";
    // One step both enters Seated and moves on to Riding, so a first entry and a transition can
    // share a frame.
    EXPECT_EQ(journal->entries, (Strings{"exit Walk>", "exit L1 Empty>", "enter >Seated", "exit Seated>Riding",
                                         "enter Seated>Riding"}));

    hero->setController(nullptr);
    d.step();
    EXPECT_EQ(hero->currentStateName(), "");
    hero->setFloat("Speed", 1);
    hero->setTrigger("Jump");
    // Two calls were made, setFloat and setTrigger, yet they share a single message.
    ASSERT_EQ(takeErrors().size(), 1u) << "no controller: reported once";
}

// Covers looking layers up, the limits on weights, and two layers answering to the same
// parameters.
TEST_F(Animators, LayersKeepTheirOwnStateAndWeight) {
    ASSERT_EQ(hero->layerCount(), 2);
    EXPECT_EQ(hero->layerIndex("Upper"), 1);
    // An unknown layer name gives -1 and logs nothing, as the empty error list further down
    // confirms.
    EXPECT_EQ(hero->layerIndex("Lower"), -1);
    EXPECT_FLOAT_EQ(hero->layerWeight(0), 1);
    EXPECT_FLOAT_EQ(hero->layerWeight(1), 0.5f);
    // Pairs of the weight set and the weight read back: values are held to 0..1, so 2 reads as 1
    // and -1 as 0, without an error.
    const std::pair<float, float> weights[] = {{0.25f, 0.25f}, {2, 1}, {-1, 0}};
    for (auto [set, read] : weights) {
        hero->setLayerWeight(1, set);
        EXPECT_FLOAT_EQ(hero->layerWeight(1), read) << set;
    }
    EXPECT_TRUE(t.errors.empty());
    // Both calls are refused with a message each, and the messages are checked in the order of the
    // calls.
    hero->setLayerWeight(0, 0.3f);
    hero->setLayerWeight(5, 1);
    EXPECT_FLOAT_EQ(hero->layerWeight(0), 1);
    Strings errors = takeErrors();
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("base layer always weighs 1"), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("no layer 5"), std::string::npos) << errors[1];

    d.step();
    // Both layers see Mode, but 6 only moves layer 1; layer 0 stays in Idle.
    hero->setInteger("Mode", 6);
    d.step();
    EXPECT_EQ(hero->currentStateName(1), "Wave");
    EXPECT_EQ(hero->currentStateName(0), "Idle");
}

TEST_F(Animators, UnknownNamesAndWrongTypesAreLoggedOnceAndChangeNothing) {
    // Twelve calls go wrong in three rounds, but only three messages may come out. Setting and
    // getting 'Sped' share one of them.
    for (int i = 0; i < 3; ++i) {
        hero->setFloat("Sped", 1);
        EXPECT_EQ(hero->getFloat("Sped"), 0);
        hero->setBool("Speed", true);  // Speed is a Float
        hero->play("Flying");
    }
    // Had setBool written to the Float, this would no longer be 0.
    EXPECT_FLOAT_EQ(hero->getFloat("Speed"), 0);
    Strings errors = takeErrors();
    ASSERT_EQ(errors.size(), 3u) << ::testing::PrintToString(errors);
    for (auto& e : errors) EXPECT_NE(e.find("Animator on 'Hero'"), std::string::npos) << e;
    EXPECT_NE(errors[0].find("no parameter named 'Sped' in Locomotion"), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("'Speed' is a Float, so setBool"), std::string::npos) << errors[1];
    EXPECT_NE(errors[2].find("no state 'Flying' in layer 0"), std::string::npos) << errors[2];
    d.step();
    EXPECT_EQ(hero->currentStateName(), "Idle");
}

// A damaged controller either loads and runs with its bad parts left out, or fails to load,
// depending on the kind of damage.
TEST_F(Animators, BadControllerDataIsReportedWithTheFileAndReasonAndTheRestStillRuns) {
    AnimatorController* broken = controller("BrokenNames");
    ASSERT_NE(broken, nullptr) << "cross-references are checked at first use, not at load";
    hero->setController(broken);
    // A second Animator on the same controller must add no messages, which the count below checks.
    w.createObject("Second")->addComponent<Animator>()->setController(broken);
    Strings errors = takeErrors();
    // Listed in the order in which they are logged, since the loop below compares them index by
    // index.
    const char* reasons[] = {
        "parameters[1].name: a second parameter named 'Go' (it is ignored)",
        "layers[0].defaultState: unknown state 'Sleep' (the first state, 'Stand', is used)",
        "layers[0].transitions[0].to: unknown state 'Jmp' (the transition is ignored)",
        "layers[0].transitions[1].from: unknown state 'Stnd' (the transition is ignored)",
        "layers[0].transitions[2].conditions[0].parameter: unknown parameter 'Gone' (the transition is ignored)",
        "layers[0].transitions[3].conditions[0].mode: 'Equals' doesn't apply to the Float parameter 'Level'",
        "layers[0].transitions[4]: a transition needs a condition or an exit time (the transition is ignored)",
    };
    ASSERT_EQ(errors.size(), std::size(reasons)) << "each problem once, however many Animators use it\n"
                                                  << ::testing::PrintToString(errors);
    for (std::size_t i = 0; i < errors.size(); ++i) {
        EXPECT_NE(errors[i].find("animators/BrokenNames.asset: "), std::string::npos) << errors[i];
        EXPECT_NE(errors[i].find(reasons[i]), std::string::npos) << errors[i];
    }
    // What is left runs: the last transition of the file is sound.
    d.step();
    // The default state 'Sleep' doesn't exist, so the first state stands in for it.
    EXPECT_EQ(hero->currentStateName(), "Stand");
    // The first 'Go' survives its ignored duplicate and still works as a trigger.
    hero->setTrigger("Go");
    d.step();
    EXPECT_EQ(hero->currentStateName(), "Walk");

    // Files that don't parse, or whose fields don't read, fail to load at all.
    struct Case {
        const char* name;
        const char* reason;
    };
    // Each of these has to return null and log one error that names the file and the cause.
    const Case unreadable[] = {
        {"BrokenJson", "animators/BrokenJson.asset: not valid JSON"},
        {"BadType", "animators/BadType.asset: parameters[0].type: unknown enumeration name 'Flaot'"}};
    for (const Case& c : unreadable) {
        EXPECT_EQ(controller(c.name), nullptr) << c.name;
        errors = takeErrors();
        ASSERT_EQ(errors.size(), 1u) << c.name;
        EXPECT_NE(errors[0].find(c.reason), std::string::npos) << errors[0];
    }
}

TEST_F(Animators, AControllerWithoutLayersAnimatesNothingAndSaysSo) {
    GameObject* o = w.createObject("Empty");
    auto* a = o->addComponent<Animator>();
    // Having no controller at all is no error: this step adds nothing to the single message
    // counted below.
    d.step();
    EXPECT_EQ(a->currentStateName(), "");
    auto* empty = new AnimatorController();  // no file: named in messages by its asset name
    empty->setName("Blank");
    // The controller is freed when the test body ends, while the Animator lives on in the
    // fixture's world.
    std::unique_ptr<AnimatorController> owner(empty);
    a->setController(empty);
    d.step();
    EXPECT_EQ(a->layerCount(), 0);
    Strings errors = takeErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("AnimatorController 'Blank': layers: the controller has no layers"), std::string::npos)
        << errors[0];
    // Leaves the Animator without a pointer to the controller that is about to be freed.
    a->setController(nullptr);  // the controller goes before the Animator does
}

}  // namespace
