// The navigation library linked in: Recast builds the mesh, Detour queries it and moves the crowd.
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/log/Log.hpp"
#include "platform/nav/NavBackend.hpp"

namespace eng::navlib {
namespace {

static_assert(kAvoidanceProfiles == DT_CROWD_MAX_OBSTAVOIDANCE_PARAMS);
// Half sizes of the box searched around a path end or move target. NavAgent repeats these numbers
// in kDestinationExtents so that both settle on the same mesh point; change them together.
constexpr float kSnapExtents[3] = {2.0f, 4.0f, 2.0f};

struct MeshDeleter {
  void operator()(dtNavMesh* m) const { dtFreeNavMesh(m); }
};
struct QueryDeleter {
  void operator()(dtNavMeshQuery* q) const { dtFreeNavMeshQuery(q); }
};
struct CrowdDeleter {
  void operator()(dtCrowd* c) const { dtFreeCrowd(c); }
};

// The query and the crowd keep plain pointers to the mesh. Members are destroyed in reverse order,
// so the mesh must stay declared first to go last.
struct Built {
  std::unique_ptr<dtNavMesh, MeshDeleter> mesh;
  std::unique_ptr<dtNavMeshQuery, QueryDeleter> query;
  std::unique_ptr<dtCrowd, CrowdDeleter> crowd;
};

Built& State() {
  static Built b;
  return b;
}

// Obstacle-avoidance profiles, one per priority band: band 0 (most important) clings hardest to
// its own desired velocity and cares least about a coming collision. Detour's avoidance assumes
// each side of a pair does half the dodging, so only this asymmetry makes the other one yield.
void SetupAvoidance(dtCrowd& crowd) {
  for (int band = 0; band < DT_CROWD_MAX_OBSTAVOIDANCE_PARAMS; ++band) {
    // Copies slot 0 for the fields not set below. From band 1 on the copy carries band 0's values,
    // which does not matter because the same seven fields are set again.
    dtObstacleAvoidanceParams p = *crowd.getObstacleAvoidanceParams(0);
    p.velBias = 0.5f;
    p.adaptiveDivs = 5;
    p.adaptiveRings = 2;
    p.adaptiveDepth = 2;
    // Runs from 0 at band 0 to 1 at the last band. Band 0 gets weights 5.5 and 1 with a 0.5 second
    // horizon, band 7 gets 2 and 4 with 3 seconds; priority 50 lands in band 4 with about 3.5, 2.7
    // and 1.9.
    const float f = static_cast<float>(band) / static_cast<float>(DT_CROWD_MAX_OBSTAVOIDANCE_PARAMS - 1);
    p.weightDesVel = 2.0f + 3.5f * (1.0f - f);
    p.weightToi = 1.0f + 3.0f * f;
    p.horizTime = 0.5f + 2.5f * f;
    crowd.setObstacleAvoidanceParams(band, &p);
  }
}

dtCrowdAgentParams ToDetour(const AgentParams& a) {
  dtCrowdAgentParams p{};
  p.radius = a.radius;
  p.height = a.height;
  p.maxAcceleration = a.maxAcceleration;
  p.maxSpeed = a.maxSpeed;
  p.collisionQueryRange = a.collisionQueryRange;
  p.pathOptimizationRange = a.pathOptimizationRange;
  p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_TOPO | DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
  p.obstacleAvoidanceType = static_cast<unsigned char>(a.avoidanceType);
  p.separationWeight = a.separationWeight;
  p.queryFilterType = 0;
  return p;
}

}  // namespace

// The parts are made in locals and handed to State() at the end, so a failure leaves nothing half
// built: Reset() has already dropped the old mesh and IsBuilt() stays false. The tiles come later,
// from BuildTile.
bool Init(const MeshInput& in) {
  Reset();
  const NavMeshSettings& settings = in.settings;
  auto fail = [](const char* step) {
    log::Error(std::string("Navigation: building the mesh failed at ") + step);
    return false;
  };
  // Tile and polygon numbers share Detour's 22 bits of reference (the rest is the salt).
  unsigned tiles = 1;
  int tileBits = 0;
  // Rounds the tile count up to a power of two: a 5 by 7 grid has 35 tiles, which gives 64 and 6
  // bits. The other 16 bits then allow 65536 polygons a tile; at the limit of 14 tile bits 256
  // remain.
  while (tiles < static_cast<unsigned>(in.tilesX * in.tilesZ)) {
    tiles <<= 1;
    ++tileBits;
  }
  if (tileBits > 14) return fail("tile grid (too many tiles)");
  dtNavMeshParams params{};
  rcVcopy(params.orig, &in.bmin.x);
  params.tileWidth = in.TileWorldSize();
  params.tileHeight = in.TileWorldSize();
  params.maxTiles = static_cast<int>(tiles);
  params.maxPolys = 1 << (22 - tileBits);
  std::unique_ptr<dtNavMesh, MeshDeleter> mesh(dtAllocNavMesh());
  if (!mesh || dtStatusFailed(mesh->init(&params))) return fail("navigation mesh");
  std::unique_ptr<dtNavMeshQuery, QueryDeleter> query(dtAllocNavMeshQuery());
  if (!query || dtStatusFailed(query->init(mesh.get(), 4096))) return fail("query");
  std::unique_ptr<dtCrowd, CrowdDeleter> crowd(dtAllocCrowd());
  if (!crowd || !crowd->init(settings.maxAgents, std::max(settings.maxAgentRadius, settings.agentRadius), mesh.get()))
    return fail("crowd");
  // Has to follow crowd->init, which fills the profile slots with Detour's defaults.
  SetupAvoidance(*crowd);

  Built& b = State();
  b.mesh = std::move(mesh);
  b.query = std::move(query);
  b.crowd = std::move(crowd);
  return true;
}

// Takes one grid cell through voxels, filters, obstacles, erosion, regions, contours and polygons
// to Detour's tile data. The old tile is removed before that work starts, so a return of 0 or -1
// from then on leaves its place in the mesh empty.
int BuildTile(const MeshInput& in, int tx, int tz) {
  Built& b = State();
  if (!b.mesh) return -1;
  const NavMeshSettings& settings = in.settings;
  const float tileSize = in.TileWorldSize();
  rcConfig cfg{};
  cfg.cs = settings.cellSize;
  cfg.ch = settings.cellHeight;
  cfg.walkableSlopeAngle = settings.maxSlope;
  // Sizes become whole cells: headroom and radius round up, climb rounds down, so the mesh does
  // not promise more than the agent can do. Radius 0.4 with cells of 0.25 gives 2 cells; climb 0.5
  // with a cell height of 0.2 gives 2, which is 0.4.
  cfg.walkableHeight = static_cast<int>(std::ceil(settings.agentHeight / cfg.ch));
  cfg.walkableClimb = static_cast<int>(std::floor(settings.maxClimb / cfg.ch));
  cfg.walkableRadius = static_cast<int>(std::ceil(settings.agentRadius / cfg.cs));
  cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
  cfg.maxSimplificationError = 1.3f;
  cfg.minRegionArea = 8 * 8;
  cfg.mergeRegionArea = 20 * 20;
  cfg.maxVertsPerPoly = 6;
  cfg.detailSampleDist = cfg.cs * 6.0f;
  cfg.detailSampleMaxError = cfg.ch;
  cfg.tileSize = in.tileCells;
  cfg.borderSize = in.BorderCells();
  // The border goes on both sides: 32 cells of 0.25 and radius 0.4 make a border of 5 cells and a
  // width of 42. For tx = 1 and bmin.x = 0 the x range is 6.75 to 17.25, the tile's own 8 to 16
  // plus 1.25 at either end.
  cfg.width = cfg.tileSize + cfg.borderSize * 2;
  cfg.height = cfg.tileSize + cfg.borderSize * 2;
  const float pad = static_cast<float>(cfg.borderSize) * cfg.cs;
  cfg.bmin[0] = in.bmin.x + static_cast<float>(tx) * tileSize - pad;
  cfg.bmin[1] = in.bmin.y;
  cfg.bmin[2] = in.bmin.z + static_cast<float>(tz) * tileSize - pad;
  cfg.bmax[0] = in.bmin.x + static_cast<float>(tx + 1) * tileSize + pad;
  cfg.bmax[1] = in.bmax.y;
  cfg.bmax[2] = in.bmin.z + static_cast<float>(tz + 1) * tileSize + pad;

  // The old tile goes first: an empty tile is simply not there.
  if (const dtTileRef old = b.mesh->getTileRefAt(tx, tz, 0)) b.mesh->removeTile(old, nullptr, nullptr);

  rcContext ctx(false);
  auto fail = [](const char* step) {
    log::Error(std::string("Navigation: building the mesh failed at ") + step);
    return -1;
  };
  std::unique_ptr<rcHeightfield, void (*)(rcHeightfield*)> hf(rcAllocHeightfield(), rcFreeHeightField);
  if (!hf || !rcCreateHeightfield(&ctx, *hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) return fail("heightfield");
  if (!rcRasterizeTriangles(&ctx, in.verts.data(), static_cast<int>(in.verts.size() / 3), in.tris.data(), in.triAreas.data(),
                            static_cast<int>(in.triAreas.size()), *hf, cfg.walkableClimb))
    return fail("rasterize");
  // This filter must come first: it can make a span walkable again when a walkable one lies within
  // climbing reach below, and would undo what the next filter rejects for low headroom.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *hf);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *hf);

  std::unique_ptr<rcCompactHeightfield, void (*)(rcCompactHeightfield*)> chf(rcAllocCompactHeightfield(), rcFreeCompactHeightfield);
  if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf, *chf)) return fail("compact heightfield");
  if (chf->spanCount == 0) return 0;
  // Obstacles are cut out before erosion, so agents keep their radius away from them too.
  for (const auto& o : in.obstacles) {
    // A walkable surface lying on the obstacle's bottom still counts as inside it.
    rcMarkConvexPolyArea(&ctx, o.poly.data(), static_cast<int>(o.poly.size() / 3), o.hmin - cfg.ch, o.hmax, RC_NULL_AREA, *chf);
  }
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return fail("erode");
  // Watershed regions, not the cheaper monotone sweep: the sweep's long thin polygons left a
  // worker boxed in at a corner of the staff office for good (the path from one side of a thin
  // sliver to a stand point 0.7 away ran round the building, and the crowd never got round it).
  if (!rcBuildDistanceField(&ctx, *chf)) return fail("distance field");
  // Watershed reads the distance field built just before. Cells in the border become border
  // regions: they shape the result near the tile's edge but yield no polygons of their own.
  if (!rcBuildRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea)) return fail("regions");

  std::unique_ptr<rcContourSet, void (*)(rcContourSet*)> cset(rcAllocContourSet(), rcFreeContourSet);
  if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset)) return fail("contours");
  if (cset->nconts == 0) return 0;
  std::unique_ptr<rcPolyMesh, void (*)(rcPolyMesh*)> pmesh(rcAllocPolyMesh(), rcFreePolyMesh);
  if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) return fail("polygon mesh");
  if (pmesh->npolys == 0) return 0;
  std::unique_ptr<rcPolyMeshDetail, void (*)(rcPolyMeshDetail*)> dmesh(nullptr, rcFreePolyMeshDetail);
  if (!in.flat) {
    dmesh.reset(rcAllocPolyMeshDetail());
    if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh))
      return fail("detail mesh");
  }
  for (int i = 0; i < pmesh->npolys; ++i) {
    const unsigned char area = pmesh->areas[i];
    // Area id n sets bit n - 1, the same bit NavAreas::Mask gives: id 1 gives 1, id 5 gives 16, id
    // 16 gives 32768, the last bit of the short. A polygon with flag 0 passes no query filter.
    pmesh->flags[i] = area != RC_NULL_AREA && area <= NavAreas::kMaxAreas ? static_cast<unsigned short>(1u << (area - 1)) : 0;
  }

  dtNavMeshCreateParams params{};
  params.verts = pmesh->verts;
  params.vertCount = pmesh->nverts;
  params.polys = pmesh->polys;
  params.polyAreas = pmesh->areas;
  params.polyFlags = pmesh->flags;
  params.polyCount = pmesh->npolys;
  params.nvp = pmesh->nvp;
  if (dmesh) {  // else Detour triangulates the polygons
    params.detailMeshes = dmesh->meshes;
    params.detailVerts = dmesh->verts;
    params.detailVertsCount = dmesh->nverts;
    params.detailTris = dmesh->tris;
    params.detailTriCount = dmesh->ntris;
  }
  // World units here, not the cell counts in cfg.
  params.walkableHeight = settings.agentHeight;
  params.walkableRadius = settings.agentRadius;
  params.walkableClimb = settings.maxClimb;
  params.tileX = tx;
  params.tileY = tz;
  params.tileLayer = 0;
  // These bounds are without the border, which Recast took off when it built the contours, so
  // neighbouring tiles meet edge to edge.
  rcVcopy(params.bmin, pmesh->bmin);
  rcVcopy(params.bmax, pmesh->bmax);
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  params.buildBvTree = true;
  unsigned char* data = nullptr;
  int dataSize = 0;
  if (!dtCreateNavMeshData(&params, &data, &dataSize)) return fail("navigation data");
  // With DT_TILE_FREE_DATA the mesh owns the buffer once addTile succeeds; on failure it still
  // belongs to this function and is freed here. Detour refuses a tile where one already stands,
  // hence the removal further up.
  if (dtStatusFailed(b.mesh->addTile(data, dataSize, DT_TILE_FREE_DATA, 0, nullptr))) {
    dtFree(data);
    return fail("navigation tile");
  }
  return pmesh->npolys;
}

void Reset() {
  Built& b = State();
  b.crowd.reset();
  b.query.reset();
  b.mesh.reset();
}

// True as soon as Init succeeds, before any tile is built; Navigation keeps its own flag for a
// complete mesh.
bool IsBuilt() { return State().mesh != nullptr; }

bool NearestPoint(const glm::vec3& point, const glm::vec3& extents, int includeFlags, glm::vec3& out, int& areaMask) {
  Built& b = State();
  if (!b.query) return false;
  dtQueryFilter filter;
  filter.setIncludeFlags(static_cast<unsigned short>(includeFlags));
  dtPolyRef ref = 0;
  float nearest[3];
  // An empty box is not an error to Detour: the status is success and ref stays 0, so both are
  // checked. On false, `out` is left as it was.
  if (dtStatusFailed(b.query->findNearestPoly(&point.x, &extents.x, &filter, &ref, nearest)) || ref == 0) return false;
  unsigned char area = 0;
  b.mesh->getPolyArea(ref, &area);
  out = glm::vec3(nearest[0], nearest[1], nearest[2]);
  // Reverse of the flag mapping in BuildTile: area id 3 gives mask 4.
  areaMask = area > 0 ? 1 << (area - 1) : 0;
  return true;
}

int FindPath(const glm::vec3& from, const glm::vec3& to, glm::vec3* corners, int maxCorners) {
  Built& b = State();
  if (!b.query || maxCorners <= 0) return 0;
  dtQueryFilter filter;
  dtPolyRef a = 0, c = 0;
  float pa[3], pb[3];
  b.query->findNearestPoly(&from.x, kSnapExtents, &filter, &a, pa);
  b.query->findNearestPoly(&to.x, kSnapExtents, &filter, &c, pb);
  if (!a || !c) return 0;
  constexpr int kMaxPolys = 256;
  dtPolyRef path[kMaxPolys];
  int npath = 0;
  // When the goal cannot be reached, or the way takes more than 256 polygons, Detour still returns
  // part of a path, so the corners may end short of `to`.
  b.query->findPath(a, c, pa, pb, &filter, path, &npath, kMaxPolys);
  if (npath == 0) return 0;
  std::vector<float> pts(static_cast<std::size_t>(maxCorners) * 3);
  int n = 0;
  b.query->findStraightPath(pa, pb, path, npath, pts.data(), nullptr, nullptr, &n, maxCorners);
  for (int i = 0; i < n; ++i) corners[i] = glm::vec3(pts[i * 3], pts[i * 3 + 1], pts[i * 3 + 2]);
  return n;
}

int AddAgent(const glm::vec3& position, const AgentParams& params) {
  Built& b = State();
  if (!b.crowd) return -1;
  const dtCrowdAgentParams p = ToDetour(params);
  // A full crowd gives -1. With no mesh near, Detour still takes the agent in but marks its state
  // invalid, which Agent() reports through `valid`.
  return b.crowd->addAgent(&position.x, &p);
}

void RemoveAgent(int index) {
  if (dtCrowd* c = State().crowd.get()) c->removeAgent(index);
}

void UpdateAgent(int index, const AgentParams& params) {
  dtCrowd* c = State().crowd.get();
  if (!c) return;
  const dtCrowdAgentParams p = ToDetour(params);
  c->updateAgentParameters(index, &p);
}

bool RequestMove(int index, const glm::vec3& target) {
  Built& b = State();
  if (!b.crowd || !b.query) return false;
  dtPolyRef ref = 0;
  float nearest[3];
  b.query->findNearestPoly(&target.x, kSnapExtents, b.crowd->getFilter(0), &ref, nearest);
  if (ref == 0) {
    b.crowd->resetMoveTarget(index);
    return false;
  }
  // This queues the request: the path is planned in later Update steps, so true does not mean the
  // target can be reached.
  return b.crowd->requestMoveTarget(index, ref, nearest);
}

void ResetMove(int index) {
  if (dtCrowd* c = State().crowd.get()) c->resetMoveTarget(index);
}

AgentState Agent(int index) {
  AgentState s;
  dtCrowd* c = State().crowd.get();
  if (!c) return s;
  const dtCrowdAgent* ag = c->getAgent(index);
  if (!ag) return s;
  s.position = glm::vec3(ag->npos[0], ag->npos[1], ag->npos[2]);
  s.velocity = glm::vec3(ag->vel[0], ag->vel[1], ag->vel[2]);
  // A freed slot can still be read through getAgent, hence the check on active; the state is
  // invalid while the agent has no polygon to stand on.
  s.valid = ag->active && ag->state != DT_CROWDAGENT_STATE_INVALID;
  return s;
}

void Update(float dt) {
  if (dtCrowd* c = State().crowd.get()) c->update(dt, nullptr);
}

}  // namespace eng::navlib
