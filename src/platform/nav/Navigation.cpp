#include "platform/nav/Navigation.hpp"

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/log/Log.hpp"
#include "platform/nav/NavAgent.hpp"
#include "platform/prefab/Prefab.hpp"
#include "platform/scene/Scene.hpp"
#include "platform/time/Time.hpp"
#include "platform/tween/SceneServices.hpp"

namespace eng {

// --- area names --------------------------------------------------------------------------------

namespace {
std::vector<std::string>& AreaNames() {
  static std::vector<std::string> names;
  return names;
}
}  // namespace

int NavAreas::Id(std::string_view name) {
  auto& names = AreaNames();
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<int>(i) + 1;
  if (static_cast<int>(names.size()) >= kMaxAreas) {
    log::Error("NavAreas: more than 16 area names; \"" + std::string(name) + "\" is ignored");
    return 0;
  }
  names.emplace_back(name);
  return static_cast<int>(names.size());
}

int NavAreas::Mask(std::string_view name) {
  const auto& names = AreaNames();
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return 1 << i;
  return 0;
}

// --- components --------------------------------------------------------------------------------

void NavArea::Load(PrefabFields& fields) {
  area = fields.GetString("area", area);
  center = fields.GetVec3("center", center);
  size = glm::max(fields.GetVec3("size", size), glm::vec3(0.0f));
  NavAreas::Id(area);
}

void NavObstacle::Load(PrefabFields& fields) {
  center = fields.GetVec3("center", center);
  size = glm::max(fields.GetVec3("size", size), glm::vec3(0.0f));
}

void NavMeshSurface::Load(PrefabFields& fields) {
  NavMeshSettings& s = settings;
  s.agentRadius = std::max(0.01f, fields.GetFloat("agentRadius", s.agentRadius));
  s.agentHeight = std::max(0.01f, fields.GetFloat("agentHeight", s.agentHeight));
  s.maxClimb = std::max(0.0f, fields.GetFloat("maxClimb", s.maxClimb));
  s.maxSlope = std::clamp(fields.GetFloat("maxSlope", s.maxSlope), 0.0f, 90.0f);
  s.cellSize = std::max(0.01f, fields.GetFloat("cellSize", s.cellSize));
  s.cellHeight = std::max(0.01f, fields.GetFloat("cellHeight", s.cellHeight));
  s.maxAgents = std::clamp(fields.GetInt("maxAgents", s.maxAgents), 1, 1024);
  s.maxAgentRadius = std::max(s.agentRadius, fields.GetFloat("maxAgentRadius", s.maxAgentRadius));
}

void NavMeshSurface::Start() { Navigation::Build(settings); }

// --- state -------------------------------------------------------------------------------------

namespace {
struct MeshDeleter {
  void operator()(dtNavMesh* m) const { dtFreeNavMesh(m); }
};
struct QueryDeleter {
  void operator()(dtNavMeshQuery* q) const { dtFreeNavMeshQuery(q); }
};
struct CrowdDeleter {
  void operator()(dtCrowd* c) const { dtFreeCrowd(c); }
};

struct NavState {
  std::uint64_t generation = 0;
  NavMeshSettings settings;
  std::unique_ptr<dtNavMesh, MeshDeleter> mesh;
  std::unique_ptr<dtNavMeshQuery, QueryDeleter> query;
  std::unique_ptr<dtCrowd, CrowdDeleter> crowd;
  std::vector<NavAgent*> agents;  // enabled agents, in the order they were enabled
};

NavState& Raw() {
  static NavState s;
  return s;
}

NavState& Live() {
  NavState& s = Raw();
  const std::uint64_t g = SceneServices::Generation();
  if (s.generation != g) {
    // The old scene went away without hooks: forget its agents without touching them.
    s.generation = g;
    s.agents.clear();
    s.crowd.reset();
    s.query.reset();
    s.mesh.reset();
    s.settings = NavMeshSettings{};
  }
  return s;
}

std::string Num(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
  return buf;
}

std::string Vec(const glm::vec3& v) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f)", static_cast<double>(v.x), static_cast<double>(v.y), static_cast<double>(v.z));
  return buf;
}

// Corners of a box in world space, bottom face first.
std::array<glm::vec3, 8> BoxCorners(const Node& node, const glm::vec3& center, const glm::vec3& size) {
  const glm::mat4& m = node.LocalToWorld();
  const glm::vec3 h = size * 0.5f;
  std::array<glm::vec3, 8> out;
  int k = 0;
  for (float y : {-h.y, h.y})
    for (const auto& [x, z] : {std::pair{-h.x, -h.z}, std::pair{h.x, -h.z}, std::pair{h.x, h.z}, std::pair{-h.x, h.z}})
      out[k++] = glm::vec3(m * glm::vec4(center + glm::vec3(x, y, z), 1.0f));
  return out;
}

// Convex hull of points on the XZ plane (monotone chain), counter-clockwise seen from above.
std::vector<glm::vec2> HullXZ(const std::array<glm::vec3, 8>& pts) {
  std::vector<glm::vec2> p;
  for (const auto& v : pts) p.emplace_back(v.x, v.z);
  std::sort(p.begin(), p.end(), [](const glm::vec2& a, const glm::vec2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  auto cross = [](const glm::vec2& o, const glm::vec2& a, const glm::vec2& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
  };
  std::vector<glm::vec2> h(p.size() * 2);
  std::size_t k = 0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    while (k >= 2 && cross(h[k - 2], h[k - 1], p[i]) <= 0) --k;
    h[k++] = p[i];
  }
  for (std::size_t i = p.size() - 1, t = k + 1; i > 0; --i) {
    while (k >= t && cross(h[k - 2], h[k - 1], p[i - 1]) <= 0) --k;
    h[k++] = p[i - 1];
  }
  h.resize(k > 0 ? k - 1 : 0);
  return h;
}

// Obstacle-avoidance profiles, one per priority band: band 0 (most important) clings hardest to
// its own desired velocity and cares least about a coming collision. Detour's avoidance assumes
// each side of a pair does half the dodging, so only this asymmetry makes the other one yield.
void SetupAvoidance(dtCrowd& crowd) {
  for (int band = 0; band < DT_CROWD_MAX_OBSTAVOIDANCE_PARAMS; ++band) {
    dtObstacleAvoidanceParams p = *crowd.getObstacleAvoidanceParams(0);
    p.velBias = 0.5f;
    p.adaptiveDivs = 5;
    p.adaptiveRings = 2;
    p.adaptiveDepth = 2;
    const float f = static_cast<float>(band) / static_cast<float>(DT_CROWD_MAX_OBSTAVOIDANCE_PARAMS - 1);
    p.weightDesVel = 2.0f + 3.5f * (1.0f - f);
    p.weightToi = 1.0f + 3.0f * f;
    p.horizTime = 0.5f + 2.5f * f;
    crowd.setObstacleAvoidanceParams(band, &p);
  }
}
}  // namespace

// --- building ----------------------------------------------------------------------------------

bool Navigation::Build(const NavMeshSettings& settings) {
  NavState& st = Live();
  st.settings = settings;
  for (NavAgent* a : st.agents) a->LeaveCrowd();
  st.crowd.reset();
  st.query.reset();
  st.mesh.reset();

  std::vector<NavArea*> areas;
  std::vector<NavObstacle*> obstacles;
  for (const auto& root : Scene::Current().roots()) {
    root->GetComponentsInChildren(areas, false);
    root->GetComponentsInChildren(obstacles, false);
  }
  if (areas.empty()) {
    log::Warning("Navigation: the scene has no NavArea; no navigation mesh");
    return false;
  }

  // Walkable top faces as triangles, with their area ids.
  std::vector<float> verts;
  std::vector<int> tris;
  std::vector<unsigned char> triAreas;
  glm::vec3 bmin(1e30f), bmax(-1e30f);
  for (NavArea* a : areas) {
    const int id = NavAreas::Id(a->area);
    if (id == 0) continue;
    const auto c = BoxCorners(a->GetNode(), a->center, a->size);
    const int base = static_cast<int>(verts.size() / 3);
    for (int i = 4; i < 8; ++i) {
      verts.insert(verts.end(), {c[i].x, c[i].y, c[i].z});
      bmin = glm::min(bmin, c[i]);
      bmax = glm::max(bmax, c[i]);
    }
    tris.insert(tris.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
    triAreas.insert(triAreas.end(), {static_cast<unsigned char>(id), static_cast<unsigned char>(id)});
  }
  if (tris.empty()) return false;
  bmin -= glm::vec3(settings.cellSize, settings.agentHeight, settings.cellSize);
  bmax += glm::vec3(settings.cellSize, settings.agentHeight, settings.cellSize);

  rcConfig cfg{};
  cfg.cs = settings.cellSize;
  cfg.ch = settings.cellHeight;
  cfg.walkableSlopeAngle = settings.maxSlope;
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
  rcVcopy(cfg.bmin, &bmin.x);
  rcVcopy(cfg.bmax, &bmax.x);
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

  rcContext ctx(false);
  auto fail = [](const char* step) {
    log::Error(std::string("Navigation: building the mesh failed at ") + step);
    return false;
  };
  std::unique_ptr<rcHeightfield, void (*)(rcHeightfield*)> hf(rcAllocHeightfield(), rcFreeHeightField);
  if (!hf || !rcCreateHeightfield(&ctx, *hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) return fail("heightfield");
  if (!rcRasterizeTriangles(&ctx, verts.data(), static_cast<int>(verts.size() / 3), tris.data(), triAreas.data(),
                            static_cast<int>(triAreas.size()), *hf, cfg.walkableClimb))
    return fail("rasterize");
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *hf);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *hf);

  std::unique_ptr<rcCompactHeightfield, void (*)(rcCompactHeightfield*)> chf(rcAllocCompactHeightfield(), rcFreeCompactHeightfield);
  if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf, *chf)) return fail("compact heightfield");
  // Obstacles are cut out before erosion, so agents keep their radius away from them too.
  for (NavObstacle* o : obstacles) {
    const auto c = BoxCorners(o->GetNode(), o->center, o->size);
    float hmin = 1e30f, hmax = -1e30f;
    for (const auto& v : c) {
      hmin = std::min(hmin, v.y);
      hmax = std::max(hmax, v.y);
    }
    const auto hull = HullXZ(c);
    if (hull.size() < 3) continue;
    std::vector<float> poly;
    for (const auto& p : hull) poly.insert(poly.end(), {p.x, hmin, p.y});
    // A walkable surface lying on the obstacle's bottom still counts as inside it.
    rcMarkConvexPolyArea(&ctx, poly.data(), static_cast<int>(hull.size()), hmin - cfg.ch, hmax, RC_NULL_AREA, *chf);
  }
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return fail("erode");
  if (!rcBuildDistanceField(&ctx, *chf)) return fail("distance field");
  if (!rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) return fail("regions");

  std::unique_ptr<rcContourSet, void (*)(rcContourSet*)> cset(rcAllocContourSet(), rcFreeContourSet);
  if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset)) return fail("contours");
  std::unique_ptr<rcPolyMesh, void (*)(rcPolyMesh*)> pmesh(rcAllocPolyMesh(), rcFreePolyMesh);
  if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) return fail("polygon mesh");
  std::unique_ptr<rcPolyMeshDetail, void (*)(rcPolyMeshDetail*)> dmesh(rcAllocPolyMeshDetail(), rcFreePolyMeshDetail);
  if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh))
    return fail("detail mesh");
  if (pmesh->npolys == 0) {
    log::Warning("Navigation: no walkable space is left after obstacles and agent radius");
    return false;
  }
  for (int i = 0; i < pmesh->npolys; ++i) {
    const unsigned char area = pmesh->areas[i];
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
  params.detailMeshes = dmesh->meshes;
  params.detailVerts = dmesh->verts;
  params.detailVertsCount = dmesh->nverts;
  params.detailTris = dmesh->tris;
  params.detailTriCount = dmesh->ntris;
  params.walkableHeight = settings.agentHeight;
  params.walkableRadius = settings.agentRadius;
  params.walkableClimb = settings.maxClimb;
  rcVcopy(params.bmin, pmesh->bmin);
  rcVcopy(params.bmax, pmesh->bmax);
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  params.buildBvTree = true;
  unsigned char* data = nullptr;
  int dataSize = 0;
  if (!dtCreateNavMeshData(&params, &data, &dataSize)) return fail("navigation data");

  std::unique_ptr<dtNavMesh, MeshDeleter> mesh(dtAllocNavMesh());
  if (!mesh || dtStatusFailed(mesh->init(data, dataSize, DT_TILE_FREE_DATA))) {
    dtFree(data);
    return fail("navigation mesh");
  }
  std::unique_ptr<dtNavMeshQuery, QueryDeleter> query(dtAllocNavMeshQuery());
  if (!query || dtStatusFailed(query->init(mesh.get(), 4096))) return fail("query");
  std::unique_ptr<dtCrowd, CrowdDeleter> crowd(dtAllocCrowd());
  if (!crowd || !crowd->init(settings.maxAgents, std::max(settings.maxAgentRadius, settings.agentRadius), mesh.get()))
    return fail("crowd");
  SetupAvoidance(*crowd);

  st.mesh = std::move(mesh);
  st.query = std::move(query);
  st.crowd = std::move(crowd);
  st.agents.reserve(static_cast<std::size_t>(settings.maxAgents));
  for (NavAgent* a : st.agents) a->JoinCrowd();
  log::Info("Navigation: mesh built, " + std::to_string(pmesh->npolys) + " polygons");
  return true;
}

bool Navigation::IsBuilt() { return Live().mesh != nullptr; }
const NavMeshSettings& Navigation::Settings() { return Live().settings; }
dtCrowd* Navigation::Crowd() { return Live().crowd.get(); }
dtNavMeshQuery* Navigation::Query() { return Live().query.get(); }

// --- queries -----------------------------------------------------------------------------------

bool Navigation::SamplePosition(const glm::vec3& point, float maxDistance, int areaMask, NavHit& hit) {
  NavState& st = Live();
  if (!st.query || maxDistance < 0.0f || areaMask == 0) return false;
  dtQueryFilter filter;
  filter.setIncludeFlags(static_cast<unsigned short>(areaMask & NavAreas::kAllAreas));
  const float ext[3] = {maxDistance, maxDistance, maxDistance};
  dtPolyRef ref = 0;
  float nearest[3];
  if (dtStatusFailed(st.query->findNearestPoly(&point.x, ext, &filter, &ref, nearest)) || ref == 0) return false;
  const glm::vec3 p(nearest[0], nearest[1], nearest[2]);
  const float d = glm::distance(p, point);
  // The search box holds the sphere; its nearest point may still lie outside the sphere.
  if (d > maxDistance) return false;
  unsigned char area = 0;
  st.mesh->getPolyArea(ref, &area);
  hit.position = p;
  hit.distance = d;
  hit.areaMask = area > 0 ? 1 << (area - 1) : 0;
  return true;
}

glm::vec3 Navigation::ProjectOnto(const glm::vec3& point, std::string_view area, float maxDistance) {
  NavHit hit;
  if (SamplePosition(point, maxDistance, NavAreas::Mask(area), hit)) return hit.position;
  log::Info("Navigation: no point of area \"" + std::string(area) + "\" within " + Num(maxDistance) + " of " + Vec(point) +
            "; the point is used as it is");
  return point;
}

int Navigation::FindPath(const glm::vec3& from, const glm::vec3& to, glm::vec3* corners, int maxCorners) {
  NavState& st = Live();
  if (!st.query || maxCorners <= 0) return 0;
  dtQueryFilter filter;
  const float ext[3] = {2.0f, 4.0f, 2.0f};
  dtPolyRef a = 0, b = 0;
  float pa[3], pb[3];
  st.query->findNearestPoly(&from.x, ext, &filter, &a, pa);
  st.query->findNearestPoly(&to.x, ext, &filter, &b, pb);
  if (!a || !b) return 0;
  constexpr int kMaxPolys = 256;
  dtPolyRef path[kMaxPolys];
  int npath = 0;
  st.query->findPath(a, b, pa, pb, &filter, path, &npath, kMaxPolys);
  if (npath == 0) return 0;
  std::vector<float> pts(static_cast<std::size_t>(maxCorners) * 3);
  int n = 0;
  st.query->findStraightPath(pa, pb, path, npath, pts.data(), nullptr, nullptr, &n, maxCorners);
  for (int i = 0; i < n; ++i) corners[i] = glm::vec3(pts[i * 3], pts[i * 3 + 1], pts[i * 3 + 2]);
  return n;
}

// --- agents ------------------------------------------------------------------------------------

void Navigation::Register(NavAgent& agent) {
  NavState& st = Live();
  if (std::find(st.agents.begin(), st.agents.end(), &agent) == st.agents.end()) st.agents.push_back(&agent);
}

void Navigation::Unregister(NavAgent& agent) {
  NavState& st = Live();
  st.agents.erase(std::remove(st.agents.begin(), st.agents.end(), &agent), st.agents.end());
}

void Navigation::StepFrame() {
  NavState& st = Live();
  if (!st.crowd) return;
  for (NavAgent* a : st.agents)
    if (!a->inCrowd()) a->JoinCrowd();  // enabled before the mesh existed, or the crowd was full
  const float dt = Time::deltaTime;
  if (dt <= 0.0f) return;
  st.crowd->update(dt, nullptr);
  for (NavAgent* a : st.agents) {
    a->WriteNode(dt);
    a->TrackProgress(dt);
  }
}

}  // namespace eng
