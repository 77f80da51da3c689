#pragma once
// The navigation service: a Recast/Detour navigation mesh built from the open scene's walkable
// static geometry, and path queries on it.
//
// The geometry is every live, non-trigger, static BoxCollider (no Rigidbody on its object or a
// parent), in world space. Boxes are what levels are made of here: floors, ramps, walls; spheres
// and capsules are props and characters, neither floors nor walls. A box square to the world axes
// is voxelised as solid columns (fast, and nothing is walkable inside or under it); a turned box
// (a ramp) as its twelve triangles. Surfaces flatter than maxSlope are walkable, everything else
// blocks, and the walkable area keeps agentRadius away from walls and edges. The engine builds the mesh each time a scene opens
// (after the new objects are enabled); a scene without boxes has no mesh and every query fails.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Context.h"

namespace engine {

class Log;
class World;

struct NavMeshSettings {
    float agentRadius = 0.5f;  // metres kept from walls and edges
    float agentHeight = 2.0f;  // clearance needed under ceilings
    float maxClimb = 0.4f;     // highest step walked up or down
    float maxSlope = 45.0f;    // degrees; steeper surfaces are not walkable
    // Voxel size of the build: smaller follows the geometry more closely and builds slower
    // (the cost goes with the floor area over cellSize squared).
    float cellSize = 0.3f;
    float cellHeight = 0.1f;
    // How far from the mesh a query point may lie and still be snapped onto it.
    Vec3 queryExtents{2, 2, 2};
};

enum class PathStatus {
    Complete,  // reaches the destination
    Partial,   // ends at the reachable point nearest the destination
    Invalid,   // no mesh, or an end point is not near it
};

class NavMesh {
public:
    NavMesh(World& world, Log& log);
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    const NavMeshSettings& settings() const { return settings_; }
    // Refused with a logged error (and the old settings kept) when a value is out of range.
    // Takes effect at the next build.
    bool setSettings(const NavMeshSettings& s);

    // Builds from the world's walkable static geometry, replacing the mesh. False (with a logged
    // error naming the scene and the reason) when the geometry can't be built; the scene then has
    // no mesh. A scene without geometry has no mesh and that is no error.
    bool build();
    void clear();
    // The world changed (a scene opened): the mesh is built again at the next query, so it holds the
    // geometry the scene's first frame switched on (a level controller turns unplayed levels off).
    void invalidate();

    bool hasMesh() const;
    int polygonCount() const;
    double lastBuildMilliseconds() const { return buildMs_; }
    // Builds that took a mesh kept from an earlier build of the same input instead of building.
    int reusedBuilds() const { return reused_; }

    // The corner points of the shortest path over all areas: start first, end last, both snapped
    // onto the mesh. False, with no corners, when there is no mesh, an end is off the mesh or the
    // destination can't be reached.
    bool calculatePath(Vec3 from, Vec3 to, std::vector<Vec3>& corners);
    // The same query, also giving the path to the nearest reachable point when `to` can't be reached.
    PathStatus findPath(Vec3 from, Vec3 to, std::vector<Vec3>& corners);
    // The nearest point of the mesh within maxDistance of `point`.
    bool samplePosition(Vec3 point, float maxDistance, Vec3& hit);
    // Slides from `from` towards `to` over the mesh surface, stopping at walls; `out` is on the
    // mesh. False when `from` is not near the mesh.
    bool moveAlongSurface(Vec3 from, Vec3 to, Vec3& out);

    // --- the crowd: agents that avoid each other (Detour's crowd on this mesh) ---
    // The crowd is made with its first agent and goes with the mesh: after a rebuild (a new
    // generation) its agents are gone and their owners add themselves again.
    static constexpr int kMaxCrowdAgents = 2048;
    std::uint64_t generation() const { return generation_; }
    // The agent's index, or -1 (no mesh, the crowd is full, or the point is off the mesh).
    int addCrowdAgent(Vec3 position, float radius, float speed);
    void removeCrowdAgent(int agent);
    bool requestCrowdMove(int agent, Vec3 target);
    void stopCrowdAgent(int agent);
    void setCrowdAgentSpeed(int agent, float speed);
    // Moves every agent once per frame: the first caller of a frame does it, the others find it done.
    void updateCrowd(float dt, std::uint64_t frame);
    bool crowdAgentState(int agent, Vec3& position, Vec3& velocity) const;
    int crowdAgentCount() const;

    // How many built meshes are kept for reuse; the least recently used goes first.
    static constexpr std::size_t kKeptMeshes = 16;

private:
    struct Detour;
    struct Geometry;
    struct KeptMesh;
    bool ensureCrowd();
    bool buildFrom(const Geometry& geometry, const std::string& what);
    // Takes Detour mesh data (dtAlloc'd; freed here when it can't be loaded) as the mesh.
    bool adopt(unsigned char* data, int size, int polygons, std::string& problem);
    // `key`: the build's settings (buildSettings in the source), compared with the geometry.
    const KeptMesh* findKept(std::uint64_t hash, const std::array<float, 6>& key, const Geometry& geometry);
    void keep(std::uint64_t hash, const std::array<float, 6>& key, const Geometry& geometry, std::vector<unsigned char> data,
              int polygons);
    void ensureBuilt() const {
        if (stale_) const_cast<NavMesh*>(this)->build();
    }

    World& world_;
    Log& log_;
    NavMeshSettings settings_;
    std::unique_ptr<Detour> detour_;  // null: no mesh
    // Meshes built before, by their whole input (the geometry and the settings the build reads): a
    // level loaded again (a retry, a replay) takes its mesh from here. The build is a pure function
    // of that input, so the mesh is the one a new build would make, byte for byte. Most recently
    // used last.
    std::vector<KeptMesh> kept_;
    int reused_ = 0;
    double buildMs_ = 0;
    bool stale_ = false;
    std::uint64_t generation_ = 0;
};

// Walks `budget` metres from `from` along a path's corners, starting towards corners[next] and
// moving `next` on past each corner reached; the last corner is never passed. Shared by the agents
// and the player's mover, so both follow a path the same way.
Vec3 advanceAlongCorners(const std::vector<Vec3>& corners, std::size_t& next, Vec3 from, float budget);

// The current engine's navigation mesh (made by the engine; valid while one exists).
inline NavMesh& navigation() { return *Context::current()->find<NavMesh>(); }

}  // namespace engine
