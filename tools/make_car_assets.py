#!/usr/bin/env python3
"""Writes the car's scene templates: the two car models under construction (Prefab/Zadazi), their
parked copies (Prefab/ZadaziPark), the factory environment and the parking places (Prefab/Env)
and the showcase window (ui/Win_GameOverWindow).

Run from anywhere: python3 tools/make_car_assets.py [--out ASSETS] (default: the repository's assets/)
The output is committed; edit this script, not the JSON.

Both models are described once, piece by piece, in the part order of the car-part table; each
template takes the pieces it needs. Car axes: length along x (front at +x), width along z, origin on
the ground under the car's centre. Colours come from docs/palette.md.
"""
import argparse
import json
import math
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")  # --out replaces it

INK = "#2B2D42"
GLASS = "#7FD3F7"
GLASS_DEEP = "#3A9BD9"
GLASS_TINT = "#5FC9B0"
METAL = "#A7B1BC"
METAL_DARK = "#6B7682"
METAL_LIGHT = "#D9DFE5"
PRIMER = "#BFC6CE"  # the grey that primer is mixed from
BUSY_YELLOW = "#FFBF4C"
CONCRETE = "#D8D2C4"
LAMP = "#FFF3B0"
TAIL = "#FF5A5F"
MODEL_COLOURS = {1: "#E63946", 2: "#2A9D8F"}

# Height of the lift platform's top: the car under construction stands on it.
LIFT_TOP = 0.3
# Lift rise per step (scene units); step n holds the platform at (n - 1) x this.
LIFT_STEP = 0.18
LIFT_STEPS = 8
# Where the car is built (the car views place the car's x and z here).
CAR_SPAWN = (-7.48, 0.0, 1.94)
WHEEL_R = 0.36
# The models are drawn at this size on site (a car 5 to 5.75 units long fits the site's 6-unit
# parking slots and reads at phone size from the site's camera); the showcase draws them at 1.
CAR_SCALE = 1.25
# The environment is turned a quarter turn, so the fixed offsets of the car's places (workers
# deliver 3 units to one side, the overlay floats 4 units to that side) fall to the left of the
# lift as the site's camera (looking along +z) sees it: the overlay beside the car, not over it.
ENV_YAW = 90
# The cars stand along z, front to the camera: the model's +x turns to world -z. Both the car in
# the lift and its parked copy are placed in the world, so both carry this yaw themselves.
CAR_YAW = 90


def piece(name, mesh, pos, scale, color, rot=None):
    node = {"name": name, "position": list(pos), "scale": scale if isinstance(scale, (int, float)) else list(scale),
            "components": [{"type": "MeshRenderer", "mesh": mesh, "color": color}]}
    if rot:
        node["rotation"] = list(rot)
    return node


def mix(a, b, t):
    """Colour a moved the share t towards colour b ("#RRGGBB")."""
    ca, cb = (tuple(int(c[i:i + 2], 16) for i in (1, 3, 5)) for c in (a, b))
    return "#" + "".join("%02X" % round(x + (y - x) * t) for x, y in zip(ca, cb))


def wheel(name, x, z):
    # A cylinder turned on its side: its axis along z.
    return piece(name, "cylinder", (x, WHEEL_R, z), (WHEEL_R * 2, 0.32, WHEEL_R * 2), INK, rot=(90, 0, 0))


def model(m):
    """The part groups of model m (1 hatchback, 2 low coupe with a spoiler), in table order."""
    paint = MODEL_COLOURS[m]
    # Primer carries a tint of the coming paint: a car waiting only for its paint job reads as
    # that car, pale, not as a grey block in the grey lift.
    primer = mix(PRIMER, paint, 0.4)
    if m == 1:
        L, W, floor_y, waist, roof_y, cab_x0, cab_x1 = 4.0, 1.9, 0.55, 1.15, 1.95, -1.55, 0.75
    else:
        L, W, floor_y, waist, roof_y, cab_x0, cab_x1 = 4.6, 2.0, 0.5, 1.0, 1.6, -1.2, 0.55
    hw = W / 2
    ax = L / 2 - 0.75  # axle distance from the centre
    cab_mid = (cab_x0 + cab_x1) / 2
    cab_len = cab_x1 - cab_x0
    groups = []
    # 1001 Chassis (metal pieces): floor, axles, engine, wheels.
    groups.append(("Chassis", [
        piece("Floor", "box", (0, floor_y - 0.1, 0), (L - 0.3, 0.14, W - 0.3), METAL_DARK),
        piece("AxleFront", "cylinder", (ax, WHEEL_R, 0), (0.16, W - 0.1, 0.16), METAL_DARK, rot=(90, 0, 0)),
        piece("AxleRear", "cylinder", (-ax, WHEEL_R, 0), (0.16, W - 0.1, 0.16), METAL_DARK, rot=(90, 0, 0)),
        piece("Engine", "box", (ax, floor_y + 0.2, 0), (0.8, 0.45, 0.9), METAL),
        wheel("WheelFL", ax, hw - 0.12), wheel("WheelFR", ax, -hw + 0.12),
        wheel("WheelRL", -ax, hw - 0.12), wheel("WheelRR", -ax, -hw + 0.12),
    ]))
    # 1002 Windscreen (Glass3): front and rear screens, leaning in from the hood and the trunk.
    h = roof_y - waist
    front_run, rear_run = (0.45, 0.3) if m == 1 else (0.7, 0.45)
    groups.append(("Windscreen", [
        piece("Front", "box", (cab_x1 + front_run / 2, (waist + roof_y) / 2, 0), (0.06, math.hypot(h, front_run), W - 0.3),
              GLASS_DEEP, rot=(0, 0, math.degrees(math.atan2(front_run, h)))),
        piece("Rear", "box", (cab_x0 - rear_run / 2, (waist + roof_y) / 2, 0), (0.06, math.hypot(h, rear_run), W - 0.35),
              GLASS_DEEP, rot=(0, 0, -math.degrees(math.atan2(rear_run, h)))),
    ]))
    # 1003 Frame (metal, metal pieces): the pillars and rails of the cabin.
    frame = []
    for side, z in (("L", hw - 0.12), ("R", -hw + 0.12)):
        frame.append(piece("PillarA" + side, "box", (cab_x1, (waist + roof_y) / 2, z), (0.1, roof_y - waist, 0.1), METAL))
        frame.append(piece("PillarB" + side, "box", (cab_mid, (waist + roof_y) / 2, z), (0.1, roof_y - waist, 0.1), METAL))
        frame.append(piece("PillarC" + side, "box", (cab_x0, (waist + roof_y) / 2, z), (0.1, roof_y - waist, 0.1), METAL))
        frame.append(piece("Rail" + side, "box", (cab_mid, roof_y - 0.04, z), (cab_len + 0.1, 0.08, 0.1), METAL))
    groups.append(("Frame", frame))
    # 1004 Doors (metal strips, Glass3): four doors with their windows.
    doors = []
    door_h = waist - floor_y
    for side, z in (("L", hw), ("R", -hw)):
        doors.append(piece("DoorFront" + side, "box", (cab_mid + cab_len / 4, floor_y + door_h / 2, z), (cab_len / 2 - 0.05, door_h, 0.08),
                           primer))
        doors.append(piece("DoorRear" + side, "box", (cab_mid - cab_len / 4, floor_y + door_h / 2, z), (cab_len / 2 - 0.05, door_h, 0.08),
                           primer))
        doors.append(piece("Window" + side, "box", (cab_mid, (waist + roof_y) / 2, z - (0.08 if z > 0 else -0.08)),
                           (cab_len - 0.15, roof_y - waist - 0.12, 0.05), GLASS_TINT))
    groups.append(("Doors", doors))
    # 1005 Lights (Glass4, glass).
    lights = []
    for side, z in (("L", hw - 0.35), ("R", -hw + 0.35)):
        lights.append(piece("Head" + side, "box", (L / 2 + 0.02, floor_y + 0.3, z), (0.08, 0.18, 0.38), LAMP))
        lights.append(piece("Tail" + side, "box", (-L / 2 - 0.02, floor_y + 0.35, z), (0.08, 0.16, 0.34), TAIL))
    groups.append(("Lights", lights))
    # 1006 Roof (metal curved, Glass4).
    roof = [piece("Panel", "box", (cab_mid, roof_y + 0.03, 0), (cab_len + 0.2, 0.1, W - 0.1), primer),
            piece("Sunroof", "box", (cab_mid + 0.1, roof_y + 0.09, 0), (cab_len * 0.45, 0.04, W * 0.45), GLASS)]
    if m == 2:
        roof.append(piece("Spoiler", "box", (-L / 2 + 0.2, waist + 0.35, 0), (0.35, 0.07, W - 0.1), METAL_DARK))
        roof.append(piece("SpoilerPostL", "box", (-L / 2 + 0.25, waist + 0.18, hw - 0.35), (0.08, 0.3, 0.08), METAL_DARK))
        roof.append(piece("SpoilerPostR", "box", (-L / 2 + 0.25, waist + 0.18, -hw + 0.35), (0.08, 0.3, 0.08), METAL_DARK))
    groups.append(("Roof", roof))
    # 1007 Body panels (metal curved, metal strips), in primer until the paint job.
    front_len = L / 2 - cab_x1
    rear_len = cab_x0 + L / 2
    body = [
        piece("Hood", "box", (cab_x1 + front_len / 2, waist - 0.05, 0), (front_len, 0.1, W - 0.05), primer),
        piece("Trunk", "box", (cab_x0 - rear_len / 2, waist - 0.05, 0), (rear_len, 0.1, W - 0.05), primer),
        piece("FenderFL", "box", (cab_x1 + front_len / 2, (floor_y + waist) / 2, hw), (front_len, waist - floor_y, 0.08), primer),
        piece("FenderFR", "box", (cab_x1 + front_len / 2, (floor_y + waist) / 2, -hw), (front_len, waist - floor_y, 0.08), primer),
        piece("FenderRL", "box", (cab_x0 - rear_len / 2, (floor_y + waist) / 2, hw), (rear_len, waist - floor_y, 0.08), primer),
        piece("FenderRR", "box", (cab_x0 - rear_len / 2, (floor_y + waist) / 2, -hw), (rear_len, waist - floor_y, 0.08), primer),
        piece("BumperFront", "box", (L / 2, floor_y + 0.1, 0), (0.14, 0.22, W), INK),
        piece("BumperRear", "box", (-L / 2, floor_y + 0.1, 0), (0.14, 0.22, W), INK),
    ]
    groups.append(("BodyPanels", body))
    # 1008 Paint job: coloured shells a little larger than the primer panels they cover.
    paint_nodes = []
    for p in body[:6] + [doors[0], doors[1], doors[3], doors[4], roof[0]]:
        sx, sy, sz = p["scale"]
        grown = [sx + 0.02, sy + 0.02, sz + 0.02]
        paint_nodes.append(piece("Paint" + p["name"], "box", p["position"], grown, paint, rot=p.get("rotation")))
    groups.append(("PaintJob", paint_nodes))
    return groups


def scaled(groups, k):
    """The groups with every piece's position and size multiplied by k (pieces keep scale as their
    size, so the pop of a fresh piece still grows it from nothing to its own size)."""
    out = []
    for g, pieces in groups:
        new = []
        for p in pieces:
            q = json.loads(json.dumps(p))
            q["position"] = [v * k for v in q["position"]]
            q["scale"] = [v * k for v in q["scale"]] if isinstance(q["scale"], list) else q["scale"] * k
            new.append(q)
        out.append((g, new))
    return out


def car_root(name, groups, extra_children, y=0.0):
    children = [{"name": g, "children": pieces} for g, pieces in groups]
    return {"name": name, "position": [0, y, 0], "rotation": [0, CAR_YAW, 0], "children": children + extra_children}


def construction_car(m):
    # Every child but the last is a part group; the last holds the jack stands, which are not a part.
    stands = {"name": "Stands", "children": [
        piece("StandFront", "box", (1.25, 0.25, 0), (0.38, 0.5, 1.5), METAL_DARK),
        piece("StandRear", "box", (-1.25, 0.25, 0), (0.38, 0.5, 1.5), METAL_DARK)]}
    groups = scaled(model(m), CAR_SCALE)
    # Pieces start hidden: the views show them by each part's progress.
    for _, pieces in groups:
        for p in pieces:
            p["active"] = False
    return car_root("Zadazi%d" % m, groups, [stands], y=LIFT_TOP)


def tire_animator():
    hover = [0, 0, 0]
    upright = [90, 0, 0]
    return {"type": "Animator", "defaultState": "Idle",
            "clips": [{"name": "show", "length": 4.0, "loop": False, "tracks": [
                {"path": "", "property": "localRotation",
                 "keys": [[0, upright], [0.5, hover], [3.5, hover], [4.0, upright]]}]}],
            "states": [{"name": "Idle"}, {"name": "Show", "clip": "show"}],
            "transitions": [{"from": "Any", "to": "Show", "trigger": "Show"}, {"from": "Show", "to": "Idle", "exitTime": 1}]}


def parked_car(m):
    groups = scaled(model(m), CAR_SCALE)
    chassis = groups[0][1]
    wheels = [p for p in chassis if p["name"].startswith("Wheel")]
    groups[0] = ("Chassis", [p for p in chassis if not p["name"].startswith("Wheel")])
    for w in wheels:
        w["components"].append(tire_animator())
    fires = []
    for i, z in enumerate((0.45, -0.45)):
        fires.append({"name": "Fire%d" % i, "active": False, "position": [-0.75, 0.3, z * CAR_SCALE], "rotation": [180, 0, 0],
                      "components": [{"type": "ParticleSystem", "loop": True, "rate": 45, "lifetime": 0.45, "speed": 1.5, "gravity": 30,
                                      "size": 0.45, "endSize": 0.1, "color": "#FFBF4C", "endColor": "#E63946",
                                      "shape": "cone", "angle": 12, "radius": 0.15, "maxParticles": 60, "seed": 7 + i}]})
    shadow = {"name": "Shadow", "position": [0, 0.02, 0], "components": [
        {"type": "MeshRenderer", "mesh": "none", "parts": [
            {"mesh": "cylinder", "scale": [(4.6 if m == 2 else 4.1) * CAR_SCALE, 0.02, 2.3 * CAR_SCALE], "color": "#8F8A80"}]}]}
    body = {"name": "Body", "children": [{"name": g, "children": pieces} for g, pieces in groups]}
    return {"name": "ZadaziPark%d" % m, "rotation": [0, CAR_YAW, 0], "children": [
        body, {"name": "Part2", "children": wheels}, {"name": "FX", "children": fires}, shadow]}


def lift_animator():
    x, _, z = CAR_SPAWN
    clips = [{"name": "rest", "length": 1, "tracks": [{"path": "", "property": "localPosition", "keys": [[0, [x, 0, z]]]}]}]
    states = [{"name": "Idle", "clip": "rest"}]
    transitions = []
    top = (LIFT_STEPS - 1) * LIFT_STEP
    for n in range(1, LIFT_STEPS + 1):
        h = (n - 1) * LIFT_STEP
        # Step 1 brings the empty lift down from the top; the others rise by one step.
        start = top if n == 1 else (n - 2) * LIFT_STEP
        length = 1.5 if n == 1 else 0.8
        clips.append({"name": "lift%d" % n, "length": length, "tracks": [
            {"path": "", "property": "localPosition", "keys": [[0, [x, start, z]], [length, [x, h, z]]]}]})
        states.append({"name": "Lift%d" % n, "clip": "lift%d" % n})
        transitions.append({"from": "Any", "to": "Lift%d" % n, "trigger": "Lift%d" % n})
    return {"type": "Animator", "defaultState": "Idle", "clips": clips, "states": states, "transitions": transitions}


# The site keeps the area x -9.5..0.5, z 23..31 free for the lift and the row z 33..40 for
# parking (tools/make_site_prefabs.py). The car's fixed places are given in the environment's own
# frame (the car is built at CAR_SPAWN), so the environment stands where the lift lands in the
# middle of its area.
LIFT_WORLD = (-4.5, 0.0, 27.0)


def env_to_world_offset(lx, lz):
    """A horizontal offset of the environment's frame in the world (yaw turns +z towards +x)."""
    c, s_ = math.cos(math.radians(ENV_YAW)), math.sin(math.radians(ENV_YAW))
    return lx * c + lz * s_, -lx * s_ + lz * c


def world_to_env_offset(wx, wz):
    c, s_ = math.cos(math.radians(ENV_YAW)), math.sin(math.radians(ENV_YAW))
    return wx * c - wz * s_, wx * s_ + wz * c


_spawn_world = env_to_world_offset(CAR_SPAWN[0], CAR_SPAWN[2])
ENV_ORIGIN = (round(LIFT_WORLD[0] - _spawn_world[0], 3), 0.0, round(LIFT_WORLD[2] - _spawn_world[1], 3))
# Parking places (world): the site's eight painted slots, left to right, cars nose to the camera.
PARK_PLACES = [(-17.625 + 2.75 * k, 0.0, 36.5) for k in range(8)]
# Stroll points of the hired manager (world), on the site's paths between the facility rows.
STROLL_POINTS = [(-8.0, 0, 6.0), (-4.75, 0, 14.0), (-11.25, 0, 14.0), (-4.75, 0, 22.0), (-11.25, 0, 6.0)]


def env_local(p):
    lx, lz = world_to_env_offset(p[0] - ENV_ORIGIN[0], p[2] - ENV_ORIGIN[2])
    return [round(lx, 3), p[1], round(lz, 3)]


def near_lift(wdx, y, wdz):
    """Env-frame position of a point offset (wdx, wdz) from the lift in world directions."""
    lx, lz = world_to_env_offset(wdx, wdz)
    return [round(CAR_SPAWN[0] + lx, 3), y, round(CAR_SPAWN[2] + lz, 3)]


def env():
    x, _, z = CAR_SPAWN
    # The lift's nodes turn back to the world's axes, so their shapes are authored as seen on site.
    unturn = [0, -ENV_YAW, 0]
    lift = {"name": "Lift", "position": [x, 0, z], "rotation": unturn, "components": [
        {"type": "MeshRenderer", "mesh": "none", "parts": [
            {"mesh": "box", "position": [0, LIFT_TOP / 2, 0], "scale": [3.2, LIFT_TOP, 6.2], "color": BUSY_YELLOW},
            {"mesh": "box", "position": [1.5, LIFT_TOP + 0.01, 0], "scale": [0.12, 0.02, 6.2], "color": INK},
            {"mesh": "box", "position": [-1.5, LIFT_TOP + 0.01, 0], "scale": [0.12, 0.02, 6.2], "color": INK}]},
        lift_animator()]}
    posts = {"name": "Posts", "position": [x, 0, z], "rotation": unturn, "components": [
        {"type": "MeshRenderer", "mesh": "none", "parts": [
            {"mesh": "box", "position": [-2.05, 2.6, 3.5], "scale": [0.4, 5.2, 0.4], "color": METAL_DARK},
            {"mesh": "box", "position": [2.05, 2.6, 3.5], "scale": [0.4, 5.2, 0.4], "color": METAL_DARK},
            {"mesh": "box", "position": [0, 5.3, 3.5], "scale": [4.5, 0.35, 0.45], "color": BUSY_YELLOW},
            {"mesh": "box", "position": [0, 0.02, 0], "scale": [5.4, 0.04, 7.6], "color": METAL_LIGHT},
            {"mesh": "box", "position": [0, 0.05, -3.6], "scale": [5.4, 0.04, 0.3], "color": BUSY_YELLOW},
            {"mesh": "box", "position": [0, 0.05, 3.6], "scale": [5.4, 0.04, 0.3], "color": BUSY_YELLOW}]}]}
    get_fx = {"name": "GetFX", "position": [x, 1.6, z], "components": [
        {"type": "ParticleSystem", "playOnAwake": False, "duration": 0.3, "rate": 0, "bursts": [[0, 18]], "lifetime": 0.6,
         "speed": 4, "size": 0.25, "endSize": 0.05, "color": "#FFF3B0", "endColor": "#FFBF4C", "gravity": 6,
         "shape": "sphere", "radius": 0.6, "maxParticles": 40, "seed": 3}]}
    # In front of the lift (world -z, toward the camera), low: it reads under the car on screen;
    # nudged right on screen (world -x), clear of the reward offers down the left edge.
    progress = {"name": "TotalProgressUI", "position": near_lift(-1.4, 0.6, -4.6), "children": [
        {"name": "Canvas", "components": [
            {"type": "Canvas", "renderMode": "world", "worldScale": 0.014},
            {"type": "RectTransform", "size": [640, 100]},
            {"type": "Image", "sprite": "UI/BarBack", "imageType": "sliced", "border": 23}],
         "children": [
            {"name": "imgFill", "components": [
                {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [-16, -16]},
                {"type": "Image", "sprite": "UI/BarFill", "imageType": "filled", "fillMethod": "horizontal", "fillAmount": 0,
                 "color": "#14C819"}]},
            # The goal in words on the bar itself: which car, how many of its parts are done.
            {"name": "txtGoal", "components": [
                {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [-24, -8]},
                {"type": "Text", "text": "Car 1 · 0/8 parts", "fontSize": 56, "fontStyle": "bold", "color": "#FFFFFF",
                 "wrap": False, "minFontSize": 36}]}]}]}
    points = {"name": "RandomPoint", "children": [{"name": "Point%d" % i, "position": env_local(p)} for i, p in enumerate(STROLL_POINTS)]}
    factory = {"name": "Factory", "children": [lift, posts, get_fx]}
    return {"name": "Env", "position": list(ENV_ORIGIN), "rotation": [0, ENV_YAW, 0], "children": [factory, progress, points]}


def car_park_pos():
    return {"name": "CarParkPos", "children": [{"name": "Pos%d" % i, "position": list(p)} for i, p in enumerate(PARK_PLACES)]}


def showcase_window():
    cars = []
    for m in (1, 2):
        groups = model(m)
        cars.append({"name": "Car%d" % m, "active": m == 1, "position": [0, 0.3, 0],
                     "children": [{"name": g, "children": p} for g, p in groups]})
    confetti = []
    for i, (c0, c1) in enumerate((("#FFBF4C", "#F48C2B"), ("#7FD3F7", "#457BFF"), ("#E63946", "#FF5A5F"))):
        confetti.append({"name": "Confetti%d" % i, "position": [0, 9, 0], "rotation": [180, 0, 0], "components": [
            {"type": "ParticleSystem", "loop": True, "rate": 10, "lifetime": 3.5, "speed": 2.5, "size": 0.35, "endSize": 0.25,
             "color": c0, "endColor": c1, "gravity": 0.6, "shape": "cone", "angle": 70, "radius": 5, "maxParticles": 60,
             "seed": 11 + i}]})
    model_root = {"name": "ModelRoot", "children": [
        {"name": "Backdrop", "components": [{"type": "MeshRenderer", "mesh": "none", "parts": [
            {"mesh": "box", "position": [0, 0, 6], "scale": [90, 90, 0.2], "color": "#2E3A5C"}]}, {"type": "LookAtCameraProxy"}]},
        {"name": "Turntable", "components": [{"type": "MeshRenderer", "mesh": "none", "parts": [
            {"mesh": "cylinder", "position": [0, -0.35, 0], "scale": [11, 0.5, 11], "color": METAL_DARK},
            {"mesh": "cylinder", "position": [0, 0.0, 0], "scale": [10.2, 0.2, 10.2], "color": METAL_LIGHT}]}]},
        {"name": "Model", "scale": 2, "children": cars},
        {"name": "Confetti", "children": confetti}]}
    # Reference pixels 1080 x 1920. The top bar keeps the top 200; the title card sits under it,
    # the model turns in the middle, and a dark footer holds the button over the main screen's.
    # Landscape (1920 x 1080, "landscape" placements): the stock figures keep the top left, so the
    # card rises to the top edge between them and the gear, and the footer is a band as tall as the main buttons it covers.
    title = {"name": "Title", "position": [0, -210, 0], "components": [
        {"type": "RectTransform", "anchor": [0.5, 1], "pivot": [0.5, 1], "size": [900, 250],
         "landscape": {"size": [900, 220], "offset": [0, 190]}},
        {"type": "Image", "sprite": "UI/Panel", "imageType": "sliced", "border": 44}],
        "children": [
            {"name": "txtTitle", "position": [0, 35, 0], "components": [
                {"type": "RectTransform", "size": [820, 110], "landscape": {"offset": [0, -8]}},
                {"type": "Text", "textKey": "showcase.title", "fontSize": 80, "fontStyle": "bold", "color": INK}]},
            {"name": "txtSub", "position": [0, -62, 0], "components": [
                {"type": "RectTransform", "size": [840, 70], "landscape": {"offset": [0, 10]}},
                {"type": "Text", "textKey": "showcase.line", "fontSize": 44, "color": "#4A4F5C"}]}]}
    button = {"name": "btnNext", "position": [0, 0, 0], "components": [
        {"type": "RectTransform", "size": [640, 200]},
        {"type": "Image", "sprite": "UI/ButtonWhite", "imageType": "sliced", "border": 52, "color": "#14C819"},
        {"type": "Button"}],
        "children": [{"name": "txt", "components": [
            {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
            {"type": "Text", "textKey": "showcase.park", "fontSize": 84, "fontStyle": "bold", "color": "#14152B"}]}]}
    footer = {"name": "Footer", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0], "size": [0, 640],
         "landscape": {"size": [0, 360]}},
        {"type": "Image", "sprite": "UI/White", "color": "#1F2740"}]}
    # The button stands in the footer's middle; a child of "win" so its path stays Root/win/btnNext.
    button["components"][0]["anchor"] = [0.5, 0]
    button["position"] = [0, 220, 0]
    button["components"][0]["pivot"] = [0.5, 0]
    button["components"][0]["landscape"] = {"size": [600, 180], "offset": [0, -130]}
    # Everything under the window takes the taps: the main screen behind is not reachable.
    blocker = {"name": "Blocker", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
        {"type": "Image", "sprite": "UI/White", "color": "#00000000"}]}
    win = {"name": "win", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]}],
           "children": [blocker, footer, title, button]}
    root = {"name": "Root", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]}],
            "children": [model_root, win]}
    return {"name": "Win_GameOverWindow", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
        {"type": "GameOverWindow", "windowType": 1}], "children": [root]}


def write(rel, data, header):
    path = os.path.join(ROOT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write("// " + header + " Generated by tools/make_car_assets.py: edit the script, not this file.\n")
        json.dump(data, f, indent=1, ensure_ascii=False)
        f.write("\n")


def main():
    global ROOT
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", default=ROOT, help="the folder that stands for assets/")
    ROOT = ap.parse_args().out
    for m in (1, 2):
        write("Prefab/Zadazi/Zadazi%d.json" % m, construction_car(m), "Car model %d under construction." % m)
        write("Prefab/ZadaziPark/ZadaziPark%d.json" % m, parked_car(m), "Car model %d, finished: flies to parking and stays." % m)
    write("Prefab/Env/Env.json", env(), "The factory environment: lift, receive effect, progress bar, stroll points.")
    write("Prefab/Env/CarParkPos.json", car_park_pos(), "Parking places: every child is one place, in order.")
    write("ui/Win_GameOverWindow.json", showcase_window(), "The showcase window.")


if __name__ == "__main__":
    main()
