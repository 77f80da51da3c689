// Navigation: the mesh built from a level's static boxes, path queries around walls and to
// places that can't be reached, and agents walking, stopping and standing still.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/physics/BoxCollider.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/physics/Rigidbody.h"
#include "support/TestEngine.h"

using namespace engine;
using testing_support::platformFixtures;
using testing_support::TestEngine;

namespace {

std::string str(Vec3 v) { return describeVec(v); }
float flatDistance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

float pathLength(const std::vector<Vec3>& corners) {
    float d = 0;
    for (std::size_t i = 1; i < corners.size(); ++i) d += (corners[i] - corners[i - 1]).length();
    return d;
}

// The level: a 20 x 20 floor (top at y 0, x and z from -10 to 10) cut by a 3 m wall along
// x = 0 from z = -10 to z = 6, so that the west and east halves meet only through the gap
// north of it. Optionally a closed pen east of the wall, floor inside, no way in.
constexpr float kWallEnd = 6;
// Across the floor, from the wall's footprint (x -0.5..0.5, z -10..6).
float fromWall(Vec3 p) {
    float dx = std::max(std::fabs(p.x) - 0.5f, 0.0f), dz = std::max(p.z - kWallEnd, 0.0f);
    return std::hypot(dx, dz);
}
// The agent radius (0.5) less what the mesh's outline may cut off wall corners (about a cell).
constexpr float kClearance = 0.35f;

GameObject* box(World& w, const std::string& name, Vec3 position, Vec3 size) {
    GameObject* o = w.createObject(name);
    o->setActive(false);
    o->transform().setPosition(position);
    o->addComponent<BoxCollider>()->size = size;
    o->setActive(true);
    return o;
}

void buildLevel(World& w, bool pen) {
    box(w, "Floor", {0, -0.5f, 0}, {20, 1, 20});
    box(w, "Wall", {0, 1.5f, -2}, {1, 3, 16});
    if (!pen) return;
    // Inside: x 4..8, z -7..-3.
    box(w, "PenNorth", {6, 1.5f, -2.5f}, {6, 3, 1});
    box(w, "PenSouth", {6, 1.5f, -7.5f}, {6, 3, 1});
    box(w, "PenWest", {3.5f, 1.5f, -5}, {1, 3, 4});
    box(w, "PenEast", {8.5f, 1.5f, -5}, {1, 3, 4});
}

const Vec3 kWest{-5, 0, -5};
const Vec3 kEast{5, 0, -5};
const Vec3 kInPen{6, 0, -5};

struct Navigation : ::testing::Test {
    TestEngine t{platformFixtures(), "navigation"};
    World& w = t.engine().world();
    NavMesh& nav = t.engine().navigation();
};

TEST_F(Navigation, PathGoesAroundAWall) {
    buildLevel(w, false);
    ASSERT_TRUE(nav.build());
    ASSERT_TRUE(nav.hasMesh());
    std::vector<Vec3> corners;
    ASSERT_TRUE(nav.calculatePath(kWest, kEast, corners));
    ASSERT_GE(corners.size(), 3u);
    EXPECT_LT(flatDistance(corners.front(), kWest), 0.01f) << str(corners.front());
    EXPECT_LT(flatDistance(corners.back(), kEast), 0.01f) << str(corners.back());
    for (const Vec3& c : corners) EXPECT_NEAR(c.y, 0, 0.3f) << "on the floor: " << str(c);
    // Round the wall's end, keeping about the agent's radius from it; never through it.
    float north = -100;
    for (const Vec3& c : corners) north = std::max(north, c.z);
    EXPECT_GT(north, kWallEnd + 0.3f);
    EXPECT_LT(north, kWallEnd + 1.5f);
    for (std::size_t i = 1; i < corners.size(); ++i)
        for (int k = 0; k <= 100; ++k) {
            Vec3 p = corners[i - 1] + (corners[i] - corners[i - 1]) * (k / 100.0f);
            ASSERT_GE(fromWall(p), kClearance) << "segment " << i << " cuts by the wall at " << str(p);
        }
    // Tight round the end: about the path past the wall's corners at the agent's radius, which
    // the build rounds up to whole cells.
    const NavMeshSettings& s = nav.settings();
    const float r = std::ceil(s.agentRadius / s.cellSize) * s.cellSize;
    const float shortest = std::hypot(5 - 0.5f - r, kWallEnd + r + 5) * 2 + 1 + 2 * r;
    EXPECT_NEAR(pathLength(corners), shortest, 0.3f);
}

TEST_F(Navigation, PathsThatCantBeMadeFailCleanly) {
    buildLevel(w, true);
    ASSERT_TRUE(nav.build());
    const float nan = std::nanf("");
    struct Case {
        const char* what;
        Vec3 from, to;
    };
    const Case cases[] = {
        {"into the closed pen", kWest, kInPen},
        {"out of the closed pen", kInPen, kWest},
        {"far off the mesh", kWest, {100, 0, 100}},
        {"high above the floor", kWest, {-5, 10, -5}},
        {"from off the mesh", {50, 0, 50}, kWest},
        {"not a number", kWest, {nan, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Vec3> corners{{1, 2, 3}};
        EXPECT_FALSE(nav.calculatePath(c.from, c.to, corners));
        EXPECT_TRUE(corners.empty());
    }
    EXPECT_TRUE(t.errors.empty());

    // Asked for, the partial path leads to the reachable point nearest the pen.
    std::vector<Vec3> corners;
    ASSERT_EQ(nav.findPath(kWest, kInPen, corners), PathStatus::Partial);
    ASSERT_FALSE(corners.empty());
    Vec3 end = corners.back();
    EXPECT_LT(flatDistance(end, kInPen), 4.1f) << str(end);
    EXPECT_FALSE(end.x > 4 && end.x < 8 && end.z > -7 && end.z < -3) << "not inside the pen: " << str(end);
}

TEST_F(Navigation, RampsLeadUpAndLowSlabsAreWalkedAround) {
    // A platform 1 m up (x 8..12, z 4..8), too high to step onto; optionally a ramp up to its
    // west side (a turned box, so triangles rather than voxel columns). And a slab 1.2 m above the
    // floor (x -2..2, z -7..-3), too low to walk under, across a straight way.
    for (bool ramp : {true, false}) {
        SCOPED_TRACE(ramp ? "with the ramp" : "without");
        TestEngine fresh{platformFixtures(), "navigation-ramp"};
        World& fw = fresh.engine().world();
        box(fw, "Floor", {0, -0.5f, 0}, {30, 1, 30});
        box(fw, "Platform", {10, 0.5f, 6}, {4, 1, 4});
        box(fw, "Slab", {0, 1.4f, -5}, {4, 0.4f, 4});
        if (ramp) {
            GameObject* r = box(fw, "Ramp", {6.5f, 0.45f, 6}, {3.3f, 0.2f, 3});
            r->transform().setEulerAngles({0, 0, 18.43f});  // rises 1 m over the 3 m towards +x
        }
        NavMesh& n = fresh.engine().navigation();
        ASSERT_TRUE(n.build());
        std::vector<Vec3> corners;
        const Vec3 onPlatform{10, 1, 6};
        EXPECT_EQ(n.calculatePath({-5, 0, 6}, onPlatform, corners), ramp);
        if (ramp) {
            EXPECT_LT(flatDistance(corners.back(), onPlatform), 0.01f) << str(corners.back());
            EXPECT_NEAR(corners.back().y, 1, 0.2f) << str(corners.back());
        }
        ASSERT_TRUE(n.calculatePath({0, 0, -9}, {0, 0, 0}, corners));
        ASSERT_GE(corners.size(), 3u) << "round the slab";
        for (const Vec3& p : corners) EXPECT_FALSE(std::fabs(p.x) < 2 && p.z > -7 && p.z < -3) << str(p);
    }
}

TEST_F(Navigation, ALevelWithoutGeometryHasNoMesh) {
    w.createObject("Marker");
    EXPECT_TRUE(nav.build());
    EXPECT_FALSE(nav.hasMesh());
    std::vector<Vec3> corners;
    EXPECT_FALSE(nav.calculatePath({0, 0, 0}, {1, 0, 0}, corners));
    Vec3 hit;
    EXPECT_FALSE(nav.samplePosition({0, 0, 0}, 10, hit));
    EXPECT_TRUE(t.errors.empty());
}

TEST_F(Navigation, GeometryThatCantBeBuiltIsLoggedAndLeavesNoMesh) {
    buildLevel(w, false);
    ASSERT_TRUE(nav.build());
    box(w, "Continent", {0, -1, 0}, {100000, 1, 100000});
    EXPECT_FALSE(nav.build());
    EXPECT_FALSE(nav.hasMesh());
    ASSERT_EQ(t.errors.size(), 1u);
    EXPECT_NE(t.errors[0].find("Navigation mesh for the open scene couldn't be built: the geometry spans 100000 x 100000 m"),
              std::string::npos)
        << t.errors[0];
    std::vector<Vec3> corners;
    EXPECT_FALSE(nav.calculatePath(kWest, kEast, corners));
}

TEST_F(Navigation, SettingsOutOfRangeAreRefused) {
    struct Case {
        std::function<void(NavMeshSettings&)> spoil;
        const char* logged;
    };
    const Case cases[] = {
        {[](NavMeshSettings& s) { s.agentRadius = -1; }, "agentRadius -1 is negative"},
        {[](NavMeshSettings& s) { s.agentHeight = 0; }, "agentHeight 0 is not positive"},
        {[](NavMeshSettings& s) { s.maxSlope = 90; }, "maxSlope 90 is outside 0..90 degrees"},
        {[](NavMeshSettings& s) { s.cellSize = 0; }, "cellSize 0 is not positive"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logged);
        t.errors.clear();
        NavMeshSettings s;
        c.spoil(s);
        EXPECT_FALSE(nav.setSettings(s));
        ASSERT_EQ(t.errors.size(), 1u);
        EXPECT_NE(t.errors[0].find(c.logged), std::string::npos) << t.errors[0];
        EXPECT_EQ(nav.settings().agentRadius, NavMeshSettings{}.agentRadius);
        EXPECT_EQ(nav.settings().cellSize, NavMeshSettings{}.cellSize);
    }
}

TEST_F(Navigation, AWiderAgentKeepsFurtherFromTheWall) {
    buildLevel(w, false);
    auto northmost = [&](float radius) {
        NavMeshSettings s;
        s.agentRadius = radius;
        EXPECT_TRUE(nav.setSettings(s));
        EXPECT_TRUE(nav.build());
        std::vector<Vec3> corners;
        EXPECT_TRUE(nav.calculatePath(kWest, kEast, corners));
        float north = -100;
        for (const Vec3& c : corners) north = std::max(north, c.z);
        return north;
    };
    float narrow = northmost(0.3f), wide = northmost(1.0f);
    EXPECT_NEAR(wide - narrow, 0.7f, 0.3f);
}

// --- meshes kept for the next build of the same input ---

// Paths across the level (round the wall, into the pen's corner, a short one), exactly as found.
std::vector<std::vector<Vec3>> pathsOn(NavMesh& mesh) {
    const std::pair<Vec3, Vec3> ends[] = {{kWest, kEast}, {kEast, {9, 0, 9}}, {{-9, 0, 9}, {-8, 0, 8}}, {kWest, kInPen}};
    std::vector<std::vector<Vec3>> paths;
    for (const auto& [from, to] : ends) {
        std::vector<Vec3> corners;
        mesh.findPath(from, to, corners);
        paths.push_back(corners);
    }
    return paths;
}

// What a mesh built just now from the world as it stands, with these settings, gives.
std::vector<std::vector<Vec3>> freshPaths(World& w, Log& log, const NavMeshSettings& s) {
    NavMesh fresh(w, log);
    EXPECT_TRUE(fresh.setSettings(s));
    EXPECT_TRUE(fresh.build());
    EXPECT_EQ(fresh.reusedBuilds(), 0);
    return pathsOn(fresh);
}

TEST_F(Navigation, ABuildOfTheSameInputTakesTheKeptMeshWhichAnswersAsAFreshOne) {
    buildLevel(w, true);
    ASSERT_TRUE(nav.build());
    EXPECT_EQ(nav.reusedBuilds(), 0);
    const auto built = pathsOn(nav);
    ASSERT_FALSE(built[0].empty());
    const int polygons = nav.polygonCount();
    // Twice: a mesh loaded from the kept data must leave that data as it was for the next one.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        const auto generation = nav.generation();
        ASSERT_TRUE(nav.build());
        EXPECT_EQ(nav.reusedBuilds(), round);
        EXPECT_GT(nav.generation(), generation) << "a new mesh, so the crowd is made again";
        EXPECT_EQ(nav.polygonCount(), polygons);
        EXPECT_EQ(pathsOn(nav), built);
    }
    EXPECT_EQ(freshPaths(w, t.engine().log(), nav.settings()), built);
    EXPECT_TRUE(t.errors.empty());
}

TEST_F(Navigation, AnyChangeToTheInputBuildsAnew) {
    buildLevel(w, true);
    ASSERT_TRUE(nav.build());
    const auto original = pathsOn(nav);
    GameObject* wall = w.find("Wall");
    GameObject* penNorth = w.find("PenNorth");
    ASSERT_NE(wall, nullptr);
    ASSERT_NE(penNorth, nullptr);
    struct Case {
        const char* what;
        std::function<void()> change, undo;
        bool pathsChange;  // a centimetre can fall inside the cells the mesh is voxelised to
    };
    const Case cases[] = {
        {"the wall a centimetre further north", [&] { wall->transform().setPosition({0, 1.5f, -1.99f}); },
         [&] { wall->transform().setPosition({0, 1.5f, -2}); }, false},
        {"the pen's north side gone", [&] { penNorth->setActive(false); }, [&] { penNorth->setActive(true); }, true},
        {"a wider agent",
         [&] {
             NavMeshSettings s;
             s.agentRadius = 0.8f;
             ASSERT_TRUE(nav.setSettings(s));
         },
         [&] { ASSERT_TRUE(nav.setSettings(NavMeshSettings{})); }, true},
        {"a finer cell", [&] {
             NavMeshSettings s;
             s.cellSize = 0.25f;
             ASSERT_TRUE(nav.setSettings(s));
         },
         [&] { ASSERT_TRUE(nav.setSettings(NavMeshSettings{})); }, true},
    };
    int reused = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        ASSERT_TRUE(nav.build());
        EXPECT_EQ(nav.reusedBuilds(), reused) << "built, not taken from what was kept";
        const auto changed = pathsOn(nav);
        EXPECT_EQ(changed, freshPaths(w, t.engine().log(), nav.settings()));
        if (c.pathsChange) {
            EXPECT_NE(changed, original);
        }
        // Back as it was: the first mesh is still kept.
        c.undo();
        ASSERT_TRUE(nav.build());
        EXPECT_EQ(nav.reusedBuilds(), ++reused);
        EXPECT_EQ(pathsOn(nav), original);
    }
    EXPECT_TRUE(t.errors.empty());
}

TEST_F(Navigation, OnlyTheMostRecentlyUsedMeshesAreKept) {
    buildLevel(w, false);
    GameObject* wall = w.find("Wall");
    ASSERT_NE(wall, nullptr);
    auto buildWithWallAt = [&](std::size_t i) {
        wall->transform().setPosition({0.1f * static_cast<float>(i), 1.5f, -2});
        EXPECT_TRUE(nav.build());
    };
    for (std::size_t i = 0; i < NavMesh::kKeptMeshes; ++i) buildWithWallAt(i);
    buildWithWallAt(0);  // used again: now the most recent
    ASSERT_EQ(nav.reusedBuilds(), 1);
    buildWithWallAt(NavMesh::kKeptMeshes);  // one more than room: the least recently used (1) goes
    buildWithWallAt(0);
    EXPECT_EQ(nav.reusedBuilds(), 2);
    buildWithWallAt(1);
    EXPECT_EQ(nav.reusedBuilds(), 2) << "dropped, so built again";
}

// --- agents ---

struct Walker {
    GameObject* object;
    NavMeshAgent* agent;
};

Walker spawnWalker(World& w, Vec3 at, float speed, float stoppingDistance) {
    GameObject* o = w.createObject("Walker");
    o->transform().setPosition(at);
    auto* a = o->addComponent<NavMeshAgent>();
    a->speed = speed;
    a->stoppingDistance = stoppingDistance;
    return {o, a};
}

TEST_F(Navigation, AgentWalksToItsDestinationAndStops) {
    struct Case {
        float stoppingDistance;
        double timeScale;
    };
    const Case cases[] = {{0, 1}, {1.5f, 1}, {0, 0.5}};
    const float speed = 4;
    for (const Case& c : cases) {
        SCOPED_TRACE("stopping distance " + std::to_string(c.stoppingDistance) + ", time scale " +
                     std::to_string(c.timeScale));
        TestEngine fresh{platformFixtures(), "navigation-walk"};
        World& fw = fresh.engine().world();
        buildLevel(fw, false);
        ASSERT_TRUE(fresh.engine().navigation().build());
        fresh.engine().setTimeScale(c.timeScale);
        Walker wk = spawnWalker(fw, kWest, speed, c.stoppingDistance);
        ASSERT_TRUE(wk.agent->setDestination(kEast));
        EXPECT_TRUE(wk.agent->hasPath());
        EXPECT_FALSE(wk.agent->pathPending());
        EXPECT_EQ(wk.agent->pathStatus(), PathStatus::Complete);
        const float length = pathLength(wk.agent->pathCorners());
        EXPECT_NEAR(wk.agent->remainingDistance(), length, 0.01f);

        int frames = 0;
        float lowest = 100, highest = -100;
        bool arrived = fresh.driver().stepUntil(
            [&] {
                Vec3 p = wk.object->transform().position();
                EXPECT_GE(fromWall(p), kClearance) << "walked into the wall at " << str(p);
                lowest = std::min(lowest, p.y);
                highest = std::max(highest, p.y);
                ++frames;
                return wk.agent->remainingDistance() <= c.stoppingDistance + 1e-3f;
            },
            60 * 60);
        ASSERT_TRUE(arrived);
        EXPECT_NEAR(wk.agent->remainingDistance(), c.stoppingDistance, 0.01f);
        EXPECT_LE(flatDistance(wk.object->transform().position(), kEast), c.stoppingDistance + 0.05f);
        EXPECT_NEAR(lowest, 0, 0.3f);
        EXPECT_NEAR(highest, 0, 0.3f);
        // speed x game time: the frames it took are the walk over the distance per frame.
        const double perFrame = speed * c.timeScale / 60;
        EXPECT_NEAR(frames - 1, (length - c.stoppingDistance) / perFrame, 2);
        // Arrived, it stands.
        Vec3 there = wk.object->transform().position();
        fresh.driver().step(30);
        EXPECT_EQ(wk.object->transform().position(), there);
        EXPECT_EQ(wk.agent->velocity(), Vec3{});
    }
}

TEST_F(Navigation, AgentHeadsTheWayItWalks) {
    buildLevel(w, false);
    ASSERT_TRUE(nav.build());
    Walker wk = spawnWalker(w, {-5, 0, 0}, 2, 0);
    wk.agent->angularSpeed = 90;
    ASSERT_TRUE(wk.agent->setDestination({-5, 0, -8}));  // straight towards -z: a heading of 180
    t.driver().step(30);  // half a second: 45 degrees of turn
    EXPECT_NEAR(wk.object->transform().eulerAngles().y, 360 - 45, 1);
    t.driver().step(90);
    EXPECT_NEAR(wk.object->transform().eulerAngles().y, 180, 1);
    EXPECT_TRUE(std::fabs(wk.agent->velocity().z + 2) < 1e-3f || wk.agent->remainingDistance() < 1e-3f);
}

TEST_F(Navigation, AgentToAnUnreachablePlaceWalksToTheNearestReachablePoint) {
    buildLevel(w, true);
    ASSERT_TRUE(nav.build());
    Walker wk = spawnWalker(w, kWest, 6, 0);
    ASSERT_TRUE(wk.agent->setDestination(kInPen));
    EXPECT_EQ(wk.agent->pathStatus(), PathStatus::Partial);
    ASSERT_TRUE(t.driver().stepUntil([&] { return wk.agent->remainingDistance() < 1e-3f; }, 60 * 30));
    EXPECT_LT(flatDistance(wk.object->transform().position(), kInPen), 4.1f);
}

TEST_F(Navigation, AgentThatIsOffOrStoppedStaysPut) {
    struct Case {
        const char* what;
        std::function<void(Walker&, bool on)> hold;  // on: hold it; off: let it go again
        bool keepsPath;
    };
    const Case cases[] = {
        {"disabled", [](Walker& k, bool on) { k.agent->setEnabled(!on); }, false},
        {"object inactive", [](Walker& k, bool on) { k.object->setActive(!on); }, false},
        {"stopped", [](Walker& k, bool on) { k.agent->isStopped = on; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestEngine fresh{platformFixtures(), "navigation-hold"};
        World& fw = fresh.engine().world();
        buildLevel(fw, false);
        ASSERT_TRUE(fresh.engine().navigation().build());
        Walker wk = spawnWalker(fw, kWest, 4, 0);
        ASSERT_TRUE(wk.agent->setDestination(kEast));
        fresh.driver().step(10);
        Vec3 held = wk.object->transform().position();
        EXPECT_NE(held, kWest) << "it had started";
        c.hold(wk, true);
        fresh.driver().step(60);
        EXPECT_EQ(wk.object->transform().position(), held);
        EXPECT_EQ(wk.agent->velocity(), Vec3{});
        if (!c.keepsPath) {
            EXPECT_FALSE(wk.agent->setDestination(kEast)) << "refused while off";
        }
        c.hold(wk, false);
        EXPECT_EQ(wk.agent->hasPath(), c.keepsPath);
        fresh.driver().step(10);
        EXPECT_EQ(wk.object->transform().position() != held, c.keepsPath);
    }
}

TEST_F(Navigation, WarpPutsTheAgentOnTheMesh) {
    buildLevel(w, false);
    ASSERT_TRUE(nav.build());
    Walker wk = spawnWalker(w, kWest, 4, 0);
    ASSERT_TRUE(wk.agent->setDestination(kEast));
    ASSERT_TRUE(wk.agent->warp({3, 1.5f, 3}));
    Vec3 p = wk.object->transform().position();
    EXPECT_LT(flatDistance(p, {3, 0, 3}), 0.01f) << str(p);
    EXPECT_NEAR(p.y, 0, 0.3f);
    EXPECT_FALSE(wk.agent->hasPath());
    EXPECT_FALSE(wk.agent->warp({60, 0, 60}));
    EXPECT_EQ(wk.object->transform().position(), p);
}

// --- scenes ---

TEST_F(Navigation, OpeningASceneBuildsItsMeshFromStaticSolidBoxes) {
    // The fixture: the floor and wall of buildLevel, a box with a negative size (logged by physics,
    // left out), and across the way west of the wall a trigger volume and a crate on a body, which
    // are not walls.
    ASSERT_TRUE(t.engine().scenes().openNow("NavLevel"));
    ASSERT_TRUE(nav.hasMesh());
    ASSERT_EQ(t.errors.size(), 1u);
    EXPECT_NE(t.errors[0].find("BoxCollider on 'Broken': size (-1, 1, 1) has a negative component"), std::string::npos)
        << t.errors[0];
    std::vector<Vec3> corners;
    ASSERT_TRUE(nav.calculatePath(kWest, kEast, corners));
    EXPECT_GE(corners.size(), 3u) << "round the wall";
    ASSERT_TRUE(nav.calculatePath({-5, 0, -8}, {-5, 0, 4}, corners));
    EXPECT_EQ(corners.size(), 2u) << "straight through the trigger and the crate";

    // The next scene has no boxes: no mesh.
    ASSERT_TRUE(t.engine().scenes().openNow("Other"));
    EXPECT_FALSE(nav.hasMesh());
    EXPECT_FALSE(nav.calculatePath(kWest, kEast, corners));
}

TEST_F(Navigation, AfterASceneOpensTheMeshHoldsWhatItsFirstFrameLeftSwitchedOn) {
    // A level controller switches the levels it doesn't play off in its start: their floors must not
    // be walkable.
    ASSERT_TRUE(t.engine().scenes().openNow("NavLevel"));
    GameObject* far = box(w, "FarFloor", {100, -0.5f, 0}, {10, 1, 10});
    t.engine().navigation().invalidate();  // as a scene opening does
    far->setActive(false);
    Vec3 hit;
    EXPECT_FALSE(nav.samplePosition({100, 0, 0}, 1, hit));
    EXPECT_TRUE(nav.samplePosition(kWest, 1, hit));
}

}  // namespace

namespace {

// Agents of the crowd: ten walking head-on through one another's places keep apart, all arrive,
// and a rebuilt mesh (a new crowd) takes them back where they stand.
TEST(NavigationCrowd, AgentsThatAvoidOthersPassWithoutOverlappingAndArrive) {
    TestEngine t{platformFixtures(), "navigation-crowd"};
    World& w = t.engine().world();
    box(w, "Floor", {0, -0.5f, 0}, {30, 1, 30});
    ASSERT_TRUE(t.engine().navigation().build());
    std::vector<Walker> walkers;
    std::vector<Vec3> goals;
    for (int i = 0; i < 10; ++i) {
        const float x = -4.5f + static_cast<float>(i % 5) * 2.25f;
        const bool north = i < 5;
        Walker wk = spawnWalker(w, {x, 0, north ? 8.0f : -8.0f}, 3, 0.2f);
        wk.agent->avoidOthers = true;
        walkers.push_back(wk);
        goals.push_back({x, 0, north ? -8.0f : 8.0f});  // straight through the one opposite
    }
    t.driver().step();
    for (std::size_t i = 0; i < walkers.size(); ++i) ASSERT_TRUE(walkers[i].agent->setDestination(goals[i]));
    EXPECT_EQ(t.engine().navigation().crowdAgentCount(), 10);
    float closest = 100;
    for (int frame = 0; frame < 60 * 12; ++frame) {
        t.driver().step();
        for (std::size_t i = 0; i < walkers.size(); ++i)
            for (std::size_t j = i + 1; j < walkers.size(); ++j)
                closest = std::min(closest, flatDistance(walkers[i].object->transform().position(),
                                                         walkers[j].object->transform().position()));
    }
    EXPECT_GT(closest, 0.5f);  // two radii of 0.4, a little give allowed
    for (std::size_t i = 0; i < walkers.size(); ++i)
        EXPECT_LT(flatDistance(walkers[i].object->transform().position(), goals[i]), 1.0f) << i;

    ASSERT_TRUE(t.engine().navigation().build());
    const Vec3 before = walkers[0].object->transform().position();
    ASSERT_TRUE(walkers[0].agent->setDestination(goals[5]));
    t.driver().step();
    EXPECT_LT(flatDistance(walkers[0].object->transform().position(), before), 0.2f);
    walkers[0].object->setActive(false);
    EXPECT_EQ(t.engine().navigation().crowdAgentCount(), 9);  // the others rejoined at their update
    EXPECT_TRUE(t.errors.empty()) << t.errors.front();
}

}  // namespace
