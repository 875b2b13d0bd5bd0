#!/usr/bin/env python3
"""Writes the reward screens' templates: the ads window (assets/ui/Win_AdsWindow.json), the
reward time panel and the flying reward of the main screen (assets/ui/Prefab/ADRewardTime.json,
assets/ui/Prefab/FlyReward.json) and the stand-in advertisement (assets/ui/Prefab/StandInAd.json). Run from anywhere ([--out ASSETS], default the repository's assets/); the output is
committed. Layout units are the 1080 x 1920 reference pixels of screen canvases."""
import argparse
import json
import os
import re

INK, CREAM, GREEN, BLUE, YELLOW, RED, GREY = "#2B2D42", "#FFF8EC", "#14C819", "#457BFF", "#FFBF4C", "#E63946", "#898989"
# Text on the bright fills and quiet text on cream, dark enough for 4.5:1 (tools/make_ui_windows.py).
ON_FILL, QUIET = "#14152B", "#66666B"


def rect(size, anchor=None, pivot=None, stretch=False):
    r = {"type": "RectTransform"}
    if stretch:
        r.update({"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]})
    else:
        r["size"] = size
        if anchor:
            r["anchor"] = anchor
        if pivot:
            r["pivot"] = pivot
    return r


def node(name, components, children=None, position=None, active=None, land=None):
    """land: the landscape placement ({"size", "pos", ...}); its position becomes the offset
    from the portrait one (tools/make_ui_windows.py)."""
    if land:
        r = next(c for c in components if c["type"] == "RectTransform")
        placed = {k: list(v) for k, v in land.items() if k != "pos"}
        if "pos" in land:
            base = position or (0, 0)
            placed["offset"] = [land["pos"][0] - base[0], land["pos"][1] - base[1]]
        r["landscape"] = placed
    n = {"name": name}
    if active is not None:
        n["active"] = active
    if position is not None:
        n["position"] = [position[0], position[1], 0]
    n["components"] = components
    if children:
        n["children"] = children
    return n


KEY = re.compile(r"^[a-z_]+(\.[a-z_]+)+$")


def text(name, value, size, font, color=INK, position=None, bold=False, stretch=False, wrap=False, align=None, land=None):
    # A string-table key (assets/strings/) binds the text to it; figures stay as written.
    t = {"type": "Text", "textKey": value} if KEY.match(value) else {"type": "Text", "text": value}
    t.update({"fontSize": font, "color": color})
    if bold:
        t["fontStyle"] = "bold"
    if wrap:
        t["wrap"] = True
    if align:
        t["alignment"] = align
    return node(name, [rect(size, stretch=stretch), t], position=position, land=land)


def image(name, sprite, size, position=None, color=None, children=None, sliced=None, extra=None, land=None):
    img = {"type": "Image", "sprite": "UI/" + sprite}
    if color:
        img["color"] = color
    if sliced:
        img.update({"imageType": "sliced", "border": sliced})
    comps = [rect(size), img]
    if extra:
        comps += extra
    return node(name, comps, children, position, land=land)


def button(name, label, size, position, color, font=60, icon=None, land=None):
    children = []
    if icon:
        children.append(image("icon", icon, [size[1] - 40, size[1] - 40], position=[-size[0] / 2 + size[1] / 2 + 10, 0]))
        children.append(text("Text", label, [size[0] - size[1], size[1]], font, ON_FILL, position=[size[1] / 2 - 10, 0], bold=True))
    else:
        children.append(text("Text", label, size, font, ON_FILL, bold=True))
    return node(name, [rect(size), {"type": "Image", "sprite": "UI/ButtonWhite", "imageType": "sliced", "border": 52, "color": color},
                       {"type": "Button", "pressedScale": 0.95}], children, position, land=land)


def amount(name, sprite, position, land_pos=None):
    # One material on offer: its icon and the number of units.
    return node(name, [rect([320, 150])], [
        image("icon", sprite, [130, 130], position=[-85, 0]),
        text("Text", "0", [190, 130], 76, INK, position=[75, 0], bold=True, align="middleLeft"),
    ], position, land=land_pos and {"pos": land_pos})


# --- ads window -----------------------------------------------------------------------------

PANEL_W, PANEL_H = 900, 1240
# Landscape (1920 x 1080): a wide panel, the title across its top, the picture on the left and the
# words, amounts and buttons in a column on the right (LAND_X its centre line).
LAND_W, LAND_H = 1640, 900
LAND_X = 330


def panel(name, title, icon, lines, amounts=False, offline=False):
    # Heights in the panel's units (the shared BG is PANEL_H tall, centred on 0).
    if offline:
        # Description and time line kept apart even with large text (each may take two lines).
        icon_y, icon_size, desc_y = 300, 260, 114
        land_y = {"desc": 250, "amounts": 110, "button": -170}
    elif amounts:
        icon_y, icon_size, desc_y = 290, 300, 40
        land_y = {"desc": 200, "amounts": 30, "button": -230}
    else:
        icon_y, icon_size, desc_y = 260, 380, -20
        land_y = {"desc": 130, "button": -180}
    children = [
        text("Title", title, [820, 110], 78, INK, position=[0, 520], bold=True, land={"size": [1200, 110], "pos": [0, 360]}),
        image("Icon", icon, [icon_size, icon_size], position=[0, icon_y],
              land={"size": [min(icon_size + 60, 380)] * 2, "pos": [-440, -40]}),
        text("Desc", lines, [800, 116 if offline else 130], 48, INK, position=[0, desc_y], wrap=True,
             land={"pos": [LAND_X, land_y["desc"]]}),
    ]
    if amounts:
        children.append(amount("Iron", "Metal", [-180, -130], [LAND_X - 180, land_y["amounts"]]))
        children.append(amount("glass", "Glass", [180, -130], [LAND_X + 180, land_y["amounts"]]))
    if offline:
        children.append(text("Time", "Away 0 s · paid for 00:00 (at most 30:00)", [860, 110], 42, QUIET, position=[0, -2], wrap=True,
                             land={"size": [820, 110], "pos": [LAND_X, -20]}))
        children.append(button("button", "ads.watch_double", [620, 160], [0, -330], GREEN, land={"pos": [LAND_X, -170]}))
        children.append(button("btnCollect", "offline.collect", [620, 140], [0, -490], BLUE, font=56,
                               land={"pos": [LAND_X, -330]}))
    else:
        children.append(button("button", "ads.watch", [620, 170], [0, -380 if amounts else -400], GREEN,
                               land={"pos": [LAND_X, land_y["button"]]}))
    return node(name, [rect([PANEL_W, PANEL_H])], children, active=False, land={"size": [LAND_W, LAND_H]})


ads_window = {
    "name": "Win_AdsWindow",
    # A modal window: the window manager places it on the modal layer with the shared dimming
    # mask behind it, which also keeps taps from the game.
    "components": [
        rect(None, stretch=True),
        {"type": "AdsWindow", "windowType": 1, "mask": True, "openAnimType": 4, "closeAnimType": 4, "animTime": 0.2},
    ],
    "children": [
        image("BG", "Panel", [PANEL_W, PANEL_H], sliced=44, children=[
            node("Top", [rect([PANEL_W, 150], anchor=[0.5, 1], pivot=[0.5, 1])], [
                image("btnClose", "Close", [120, 120], position=[PANEL_W / 2 - 40, -5], extra=[{"type": "Button", "pressedScale": 0.9}],
                      land={"pos": [LAND_W / 2 - 40, -5]}),
            ], land={"size": [LAND_W, 150]}),
        ], land={"size": [LAND_W, LAND_H]}),
        panel("Resource", "ads.resources.title", "Resources", "ads.resources.line"),
        panel("Workers", "ads.worker.title", "Worker", "ads.worker.line"),
        panel("Manager", "ads.manager.title", "Manager", "ads.manager.line"),
        panel("Boost", "ads.boost.title", "Boost", "ads.boost.line"),
        panel("BoostAirpart", "ads.boost.title", "Boost", "ads.boost_part.line"),
        panel("Waiting  List", "ads.queue.title", "Clock", "ads.queue.line"),
        panel("Offline", "offline.title", "Offline", "offline.line", amounts=True, offline=True),
    ],
}
# The resource panel shows its amounts too.
ads_window["children"][1] = panel("Resource", "ads.resources.title", "Resources", "ads.resources.line", amounts=True)

# --- reward time panel ----------------------------------------------------------------------


def offer(name, icon, y):
    # An offer: the reward's icon on a round button, the offer's remaining time under it.
    return node(name, [rect([190, 230]), {"type": "Button", "pressedScale": 0.92}], [
        node("bg", [rect([180, 180], anchor=[0.5, 1], pivot=[0.5, 1]), {"type": "Image", "sprite": "UI/Circle", "color": YELLOW}], [
            image("icon", icon, [140, 140]),
            node("ad", [rect([70, 70], anchor=[1, 1], pivot=[1, 1]), {"type": "Image", "sprite": "UI/Circle", "color": GREEN}], [
                text("Text", "ad.mark", [70, 70], 30, ON_FILL, bold=True)], position=[10, 10]),
        ]),
        node("TextBack", [rect([170, 54], anchor=[0.5, 0], pivot=[0.5, 0]), {"type": "Image", "sprite": "UI/ButtonWhite", "imageType": "sliced", "border": 52, "color": INK}], []),
        text("Text", "05:00", [170, 54], 38, "#FFFFFF", bold=True, position=[0, -88]),
    ], position=[0, y], active=False)


def badge(name, icon, y):
    # A running reward: its icon and the run's remaining time.
    return node(name, [rect([220, 100]), {"type": "Image", "sprite": "UI/ButtonWhite", "imageType": "sliced", "border": 52, "color": BLUE}], [
        image("icon", icon, [80, 80], position=[-62, 0]),
        text("Text", "02:00", [140, 90], 42, ON_FILL, position=[38, 0], bold=True),
    ], position=[0, y], active=False)


# The buttons and badges are the panel's own children (their names are the contract); the panel
# stacks the visible ones from the top, offers first.
reward_panel = {
    "name": "ADRewardTime",
    "components": [rect([280, 1200], anchor=[1, 0.5], pivot=[1, 0.5]),
                   {"type": "LayoutGroup", "direction": "vertical", "spacing": 24, "mainAlign": 0, "crossAlign": 0.5}],
    "position": [-20, 120, 0],
    "children": [
        offer("Manager", "Manager", 0),
        offer("Extra Worker", "Worker", 0),
        offer("Resource Package", "Resources", 0),
        badge("Manager_Buff", "Manager", 0),
        badge("Worker_Buff", "Worker", 0),
    ],
}

# The flying reward of the main screen: the resource package button that flies in while the
# package is on offer (hidden until then).
fly_reward = {
    "name": "FlyReward",
    "components": [rect(None, stretch=True)],
    "children": [
        node("Button", [rect([180, 180]), {"type": "Image", "sprite": "UI/Resources"}, {"type": "Button", "pressedScale": 0.92}],
             position=[0, 150], active=False),
    ],
}

# --- stand-in advertisement -----------------------------------------------------------------

stand_in_ad = {
    "name": "StandInAd",
    "components": [{"type": "Canvas", "layer": "system", "sortingOrder": 100}, rect(None, stretch=True)],
    "children": [
        # Full screen and a raycast target: no tap reaches the game while it plays.
        node("Back", [rect(None, stretch=True), {"type": "Image", "sprite": "UI/White", "color": "#1B1C2B"}]),
        node("Tag", [rect([600, 90], anchor=[0, 1], pivot=[0, 1]), {"type": "Image", "sprite": "UI/ButtonWhite", "imageType": "sliced", "border": 52, "color": "#FFFFFF33"}], [
            text("Text", "standin.tag", [560, 90], 40, "#FFFFFF")], position=[40, -60]),
        # Landscape: the card is wide, its picture on the left and its words on the right.
        node("Card", [rect([900, 1000]), {"type": "Image", "sprite": "UI/Panel", "imageType": "sliced", "border": 44}], [
            image("Car", "Zadazi1004", [560, 560], position=[0, 150], land={"size": [440, 440], "pos": [-440, 0]}),
            text("Title", "standin.title_rewarded", [840, 110], 70, INK, position=[0, -220], bold=True, land={"pos": [240, 50]}),
            text("Line", "standin.line_rewarded", [840, 80], 46, QUIET, position=[0, -320], land={"pos": [240, -60]}),
        ], position=[0, 120], land={"size": [1560, 600], "pos": [0, 70]}),
        node("Countdown", [rect([600, 120], anchor=[0.5, 0], pivot=[0.5, 0])], [
            text("Text", "Reward in 2", [600, 120], 60, "#FFFFFF", bold=True)], position=[0, 260], land={"pos": [0, 100]}),
        node("Bar", [rect([800, 48], anchor=[0.5, 0], pivot=[0.5, 0]), {"type": "Image", "sprite": "UI/BarBack", "imageType": "sliced", "border": 23, "color": "#FFFFFF40"}], [
            node("fill", [rect(None, stretch=True), {"type": "Image", "sprite": "UI/BarFill", "imageType": "filled", "fillMethod": "horizontal", "fillAmount": 0, "color": YELLOW}])],
             position=[0, 200], land={"pos": [0, 50]}),
    ],
}


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write("// Generated by tools/make_reward_ui.py; edit the generator, not this file.\n")
        json.dump(data, f, indent=1, ensure_ascii=False, separators=(",", ": "))
        f.write("\n")


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets"),
                    help="the folder that stands for assets/")
    out = ap.parse_args().out
    write(os.path.join(out, "ui/Win_AdsWindow.json"), ads_window)
    write(os.path.join(out, "ui/Prefab/ADRewardTime.json"), reward_panel)
    write(os.path.join(out, "ui/Prefab/StandInAd.json"), stand_in_ad)
    write(os.path.join(out, "ui/Prefab/FlyReward.json"), fly_reward)


if __name__ == "__main__":
    main()
