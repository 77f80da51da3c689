// The background characters of a level, spawned when the level controller prepares the level:
// which template goes to which point, how they are set up, once per scene.
#include <gtest/gtest.h>

#include <set>

#include "characters/CharacterSpawner.h"
#include "levelplay/GameController.h"
#include "platform/physics/Rigidbody.h"
#include "ports/BackgroundCharacters.h"
#include "ports/Port.h"
#include "support/TestEngine.h"

using namespace engine;
using testing_support::TestEngine;

namespace {

std::filesystem::path fixtures() { return std::filesystem::path(TRELLIS_TEST_DIR) / "characters" / "fixtures"; }

GameObject* cloneRoot(TestEngine& e, int& roots) {
    GameObject* clones = nullptr;
    roots = 0;
    for (GameObject* r : e.engine().world().activeScene().roots())
        if (r->name() == "Students Instantiate Clones") ++roots, clones = r;
    return clones;
}

TEST(CharacterSpawner, SpawnPointsTakeTheTemplatesInOrderThenRandomOnesOncePerScene) {
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        TestEngine e{fixtures(), "spawn"};
        CharacterSpawner::seedRandom(seed);
        ASSERT_TRUE(e.engine().scenes().openNow("Spawns"));
        e.driver().step();
        auto* spawner = e.engine().world().findObjectOfType<CharacterSpawner>();
        ASSERT_TRUE(spawner);
        // One root although the controller prepares the level twice when play starts.
        int roots = 0;
        GameObject* clones = cloneRoot(e, roots);
        ASSERT_EQ(roots, 1);
        EXPECT_EQ(spawner->parent.get(), clones);
        // Every point of the tree is served, the inactive P8 too; the tagged root itself is none.
        ASSERT_EQ(spawner->characterTransforms.size(), 9u);
        EXPECT_EQ(spawner->characterTransforms[0]->name(), "Points");
        ASSERT_EQ(clones->children().size(), 8u);
        const std::set<std::string> known = {"Kid0", "Kid1", "Kid2", "Kid3"};
        for (std::size_t k = 1; k <= 8; ++k) {
            GameObject* c = clones->children()[k - 1];
            if (k <= 4) EXPECT_EQ(c->name(), "Kid" + std::to_string(k - 1));
            else EXPECT_TRUE(known.count(c->name())) << c->name();
            EXPECT_TRUE(c->activeInHierarchy());
            EXPECT_TRUE(c->getComponent<Rigidbody>()->isKinematic);
            Animator* anim = c->getComponent<Animator>();
            EXPECT_EQ(anim->controller(), spawner->generalAnimator);
            EXPECT_EQ(anim->getInteger("Anim"), static_cast<int>(k));  // the point's animation type
        }
        // Point 7 is nested under point 6: served after it, at its own place; P8 at its own.
        EXPECT_EQ(clones->children()[6]->transform().position(), (Vec3{6, 0, 1}));
        EXPECT_EQ(clones->children()[7]->transform().position(), (Vec3{8, 0, 0}));
        // The controller's scene action reaches the spawned root through the port.
        GameController::Instance->DisableParentClone();
        EXPECT_FALSE(clones->activeSelf());
        EXPECT_TRUE(e.errors.empty()) << e.errors.front();
    }
}

TEST(CharacterSpawner, ItServesTheLevelBeingPlayedAndLeavesThePortWithItsScene) {
    TestEngine e{fixtures(), "spawn-level"};
    e.engine().prefs().setInt("SelectedLevel", 1);  // Other: two points of its own
    ASSERT_TRUE(e.engine().scenes().openNow("Spawns"));
    e.driver().step();
    int roots = 0;
    GameObject* clones = cloneRoot(e, roots);
    ASSERT_EQ(roots, 1);
    ASSERT_EQ(clones->children().size(), 2u);
    EXPECT_EQ(clones->children()[1]->transform().position(), (Vec3{52, 0, 0}));

    ASSERT_TRUE(e.engine().scenes().openNow("Empty"));
    e.driver().step();
    EXPECT_EQ(ports::get<ports::BackgroundCharacters>(), nullptr);
}

}  // namespace
