// The level's sound table and sequences, the spinners, the object placer and the crawler's push,
// on objects made in the test at 50 frames per second.
#include <gtest/gtest.h>

#include "levelplay/GameController.h"
#include "minigames/ObjectMovement.h"
#include "minigames/RandomFunctionsHandler.h"
#include "minigames/RoadCrawlerReaction.h"
#include "minigames/RotationHandler.h"
#include "minigames/RunToDirection.h"
#include "minigames/SoundsHandler.h"
#include "platform/audio/AudioListener.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/runtime/Engine.h"
#include "ports/Port.h"
#include "support/TestEngine.h"

using namespace engine;
using testing_support::TestEngine;

namespace {

std::filesystem::path fixtures() { return std::filesystem::path(TRELLIS_TEST_DIR) / "minigames" / "fixtures"; }

struct Ambient : ::testing::Test {
    TestEngine t{fixtures(), "ambient"};
    // This driver runs the fixture's engine at 50 frames a second, so a frame lasts 0.02 s and
    // matches one physics step.
    HeadlessDriver d{t.engine(), 50};
    GameObject* make(const std::string& name) { return t.engine().world().createObject(name); }
    AudioClip* clip(const char* name) { return t.engine().resources().load<AudioClip>(name); }
};

struct Sounds : Ambient {
    GameObject* o = make("Voices");
    SoundsHandler* h = nullptr;
    std::vector<std::pair<std::string, double>> played;  // clip, game time
    void SetUp() override {
        auto* source = o->addComponent<AudioSource>();
        // Otherwise the source could start a sound by itself and add an entry to the recorded
        // list.
        source->playOnAwake = false;
        h = o->addComponent<SoundsHandler>();
        h->audioSource = source;
        // Welcome appears twice to show which entry a lookup takes, and Typing has no clip to show
        // what an empty entry does.
        h->soundsDetails = {{Audio_Type::Welcome, clip("LineA")}, {Audio_Type::Laughing, clip("LineB")},
                            {Audio_Type::Welcome, clip("Click")}, {Audio_Type::Typing, nullptr}};
        // Sequence 0 has three lines with a common gap of 0.5 s; sequence 1 is a single line
        // without one.
        h->soundsAnimations = {{true, 0.5f, {Audio_Type::Welcome, Audio_Type::Laughing, Audio_Type::Welcome}},
                               {false, 0, {Audio_Type::Laughing}}};
        AudioListener::subscribe([this](const SoundPlayed& p) { played.emplace_back(p.clip.name(), t.engine().time().time); });
        d.step();
    }
};

TEST_F(Sounds, ThreeLinesWithACommonGapTakeTheirLengthsPlusTheGaps) {
    const double from = t.engine().time().time;
    h->playAnimationOfSounds(0);
    EXPECT_TRUE(h->isInAnim);
    int frames = 0;
    // The limit of 1000 frames, 20 s of game time, ends the loop if the sequence never finishes.
    while (h->isInAnim && frames < 1000) {
        d.step();
        ++frames;
    }
    // 1 + 0.5 + 1 seconds of lines and 3 × 0.5 of gaps.
    EXPECT_NEAR(t.engine().time().time - from, 4.0, 0.021);
    ASSERT_EQ(played.size(), 3u);
    EXPECT_EQ(played[0].first, "LineA");  // the first entry of a type wins
    EXPECT_EQ(played[1].first, "LineB");
    // Starts lie one line plus one gap apart: 1 + 0.5 after LineA and 0.5 + 0.5 after LineB. The
    // tolerance is one frame of 0.02 s and a little more.
    EXPECT_NEAR(played[1].second - played[0].second, 1.5, 0.021);
    EXPECT_NEAR(played[2].second - played[1].second, 1.0, 0.021);
}

TEST_F(Sounds, ANewSequenceStopsTheOldOneAtOnce) {
    h->playAnimationOfSounds(0);
    // 0.2 s, so the first line of one second is still being spoken when the new sequence takes
    // over.
    d.step(10);
    h->playAnimationOfSounds(1);
    // Four seconds, as long as the whole old sequence: had it gone on, its remaining lines would
    // be in the list too.
    d.step(200);
    ASSERT_EQ(played.size(), 2u);
    EXPECT_EQ(played[1].first, "LineB");
    EXPECT_FALSE(h->isInAnim);
}

TEST_F(Sounds, ASingleSoundCutsOffTheLineAndATypeWithoutAClipPlaysNothing) {
    h->playAudio(Audio_Type::Welcome);
    EXPECT_TRUE(h->audioSource->isPlaying());
    // The sound being played stops although there is no clip to replace it.
    h->playAudio(Audio_Type::Typing);
    EXPECT_FALSE(h->audioSource->isPlaying());
    EXPECT_EQ(h->getAudioClipOfType(Audio_Type::Kicking), nullptr);
    // A plain number is a position in the table and not a sound type: entry 1 is LineB. Number 9
    // lies past the four entries, so it is logged and nothing plays.
    h->playAudio(1);
    EXPECT_EQ(played.back().first, "LineB");
    h->playAudio(9);
    EXPECT_TRUE(t.logged("there is no sound 9"));
}

TEST_F(Sounds, LowerLayersPlayTheTableThroughTheLevelSoundsPortWhileTheHandlerLives) {
    ports::LevelSounds* port = ports::get<ports::LevelSounds>();
    // The cast gives the address of the port part of the handler, which need not be the same as
    // that of the handler itself.
    ASSERT_EQ(port, static_cast<ports::LevelSounds*>(h));
    port->playAudio(ports::Audio_Type::Laughing);
    EXPECT_EQ(played.back().first, "LineB");
    // The handler must withdraw itself when it goes, or callers of the port would be left with a
    // pointer to a destroyed component.
    t.engine().world().destroy(o);
    d.step();
    EXPECT_EQ(ports::get<ports::LevelSounds>(), nullptr);
}

TEST_F(Ambient, SpinnersTurnPerPhysicsStepAndPerSecond) {
    GameObject* fan = make("Fan");
    fan->addComponent<RotationHandler>();
    GameObject* ball = make("Ball");
    ball->addComponent<Trellis::Utilities::RotationHandler>();
    d.step(5);  // 0.1 s: five physics steps, five frames
    // The two classes share a name but not a namespace or a unit: 15 degrees in five physics steps
    // is 3 per step, while 0.8 degrees in 0.1 s is 8 per second.
    EXPECT_NEAR(fan->transform().localEulerAngles().y, 15, 1e-3);
    EXPECT_NEAR(ball->transform().localEulerAngles().y, 0.8, 1e-3);
}

TEST_F(Ambient, PlacingPutsTheObjectAtItsMarkAndShowsIt) {
    GameObject* mia = make("Mia");
    mia->setActive(false);
    GameObject* seat = make("Seat");
    seat->transform().setPosition({2, 0, 5});
    // The mark is turned as well as moved, so the test sees the rotation copied along with the
    // position.
    seat->transform().setEulerAngles({0, 90, 0});
    auto* placer = make("Placer")->addComponent<ObjectMovement>();
    placer->values = {{mia, seat}};
    placer->setPositionAtIndex(0);
    EXPECT_TRUE(mia->activeSelf());
    EXPECT_EQ(mia->transform().position(), (Vec3{2, 0, 5}));
    EXPECT_NEAR(mia->transform().eulerAngles().y, 90, 1e-3);
    placer->setPositionAtIndex(1);
    EXPECT_TRUE(t.logged("there is no entry 1"));
}

TEST_F(Ambient, TheCrawlerThrowsOffAnyBodyThatRunsIntoIt) {
    GameObject* crawler = make("Crawler");
    crawler->addComponent<BoxCollider>()->size = {1, 1, 1};
    crawler->addComponent<RoadCrawlerReaction>();
    GameObject* crate = make("Crate");
    // The ball's lowest point is at 1.2 - 0.5 = 0.7 and the box's top at 0.5, so it falls 0.2
    // before touching. The 30 steps, 0.6 s, leave time for the fall and the push.
    crate->transform().setPosition({0, 1.2f, 0});
    crate->addComponent<SphereCollider>()->radius = 0.5f;
    auto* body = crate->addComponent<Rigidbody>();
    d.step(30);
    EXPECT_TRUE(t.logged("player is collidedCrate"));
    // (300, 300, 300) over a step: thrown sideways and up, not only stopped by the crawler.
    EXPECT_GT(body->velocity().x, 1);
    EXPECT_GT(body->velocity().z, 1);
}

TEST_F(Ambient, TheRunnerFacesItsMarkAndReachesItEasingOut) {
    GameObject* mark = make("Mark");
    mark->transform().setPosition({10, 0, 0});
    GameObject* runner = make("Runner");
    auto* run = runner->addComponent<RunToDirection>();
    run->PositionToMove = mark;
    // Despite its name this works as a duration: the whole run takes 2 s, whatever the distance.
    run->speed = 2;
    d.step();
    EXPECT_NEAR(runner->transform().forward().x, 1, 1e-4);
    d.step(50);  // half the time: three quarters of the way
    // Easing out covers 1 - (1 - t)² of the way: at t = 0.5 that is 0.75, or 7.5 of the 10 units.
    EXPECT_NEAR(runner->transform().position().x, 7.5, 0.25);
    d.step(60);
    // 2.2 s have passed, beyond the end of the run, so the runner must stand exactly on its mark
    // without overshooting.
    EXPECT_EQ(runner->transform().position(), (Vec3{10, 0, 0}));
}

TEST_F(Ambient, TheStickersMomentSwapsTheViewsAndGivesThePlayerBack) {
    GameObject* controller = make("GameController");
    // Kept inactive until its camera and vehicle are assigned, so that it does not start without
    // them.
    controller->setActive(false);
    auto* gc = controller->addComponent<GameController>();
    GameObject* mainCam = make("MainCamera");
    GameObject* player = make("Player");
    gc->MainCamera = mainCam;
    gc->vehicleArray = {player};
    GameObject* close = make("StickersCam");
    close->setActive(false);
    GameObject* inHand = make("InHand");
    GameObject* model = make("AnimModel");
    auto* stickers = make("Stickers")->addComponent<RandomFunctionsHandler>();
    // The handler is given only its own three objects; the main camera and the player are set on
    // the controller.
    stickers->stickersCam = close;
    stickers->stickersInHand = inHand;
    stickers->animPlayer = model;
    controller->setActive(true);
    d.step();
    stickers->setFunnyStickersPoint(true);
    EXPECT_TRUE(close->activeSelf());
    EXPECT_FALSE(mainCam->activeSelf());
    EXPECT_FALSE(inHand->activeSelf());
    stickers->setStickersInHand(true);
    EXPECT_TRUE(inHand->activeSelf());
    // Switched off by hand, so that finding the player active afterwards proves that ending the
    // moment brings it back.
    player->setActive(false);
    stickers->setFunnyStickersPoint(false);
    EXPECT_FALSE(close->activeSelf());
    EXPECT_TRUE(mainCam->activeSelf());
    EXPECT_FALSE(inHand->activeSelf());
    EXPECT_FALSE(model->activeSelf());
    EXPECT_TRUE(player->activeSelf());
}

}  // namespace
