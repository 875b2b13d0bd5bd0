#pragma once
// The navigation mesh of the current scene: built with Recast from the scene's walkable boxes
// minus its obstacle boxes, queried with Detour, and walked by agents through Detour's crowd
// (linked in on the desktop, the @recast-navigation package in the browser: NavBackend.hpp).
#include <glm/glm.hpp>

#include <string>
#include <string_view>

#include "platform/scene/Component.hpp"

namespace eng {

class NavAgent;

/// How the mesh is built and how many agents walk it. Lengths in scene units (metres), angles in
/// degrees.
struct NavMeshSettings {
  /// Radius of the agents the mesh is made for: walkable space keeps this clearance from every
  /// obstacle and from the edge of an area (> 0).
  float agentRadius = 0.5f;
  /// Free height an agent needs above the surface (> 0).
  float agentHeight = 2.0f;
  /// Largest step an agent climbs between neighbouring cells (>= 0).
  float maxClimb = 0.4f;
  /// Steepest walkable slope (0..90).
  float maxSlope = 45.0f;
  /// Horizontal voxel size (> 0). Smaller is more exact and slower to build; a third of the agent
  /// radius is the usual choice.
  float cellSize = 0.2f;
  /// Vertical voxel size (> 0).
  float cellHeight = 0.1f;
  /// Most agents walking at once (1..1024). Agents beyond it stay where they are and are logged.
  int maxAgents = 128;
  /// Largest agent radius the crowd plans for (>= agentRadius).
  float maxAgentRadius = 1.0f;
  /// Cells a side of one mesh tile (8..1024). The mesh is built tile by tile, and an obstacle that
  /// appears or goes rebuilds only the tiles its footprint touches: smaller tiles make that
  /// cheaper, at the price of a few more polygons along tile edges.
  int tileCells = 32;
};

/// Named area kinds ("Ground", "Walkable", ...). Each name gets a bit in an area mask, in the order
/// the names are first used; at most kMaxAreas names exist in a process.
class NavAreas {
 public:
  static constexpr int kMaxAreas = 16;
  /// Mask that matches every area.
  static constexpr int kAllAreas = 0xFFFF;
  /// The area's number (1..kMaxAreas), registering the name when new; 0 when the table is full.
  static int Id(std::string_view name);
  /// The mask bit of a known area, 0 for a name never used.
  static int Mask(std::string_view name);
};

/// Marks a box of its node as walkable ground of a named area: the top face of the box (its
/// +Y face in the node's space) is where agents walk.
class NavArea : public ComponentOf<NavArea> {
 public:
  std::string_view TypeName() const override { return "NavArea"; }
  void Load(PrefabFields& fields) override;
  /// Area name (default "Walkable").
  std::string area = "Walkable";
  /// Box centre and size in the node's local space (size components > 0).
  glm::vec3 center{0.0f};
  glm::vec3 size{10.0f, 0.0f, 10.0f};
};

/// Carves a box of its node out of every area: no walkable surface remains inside its footprint
/// between its bottom and top, and agents keep agentRadius away from it.
class NavObstacle : public ComponentOf<NavObstacle> {
 public:
  std::string_view TypeName() const override { return "NavObstacle"; }
  void Load(PrefabFields& fields) override;
  glm::vec3 center{0.0f};
  glm::vec3 size{1.0f};
};

/// Builds the scene's navigation mesh when the scene starts (in its Start hook) with its
/// settings, spread over the first frames (Navigation::BuildSpread).
class NavMeshSurface : public ComponentOf<NavMeshSurface, Behaviour> {
 public:
  std::string_view TypeName() const override { return "NavMeshSurface"; }
  void Load(PrefabFields& fields) override;
  void Start() override;
  NavMeshSettings settings;
};

/// Result of a nearest-point query.
struct NavHit {
  glm::vec3 position{0.0f};  ///< the point found on the mesh
  float distance = 0.0f;     ///< from the query point to `position`
  int areaMask = 0;          ///< mask bit of the area found
};

/// The current scene's mesh, queries and crowd. Main thread only.
class Navigation {
 public:
  /// Tiles a spread build makes per frame (StepFrame), about a fifth of a millisecond each for
  /// 32-cell tiles. A count, not a time budget, so every host builds in the same frames.
  static constexpr int kTilesPerFrame = 4;

  /// (Re)builds the whole mesh from every active NavArea and NavObstacle in the scene, now.
  /// Returns false (and logs why) when there is no walkable area or Recast fails; queries then
  /// find nothing. Agents already walking rejoin the new mesh where their nodes stand, keeping
  /// destinations.
  static bool Build(const NavMeshSettings& settings = {});
  /// As Build, but only the mesh's frame is made now and its tiles are built kTilesPerFrame a
  /// frame, so a scene's first frame does not wait for all of them. Whatever needs the mesh
  /// before it is complete (a query, an agent joining, IsBuilt) builds the rest first: nobody
  /// sees part of a mesh. False when there is nothing walkable or the backend fails.
  static bool BuildSpread(const NavMeshSettings& settings = {});
  /// The scene's obstacles changed (a facility placed or removed): rebuilds only the tiles whose
  /// footprint the added or removed obstacles touch; a changed walkable area or setting rebuilds
  /// all. Agents stay in the crowd and walk on, re-planning across rebuilt tiles. Does nothing
  /// and returns false when no mesh was built.
  static bool Refresh();
  /// True once a mesh exists (a spread build still under way is finished first).
  static bool IsBuilt();
  static const NavMeshSettings& Settings();

  /// Nearest point of the mesh, within `maxDistance` of `point` (a sphere), on a polygon whose
  /// area is in `areaMask`. Fills `hit` and returns true when one exists.
  static bool SamplePosition(const glm::vec3& point, float maxDistance, int areaMask, NavHit& hit);
  /// `point` projected onto the area named `area` within `maxDistance`. When nothing lies within
  /// reach (or the area is unknown, or there is no mesh) returns `point` unchanged and writes an
  /// information line to the log.
  static glm::vec3 ProjectOnto(const glm::vec3& point, std::string_view area, float maxDistance);
  /// Straight-line corner points of the shortest path between two points (both snapped to the
  /// mesh), for diagnostics and tests. Empty when no path exists.
  static int FindPath(const glm::vec3& from, const glm::vec3& to, glm::vec3* corners, int maxCorners);

  /// The per-frame crowd step: moves every enabled agent and writes its node. Called by the engine
  /// (SceneServices), not by game code.
  static void StepFrame();

  // Engine internals for NavAgent.
  static void Register(NavAgent& agent);
  static void Unregister(NavAgent& agent);
};

}  // namespace eng
