#include "platform/nav/Navigation.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/log/Log.hpp"
#include "platform/nav/NavAgent.hpp"
#include "platform/nav/NavBackend.hpp"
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
  s.tileCells = std::clamp(fields.GetInt("tileCells", s.tileCells), 8, 1024);
}

void NavMeshSurface::Start() { Navigation::BuildSpread(settings); }

// --- state -------------------------------------------------------------------------------------

namespace {
struct NavState {
  std::uint64_t generation = 0;
  NavMeshSettings settings;
  bool built = false;
  std::vector<NavAgent*> agents;  // enabled agents, in the order they were enabled
  navlib::MeshInput input;        // what the mesh was built from, for Refresh to compare with
  std::vector<int> tilePolygons;  // per tile (x + z * tilesX)
  std::vector<int> pending;       // tiles still to build, in build order
  std::size_t nextPending = 0;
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
    navlib::Reset();
    s.built = false;
    s.settings = NavMeshSettings{};
    s.pending.clear();
    s.nextPending = 0;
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

}  // namespace

// --- building ----------------------------------------------------------------------------------

namespace {

// Walkable top faces as triangles with their area ids, and obstacle footprints, from every active
// NavArea and NavObstacle of the scene. False when there is nothing walkable.
bool GatherInput(const NavMeshSettings& settings, navlib::MeshInput& in) {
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
  in = navlib::MeshInput{};
  in.settings = settings;
  glm::vec3 bmin(1e30f), bmax(-1e30f);
  for (NavArea* a : areas) {
    const int id = NavAreas::Id(a->area);
    if (id == 0) continue;
    const auto c = BoxCorners(a->GetNode(), a->center, a->size);
    const int base = static_cast<int>(in.verts.size() / 3);
    for (int i = 4; i < 8; ++i) {
      in.verts.insert(in.verts.end(), {c[i].x, c[i].y, c[i].z});
      bmin = glm::min(bmin, c[i]);
      bmax = glm::max(bmax, c[i]);
    }
    in.tris.insert(in.tris.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
    in.triAreas.insert(in.triAreas.end(), {static_cast<unsigned char>(id), static_cast<unsigned char>(id)});
  }
  if (in.tris.empty()) return false;
  in.flat = true;
  for (std::size_t i = 4; i < in.verts.size(); i += 3) in.flat = in.flat && in.verts[i] == in.verts[1];
  in.bmin = bmin - glm::vec3(settings.cellSize, settings.agentHeight, settings.cellSize);
  in.bmax = bmax + glm::vec3(settings.cellSize, settings.agentHeight, settings.cellSize);
  in.tileCells = settings.tileCells;
  const float tile = in.TileWorldSize();
  in.tilesX = std::max(1, static_cast<int>(std::ceil((in.bmax.x - in.bmin.x) / tile)));
  in.tilesZ = std::max(1, static_cast<int>(std::ceil((in.bmax.z - in.bmin.z) / tile)));
  for (NavObstacle* o : obstacles) {
    const auto c = BoxCorners(o->GetNode(), o->center, o->size);
    navlib::MeshInput::Obstacle ob;
    ob.hmin = 1e30f;
    ob.hmax = -1e30f;
    for (const auto& v : c) {
      ob.hmin = std::min(ob.hmin, v.y);
      ob.hmax = std::max(ob.hmax, v.y);
    }
    const auto hull = HullXZ(c);
    if (hull.size() < 3) continue;
    for (const auto& p : hull) ob.poly.insert(ob.poly.end(), {p.x, ob.hmin, p.y});
    in.obstacles.push_back(std::move(ob));
  }
  return true;
}

bool SameObstacle(const navlib::MeshInput::Obstacle& a, const navlib::MeshInput::Obstacle& b) {
  return a.hmin == b.hmin && a.hmax == b.hmax && a.poly == b.poly;
}

// Everything but the obstacles: when one of these differs, every tile must be built again.
bool SameGround(const navlib::MeshInput& a, const navlib::MeshInput& b) {
  const NavMeshSettings& s = a.settings;
  const NavMeshSettings& t = b.settings;
  const bool sameSettings = s.agentRadius == t.agentRadius && s.agentHeight == t.agentHeight && s.maxClimb == t.maxClimb &&
                            s.maxSlope == t.maxSlope && s.cellSize == t.cellSize && s.cellHeight == t.cellHeight &&
                            s.maxAgents == t.maxAgents && s.maxAgentRadius == t.maxAgentRadius && s.tileCells == t.tileCells;
  return sameSettings && a.verts == b.verts && a.tris == b.tris && a.triAreas == b.triAreas;
}

// Obstacles in one list and not in the other (either way), as footprint boxes on x and z.
std::vector<glm::vec4> ChangedFootprints(const navlib::MeshInput& before, const navlib::MeshInput& after) {
  std::vector<glm::vec4> boxes;  // min x, min z, max x, max z
  auto addMissing = [&boxes](const navlib::MeshInput& from, const navlib::MeshInput& in) {
    std::vector<bool> used(in.obstacles.size(), false);
    for (const auto& o : from.obstacles) {
      bool found = false;
      for (std::size_t i = 0; i < in.obstacles.size() && !found; ++i)
        if (!used[i] && SameObstacle(o, in.obstacles[i])) found = used[i] = true;
      if (found) continue;
      glm::vec4 box(1e30f, 1e30f, -1e30f, -1e30f);
      for (std::size_t k = 0; k + 2 < o.poly.size(); k += 3)
        box = glm::vec4(std::min(box.x, o.poly[k]), std::min(box.y, o.poly[k + 2]), std::max(box.z, o.poly[k]), std::max(box.w, o.poly[k + 2]));
      boxes.push_back(box);
    }
  };
  addMissing(before, after);
  addMissing(after, before);
  return boxes;
}

// Tiles whose build (their bounds and border) overlaps one of `boxes`, in tile order.
std::vector<int> TilesTouching(const navlib::MeshInput& in, const std::vector<glm::vec4>& boxes) {
  const float tile = in.TileWorldSize();
  const float reach = static_cast<float>(in.BorderCells()) * in.settings.cellSize;
  std::vector<int> tiles;
  for (int tz = 0; tz < in.tilesZ; ++tz)
    for (int tx = 0; tx < in.tilesX; ++tx) {
      const float x0 = in.bmin.x + static_cast<float>(tx) * tile - reach, x1 = x0 + tile + 2.0f * reach;
      const float z0 = in.bmin.z + static_cast<float>(tz) * tile - reach, z1 = z0 + tile + 2.0f * reach;
      for (const glm::vec4& b : boxes)
        if (b.x <= x1 && b.z >= x0 && b.y <= z1 && b.w >= z0) {
          tiles.push_back(tx + tz * in.tilesX);
          break;
        }
    }
  return tiles;
}

int PolygonCount(const NavState& st) {
  int n = 0;
  for (int p : st.tilePolygons) n += p;
  return n;
}

// Builds one tile from the current input; false after the backend logged a failure.
bool BuildTile(NavState& st, int tile) {
  const int polygons = navlib::BuildTile(st.input, tile % st.input.tilesX, tile / st.input.tilesX);
  if (polygons < 0) return false;
  st.tilePolygons[static_cast<std::size_t>(tile)] = polygons;
  return true;
}

// The mesh is complete: agents walk it from now on.
bool FinishBuild(NavState& st) {
  st.pending.clear();
  st.nextPending = 0;
  const int polygons = PolygonCount(st);
  if (polygons == 0) {
    log::Warning("Navigation: no walkable space is left after obstacles and agent radius");
    navlib::Reset();
    return false;
  }
  st.built = true;
  st.agents.reserve(static_cast<std::size_t>(st.settings.maxAgents));
  for (NavAgent* a : st.agents) a->JoinCrowd();
  log::Info("Navigation: mesh built, " + std::to_string(polygons) + " polygons in " +
            std::to_string(st.input.tilesX * st.input.tilesZ) + " tiles");
  return true;
}

// Builds up to `count` of the tiles still pending (all of them for a negative count); on the last
// one the mesh is complete. False when building failed or left nothing walkable.
bool BuildPending(NavState& st, int count) {
  while (st.nextPending < st.pending.size() && count-- != 0) {
    if (!BuildTile(st, st.pending[st.nextPending++])) {
      st.pending.clear();
      st.nextPending = 0;
      navlib::Reset();
      return false;
    }
  }
  if (st.nextPending < st.pending.size()) return true;
  return FinishBuild(st);
}

bool Building(const NavState& st) { return st.nextPending < st.pending.size(); }

// Starts a full build: the mesh's frame now, its tiles queued. False (and logged) when there is
// nothing to walk or the backend fails.
bool StartBuild(NavState& st, const NavMeshSettings& settings) {
  st.pending.clear();  // a spread build under way is dropped, not finished
  st.nextPending = 0;
  st.settings = settings;
  for (NavAgent* a : st.agents) a->LeaveCrowd();
  navlib::Reset();
  st.built = false;
  if (!GatherInput(settings, st.input)) return false;
  if (!navlib::Init(st.input)) return false;
  const int tiles = st.input.tilesX * st.input.tilesZ;
  st.tilePolygons.assign(static_cast<std::size_t>(tiles), 0);
  for (int t = 0; t < tiles; ++t) st.pending.push_back(t);
  return true;
}

// Queries, agents and refreshes need the whole mesh: a spread build still under way ends now.
NavState& Ready() {
  NavState& st = Live();
  if (Building(st)) BuildPending(st, -1);
  return st;
}

}  // namespace

bool Navigation::Build(const NavMeshSettings& settings) {
  NavState& st = Live();
  return StartBuild(st, settings) && BuildPending(st, -1);
}

bool Navigation::BuildSpread(const NavMeshSettings& settings) {
  NavState& st = Live();
  return StartBuild(st, settings);
}

bool Navigation::Refresh() {
  NavState& st = Live();
  if (!st.built && !Building(st)) return false;
  navlib::MeshInput in;
  if (!GatherInput(st.settings, in)) return false;
  if (!SameGround(in, st.input) || in.tilesX != st.input.tilesX || in.tilesZ != st.input.tilesZ || in.bmin != st.input.bmin) {
    // The ground itself changed: everything is built again, as a spread build was if one ran.
    const bool spread = Building(st);
    return spread ? StartBuild(st, st.settings) : Build(st.settings);
  }
  const std::vector<int> tiles = TilesTouching(in, ChangedFootprints(st.input, in));
  st.input = std::move(in);
  if (tiles.empty()) return true;
  // Tiles still queued will be built from the new input anyway; the others are rebuilt now.
  for (int t : tiles) {
    const bool queued = std::find(st.pending.begin() + static_cast<std::ptrdiff_t>(st.nextPending), st.pending.end(), t) != st.pending.end();
    if (!queued && !BuildTile(st, t)) return false;
  }
  if (st.built)
    log::Info("Navigation: " + std::to_string(tiles.size()) + " tiles rebuilt, " + std::to_string(PolygonCount(st)) + " polygons");
  return true;
}

bool Navigation::IsBuilt() { return Ready().built; }
const NavMeshSettings& Navigation::Settings() { return Live().settings; }

// --- queries -----------------------------------------------------------------------------------

bool Navigation::SamplePosition(const glm::vec3& point, float maxDistance, int areaMask, NavHit& hit) {
  NavState& st = Ready();
  if (!st.built || maxDistance < 0.0f || areaMask == 0) return false;
  glm::vec3 p(0.0f);
  int mask = 0;
  if (!navlib::NearestPoint(point, glm::vec3(maxDistance), areaMask & NavAreas::kAllAreas, p, mask)) return false;
  const float d = glm::distance(p, point);
  // The search box holds the sphere; its nearest point may still lie outside the sphere.
  if (d > maxDistance) return false;
  hit.position = p;
  hit.distance = d;
  hit.areaMask = mask;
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
  if (!Ready().built || maxCorners <= 0) return 0;
  return navlib::FindPath(from, to, corners, maxCorners);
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
  if (Building(st)) BuildPending(st, kTilesPerFrame);
  if (!st.built) return;
  for (NavAgent* a : st.agents)
    if (!a->inCrowd()) a->JoinCrowd();  // enabled before the mesh existed, or the crowd was full
  const float dt = Time::deltaTime;
  if (dt <= 0.0f) return;
  navlib::Update(dt);
  for (NavAgent* a : st.agents) {
    a->WriteNode(dt);
    a->TrackProgress(dt);
  }
}

}  // namespace eng
