#pragma once
// The navigation library behind Navigation and NavAgent. Two implementations share this contract:
// DetourBackend.cpp (Recast/Detour linked in, the desktop) and RecastJsBackend.cpp (the same
// library compiled to WebAssembly by the @recast-navigation package, called through JavaScript, the
// browser). Everything here is engine-internal; game code uses Navigation and NavAgent.
#include <glm/glm.hpp>

#include <cmath>
#include <vector>

#include "platform/nav/Navigation.hpp"

namespace eng::navlib {

/// Walkable geometry gathered from the scene, in world space.
struct MeshInput {
  NavMeshSettings settings;
  std::vector<float> verts;            ///< x, y, z per vertex
  std::vector<int> tris;               ///< three vertex indices per triangle
  std::vector<unsigned char> triAreas; ///< area id (1..NavAreas::kMaxAreas) per triangle
  glm::vec3 bmin{0.0f}, bmax{0.0f};    ///< bounds of the build, padded
  /// Every triangle lies in one horizontal plane. The polygons are then the surface itself and
  /// no detail mesh is built (Detour triangulates the polygons): sampling heights off a flat
  /// heightfield would only find the same plane again, at a sixth of the build's cost.
  bool flat = false;
  struct Obstacle {
    std::vector<float> poly;  ///< convex footprint, x, y, z per corner, counter-clockwise from above
    float hmin = 0.0f, hmax = 0.0f;
  };
  std::vector<Obstacle> obstacles;
  /// Tile grid over x and z from `bmin`: tiles of `tileCells` cells a side, `tilesX` by
  /// `tilesZ` of them (Navigation fills these; both backends build the same tiles).
  int tileCells = 32;
  int tilesX = 1, tilesZ = 1;
  float TileWorldSize() const { return static_cast<float>(tileCells) * settings.cellSize; }
  /// Cells of border each tile is built with beyond its own bounds, so erosion and regions at
  /// its edges match its neighbours' (Recast's usual agent radius + 3).
  int BorderCells() const { return static_cast<int>(std::ceil(settings.agentRadius / settings.cellSize)) + 3; }
};

/// Crowd parameters of one agent.
struct AgentParams {
  float radius = 0.4f, height = 2.0f, maxAcceleration = 8.0f, maxSpeed = 3.5f;
  float collisionQueryRange = 3.2f, pathOptimizationRange = 12.0f;
  int avoidanceType = 0;  ///< profile 0..kAvoidanceProfiles-1
  float separationWeight = 2.0f;
};

struct AgentState {
  glm::vec3 position{0.0f};
  glm::vec3 velocity{0.0f};
  bool valid = false;  ///< active and standing on the mesh
};

/// Number of avoidance profiles the crowd has (Detour's DT_CROWD_MAX_OBSTAVOIDANCE_PARAMS).
constexpr int kAvoidanceProfiles = 8;

/// Makes an empty tiled mesh for `input`'s tile grid, with its query and crowd, replacing what
/// was built before. False after logging the failed step.
bool Init(const MeshInput& input);
/// Builds tile (`tx`, `tz`) of the grid from `input`, replacing that tile if it was built. Agents
/// on a replaced tile stay in the crowd: the crowd moves them onto the new polygons and plans
/// again. Returns the tile's polygons (0 when it has no walkable space), or -1 after logging.
int BuildTile(const MeshInput& input, int tx, int tz);
/// Drops mesh, query and crowd (agents must have left the crowd).
void Reset();
bool IsBuilt();

/// Nearest polygon point within the box `extents` (half sizes) around `point` whose area flag is
/// in `includeFlags`. Fills `out` and `areaMask` (the polygon's area bit) and returns true.
bool NearestPoint(const glm::vec3& point, const glm::vec3& extents, int includeFlags, glm::vec3& out, int& areaMask);
/// Straight path corners between the mesh points nearest `from` and `to` (searched within
/// 2 x 4 x 2 units); the count written.
int FindPath(const glm::vec3& from, const glm::vec3& to, glm::vec3* corners, int maxCorners);

/// Adds a crowd agent at `position` (snapped to the mesh); its index, or -1 when the crowd is full.
int AddAgent(const glm::vec3& position, const AgentParams& params);
void RemoveAgent(int index);
void UpdateAgent(int index, const AgentParams& params);
/// Walks agent `index` to the mesh point nearest `target` (within 2 x 4 x 2 units). False, with
/// the agent's target cleared, when none lies there.
bool RequestMove(int index, const glm::vec3& target);
void ResetMove(int index);
AgentState Agent(int index);
/// One crowd step of `dt` seconds (> 0).
void Update(float dt);

}  // namespace eng::navlib
