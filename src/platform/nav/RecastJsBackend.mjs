// The browser's navigation library: Recast/Detour as compiled by the @recast-navigation package
// (web/package.json pins it). index.html initialises the package, then sets
// globalThis.cwNav = createBackend(nav); RecastJsBackend.cpp calls the methods below with plain
// numbers and typed arrays. The build steps and settings mirror DetourBackend.cpp one for one, so
// both builds walk the same mesh.
// Detour's crowd update flags (DetourCrowd.h; the package does not export them): anticipate
// turns 1, obstacle avoidance 2, separation 4, topology optimisation 16.
const kUpdateFlags = 1 | 2 | 4 | 16;

export function createBackend(nav) {
  let mesh = null, query = null, crowd = null;
  const agents = [];
  const filter = new nav.QueryFilter();
  const all = new nav.QueryFilter();  // every area, as Detour's default filter

  function free() {
    if (crowd) crowd.destroy();
    if (query) query.destroy();
    if (mesh) mesh.destroy();
    crowd = query = mesh = null;
    agents.length = 0;
  }

  function setupAvoidance(c) {
    for (let band = 0; band < 8; ++band) {
      // Each band edits its own profile: the package hands out views of the crowd's storage.
      const p = c.raw.getObstacleAvoidanceParams(band);
      const f = band / 7;
      p.set_velBias(0.5);
      p.set_adaptiveDivs(5);
      p.set_adaptiveRings(2);
      p.set_adaptiveDepth(2);
      p.set_weightDesVel(2.0 + 3.5 * (1 - f));
      p.set_weightToi(1.0 + 3.0 * f);
      p.set_horizTime(0.5 + 2.5 * f);
      c.raw.setObstacleAvoidanceParams(band, p);
    }
  }

  function agentParams(a) {
    return {
      radius: a[0], height: a[1], maxAcceleration: a[2], maxSpeed: a[3],
      collisionQueryRange: a[4], pathOptimizationRange: a[5], obstacleAvoidanceType: a[6] | 0, separationWeight: a[7],
      updateFlags: kUpdateFlags,
      queryFilterType: 0,
    };
  }

  return {
    // cfg: [cs, ch, slope, walkableHeight, walkableClimb, walkableRadius, maxEdgeLen, agentHeight,
    //       agentRadius, maxClimb, maxAgents, maxAgentRadius, bmin xyz, bmax xyz, flat,
    //       tileCells, tilesX, tilesZ, borderCells]
    // An empty tiled mesh with its query and crowd; false on failure (see `error`).
    init(cfg) {
      free();
      this.error = '';
      let tiles = 1, tileBits = 0;
      while (tiles < cfg[20] * cfg[21]) { tiles *= 2; ++tileBits; }
      if (tileBits > 14) { this.error = 'tile grid (too many tiles)'; return false; }
      const size = cfg[19] * cfg[0];
      const params = nav.NavMeshParams.create({
        orig: {x: cfg[12], y: cfg[13], z: cfg[14]}, tileWidth: size, tileHeight: size, maxTiles: tiles,
        maxPolys: 1 << (22 - tileBits),
      });
      const m = new nav.NavMesh();
      if (!m.initTiled(params)) { this.error = 'navigation mesh'; return false; }
      mesh = m;
      query = new nav.NavMeshQuery(mesh, {maxNodes: 4096});
      crowd = new nav.Crowd(mesh, {maxAgents: cfg[10], maxAgentRadius: Math.max(cfg[11], cfg[8])});
      setupAvoidance(crowd);
      return true;
    },

    // Builds tile (tx, tz), replacing it; obstacles: [{poly: Float32Array, hmin, hmax}].
    // Returns the tile's polygons, 0 or -1 (see `error`).
    buildTile(verts, tris, areas, cfg, obstacles, tx, tz) {
      this.error = '';
      const fail = (step) => { this.error = step; return -1; };
      if (!mesh) return fail('navigation mesh');
      const [cs, ch, slope, wh, wc, wr, maxEdgeLen] = cfg;
      void slope;
      const tileCells = cfg[19], border = cfg[22];
      const size = tileCells * cs, pad = border * cs;
      const bmin = [cfg[12] + tx * size - pad, cfg[13], cfg[14] + tz * size - pad];
      const bmax = [cfg[12] + (tx + 1) * size + pad, cfg[16], cfg[14] + (tz + 1) * size + pad];
      // The old tile goes first: an empty tile is simply not there.
      const old = mesh.getTileRefAt(tx, tz, 0);
      if (old) mesh.removeTile(old);
      const ctx = new nav.RecastBuildContext();
      const side = tileCells + 2 * border;
      const hf = nav.allocHeightfield();
      const v = new nav.VerticesArray(); v.copy(verts);
      const t = new nav.TrianglesArray(); t.copy(tris);
      const ar = new nav.TriangleAreasArray(); ar.copy(areas);
      try {
        if (!nav.createHeightfield(ctx, hf, side, side, bmin, bmax, cs, ch)) { nav.freeHeightfield(hf); return fail('heightfield'); }
        if (!nav.rasterizeTriangles(ctx, v, verts.length / 3, t, ar, areas.length, hf, wc)) { nav.freeHeightfield(hf); return fail('rasterize'); }
      } finally { v.destroy(); t.destroy(); ar.destroy(); }
      nav.filterLowHangingWalkableObstacles(ctx, wc, hf);
      nav.filterWalkableLowHeightSpans(ctx, wh, hf);
      const chf = nav.allocCompactHeightfield();
      const ok = nav.buildCompactHeightfield(ctx, wh, wc, hf, chf);
      nav.freeHeightfield(hf);
      if (!ok) { nav.freeCompactHeightfield(chf); return fail('compact heightfield'); }
      if (chf.spanCount() === 0) { nav.freeCompactHeightfield(chf); return 0; }
      // Obstacles are cut out before erosion, so agents keep their radius away from them too.
      for (const o of obstacles) {
        const poly = new nav.FloatArray(); poly.copy(o.poly);
        nav.markConvexPolyArea(ctx, poly, o.poly.length / 3, o.hmin - ch, o.hmax, nav.Recast.RC_NULL_AREA, chf);
        poly.destroy();
      }
      // A flat input gets no detail mesh: Detour triangulates the polygons (flat in NavBackend.hpp).
      const flat = cfg[18] === 1;
      const cset = nav.allocContourSet(), pmesh = nav.allocPolyMesh(), dmesh = flat ? null : nav.allocPolyMeshDetail();
      const cleanup = () => {
        nav.freeCompactHeightfield(chf); nav.freeContourSet(cset); nav.freePolyMesh(pmesh);
        if (dmesh) nav.freePolyMeshDetail(dmesh);
      };
      try {
        if (!nav.erodeWalkableArea(ctx, wr, chf)) return fail('erode');
        if (!nav.buildDistanceField(ctx, chf)) return fail('distance field');
        if (!nav.buildRegions(ctx, chf, border, 8 * 8, 20 * 20)) return fail('regions');
        if (!nav.buildContours(ctx, chf, 1.3, maxEdgeLen, cset, nav.Recast.RC_CONTOUR_TESS_WALL_EDGES)) return fail('contours');
        if (cset.nconts() === 0) return 0;
        if (!nav.buildPolyMesh(ctx, cset, 6, pmesh)) return fail('polygon mesh');
        const npolys = pmesh.npolys();
        if (npolys === 0) return 0;
        if (dmesh && !nav.buildPolyMeshDetail(ctx, pmesh, chf, cs * 6, ch, dmesh)) return fail('detail mesh');
        for (let i = 0; i < npolys; ++i) {
          const area = pmesh.areas(i);
          pmesh.setFlags(i, area !== nav.Recast.RC_NULL_AREA && area <= 16 ? 1 << (area - 1) : 0);
        }
        const params = new nav.NavMeshCreateParams();
        params.setPolyMeshCreateParams(pmesh);
        if (dmesh) params.setPolyMeshDetailCreateParams(dmesh);
        params.setWalkableHeight(cfg[7]);
        params.setWalkableRadius(cfg[8]);
        params.setWalkableClimb(cfg[9]);
        params.setCellSize(cs);
        params.setCellHeight(ch);
        params.setTileX(tx);
        params.setTileY(tz);
        params.setTileLayer(0);
        params.setBuildBvTree(true);
        const data = nav.createNavMeshData(params);
        if (!data.success) return fail('navigation data');
        // The mesh owns the tile's data from now on.
        const added = mesh.addTile(data.navMeshData, nav.Detour.DT_TILE_FREE_DATA, 0);
        if (nav.statusFailed(added.status)) { data.navMeshData.destroy(); return fail('navigation tile'); }
        return npolys;
      } finally { cleanup(); }
    },

    reset() { free(); },

    // Writes x, y, z, area mask into out; false when no polygon lies in the box.
    nearest(x, y, z, ex, ey, ez, flags, out) {
      if (!query) return false;
      filter.includeFlags = flags;
      const r = query.findNearestPoly({x, y, z}, {filter, halfExtents: {x: ex, y: ey, z: ez}});
      if (!r.success || !r.nearestRef) return false;
      const area = mesh.getPolyArea(r.nearestRef).area;
      out[0] = r.nearestPoint.x; out[1] = r.nearestPoint.y; out[2] = r.nearestPoint.z;
      out[3] = area > 0 ? 1 << (area - 1) : 0;
      return true;
    },

    // Writes corners (x, y, z each) into out, at most max; returns the count.
    findPath(from, to, max, out) {
      if (!query) return 0;
      const half = {x: 2, y: 4, z: 2};
      const a = query.findNearestPoly(from, {filter: all, halfExtents: half});
      const b = query.findNearestPoly(to, {filter: all, halfExtents: half});
      if (!a.nearestRef || !b.nearestRef) return 0;
      const path = query.findPath(a.nearestRef, b.nearestRef, a.nearestPoint, b.nearestPoint, {filter: all, maxPathPolys: 256});
      if (!path.polys || path.polys.size === 0) return 0;
      const straight = query.findStraightPath(a.nearestPoint, b.nearestPoint, path.polys, {maxStraightPathPoints: max});
      const n = Math.min(max, straight.straightPathCount);
      for (let i = 0; i < n * 3; ++i) out[i] = straight.straightPath.get(i);
      return n;
    },

    addAgent(x, y, z, p) {
      if (!crowd) return -1;
      const agent = crowd.addAgent({x, y, z}, agentParams(p));
      if (agent.agentIndex < 0) { delete crowd.agents[agent.agentIndex]; return -1; }
      agents[agent.agentIndex] = agent;
      return agent.agentIndex;
    },
    removeAgent(i) { if (crowd) crowd.removeAgent(i); agents[i] = undefined; },
    updateAgent(i, p) { if (agents[i]) agents[i].updateParameters(agentParams(p)); },

    requestMove(i, x, y, z) {
      const agent = agents[i];
      if (!agent) return false;
      const r = query.findNearestPoly({x, y, z}, {filter: crowd.getFilter(0), halfExtents: {x: 2, y: 4, z: 2}});
      if (!r.nearestRef) { agent.resetMoveTarget(); return false; }
      return crowd.raw.requestMoveTarget(i, r.nearestRef, [r.nearestPoint.x, r.nearestPoint.y, r.nearestPoint.z]);
    },
    resetMove(i) { if (agents[i]) agents[i].resetMoveTarget(); },

    // Writes position xyz, velocity xyz, valid into out.
    agent(i, out) {
      const agent = agents[i];
      if (!agent) { out[6] = 0; return; }
      const p = agent.position(), v = agent.velocity();
      out[0] = p.x; out[1] = p.y; out[2] = p.z; out[3] = v.x; out[4] = v.y; out[5] = v.z;
      out[6] = agent.raw.active && agent.state() !== nav.Detour.DT_CROWDAGENT_STATE_INVALID ? 1 : 0;
    },

    update(dt) { if (crowd) crowd.update(dt); },
  };
}
