// What a script can read and check: fields through the registry's codecs, the time scale, the
// negative expectations, refusals expected on purpose, settings-asset calls, and the transcript's
// sound and time-scale lines.
#include <sstream>

#include <gtest/gtest.h>

#include "app/Script.h"
#include "app/ScriptRunner.h"
#include "app/Transcript.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/Rigidbody.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/CanvasScaler.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/LineRenderer.h"
#include "platform/widgets/RectTransform.h"
#include "platform/widgets/Toggle.h"
#include "RunnerFixture.h"
#include "support/TestEngine.h"

using namespace app;
using engine::GameObject;
using testing_support::TestEngine;

// A reference field, whose expected value can only be read once the objects exist.
class Pointer : public engine::Component {
    TRELLIS_CLASS(Pointer)
public:
    // The codec writes this as the target's path, such as "Hud/Picture". The comparison is by
    // object, so a script may also give the bare name "Picture".
    engine::Ref<GameObject> target;
};
// Registration lets a script name the class, as in Pointer.target. It also puts the class among
// those the round-trip test walks, where its unset target has to read back without looking up an
// object.
TRELLIS_REGISTER(Pointer)
void Pointer::bind(engine::ClassBuilder<Pointer>& b) { b.field("target", &Pointer::target); }

// Shows whether a press really ran its action: the button's click action calls Count through the
// registry, and the test reads the number directly.
class PressCount : public engine::Component {
    TRELLIS_CLASS(PressCount)
public:
    int presses = 0;
    void Count() { ++presses; }
};
TRELLIS_REGISTER(PressCount)
void PressCount::bind(engine::ClassBuilder<PressCount>& b) { b.op("Count", &PressCount::Count); }

namespace {

// Parses without running anything. An empty result means the text was accepted, which the caller
// treats as a failure.
std::optional<ScriptError> errorOf(std::string_view text) {
    auto parsed = parseScript(text, "bad.script");
    if (auto* e = std::get_if<ScriptError>(&parsed)) return *e;
    return std::nullopt;
}

struct BadCase {
    const char* text;
    const char* reason;  // a fragment of the message
};

// No engine is created here, so these refusals come from the parser and the class registry alone:
// unknown classes and fields, values of the wrong type, missing or surplus arguments. Whether an
// object or asset exists is not decided at this stage; those cases are in the run tables below.
TEST(ExpectCommandsParse, RefusesBadArgumentsBeforeAnythingRuns) {
    // The value of a field is the whole rest of the line, which is why "two words" is reported as
    // one bad JSON value. A command inside expect-refused is parsed in full too, so its own usage
    // errors surface here under the outer command.
    const BadCase cases[] = {
        {"expect field Canvas", "missing COMPONENT.FIELD"},
        {"expect field Canvas matchWidthOrHeight 1", "expected COMPONENT.FIELD, found 'matchWidthOrHeight'"},
        {"expect field Canvas Nope.x 1", "unknown component 'Nope'"},
        {"expect field Canvas CanvasScaler.nope 1",
         "CanvasScaler has no field 'nope' (fields: referenceResolution, matchWidthOrHeight, enabled)"},
        {"expect field Canvas CanvasScaler.matchWidthOrHeight", "missing VALUE"},
        {"expect field Canvas CanvasScaler.matchWidthOrHeight \"half\"",
         "CanvasScaler.matchWidthOrHeight: expected a number, found a string"},
        {"expect field Canvas CanvasScaler.matchWidthOrHeight [1,", "'[1,' is not a JSON value"},
        {"expect field Canvas CanvasScaler.matchWidthOrHeight two words", "'two words' is not a JSON value"},
        {"expect field Canvas Image.color [1, 2]", "Image.color: expected a colour"},
        {"expect field Canvas Rigidbody.isKinematic 2", "expected true or false"},
        {"expect field Canvas GameObject.size [1, 1]", "GameObject has no field 'size' (fields: name, tag, active"},
        {"expect field Canvas GameObject.scale 1", "GameObject.scale: expected [x, y, z]"},
        {"expect field Canvas Animator.parameter: 1", "needs a parameter name"},
        {"expect field Canvas Animator.speeed 1", "parameter:NAME"},
        {"expect field Canvas GameSettings.pausedTimeScale 1", "'GameSettings' is an asset class"},
        {"expect field \"asset:Game Settings\" Image.color [1, 1, 1]", "'Image' is not an asset class"},
        {"expect field asset: GameSettings.isTestBuild true", "needs the asset's name"},
        {"expect timescale", "missing X"},
        {"expect timescale -1", "must not be negative"},
        {"expect absent", "missing PATH"},
        {"expect no-log", "missing FRAGMENT"},
        {"expect not-interactable A B", "unexpected 'B'"},
        {"expect-refused", "missing COMMAND"},
        {"expect-refused wait 1", "only press, call, load, ads watch and ads close can be expected to be refused, found 'wait'"},
        {"expect-refused \"press\" A", "only press, call, load, ads watch and ads close"},
        {"expect-refused press", "expect-refused: press: missing PATH (usage: press PATH)"},
        {"expect-refused press A B", "unexpected 'B' after the arguments"},
        {"expect-refused call A Nope.Run", "unknown component 'Nope'"},
        {"expect-refused load", "missing SCENE"},
        {"call \"asset:Game Settings\" Text.SetText x", "'Text' is not an asset class"},
        {"call \"asset:Game Settings\" GameSettings.SetButtonClickSound x", "GameSettings has no operation"},
        {"call \"asset:Game Settings\" GameSettings.SetPausedTimeScale", "takes a number"},
        {"call \"asset:Game Settings\" GameSettings.getPausedTimeScale 1", "takes no argument"},
    };
    for (const auto& c : cases) {
        auto e = errorOf(c.text);
        // An ASSERT, because the lines below dereference the error; a text that is wrongly
        // accepted ends the loop at that case.
        ASSERT_TRUE(e) << c.text;
        EXPECT_EQ(e->line, 1) << c.text;
        EXPECT_NE(e->reason.find(c.reason), std::string::npos) << c.text << "\n  gave: " << e->reason;
    }
}

struct Expect : testing_support::RunnerFixture {
    Expect() : RunnerFixture("expect", 10'000) {}
};

// One script, which may span several lines, with the outcome of its run. When passes is false the
// run has to fail, and line is then looked for in the failure text.
struct RunCase {
    const char* script;
    bool passes;
    const char* line;  // a fragment of the expectation's line
};

// Runs the cases in order against one world. What a case changes stays changed for those after it,
// so a case that reads a default has to stand before the one that sets it.
void runTable(Expect& f, std::span<const RunCase> cases) {
    for (const auto& c : cases) {
        // Emptied for each case, so a matching line can't be left over from an earlier one.
        f.out.str("");
        EXPECT_EQ(f.run(c.script), c.passes ? Outcome::Completed : Outcome::Failed) << c.script << "\n" << f.out.str();
        EXPECT_TRUE(f.wrote(c.line)) << c.script << "\n" << f.out.str();
    }
}

// A hud built in code: every kind of field the command must read, each set away from its default.
TEST_F(Expect, FieldsReadThroughTheirCodecs) {
    GameObject* hud = make("Hud");
    auto* scaler = hud->addComponent<engine::CanvasScaler>();
    scaler->matchWidthOrHeight = 0.5f;
    auto* rect = hud->addComponent<engine::RectTransform>();
    rect->anchoredPosition = {10, -20};
    hud->transform().setLocalScale({2, 2, 1});
    GameObject* picture = make("Picture", hud);
    auto* image = picture->addComponent<engine::Image>();
    image->color = {1, 0, 0, 1};
    // Loaded by name, which is also how the codec writes it: the cases below expect "LevelLock".
    // The ASSERT stops the test if the sprite is missing, since the sprite cases would then fail
    // for an unrelated reason.
    image->sprite = t.engine().resources().load<engine::Sprite>("LevelLock");
    ASSERT_TRUE(image->sprite);
    auto* line = picture->addComponent<engine::LineRenderer>();
    // Sets the count without giving any points, so the positions case reads three points at [0, 0,
    // 0].
    line->setPositionCount(3);
    // Disabling the component gives the enabled cases a non-default value, and the cases after
    // them show that its other fields can still be read.
    line->setEnabled(false);
    auto* body = hud->addComponent<engine::Rigidbody>();
    body->isKinematic = true;
    hud->addComponent<Pointer>()->target = picture;
    auto* animator = make("Student")->addComponent<engine::Animator>();
    t.driver().step();
    animator->setController(t.engine().resources().load<engine::AnimatorController>("StudentAnimator"));
    // Set once the controller is in place. The cases read 3 back through parameter:Anim, while
    // parameter:Speed, which this controller lacks, fails the run instead of reading as 0.
    animator->setInteger("Anim", 3);

    // Expected values go through the codec before they are compared. "#FF0000" and [1, 0, 0] both
    // match [1, 0, 0, 1], as a missing alpha counts as 1. Numbers have a small tolerance: 0.50001
    // matches 0.5, 0.6 does not. Unknown assets, objects, components and animator parameters fail
    // when the line runs, each with its own "found" text.
    const RunCase cases[] = {
        {"expect field Hud CanvasScaler.matchWidthOrHeight 0.5", true, "expect ok: field Hud CanvasScaler.matchWidthOrHeight = 0.5"},
        {"expect field Hud CanvasScaler.matchWidthOrHeight 0.50001", true, "expect ok"},
        {"expect field Hud CanvasScaler.matchWidthOrHeight 0.6", false, "= 0.6, found 0.5"},
        {"expect field Hud CanvasScaler.referenceResolution [800, 600]", true, "= [800, 600]"},
        {"expect field Hud RectTransform.anchoredPosition [10, -20]", true, "expect ok"},
        {"expect field Hud RectTransform.anchoredPosition [10, 20]", false, "found [10, -20]"},
        {"expect field Hud GameObject.scale [2, 2, 1]", true, "expect ok"},
        {"expect field Hud GameObject.scale [1, 1, 1]", false, "found [2, 2, 1]"},
        {"expect field Hud/Picture Image.color \"#FF0000\"", true, "= [1, 0, 0, 1]"},
        {"expect field Hud/Picture Image.color [1, 0, 0]", true, "expect ok"},
        {"expect field Hud/Picture Image.color [0, 0, 1, 1]", false, "found [1, 0, 0, 1]"},
        {"expect field Hud/Picture Image.sprite LevelLock", true, "= \"LevelLock\""},
        {"expect field Hud/Picture Image.sprite LevelPicture0", false, "found \"LevelLock\""},
        {"expect field Hud/Picture Image.sprite null", false, "= null, found \"LevelLock\""},
        {"expect field Hud/Picture Image.sprite NoSuchPicture", false, "found no asset 'NoSuchPicture'"},
        {"expect field Hud/Picture LineRenderer.enabled false", true, "expect ok"},
        {"expect field Hud/Picture LineRenderer.enabled true", false, "found false"},
        {"expect field Hud/Picture LineRenderer.positionCount 3", true, "expect ok"},
        {"expect field Hud/Picture LineRenderer.positionCount 2", false, "found 3"},
        {"expect field Hud/Picture LineRenderer.positions [[0, 0, 0], [0, 0, 0], [0, 0, 0]]", true, "expect ok"},
        {"expect field Hud Rigidbody.isKinematic true", true, "expect ok"},
        {"expect field Hud Rigidbody.useGravity false", false, "found true"},
        {"expect field Hud Pointer.target Hud/Picture", true, "= \"Hud/Picture\""},
        {"expect field Hud Pointer.target Picture", true, "= \"Hud/Picture\""},  // by name, shown by path
        {"expect field Hud Pointer.target Hud", false, "found \"Hud/Picture\""},
        {"expect field Hud Pointer.target Nowhere", false, "found no object at 'Nowhere'"},
        {"expect field Student Animator.parameter:Anim 3", true, "expect ok: field Student Animator.parameter:Anim = 3"},
        {"expect field Student Animator.parameter:Anim 0", false, "found 3"},
        {"expect field Student Animator.parameter:Speed 0", false, "has no parameter \"Speed\""},
        {"expect field Student GameObject.active true", true, "expect ok"},
        {"expect field Nowhere Image.color [1, 1, 1]", false, "found no object at Nowhere"},
        {"expect field Hud Image.color [1, 1, 1]", false, "found Hud has no Image component"},
    };
    runTable(*this, cases);
}

// What `expect field` compares is the codec's written form read back: for every field of every
// class the game registers, the written default must read back as itself.
TEST_F(Expect, EveryBoundFieldWritesAFormItReadsBack) {
    // Resolves assets by name but throws for objects and templates, as there is no scene to find
    // them in. A default that needs either one is therefore reported as a failure instead of
    // quietly reading back as null.
    struct AssetsOnly : engine::LoadContext {
        GameObject* resolveObject(std::string_view p) override { throw engine::LoadError("object " + std::string(p)); }
        GameObject* resolveTemplate(std::string_view n) override { throw engine::LoadError("template " + std::string(n)); }
        engine::Asset* resolveAsset(std::string_view n) override {
            if (engine::Asset* a = engine::resources().load(n)) return a;
            throw engine::LoadError("asset " + std::string(n));
        }
    } ctx;
    int fields = 0;
    for (const engine::ClassInfo* info : engine::Registry::instance().all()) {
        // A default instance made from the registry entry alone and attached to no object, so a
        // field's write has to work without an owner.
        std::unique_ptr<engine::Object> instance = info->create();
        for (const auto& f : info->fields()) {
            const nlohmann::json written = f.write(*instance);
            try {
                // Reads the written form and writes it again; the two must be identical. A colour
                // written as [1, 0, 0] but read back as [1, 0, 0, 1] would fail here, and expect
                // field could then report a difference where there is none.
                EXPECT_EQ(f.canonical(written, ctx), written) << info->name << "." << f.name;
            } catch (const engine::LoadError& e) {
                // Turns a throwing codec into a failure that names the field, so the loop goes on
                // and one run lists every broken field.
                ADD_FAILURE() << info->name << "." << f.name << " wrote " << written.dump() << ": " << e.what();
            }
            ++fields;
        }
    }
    EXPECT_GT(fields, 100);  // the game's classes are all there, not just the engine's
}

TEST_F(Expect, SettingsAssetsAreCalledAndReadByName) {
    // The order matters, since all cases share the settings asset: 0.01 and false are read before
    // the Set calls change them. An operation that returns a value can be read by expect field
    // just like a field. The last two fail at run time: the parser knows GameSettings is an asset
    // class, but only the lookup shows that "No Settings" doesn't exist or that LevelLock is a
    // Sprite.
    const RunCase cases[] = {
        {"call \"asset:Game Settings\" GameSettings.getPausedTimeScale", true,
         "call: asset:Game Settings GameSettings.getPausedTimeScale -> 0.01"},
        {"expect field \"asset:Game Settings\" GameSettings.getPausedTimeScale 0.01", true, "expect ok"},
        {"expect field \"asset:Game Settings\" GameSettings.pausedTimeScale 0.02", false, "found 0.01"},
        {"expect field \"asset:Game Settings\" GameSettings.buttonClickSound ButtonClick", true, "expect ok"},
        {"expect field \"asset:Game Settings\" GameSettings.getIsShowUiAnimation false", true, "expect ok"},
        {"call \"asset:Game Settings\" GameSettings.SetIsShowUiAnimation true\n"
         "expect field \"asset:Game Settings\" GameSettings.getIsShowUiAnimation true",
         true, "pref: SHOW_UI_ANIMATION_TRELLIS = 1"},
        {"call \"asset:Game Settings\" GameSettings.SetPausedTimeScale 0.5\n"
         "call \"asset:Game Settings\" GameSettings.getPausedTimeScale",
         true, "getPausedTimeScale -> 0.5"},
        {"call \"asset:No Settings\" GameSettings.DirtyEditor", false,
         "call asset:No Settings GameSettings.DirtyEditor refused: there is no asset named \"No Settings\""},
        {"expect field asset:LevelLock GameSettings.isTestBuild false", false,
         "found the asset \"LevelLock\" is a Sprite, not a GameSettings"},
    };
    runTable(*this, cases);
}

TEST_F(Expect, TimeScaleChangesAreWrittenWhoeverMakesThem) {
    // The timescale command writes a line even when nothing changes, so the second one shows up as
    // "(unchanged)". A change made directly on the engine, as below, gets a line only if the value
    // differs.
    EXPECT_EQ(run("timescale 0.5\ntimescale 0.5\nexpect timescale 0.5"), Outcome::Completed) << out.str();
    EXPECT_TRUE(wrote("timescale: 1 -> 0.5\n")) << out.str();
    EXPECT_TRUE(wrote("timescale: 0.5 (unchanged)\n")) << out.str();
    out.str("");
    // As a float, 0.01 is really about 0.00999999978. The transcript still has to print 0.01, and
    // expect timescale 0.01 has to accept it.
    t.engine().setTimeScale(0.01f);  // as the game does, from a float setting
    t.engine().setTimeScale(0.01f);  // no change: no line
    // First and last match coincide, so there is at most one such line; the next check proves
    // there is one.
    EXPECT_EQ(out.str().find("timescale:"), out.str().rfind("timescale:")) << out.str();
    EXPECT_TRUE(wrote("timescale: 0.5 -> 0.01\n")) << out.str();
    EXPECT_EQ(run("expect timescale 0.01"), Outcome::Completed) << out.str();
    EXPECT_EQ(run("expect timescale 1"), Outcome::Failed);
    EXPECT_TRUE(wrote("expected timescale 1, found timescale 0.01")) << out.str();
}

TEST_F(Expect, SoundsAreWrittenWithWhatThePlayerHears) {
    GameObject* speaker = make("Speaker", make("Hud"));
    auto* source = speaker->addComponent<engine::AudioSource>();
    auto* click = t.engine().resources().load<engine::AudioClip>("ButtonClick");
    ASSERT_TRUE(click);
    source->playOneShot(click);
    // The object is named by its path from the root, and the volume is the source's times the
    // listener's, here 1 × 1.
    EXPECT_TRUE(wrote("sound: ButtonClick on Hud/Speaker (volume 1)\n")) << out.str();
    source->volume = 0.5f;
    engine::AudioListener::setVolume(0.5f);
    source->clip = click;
    source->play();
    // Source 0.5 times listener 0.5 gives 0.25. play() takes the clip from the source, while
    // playOneShot is handed its own; both end up as the same kind of line.
    EXPECT_TRUE(wrote("sound: ButtonClick on Hud/Speaker (volume 0.25)\n")) << out.str();
    engine::AudioListener::setVolume(0);
    source->playOneShot(click);
    // A muted sound is still written, with volume 0 (0.5 × 0), so a script can tell a silent sound
    // from one that was never played.
    EXPECT_TRUE(wrote("sound: ButtonClick on Hud/Speaker (volume 0)\n")) << out.str();
}

TEST_F(Expect, NoLogAndAbsentPassOnlyWhenNothingIsThere) {
    // Logged before any script runs, yet the no-log case for "beta" still finds it: earlier lines
    // count, and a fragment matches anywhere in a line.
    t.engine().log().info("alpha beta");
    GameObject* panel = make("Panel");
    make("Go", panel);
    make("Doomed");
    // The cases build on each other. Panel is first switched off, which doesn't make it absent,
    // and the next case destroys it in that inactive state. Doomed is checked both in the frame
    // that destroys it and a frame later, so the answer must not change once the destruction has
    // been carried out.
    const RunCase cases[] = {
        {"expect no-log gamma", true, "expect ok: no log line containing \"gamma\""},
        {"expect no-log beta", false, "expected no log line containing \"beta\", found log line \"alpha beta\""},
        {"expect absent Nowhere", true, "expect ok: Nowhere absent"},
        {"expect absent Panel/Go", false, "expected Panel/Go absent, found an object there, active"},
        {"call Panel GameObject.SetActive false\nexpect absent Panel", false, "found an object there, inactive"},
        // Destroyed in this frame: gone for the script at once, the children with it (by name too).
        {"call Panel GameObject.Destroy\nexpect absent Panel/Go\nexpect absent Go\nexpect absent Panel", true,
         "expect ok: Go absent"},
        {"call Doomed GameObject.Destroy\nexpect absent Doomed\nframes 1\nexpect absent Doomed", true,
         "expect ok: Doomed absent"},
    };
    runTable(*this, cases);
}

// Plain pointers to one case's objects, which the world owns. They are of no use once the panel is
// destroyed at the end of the loop body.
struct Widgets {
    GameObject* panel;
    engine::Button* button;
    engine::Toggle* toggle;
};

TEST_F(Expect, NotInteractableNamesWhyAPressWouldBeRefused) {
    struct Case {
        const char* name;
        // Puts the widgets into the state under test; left empty when they should stay as built.
        std::function<void(Widgets&)> spoil;
        const char* path;
        bool passes;
        const char* line;
    };
    // Some reasons lie on the widget itself, others on its parent: switching off the panel, or
    // disabling a canvas on it, blocks the button below. A path with no object or no widget fails
    // the expectation instead of passing as "not interactable", so a mistyped path can't slip
    // through.
    const Case cases[] = {
        {"pressable", {}, "Panel/Go", false, "expected Panel/Go not interactable, found it can be pressed"},
        {"not interactable", [](Widgets& w) { w.button->interactable = false; }, "Panel/Go", true,
         "expect ok: Panel/Go not interactable (the button is not interactable)"},
        {"inactive", [](Widgets& w) { w.panel->setActive(false); }, "Panel/Go", true, "(the button is inactive)"},
        {"disabled", [](Widgets& w) { w.button->setEnabled(false); }, "Panel/Go", true,
         "(its Button component is disabled)"},
        {"canvas off", [](Widgets& w) { w.panel->addComponent<engine::Canvas>()->setEnabled(false); }, "Panel/Go",
         true, "(the button's canvas is disabled)"},
        {"toggle pressable", {}, "Panel/Switch", false, "found it can be pressed"},
        {"toggle locked", [](Widgets& w) { w.toggle->interactable = false; }, "Panel/Switch", true,
         "(the toggle is not interactable)"},
        {"no widget", {}, "Panel", false, "found no Button or Toggle on Panel"},
        {"missing", {}, "Panel/Stop", false, "found no object at that path"},
    };
    for (const auto& c : cases) {
        // Built afresh for each case, because a spoiled widget would otherwise give the next case
        // the wrong reason.
        Widgets w{make("Panel"), nullptr, nullptr};
        w.button = make("Go", w.panel)->addComponent<engine::Button>();
        w.toggle = make("Switch", w.panel)->addComponent<engine::Toggle>();
        // Calling an empty std::function throws, hence the test before the call.
        if (c.spoil) c.spoil(w);
        out.str("");
        EXPECT_EQ(run(std::string("expect not-interactable ") + c.path),
                  c.passes ? Outcome::Completed : Outcome::Failed)
            << c.name << "\n" << out.str();
        EXPECT_TRUE(wrote(c.line)) << c.name << "\n" << out.str();
        // The panel goes, with its children, and a frame passes before the next case builds
        // another under the same name, so Panel/Go then names only the new button.
        t.engine().world().destroy(w.panel);
        t.driver().step();
    }
}

TEST_F(Expect, ExpectRefusedPassesOnARefusalAndFailsWhenTheActionGoesThrough) {
    GameObject* panel = make("Panel");
    auto* button = make("Go", panel)->addComponent<engine::Button>();
    auto* counter = panel->addComponent<PressCount>();
    // Wires the click by hand: a target component plus the operation looked up by name in its
    // class info. The list takes a copy, so the local may go out of scope.
    engine::SceneAction count;
    count.target = counter;
    count.op = engine::classInfoOf<PressCount>()->op("Count");
    button->onClick.actions.push_back(count);
    // A reference, so each check sees the current count. It is valid only while the component
    // lives, and is last read before the final script loads another scene.
    const int& clicks = counter->presses;

    EXPECT_EQ(run("expect-refused press Panel/Go\nnote never reached"), Outcome::Failed);
    EXPECT_EQ(clicks, 1);  // it went through, so the run fails
    EXPECT_TRUE(wrote("FAILED test.script:1: expected press Panel/Go to be refused, found it went through")) << out.str();
    EXPECT_FALSE(wrote("never reached"));

    out.str("");
    button->interactable = false;
    // Four refusals with four different causes: a locked button, a missing object, an unknown
    // scene and a call on a missing object. Outside expect-refused a refusal ends the run; here
    // the script carries on to its note.
    EXPECT_EQ(run("expect-refused press Panel/Go\nexpect-refused press Panel/Stop\nexpect-refused load Nowhere\n"
                  "expect-refused call Nowhere GameObject.SetActive true\nnote reached"),
              Outcome::Completed)
        << out.str();
    // Still the one press from the first script: a refused press must not run the click action.
    EXPECT_EQ(clicks, 1);
    // Each expected refusal counts as one met expectation; the note adds nothing.
    EXPECT_EQ(expectationsMet, 4);
    EXPECT_TRUE(wrote("expect ok: press Panel/Go refused: the button is not interactable\n")) << out.str();
    EXPECT_TRUE(wrote("expect ok: press Panel/Stop refused: no object at that path\n")) << out.str();
    EXPECT_TRUE(wrote("expect ok: load Nowhere refused: there is no scene of that name\n")) << out.str();
    EXPECT_TRUE(wrote("expect ok: call Nowhere GameObject.SetActive true refused: no object at Nowhere\n")) << out.str();
    EXPECT_FALSE(wrote("FAILED")) << out.str();
    EXPECT_TRUE(wrote("note: reached"));

    out.str("");
    // GamePlay is a scene that exists, so the load succeeds and the expectation fails. It comes
    // last because the load really takes place, and the objects built above are not used after it.
    EXPECT_EQ(run("expect-refused load GamePlay"), Outcome::Failed);
    EXPECT_TRUE(wrote("expected load GamePlay to be refused, found it went through")) << out.str();
}

}  // namespace
