// The browser's navigation library: the @recast-navigation package, reached through the object
// index.html puts at globalThis.cwNav (RecastJsBackend.mjs). Calls are synchronous JavaScript
// calls; arrays cross as views of the WebAssembly memory, so nothing is serialised.
#include <emscripten/emscripten.h>

#include <array>
#include <cmath>
#include <string>

#include "platform/log/Log.hpp"
#include "platform/nav/NavBackend.hpp"

namespace eng::navlib {
namespace {

// clang-format off
EM_JS(int, cw_nav_init, (const float* cfg), {
  var ok = globalThis.cwNav.init(HEAPF32.slice(cfg >> 2, (cfg >> 2) + 23));
  if (!ok) console.error('Navigation: building the mesh failed at ' + globalThis.cwNav.error);
  return ok ? 1 : 0;
});
// Pointers arrive as byte addresses, so float and int arrays are indexed at address >> 2, while
// the areas, one byte per triangle, use the address directly. The mesh arrays are passed as views
// onto C++ memory, whereas slice copies the config. Its 23 floats must match the array PackConfig
// returns, here and in cw_nav_init. The result is a polygon count, or negative on failure.
EM_JS(int, cw_nav_build_tile, (const float* verts, int nverts, const int* tris, int ntris, const unsigned char* areas,
                               const float* cfg, const float* obst, int nobst, int tx, int tz), {
  var v = HEAPF32.subarray(verts >> 2, (verts >> 2) + nverts * 3);
  var t = HEAP32.subarray(tris >> 2, (tris >> 2) + ntris * 3);
  var a = HEAPU8.subarray(areas, areas + ntris);
  var c = HEAPF32.slice(cfg >> 2, (cfg >> 2) + 23);
  // Obstacles: [corners, hmin, hmax, x, y, z per corner] one after another.
  var list = [];
  var at = obst >> 2;
  for (var i = 0; i < nobst; ++i) {
    // The corner count travels as a float like the rest of the record; | 0 turns it back into an
    // integer for the index arithmetic.
    var n = HEAPF32[at] | 0;
    list.push({hmin: HEAPF32[at + 1], hmax: HEAPF32[at + 2], poly: HEAPF32.slice(at + 3, at + 3 + n * 3)});
    // Records vary in length, so the next start follows from this corner count: four corners take
    // 3 + 4 * 3 = 15 floats. BuildTile has to write the same layout, or the obstacles after the
    // first are misread.
    at += 3 + n * 3;
  }
  var r = globalThis.cwNav.buildTile(v, t, a, c, list, tx, tz);
  if (r < 0) console.error('Navigation: building the mesh failed at ' + globalThis.cwNav.error);
  return r;
});
// Init resets before it checks that the package is there, so this call must tolerate a missing
// cwNav.
EM_JS(void, cw_nav_reset, (), { if (globalThis.cwNav) globalThis.cwNav.reset(); });
// out needs room for four floats: x, y, z and the area mask, which NearestPoint converts back to
// an integer.
EM_JS(int, cw_nav_nearest, (float x, float y, float z, float ex, float ey, float ez, int flags, float* out), {
  return globalThis.cwNav.nearest(x, y, z, ex, ey, ez, flags, HEAPF32.subarray(out >> 2, (out >> 2) + 4)) ? 1 : 0;
});
EM_JS(int, cw_nav_find_path, (float fx, float fy, float fz, float tx, float ty, float tz, int max, float* out), {
  return globalThis.cwNav.findPath({x: fx, y: fy, z: fz}, {x: tx, y: ty, z: tz}, max, HEAPF32.subarray(out >> 2, (out >> 2) + max * 3));
});
EM_JS(int, cw_nav_add_agent, (float x, float y, float z, const float* params), {
  return globalThis.cwNav.addAgent(x, y, z, HEAPF32.slice(params >> 2, (params >> 2) + 8));
});
EM_JS(void, cw_nav_remove_agent, (int i), { globalThis.cwNav.removeAgent(i); });
EM_JS(void, cw_nav_update_agent, (int i, const float* params), {
  globalThis.cwNav.updateAgent(i, HEAPF32.slice(params >> 2, (params >> 2) + 8));
});
EM_JS(int, cw_nav_request_move, (int i, float x, float y, float z), { return globalThis.cwNav.requestMove(i, x, y, z) ? 1 : 0; });
EM_JS(void, cw_nav_reset_move, (int i), { globalThis.cwNav.resetMove(i); });
// Fills seven floats: position, velocity, then a flag that is nonzero for a valid agent.
EM_JS(void, cw_nav_agent, (int i, float* out), { globalThis.cwNav.agent(i, HEAPF32.subarray(out >> 2, (out >> 2) + 7)); });
EM_JS(void, cw_nav_update, (float dt), { globalThis.cwNav.update(dt); });
EM_JS(int, cw_nav_available, (), { return globalThis.cwNav ? 1 : 0; });
// clang-format on

bool g_built = false;

// The page side receives these values by position, so their order is part of the contract with it.
// The count of eight is repeated in cw_nav_add_agent and cw_nav_update_agent.
void PackParams(const AgentParams& p, float out[8]) {
  out[0] = p.radius;
  out[1] = p.height;
  out[2] = p.maxAcceleration;
  out[3] = p.maxSpeed;
  out[4] = p.collisionQueryRange;
  out[5] = p.pathOptimizationRange;
  out[6] = static_cast<float>(p.avoidanceType);
  out[7] = p.separationWeight;
}

// The build settings as the page's backend reads them: the same voxel settings as the
// linked-in library's build, then the tile grid.
std::array<float, 23> PackConfig(const MeshInput& in) {
  const NavMeshSettings& s = in.settings;
  // Lengths become whole voxels, rounded to the strict side: agent height and radius up, climb
  // down. With the default settings the radius gives 0.5 / 0.2 = 2.5, so 3 cells or 0.6 m of
  // clearance, and the climb gives 0.4 / 0.1 = 4 cells. The unrounded lengths follow further on.
  // Entries are read by position, so a new one also changes the 23 in the JavaScript calls.
  return {s.cellSize,
          s.cellHeight,
          s.maxSlope,
          std::ceil(s.agentHeight / s.cellHeight),
          std::floor(s.maxClimb / s.cellHeight),
          std::ceil(s.agentRadius / s.cellSize),
          std::floor(12.0f / s.cellSize),
          s.agentHeight,
          s.agentRadius,
          s.maxClimb,
          static_cast<float>(s.maxAgents),
          s.maxAgentRadius,
          in.bmin.x, in.bmin.y, in.bmin.z, in.bmax.x, in.bmax.y, in.bmax.z,
          in.flat ? 1.0f : 0.0f,
          static_cast<float>(in.tileCells),
          static_cast<float>(in.tilesX),
          static_cast<float>(in.tilesZ),
          static_cast<float>(in.BorderCells())};
}

}  // namespace

bool Init(const MeshInput& in) {
  // Dropping the old mesh first leaves g_built false on both failure paths below, so later queries
  // report no mesh instead of using a stale one.
  Reset();
  if (!cw_nav_available()) {
    log::Error("Navigation: the page has not loaded the navigation package; no navigation mesh");
    return false;
  }
  const auto cfg = PackConfig(in);
  if (!cw_nav_init(cfg.data())) {
    log::Error("Navigation: building the mesh failed (the browser's console says at which step)");
    return false;
  }
  g_built = true;
  return true;
}

int BuildTile(const MeshInput& in, int tx, int tz) {
  if (!g_built) return -1;
  const auto cfg = PackConfig(in);
  std::vector<float> obst;
  for (const auto& o : in.obstacles) {
    // poly is a flat list of x, y, z, so a third of its length is the corner count that the
    // JavaScript loop steps by.
    obst.push_back(static_cast<float>(o.poly.size() / 3));
    obst.push_back(o.hmin);
    obst.push_back(o.hmax);
    obst.insert(obst.end(), o.poly.begin(), o.poly.end());
  }
  // An empty vector may hand out a null pointer, so one filler float gives it storage. It is not
  // read as an obstacle, because the count passed below is still 0.
  if (obst.empty()) obst.push_back(0.0f);
  const int polygons = cw_nav_build_tile(in.verts.data(), static_cast<int>(in.verts.size() / 3), in.tris.data(),
                                         static_cast<int>(in.tris.size() / 3), in.triAreas.data(), cfg.data(), obst.data(),
                                         static_cast<int>(in.obstacles.size()), tx, tz);
  // Zero is not treated as an error: a tile may simply end up with no polygons.
  if (polygons < 0) log::Error("Navigation: building the mesh failed (the browser's console says at which step)");
  return polygons;
}

void Reset() {
  cw_nav_reset();
  g_built = false;
}

bool IsBuilt() { return g_built; }

// On false, out and areaMask keep the caller's values.
bool NearestPoint(const glm::vec3& point, const glm::vec3& extents, int includeFlags, glm::vec3& out, int& areaMask) {
  if (!g_built) return false;
  float r[4];
  if (!cw_nav_nearest(point.x, point.y, point.z, extents.x, extents.y, extents.z, includeFlags, r)) return false;
  out = glm::vec3(r[0], r[1], r[2]);
  areaMask = static_cast<int>(r[3]);
  return true;
}

int FindPath(const glm::vec3& from, const glm::vec3& to, glm::vec3* corners, int maxCorners) {
  // The check on maxCorners has to precede the buffer: a negative value cast to size_t would ask
  // for an enormous allocation.
  if (!g_built || maxCorners <= 0) return 0;
  std::vector<float> pts(static_cast<std::size_t>(maxCorners) * 3);
  const int n = cw_nav_find_path(from.x, from.y, from.z, to.x, to.y, to.z, maxCorners, pts.data());
  // corners needs room for maxCorners points, but just the first n are written; with n of 0 or
  // less it stays untouched.
  for (int i = 0; i < n; ++i) corners[i] = glm::vec3(pts[i * 3], pts[i * 3 + 1], pts[i * 3 + 2]);
  return n;
}

// Returns the index by which the other agent calls address this agent, or -1 when no mesh is
// built.
int AddAgent(const glm::vec3& position, const AgentParams& params) {
  if (!g_built) return -1;
  float p[8];
  PackParams(params, p);
  return cw_nav_add_agent(position.x, position.y, position.z, p);
}

void RemoveAgent(int index) {
  if (g_built) cw_nav_remove_agent(index);
}

void UpdateAgent(int index, const AgentParams& params) {
  if (!g_built) return;
  float p[8];
  PackParams(params, p);
  cw_nav_update_agent(index, p);
}

bool RequestMove(int index, const glm::vec3& target) { return g_built && cw_nav_request_move(index, target.x, target.y, target.z) != 0; }

void ResetMove(int index) {
  if (g_built) cw_nav_reset_move(index);
}

AgentState Agent(int index) {
  AgentState s;
  // Without a mesh the caller gets a default-constructed state, and the page is not asked.
  if (!g_built) return s;
  float r[7];
  cw_nav_agent(index, r);
  s.position = glm::vec3(r[0], r[1], r[2]);
  s.velocity = glm::vec3(r[3], r[4], r[5]);
  s.valid = r[6] != 0.0f;
  return s;
}

void Update(float dt) {
  if (g_built) cw_nav_update(dt);
}

}  // namespace eng::navlib
