/*
 * Builds a walkable mesh from the world's box colliders with Recast and Detour, and answers path,
 * nearest-point, sliding and crowd queries on it. A build gathers the boxes, checks their extent,
 * and looks for the same input among the kept meshes before running the Recast steps; adopt then
 * loads the result. The mesh, its query, the query buffers and the crowd live in one object and
 * are dropped together, so crowd agent numbers end with their mesh. The generation counter moves
 * whenever a mesh is dropped or loaded. Queries write to shared buffers, so they must not run at
 * the same time.
 */
#include "platform/navigation/NavMesh.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include "platform/physics/BoxCollider.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace engine {

namespace {

// A route through more polygons than this is cut short, so it doesn't reach the destination's
// polygon and findPath reports it as partial.
constexpr int kMaxPathPolys = 1024;
constexpr int kMaxCorners = 256;
constexpr int kMaxSearchNodes = 4096;
// 2048 x 2048 cells (512 m square at the default cell size): beyond that a build would take
// seconds and hundreds of megabytes, so it is refused with a reason instead.
constexpr long long kMaxCells = 2048LL * 2048LL;

// Recast allocates with its own functions, so a plain delete would be wrong; the pointer's type
// picks the matching free function.
struct RecastFree {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};
template <class T>
using RcPtr = std::unique_ptr<T, RecastFree>;

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// A box square to the world axes, by its world bounds.
struct SolidBox {
    Vec3 min, max;
};

// Collects a box as solid bounds when its axes lie along the world's, else as its twelve
// triangles, wound so that their normals point out of the box (Recast takes a triangle as
// walkable from its normal) whatever the rotation or a mirroring scale.
void addBox(const BoxCollider& box, std::vector<SolidBox>& solids, std::vector<Vec3>& triangles) {
    const Transform& t = box.transform();
    Vec3 h = box.size * 0.5f;
    Vec3 c[8];
    // The bits of i choose the signs: bit 0 for x, bit 1 for y, bit 2 for z. Corner 5 is thus +x,
    // -y, +z. The face table below relies on this numbering.
    for (int i = 0; i < 8; ++i)
        c[i] = t.transformPoint(box.center + Vec3{i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z});
    const Quat r = t.rotation();
    bool square = true;
    for (Vec3 axis : {Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{0, 0, 1}}) {
        Vec3 a = r.rotate(axis);
        // An axis that lies along a world axis has one component of about 1, so quarter turns
        // count as square too; a turn of 45 degrees gives 0.707 and does not.
        float largest = std::max({std::fabs(a.x), std::fabs(a.y), std::fabs(a.z)});
        square = square && largest > 1 - 1e-5f;
    }
    if (square) {
        // After a quarter turn or a mirroring, corner 0 need not be the lowest, so the bounds run
        // over all eight corners.
        SolidBox b{c[0], c[0]};
        for (const Vec3& p : c) {
            b.min = {std::min(b.min.x, p.x), std::min(b.min.y, p.y), std::min(b.min.z, p.z)};
            b.max = {std::max(b.max.x, p.x), std::max(b.max.y, p.y), std::max(b.max.z, p.z)};
        }
        solids.push_back(b);
        return;
    }
    // Each row goes round one face, so entries 0, 1, 2 and 0, 2, 3 are its two triangles. The
    // first row holds the even corners, the -x face.
    static constexpr int kFaces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
    Vec3 middle = t.transformPoint(box.center);
    for (const auto& f : kFaces) {
        Vec3 faceMiddle = (c[f[0]] + c[f[2]]) * 0.5f;
        for (int tri = 0; tri < 2; ++tri) {
            Vec3 a = c[f[0]], b = c[f[1 + tri]], d = c[f[2 + tri]];
            // A normal that points towards the box's middle is turned round by swapping two
            // vertices.
            if (dot(cross(b - a, d - a), faceMiddle - middle) < 0) std::swap(b, d);
            triangles.push_back(a);
            triangles.push_back(b);
            triangles.push_back(d);
        }
    }
}

// Fills the cells a solid box covers with one span from its bottom to its top, walkable on top,
// as Recast's rasteriser does for a triangle (cells the box overlaps, heights rounded outwards).
void rasteriseSolid(rcContext& ctx, rcHeightfield& hf, const SolidBox& b, int mergeClimb) {
    const float ics = 1 / hf.cs, ich = 1 / hf.ch;
    const float slack = 1e-4f;  // an edge exactly on a cell boundary doesn't reach into the next cell
    // With the field starting at 0 and cells of 0.25, a box from 1 to 2 covers cells 4 to 7: the
    // slack keeps its far edge, exactly on a boundary, out of cell 8. The limits keep the loops
    // inside the field.
    int x0 = std::max(0, static_cast<int>(std::floor((b.min.x - hf.bmin[0]) * ics + slack)));
    int x1 = std::min(hf.width - 1, static_cast<int>(std::ceil((b.max.x - hf.bmin[0]) * ics - slack)) - 1);
    int z0 = std::max(0, static_cast<int>(std::floor((b.min.z - hf.bmin[2]) * ics + slack)));
    int z1 = std::min(hf.height - 1, static_cast<int>(std::ceil((b.max.z - hf.bmin[2]) * ics - slack)) - 1);
    int lo = std::clamp(static_cast<int>(std::floor((b.min.y - hf.bmin[1]) * ich)), 0, RC_SPAN_MAX_HEIGHT);
    // A flat box still gets a span one cell high: a bottom at 3 puts the top at 4 or above.
    int hi = std::clamp(static_cast<int>(std::ceil((b.max.y - hf.bmin[1]) * ich)), lo + 1, RC_SPAN_MAX_HEIGHT);
    for (int z = z0; z <= z1; ++z)
        for (int x = x0; x <= x1; ++x)
            rcAddSpan(&ctx, hf, x, z, static_cast<unsigned short>(lo), static_cast<unsigned short>(hi), RC_WALKABLE_AREA,
                      mergeClimb);
}

// Gives messages the short form, 0.25 where std::to_string would write 0.250000.
std::string number(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", double(v));
    return buf;
}

}  // namespace

struct NavMesh::Geometry {
    std::vector<SolidBox> solids;
    std::vector<Vec3> triangles;  // three vertices each
};

namespace {

// The settings a build reads (the query extents are not among them), compared bit for bit.
std::array<float, 6> buildSettings(const NavMeshSettings& s) {
    return {s.agentRadius, s.agentHeight, s.maxClimb, s.maxSlope, s.cellSize, s.cellHeight};
}

// Comparing bits is stricter than comparing floats: 0 and -0 differ, which costs no more than a
// needless build. The empty case returns first because memcmp must not be given null pointers.
template <class T>
bool sameBits(const std::vector<T>& a, const std::vector<T>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

// FNV-1a over the bytes of the settings and the geometry (floats, no padding between them).
static_assert(sizeof(SolidBox) == 6 * sizeof(float) && sizeof(Vec3) == 3 * sizeof(float));
// Continues from h, so one hash can run over several blocks, each call starting with the last
// one's result.
std::uint64_t hashBytes(std::uint64_t h, const void* bytes, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(bytes);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

}  // namespace

// A finished build together with the whole input that made it, so that a later build can prove the
// input is the same.
struct NavMesh::KeptMesh {
    std::uint64_t hash = 0;
    std::array<float, 6> settings{};
    Geometry geometry;
    std::vector<unsigned char> data;  // as Detour made it, before a mesh took it; empty: nothing walkable
    int polygons = 0;
};

struct NavMesh::Detour {
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtQueryFilter filter;  // every area at cost 1, every polygon (flag 1) included
    int polygons = 0;
    // Query buffers, kept so that a path query allocates nothing.
    dtPolyRef path[kMaxPathPolys];
    float straight[kMaxCorners * 3];
    // As long as the limit moveAlongSurface passes to Detour; the two must change together.
    dtPolyRef visited[16];
    // The agents that avoid each other, made with the first of them; it walks this mesh, so it
    // goes with it.
    dtCrowd* crowd = nullptr;
    // Starts at the largest value, so that frame 0 still counts as a new frame.
    std::uint64_t crowdFrame = ~std::uint64_t{0};

    // The crowd and the query point into the mesh, so the mesh goes last. Detour's free functions
    // accept null, which lets a half-made object be dropped.
    ~Detour() {
        dtFreeCrowd(crowd);
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(mesh);
    }
};

NavMesh::NavMesh(World& world, Log& log) : world_(world), log_(log) {}

NavMesh::~NavMesh() = default;

// Takes the settings whole or not at all. A mesh already built stays as it is until the next
// build, while new query extents count from the next query.
bool NavMesh::setSettings(const NavMeshSettings& s) {
    std::string problem;
    auto bad = [](float v) { return !std::isfinite(v); };
    if (bad(s.agentRadius) || s.agentRadius < 0) problem = "agentRadius " + number(s.agentRadius) + " is negative";
    else if (bad(s.agentHeight) || !(s.agentHeight > 0)) problem = "agentHeight " + number(s.agentHeight) + " is not positive";
    else if (bad(s.maxClimb) || s.maxClimb < 0) problem = "maxClimb " + number(s.maxClimb) + " is negative";
    else if (bad(s.maxSlope) || s.maxSlope < 0 || s.maxSlope >= 90)
        problem = "maxSlope " + number(s.maxSlope) + " is outside 0..90 degrees";
    else if (bad(s.cellSize) || !(s.cellSize > 0)) problem = "cellSize " + number(s.cellSize) + " is not positive";
    else if (bad(s.cellHeight) || !(s.cellHeight > 0)) problem = "cellHeight " + number(s.cellHeight) + " is not positive";
    else if (!finite(s.queryExtents) || !(s.queryExtents.x > 0) || !(s.queryExtents.y > 0) || !(s.queryExtents.z > 0))
        problem = "queryExtents must be positive";
    if (!problem.empty()) {
        log_.error("Navigation settings refused: " + problem + "; the previous settings stay");
        return false;
    }
    settings_ = s;
    return true;
}

void NavMesh::clear() {
    detour_.reset();
    ++generation_;
}

// Differs from clear in marking the mesh stale; build takes the mark off again.
void NavMesh::invalidate() {
    detour_.reset();
    ++generation_;
    stale_ = true;
}

bool NavMesh::hasMesh() const {
    ensureBuilt();
    // Also false after a successful build that found nothing walkable.
    return detour_ != nullptr;
}

int NavMesh::polygonCount() const {
    ensureBuilt();
    return detour_ ? detour_->polygons : 0;
}

bool NavMesh::build() {
    // Cleared before the work, so a build that fails isn't left marked for another try; invalidate
    // sets the mark again.
    stale_ = false;
    Geometry g;
    for (BoxCollider* box : world_.findObjectsOfType<BoxCollider>()) {
        // Bodies move and triggers are volumes; a box with bad data was logged by physics.
        if (!box->isActiveAndEnabled() || box->isTrigger || !box->inPhysicsWorld() || box->attachedRigidbody()) continue;
        addBox(*box, g.solids, g.triangles);
    }
    const std::string& scene = world_.activeScene().name();
    return buildFrom(g, scene.empty() ? "the open scene" : "scene '" + scene + "'");
}

// Drops the old mesh first, so a failed build leaves no mesh rather than an outdated one. Having
// nothing to build from is a success without a mesh.
bool NavMesh::buildFrom(const Geometry& g, const std::string& what) {
    const auto started = std::chrono::steady_clock::now();
    clear();
    // The ways out go through here, so the build time is recorded for refused, reused and empty
    // builds too.
    auto finish = [&](bool ok, const std::string& problem) {
        buildMs_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        if (!ok) {
            detour_.reset();
            log_.error("Navigation mesh for " + what + " couldn't be built: " + problem);
        }
        return ok;
    };
    const std::vector<Vec3>& tris = g.triangles;
    const int nt = static_cast<int>(tris.size() / 3);
    // Has to come before the bounds, which read the first point.
    if (nt == 0 && g.solids.empty()) return finish(true, {});
    // Every point of the geometry, for its bounds: the triangles' vertices and the boxes' corners.
    std::vector<Vec3> points = tris;
    for (const SolidBox& b : g.solids) {
        points.push_back(b.min);
        points.push_back(b.max);
    }
    for (const Vec3& v : points)
        if (!finite(v)) return finish(false, "the geometry has a point that is not a finite number");

    const NavMeshSettings& s = settings_;
    std::vector<int> indices(static_cast<std::size_t>(nt) * 3);
    // The triangles share no vertices, so each index is simply its own position; Recast still
    // wants the list.
    for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<int>(i);
    static_assert(sizeof(Vec3) == 3 * sizeof(float), "Vec3 is read as a float array");
    const float* verts = tris.empty() ? nullptr : &tris[0].x;
    const int nv = static_cast<int>(tris.size());

    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.maxSlope;
    // Height and radius round up and climb rounds down, so rounding errs against the agent
    // fitting. With cells 0.2 high, a height of 1.7 takes 9 cells and a climb of 0.5 allows 2.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.maxClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
    // Twelve world units in cells: 48 at a cell size of 0.25.
    cfg.maxEdgeLen = static_cast<int>(12 / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    // Region areas count cells, not square metres: regions under 64 cells may be dropped, and
    // those under 400 are merged into a neighbour where possible.
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    rcCalcBounds(&points[0].x, static_cast<int>(points.size()), cfg.bmin, cfg.bmax);
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    // Widened before multiplying, since a grid of 60000 x 60000 cells would overflow an int.
    if (static_cast<long long>(cfg.width) * cfg.height > kMaxCells)
        return finish(false, "the geometry spans " + number(cfg.bmax[0] - cfg.bmin[0]) + " x " +
                                 number(cfg.bmax[2] - cfg.bmin[2]) + " m, more than 2048 x 2048 cells of " +
                                 number(cfg.cs) + " m (raise cellSize)");
    // Recast stores span heights in a few bits, so a taller level would lose its top to clamping.
    if ((cfg.bmax[1] - cfg.bmin[1]) / cfg.ch > RC_SPAN_MAX_HEIGHT)
        return finish(false, "the geometry is " + number(cfg.bmax[1] - cfg.bmin[1]) + " m tall, more than " +
                                 std::to_string(RC_SPAN_MAX_HEIGHT) + " cells of " + number(cfg.ch) +
                                 " m (raise cellHeight)");

    const std::array<float, 6> key = buildSettings(s);
    // The hash runs over the settings, the boxes and the triangles in turn. It comes after the
    // checks above, so input they refuse is never looked up or kept.
    std::uint64_t hash = hashBytes(14695981039346656037ull, key.data(), sizeof key);
    hash = hashBytes(hash, g.solids.data(), g.solids.size() * sizeof(SolidBox));
    hash = hashBytes(hash, g.triangles.data(), g.triangles.size() * sizeof(Vec3));
    if (const KeptMesh* kept = findKept(hash, key, g)) {
        ++reused_;
        // Empty data records that this input had nothing walkable, which is a success without a
        // mesh.
        if (kept->data.empty()) return finish(true, {});
        // Detour rewrites the data it loads and frees it with dtFree, so it gets a copy from
        // dtAlloc and the kept bytes stay as they were.
        auto* data = static_cast<unsigned char*>(dtAlloc(static_cast<int>(kept->data.size()), DT_ALLOC_PERM));
        if (!data) return finish(false, "out of memory for the mesh");
        std::memcpy(data, kept->data.data(), kept->data.size());
        std::string problem;
        const bool ok = adopt(data, static_cast<int>(kept->data.size()), kept->polygons, problem);
        return finish(ok, problem);
    }

    // The false turns off Recast's own logging and timing.
    rcContext ctx(false);
    RcPtr<rcHeightfield> solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return finish(false, "out of memory for the height field");
    for (const SolidBox& b : g.solids) rasteriseSolid(ctx, *solid, b, cfg.walkableClimb);
    if (nt > 0) {
        // Starts as not walkable; the next call raises just the triangles within the slope limit.
        // Steeper ones are still rasterised, as obstacles.
        std::vector<unsigned char> areas(static_cast<std::size_t>(nt), RC_NULL_AREA);
        rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts, nv, indices.data(), nt, areas.data());
        if (!rcRasterizeTriangles(&ctx, verts, nv, indices.data(), areas.data(), nt, *solid, cfg.walkableClimb))
            return finish(false, "the triangles couldn't be rasterised");
    }
    // The order matters: this filter makes low obstacles walkable when they can be stepped onto,
    // and the ledge filter after it must be able to take back those beside a drop. The last one
    // removes floors with too little room above for the agent's height.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    RcPtr<rcCompactHeightfield> chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
        return finish(false, "out of memory for the compact height field");
    // The compact field holds what the later steps need, so the large one is freed before they
    // allocate.
    solid.reset();
    // Pulls the walkable area in from walls and edges by the agent's radius, so paths can treat
    // the agent as a point. A radius of 0.5 with cells of 0.25 takes off 2 cells.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return finish(false, "eroding by the agent radius failed");
    // Monotone regions: a tenth of the watershed's cost at scene open; their long thin polygons
    // don't matter to paths, which are pulled straight through the polygons anyway.
    if (!rcBuildRegionsMonotone(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea))
        return finish(false, "building the regions failed");
    RcPtr<rcContourSet> contours(rcAllocContourSet());
    if (!contours || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours))
        return finish(false, "building the contours failed");
    RcPtr<rcPolyMesh> poly(rcAllocPolyMesh());
    if (!poly || !rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *poly))
        return finish(false, "building the polygons failed");
    if (poly->npolys == 0) {  // nothing walkable: no mesh, and no error
        // Kept as well, so that the same input skips the whole build next time.
        keep(hash, key, g, {}, 0);
        return finish(true, {});
    }
    // Recast's vertex indices have 16 bits and 0xffff marks an unused one. Checking here lets the
    // message name the setting to raise.
    if (poly->nverts >= 0xffff) return finish(false, "the mesh has more than 65535 vertices (raise cellSize)");

    // One area, one flag: every walkable polygon is included by the query filter.
    for (int i = 0; i < poly->npolys; ++i) {
        // The flags start at zero and the query filter wants flag 1, so without this no query
        // would find a polygon.
        poly->flags[i] = poly->areas[i] == RC_WALKABLE_AREA ? 1 : 0;
        poly->areas[i] = 0;
    }
    dtNavMeshCreateParams params{};
    params.verts = poly->verts;
    params.vertCount = poly->nverts;
    params.polys = poly->polys;
    params.polyAreas = poly->areas;
    params.polyFlags = poly->flags;
    params.polyCount = poly->npolys;
    params.nvp = poly->nvp;
    // No detail mesh: box levels are planes, so the polygons' own heights are the surface, and
    // Detour triangulates the polygons itself.
    params.walkableHeight = s.agentHeight;
    // Detour takes these in world units, unlike the cell counts Recast was given.
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.maxClimb;
    rcVcopy(params.bmin, poly->bmin);
    rcVcopy(params.bmax, poly->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    // The tree lets Detour find the polygons near a point without testing each one.
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&params, &data, &size)) return finish(false, "Detour refused the polygon mesh");
    std::vector<unsigned char> pristine(data, data + size);  // loading rewrites the data it takes
    std::string problem;
    // The mesh is kept only after it has loaded, so data that Detour refuses is not used again.
    if (!adopt(data, size, poly->npolys, problem)) return finish(false, problem);
    keep(hash, key, g, std::move(pristine), poly->npolys);
    return finish(true, {});
}

// Takes over data whatever the outcome: freed here when loading fails, otherwise by the mesh
// through DT_TILE_FREE_DATA. The new mesh and query replace detour_ only once both work.
bool NavMesh::adopt(unsigned char* data, int size, int polygons, std::string& problem) {
    auto d = std::make_unique<Detour>();
    d->mesh = dtAllocNavMesh();
    if (!d->mesh || dtStatusFailed(d->mesh->init(data, size, DT_TILE_FREE_DATA))) {
        dtFree(data);  // not taken over when loading fails
        problem = "Detour couldn't load the mesh";
        return false;
    }
    d->query = dtAllocNavMeshQuery();
    if (!d->query || dtStatusFailed(d->query->init(d->mesh, kMaxSearchNodes))) {
        problem = "Detour couldn't make a query";
        return false;
    }
    d->filter.setIncludeFlags(1);
    d->filter.setExcludeFlags(0);
    d->polygons = polygons;
    detour_ = std::move(d);
    // A build that loads a mesh has already counted once in clear, so the generation rises by two;
    // compare it for a change, not for a step of one.
    ++generation_;
    return true;
}

// The kept mesh of exactly this input, made the most recently used; the hash only narrows the
// search, the whole input decides.
const NavMesh::KeptMesh* NavMesh::findKept(std::uint64_t hash, const std::array<float, 6>& key, const Geometry& g) {
    auto it = std::find_if(kept_.begin(), kept_.end(), [&](const KeptMesh& k) {
        return k.hash == hash && std::memcmp(k.settings.data(), key.data(), sizeof key) == 0 &&
               sameBits(k.geometry.solids, g.solids) && sameBits(k.geometry.triangles, g.triangles);
    });
    if (it == kept_.end()) return nullptr;
    // Moves the found mesh to the end and keeps the others in order: A, B, C with A found becomes
    // B, C, A. The front is then the least recently used, and the returned pointer holds until the
    // list changes again.
    std::rotate(it, it + 1, kept_.end());
    return &kept_.back();
}

void NavMesh::keep(std::uint64_t hash, const std::array<float, 6>& key, const Geometry& g, std::vector<unsigned char> data,
                   int polygons) {
    // Drops the front entry, the one unused for longest.
    if (kept_.size() >= kKeptMeshes) kept_.erase(kept_.begin());
    kept_.push_back({hash, key, g, std::move(data), polygons});
}

// --- queries ---

PathStatus NavMesh::findPath(Vec3 from, Vec3 to, std::vector<Vec3>& corners) {
    ensureBuilt();
    // Cleared before the checks, so a refused query doesn't leave an earlier route behind.
    corners.clear();
    if (!detour_ || !finite(from) || !finite(to)) return PathStatus::Invalid;
    Detour& d = *detour_;
    const float* ext = &settings_.queryExtents.x;
    dtPolyRef startRef = 0, endRef = 0;
    float start[3], end[3];
    // Both ends snap to the nearest polygon within the query extents; a reference still at 0 means
    // that none lies there.
    d.query->findNearestPoly(&from.x, ext, &d.filter, &startRef, start);
    d.query->findNearestPoly(&to.x, ext, &d.filter, &endRef, end);
    if (!startRef || !endRef) return PathStatus::Invalid;
    int count = 0;
    // When the destination can't be reached, Detour still succeeds with a route to the polygon it
    // found closest. The last polygon therefore tells complete from partial.
    dtStatus st = d.query->findPath(startRef, endRef, start, end, &d.filter, d.path, &count, kMaxPathPolys);
    if (dtStatusFailed(st) || count == 0) return PathStatus::Invalid;
    PathStatus status = d.path[count - 1] == endRef ? PathStatus::Complete : PathStatus::Partial;
    // A partial path ends at the point of its last polygon nearest the destination.
    if (status == PathStatus::Partial) d.query->closestPointOnPoly(d.path[count - 1], end, end, nullptr);
    int n = 0;
    // Pulls the route straight through its polygons, leaving the start, the turning points and the
    // end.
    st = d.query->findStraightPath(start, end, d.path, count, d.straight, nullptr, nullptr, &n, kMaxCorners);
    if (dtStatusFailed(st) || n == 0) return PathStatus::Invalid;
    // A route with more corners than the buffer holds keeps its first ones, but it no longer
    // reaches the end.
    if (dtStatusDetail(st, DT_BUFFER_TOO_SMALL)) status = PathStatus::Partial;
    corners.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) corners.push_back({d.straight[i * 3], d.straight[i * 3 + 1], d.straight[i * 3 + 2]});
    return status;
}

// Accepts complete routes only; the corners of a partial one are removed so that nobody follows
// them.
bool NavMesh::calculatePath(Vec3 from, Vec3 to, std::vector<Vec3>& corners) {
    if (findPath(from, to, corners) == PathStatus::Complete) return true;
    corners.clear();
    return false;
}

bool NavMesh::samplePosition(Vec3 point, float maxDistance, Vec3& hit) {
    ensureBuilt();
    // Written as a negation so that a distance that is not a number is refused too.
    if (!detour_ || !finite(point) || !(maxDistance >= 0)) return false;
    Detour& d = *detour_;
    const float ext[3] = {maxDistance, maxDistance, maxDistance};
    dtPolyRef ref = 0;
    float nearest[3];
    d.query->findNearestPoly(&point.x, ext, &d.filter, &ref, nearest);
    if (!ref) return false;
    Vec3 p{nearest[0], nearest[1], nearest[2]};
    // The search covers a box, whose corners lie beyond maxDistance. With a distance of 1, a point
    // 0.9 away along both x and z is 1.27 away and refused.
    if ((p - point).length() > maxDistance) return false;
    hit = p;
    return true;
}

// Slides from the mesh point nearest to from towards to, along the mesh's edges where they block
// the way. out is written only on success.
bool NavMesh::moveAlongSurface(Vec3 from, Vec3 to, Vec3& out) {
    ensureBuilt();
    if (!detour_ || !finite(from) || !finite(to)) return false;
    Detour& d = *detour_;
    dtPolyRef startRef = 0;
    float start[3];
    d.query->findNearestPoly(&from.x, &settings_.queryExtents.x, &d.filter, &startRef, start);
    if (!startRef) return false;
    float result[3];
    int visited = 0;
    if (dtStatusFailed(d.query->moveAlongSurface(startRef, start, &to.x, &d.filter, result, d.visited, &visited, 16)) ||
        visited == 0)
        return false;
    // The slide keeps the height it started with; the surface's comes from the polygon.
    float h = result[1];
    // When the polygon gives no height, the slide's own stays.
    if (dtStatusSucceed(d.query->getPolyHeight(d.visited[visited - 1], result, &h))) result[1] = h;
    out = {result[0], result[1], result[2]};
    return true;
}

// Walks up to budget along the corners and moves next past those it reaches. From x = 0 with
// corners at 3 and 5, a budget of 4 passes the first corner, leaves 1 and ends at 4 with next at
// 1. At the last corner next stays on it instead of running past the end.
Vec3 advanceAlongCorners(const std::vector<Vec3>& corners, std::size_t& next, Vec3 from, float budget) {
    Vec3 to = from;
    while (budget > 0 && next < corners.size()) {
        const Vec3 corner = corners[next];
        const float d = (corner - to).length();
        // d is above a positive budget here, so the division can't be by zero, even for a corner
        // at the current point.
        if (d > budget) return to + (corner - to) * (budget / d);
        to = corner;
        budget -= d;
        if (next + 1 == corners.size()) break;
        ++next;
    }
    return to;
}

}  // namespace engine

namespace engine {

// --- the crowd ---

bool NavMesh::ensureCrowd() {
    // The crowd is made for the first agent that needs it and then reused until the mesh is
    // dropped.
    ensureBuilt();
    if (!detour_) return false;
    Detour& d = *detour_;
    if (d.crowd) return true;
    d.crowd = dtAllocCrowd();
    // Detour sizes its neighbour grid and its search for an agent's starting place by the largest
    // radius given here, twice the settings' radius.
    if (!d.crowd || !d.crowd->init(kMaxCrowdAgents, settings_.agentRadius * 2, d.mesh)) {
        log_.error("NavMesh: the crowd of avoiding agents can't be made");
        dtFreeCrowd(d.crowd);
        // Back to null, so that the next call tries again and the destructor doesn't free it
        // twice.
        d.crowd = nullptr;
        return false;
    }
    return true;
}

// Returns the agent's slot in the current crowd, or -1 when there is no mesh, no crowd or no free
// slot. The number means nothing once that mesh is gone.
int NavMesh::addCrowdAgent(Vec3 position, float radius, float speed) {
    if (!finite(position) || !ensureCrowd()) return -1;
    dtCrowdAgentParams p{};
    // The smallest radius keeps the ranges derived from it above zero: a radius of 0 becomes 0.05
    // and looks 0.3 around.
    p.radius = std::max(radius, 0.05f);
    p.height = settings_.agentHeight;
    // Eight times the speed lets an agent reach full speed in about an eighth of a second: a speed
    // of 3.5 gives 28.
    p.maxAcceleration = 8 * std::max(speed, 0.1f);
    p.maxSpeed = std::max(speed, 0.0f);
    // Neighbours are looked for within six radii: in a dense pack (many chasers around one
    // player) a wider range makes every agent weigh a hundred others.
    p.collisionQueryRange = p.radius * 6;
    p.pathOptimizationRange = p.radius * 30;
    p.separationWeight = 2;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                    DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    p.obstacleAvoidanceType = 1;
    const float at[3] = {position.x, position.y, position.z};
    return detour_->crowd->addAgent(at, &p);
}

void NavMesh::removeCrowdAgent(int agent) {
    // Doesn't build a mesh for this: if the old one is gone, its agents went with it.
    if (detour_ && detour_->crowd && agent >= 0) detour_->crowd->removeAgent(agent);
}

// The target snaps to the mesh first. True means that the request was taken, not that a route
// exists: the crowd looks for the route in its later updates.
bool NavMesh::requestCrowdMove(int agent, Vec3 target) {
    if (!detour_ || !detour_->crowd || agent < 0 || !finite(target)) return false;
    Detour& d = *detour_;
    const float at[3] = {target.x, target.y, target.z};
    const float ext[3] = {settings_.queryExtents.x, settings_.queryExtents.y, settings_.queryExtents.z};
    dtPolyRef ref = 0;
    float nearest[3];
    if (dtStatusFailed(d.query->findNearestPoly(at, ext, &d.filter, &ref, nearest)) || !ref) return false;
    return d.crowd->requestMoveTarget(agent, ref, nearest);
}

void NavMesh::stopCrowdAgent(int agent) {
    if (detour_ && detour_->crowd && agent >= 0) detour_->crowd->resetMoveTarget(agent);
}

void NavMesh::setCrowdAgentSpeed(int agent, float speed) {
    if (!detour_ || !detour_->crowd || agent < 0) return;
    const dtCrowdAgent* a = detour_->crowd->getAgent(agent);
    if (!a || !a->active) return;
    // Changes a copy, because updateAgentParameters is what hands the values to the crowd.
    dtCrowdAgentParams p = a->params;
    if (p.maxSpeed == speed) return;
    p.maxSpeed = std::max(speed, 0.0f);
    // The same rule as in addCrowdAgent; keep the two alike.
    p.maxAcceleration = 8 * std::max(speed, 0.1f);
    detour_->crowd->updateAgentParameters(agent, &p);
}

// One update moves all the agents, so the first call in a frame does the step and further calls
// with the same frame number return at once. A frame with no time passed is marked as done without
// a step.
void NavMesh::updateCrowd(float dt, std::uint64_t frame) {
    if (!detour_ || !detour_->crowd || detour_->crowdFrame == frame) return;
    detour_->crowdFrame = frame;
    if (dt > 0) detour_->crowd->update(dt, nullptr);
}

// Leaves position and velocity untouched when it returns false.
bool NavMesh::crowdAgentState(int agent, Vec3& position, Vec3& velocity) const {
    if (!detour_ || !detour_->crowd || agent < 0) return false;
    const dtCrowdAgent* a = detour_->crowd->getAgent(agent);
    if (!a || !a->active) return false;
    position = {a->npos[0], a->npos[1], a->npos[2]};
    velocity = {a->vel[0], a->vel[1], a->vel[2]};
    return true;
}

int NavMesh::crowdAgentCount() const {
    if (!detour_ || !detour_->crowd) return 0;
    int n = 0;
    // getAgentCount gives the size of the crowd's pool, not the number in use, so the active slots
    // are counted.
    for (int i = 0; i < detour_->crowd->getAgentCount(); ++i)
        if (detour_->crowd->getAgent(i)->active) ++n;
    return n;
}

}  // namespace engine
