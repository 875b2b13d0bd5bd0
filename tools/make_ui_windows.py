#!/usr/bin/env python3
"""Writes the window templates of the game's interface into assets/ui as prefab JSON.

Layouts are in reference pixels of the 1080 x 1920 portrait screen (y up, positions from the
anchor). A node's `land` placement is its layout on a landscape screen (1920 x 1080 and wider);
what it leaves out is as in portrait, and a window without one keeps its portrait layout there. The node names and paths are the windows' contract with their code: keep them as the
classes in src/ui/ look them up. Type sizes keep every text at least the size of the top bar's
figures (kMinText) and every button at least a thumb wide (kThumb). Run from anywhere:
    python3 tools/make_ui_windows.py [--out FOLDER]   (default: assets/ui)
The output is committed; re-run after changing a layout.
"""
import argparse
import json
import os
import re

INK = "#2B2D42"
CREAM = "#FFF8EC"
WHITE = "#FFFFFF"
GREEN = "#14C819"
BLUE = "#457BFF"
YELLOW = "#FFBF4C"
GREY = "#898989"
# Text on the bright fills (green, blue, yellow, grey): white reaches only 1.6 to 3.8:1 on them,
# this deep ink 4.7:1 and more on every one (tests/ui/TextContrastTest.cpp).
ON_FILL = "#14152B"
# Quiet text on cream: GREY itself reaches only 3.3:1 there.
QUIET = "#66666B"
# The level tag on white: the interface blue, darkened to 5.8:1.
LINK_BLUE = "#2E5BD8"
# What a locked facility waits for: the paint red, darkened to 5.6:1 on white.
NEED_RED = "#C62834"
PAINT = "#E63946"

# Landscape screens keep the interface in a column at each side of the site: its width and the
# x of its centre line from the screen's edge.
SIDE_W = 400
SIDE_X = 50 + SIDE_W // 2
MIN_TEXT = 48  # reference pixels; the top bar's figures, the smallest text anywhere
# The reward panel's row: its height and an offer's width (three offers and their gaps fit 1080).
STRIP_H = 150
OFFER_W = 340
THUMB = 150  # reference pixels; the narrowest button

# Window settings (WindowType, OpenAnimType as integers).
NORMAL, MODAL, TIPS, SYSTEM = 0, 1, 2, 3
ANIM_NONE, ANIM_POSITION, ANIM_SCALE, ANIM_ALPHA, ANIM_SCALE_ALPHA = 0, 1, 2, 3, 4


def landscape_placement(comps, land, pos):
    """Writes `land` (anchor or amin/amax, pivot, size, pos) into the node's RectTransform as its
    landscape placement; the position becomes the offset from the portrait one."""
    r = next(c for c in comps if c["type"] == "RectTransform")
    placed = {}
    if "anchor" in land:
        placed["anchor"] = list(land["anchor"])
    if "amin" in land:
        placed["anchorMin"] = list(land["amin"])
        placed["anchorMax"] = list(land["amax"])
    if "pivot" in land:
        placed["pivot"] = list(land["pivot"])
    if "size" in land:
        placed["size"] = list(land["size"])
    if "pos" in land:
        base = pos or (0, 0)
        offset = [land["pos"][0] - base[0], land["pos"][1] - base[1]]
        if offset != [0, 0]:
            placed["offset"] = offset
    r["landscape"] = placed


def node(name, comps=None, children=None, pos=None, active=True, scale=None, rotation=None, land=None):
    if land:
        landscape_placement(comps, land, pos)
    n = {"name": name}
    if not active:
        n["active"] = False
    if pos is not None:
        n["position"] = [pos[0], pos[1], 0]
    if rotation is not None:
        n["rotation"] = [0, 0, rotation]
    if scale is not None:
        n["scale"] = scale
    n["components"] = comps or []
    if children:
        n["children"] = children
    return n


def rect(size=(0, 0), anchor=None, amin=None, amax=None, pivot=None):
    r = {"type": "RectTransform", "size": list(size)}
    if anchor is not None:
        r["anchor"] = list(anchor)
    if amin is not None:
        r["anchorMin"] = list(amin)
        r["anchorMax"] = list(amax)
    if pivot is not None:
        r["pivot"] = list(pivot)
    return r


def stretch(margin=(0, 0, 0, 0)):
    """Fills the parent, inset by (left, bottom, right, top)."""
    left, bottom, right, top = margin
    return rect((-(left + right), -(bottom + top)), amin=(0, 0), amax=(1, 1))


def inset_offset(margin):
    """The position that goes with stretch(margin): the inset rectangle's centre offset."""
    left, bottom, right, top = margin
    return ((left - right) / 2, (bottom - top) / 2)


# The list below the title and the queue panel of the facility and car windows.
LIST_INSET = (24, 24, 24, 380)


def image(sprite=None, color=None, sliced=None, raycast=True, preserve=False):
    i = {"type": "Image"}
    if sprite:
        i["sprite"] = "UI/" + sprite
    if color:
        i["color"] = color
    if sliced:
        i["imageType"] = "sliced"
        i["border"] = sliced
    if not raycast:
        i["raycastTarget"] = False
    if preserve:
        i["preserveAspect"] = True
    return i


# A text written as a string-table key ("settings.title", assets/strings/) is bound to it and
# follows the player's language; anything else (figures the code overwrites) is shown as written.
KEY = re.compile(r"^[a-z_]+(\.[a-z_]+)+$")


def text(value, size=MIN_TEXT, color=INK, bold=False, align=None, wrap=True, fit=False):
    """fit: shrink to the rectangle, never below MIN_TEXT (names and captions that vary)."""
    assert size >= MIN_TEXT, value
    t = {"type": "Text", "textKey": value} if KEY.match(value) else {"type": "Text", "text": value}
    t.update({"fontSize": size, "color": color})
    if fit:
        t["minFontSize"] = MIN_TEXT
    if bold:
        t["fontStyle"] = "bold"
    if align:
        t["alignment"] = align
    if not wrap:
        t["wrap"] = False
    return t


def button(**kw):
    b = {"type": "Button"}
    b.update(kw)
    return b


def window(cls, settings, children, comps=None):
    behaviour = {"type": cls}
    behaviour.update(settings)
    return node("Win_" + cls, [stretch(), behaviour] + (comps or []), children)


def pulse(amount=1.08, seconds=0.9):
    """A gentle grow-and-shrink, the main buttons' call for attention."""
    return {"type": "Animator", "defaultState": "Pulse",
            "clips": [{"name": "pulse", "length": seconds, "loop": True, "tracks": [
                {"path": "", "property": "localScale",
                 "keys": [[0, [1, 1, 1]], [seconds / 2, [amount, amount, 1]], [seconds, [1, 1, 1]]]}]}],
            "states": [{"name": "Pulse", "clip": "pulse"}]}


def bob(path, dy=-26, seconds=0.8):
    """The guide finger's tapping motion."""
    return {"type": "Animator", "defaultState": "Tap",
            "clips": [{"name": "tap", "length": seconds, "loop": True, "tracks": [
                {"path": path, "property": "localPosition",
                 "keys": [[0, [0, 0, 0]], [seconds / 2, [0, dy, 0]], [seconds, [0, 0, 0]]]}]}],
            "states": [{"name": "Tap", "clip": "tap"}]}


def finger(name, pos, size=150, anchor=(0.5, 0.5)):
    """A finger that points down at what lies below it; it never catches a press."""
    return node(name, [rect((size, size), anchor=anchor), bob("Hand")], [
        node("Hand", [rect((size, size)), image("Finger", raycast=False, preserve=True)], rotation=180)], pos=pos)


def ad_mark(pos=(10, -10), corner=(0, 1)):
    """Marks a button whose press opens an advertisement: a dark "AD" tag on one of its corners
    (`corner` is the anchor and pivot; top left by default)."""
    return node("ad", [rect((110, 64), anchor=corner, pivot=corner), image("ButtonWhite", INK, sliced=30, raycast=False)], [
        node("Text", [rect((100, 60)), text("ad.mark", MIN_TEXT, WHITE, bold=True, wrap=False)])], pos=pos, active=False)


def close_button(pos):
    return node("btnClose", [rect((THUMB, THUMB), anchor=(1, 1), pivot=(1, 1)), image("Close", preserve=True), button()],
                pos=pos)


# --- the windows ------------------------------------------------------------------------------

def loading_window():
    # Closes at once: the offline earnings window opens in the same frame, and a fading loading
    # screen would show through it.
    return window("LoadingWindow", {"windowType": SYSTEM, "closeAnimType": ANIM_NONE}, [
        node("Root", [stretch(), image(color="#8EC9EC")], [
            node("Logo", [rect((600, 600)), image("BtnFacility", raycast=False, preserve=True)], pos=(0, 260),
                 land=dict(size=(420, 420), pos=(0, 190))),
            node("Title", [rect((1000, 160)), text("game.title", 110, INK, bold=True)], pos=(0, -120),
                 land=dict(pos=(0, -110))),
            node("Hint", [rect((1000, 100)), text("loading.hint", 56, INK)], pos=(0, -260), land=dict(pos=(0, -240))),
        ])])


def main_button(name, label, sprite, color, pos, extra=None, land=None):
    return node(name, [rect((380, 250)), image("ButtonWhite", color, sliced=52), button(pressedScale=0.95), pulse()], [
        node("Icon", [rect((160, 126)), image(sprite, raycast=False, preserve=True)], pos=(0, 42)),
        node("Label", [rect((360, 80)), text(label, 58, ON_FILL, bold=True, wrap=False, fit=True)],
             pos=(0, -72)),
        # Pulled in from the corner: pushed further out, it reached over the neighbouring button.
        node("New", [rect((130, 130), anchor=(1, 1)), image("New", raycast=False, preserve=True)], pos=(-42, -28)),
    ] + (extra or []), pos=pos, land=land)


def offer(name, sprite, gives):
    """An advertisement offer on the reward panel: its picture and what it gives, and under them
    the time left before the offer ends (the "mm:ss" of "Text", after the word "ends", so the
    figure cannot read as "available in")."""
    return node(name, [rect((OFFER_W, STRIP_H)), image("ButtonWhite", YELLOW, sliced=52), button()], [
        node("icon", [rect((64, 64), anchor=(0, 0.5), pivot=(0, 0.5)), image(sprite, raycast=False, preserve=True)],
             pos=(12, 34)),
        node("Caption", [rect((246, 64), anchor=(0, 0.5), pivot=(0, 0.5)),
                         text(gives, MIN_TEXT, INK, bold=True, align="middleLeft", wrap=False, fit=True)], pos=(84, 34)),
        node("Ends", [rect((104, 64), anchor=(0, 0.5), pivot=(0, 0.5)),
                      text("offer.ends", MIN_TEXT, INK, align="middleLeft", wrap=False, fit=True)], pos=(16, -34)),
        node("Text", [rect((150, 64), anchor=(0, 0.5), pivot=(0, 0.5)),
                      text("05:00", MIN_TEXT, INK, bold=True, align="middleLeft", wrap=False, fit=True)], pos=(120, -34)),
        node("ad", [rect((56, 56), anchor=(1, 0), pivot=(1, 0)), image("Boost", raycast=False, preserve=True)],
             pos=(-8, 10)),
    ], active=False)


def boost(name, sprite):
    """A running boost: its picture and the time it still lasts."""
    # Wide enough for "02:00" at the smallest text size beside the picture.
    return node(name, [rect((250, STRIP_H)), image("ButtonWhite", INK, sliced=52, raycast=False)], [
        node("icon", [rect((80, 80), anchor=(0, 0.5), pivot=(0, 0.5)), image(sprite, raycast=False, preserve=True)],
             pos=(10, 0)),
        node("Text", [rect((150, 80), anchor=(1, 0.5), pivot=(1, 0.5)),
                      text("02:00", MIN_TEXT, WHITE, bold=True, wrap=False, fit=True)], pos=(-6, 0)),
    ], active=False)


def main_window():
    # Landscape: the site stands in the middle, full height; the facility button holds the bottom
    # left corner and the car button the bottom right (each under a thumb, in portrait's order).
    fac = main_button("BtnFac", "main.facilities", "BtnFacility", GREEN, (-220, -40),
                      [finger("imgFinger", (50, 220), 160)], land=dict(anchor=(0, 0.5), pos=(SIDE_X, 0)))
    car = main_button("BtnCar", "main.car", "BtnCar", BLUE, (220, -40), land=dict(anchor=(1, 0.5), pos=(-SIDE_X, 0)))
    return window("MainWindow", {"windowType": NORMAL}, [
        node("Root", [stretch()], [
            node("Button", [rect((1080, 460), amin=(0, 0), amax=(1, 0), pivot=(0.5, 0))], [fac, car],
                 land=dict(size=(0, 330))),
            # The reward panel (the rewards module drives it): offers and running boosts in a row
            # just above the main buttons, over the workers' home row, where no build overlay,
            # parked car or lift ever stands; hidden entries leave no gap. A reward is offered or
            # running, never both, so at most three entries show and the row fits the width.
            # Landscape: a column under the gear, above the car button.
            node("ADRewardTime", [rect((1080, STRIP_H), anchor=(0.5, 0), pivot=(0.5, 0)),
                                  {"type": "LayoutGroup", "direction": "horizontal", "spacing": 12, "mainAlign": 0.5,
                                   "landscape": {"direction": "vertical", "mainAlign": 0}}],
                 [offer("Extra Worker", "Worker", "offer.worker"), offer("Resource Package", "Resources", "offer.resources"),
                  offer("Manager", "Manager", "offer.manager"),
                  boost("Worker_Buff", "Worker"), boost("Manager_Buff", "Manager")], pos=(0, 330),
                 land=dict(anchor=(1, 1), pivot=(0.5, 1), size=(SIDE_W, 3 * STRIP_H + 24), pos=(-SIDE_X, -215))),
            settings_gear(),
            side_goal(),
        ]),
        # The flying package lands left of the lift, under the parked cars: the one spot no build
        # overlay reaches at any screen shape (tests/ui/PayoffInViewTest.cpp).
        # Landscape: in the left column, between the goal line and the facility button.
        node("FlyReward", [rect((180, 180), anchor=(0, 0.5), pivot=(0, 0.5))], [
            node("Button", [rect((170, 170)), image("Circle", YELLOW), button()], [
                node("icon", [rect((128, 128)), image("Resources", raycast=False, preserve=True)])], active=False),
        ], pos=(40, 228), land=dict(pos=(SIDE_X - 90, -210))),
    ])


def side_goal():
    # Landscape only: the car's goal line and its bar in the left column, under the stock
    # figures (the site is framed too small sideways for the lift's own bar to read). Upright the
    # lift's bar says it and this one stays hidden. Wider than the column: the line is long.
    # A darker green than the lift's bar: the white line stays readable over it.
    fill = dict(image("BarFill", "#2E7D32", raycast=False), imageType="filled", fillMethod="horizontal", fillAmount=0)
    return node("Goal", [rect((0, 0), anchor=(0, 1), pivot=(0, 1)), image("BarBack", sliced=23, raycast=False)], [
        node("imgFill", [stretch((10, 10, 10, 10)), fill]),
        node("txtGoal", [stretch((20, 6, 20, 6)), text("Car 1 · 0/8 parts", 52, WHITE, bold=True, wrap=False, fit=True)]),
    ], active=False, land=dict(size=(GOAL_W, 110), pos=(50, -350)))


GOAL_W = 560


def stock(name, sprite, x, land_y):
    # Opaque, so the site never shows through the figures.
    return node(name, [rect((390, 130)), image("ButtonWhite", INK, sliced=52, raycast=False)], [
        node("Icon", [rect((110, 110), anchor=(0, 0.5), pivot=(0, 0.5)), image(sprite, raycast=False, preserve=True)],
             pos=(14, 0)),
        node("Text", [rect((236, 120), anchor=(1, 0.5), pivot=(1, 0.5)),
                      text("0", MIN_TEXT, WHITE, bold=True, align="middleRight", wrap=False, fit=True)], pos=(-28, 0)),
    ], pos=(x, 0), land=dict(pos=(0, land_y)))


def top_window():
    return window("TopWindow", {"windowType": NORMAL}, [
        node("Root", [stretch()], [
            # Left of the main screen's gear, which shares the row: below it the parked cars show.
            # Landscape: the two figures one above the other, at the top of the left column.
            node("Resource", [rect((1000, 140), anchor=(0.5, 1), pivot=(0.5, 1))], [
                stock("Glass", "Glass", -290, 75), stock("Iron", "Metal", 130, -75)], pos=(0, -40),
                 land=dict(anchor=(0, 1), pivot=(0.5, 1), size=(SIDE_W, 280), pos=(SIDE_X, -40))),
        ])])


# The tip floats over the lower half, clear of the window titles and the queue panel.
TIP_Y = -420


def msg_tip_window():
    fade = {"type": "Animator", "defaultState": "Show",
            "clips": [{"name": "show", "length": 0.2, "tracks": [
                {"path": "", "property": "localScale", "keys": [[0, [0.8, 0.8, 1]], [0.2, [1, 1, 1]]]}]},
                      {"name": "close", "length": 0.5, "tracks": [
                          {"path": "", "property": "localScale", "keys": [[0, [1, 1, 1]], [0.5, [0.2, 0.2, 1]]]}]}],
            "states": [{"name": "Show", "clip": "show"}, {"name": "Close", "clip": "close"}],
            "transitions": [{"from": "Any", "to": "Close", "trigger": "Close"}]}
    return window("MsgTipWindow", {"windowType": TIPS}, [
        node("imgBG", [rect((860, 200)), image("ButtonWhite", INK, sliced=52, raycast=False), fade], [
            node("txtTitle", [rect((800, 180)), text("", 64, WHITE, bold=True, fit=True)]),
        ], pos=(0, TIP_Y)),
        # The whole tip is its close button: a tap anywhere on it cuts the wait short.
        node("btnClose", [rect((860, 200)), image(color="#00000000"), button(pressedScale=1)], pos=(0, TIP_Y)),
    ])


def rate_window():
    def choice(name, label, color, x):
        return node(name, [rect((360, 160)), image("ButtonWhite", color, sliced=52), button()], [
            node("Text", [rect((340, 140)), text(label, 60, ON_FILL, bold=True, wrap=False)])],
                    pos=(x, -190))
    return window("RateWindow", {"windowType": MODAL, "mask": True, "openAnimType": ANIM_SCALE_ALPHA,
                                 "closeAnimType": ANIM_ALPHA, "animTime": 0.2}, [
        node("Root", [rect((940, 760)), image("Panel", sliced=44)], [
            node("Title", [rect((860, 110), anchor=(0.5, 1), pivot=(0.5, 1)), text("rate.title", 72, INK, bold=True)],
                 pos=(0, -50)),
            node("Body", [rect((820, 240)), text("rate.body", 56, INK)],
                 pos=(0, 70)),
            node("Manager", [rect((900, 200))], [
                choice("btnNo", "rate.later", GREY, -200), choice("btnYes", "rate.rate", GREEN, 200)], pos=(0, 0)),
        ])])


def schedule_panel(caption):
    # Landscape: in the title strip, between the title and the close button.
    slots = [node("Slot%d" % i, [rect((150, 150)), image("Circle", "#2B2D4233", raycast=False)], [
        node("standby", [rect((150, 150)), image("Standby", raycast=False)], active=False),
        node("imgIcon", [rect((124, 124)), image(raycast=False, preserve=True)], active=False),
    ]) for i in range(2)]
    return node("Schedule", [rect((940, 190), anchor=(0.5, 1), pivot=(0.5, 1)), image("PanelDark", sliced=44, raycast=False)], [
        node("Caption", [rect((420, 120), anchor=(0, 0.5), pivot=(0, 0.5)),
                         text(caption, 56, WHITE, bold=True, align="middleLeft")], pos=(40, 0)),
        node("Layout", [rect((400, 170), anchor=(1, 0.5), pivot=(1, 0.5)),
                        {"type": "LayoutGroup", "direction": "horizontal", "spacing": 30, "mainAlign": 1}],
             slots, pos=(-30, 0), land=dict(size=(400, 150))),
    ], pos=(0, -170), land=dict(anchor=(1, 1), pivot=(1, 1), size=(900, 160), pos=(-200, -14)))


# Landscape: the panel nearly fills a 1920 x 1080 screen, the title, queue and close button share
# the top strip, and the list shows its rows in two columns.
LAND_PANEL = (1880, 1030)
LAND_ROW_W = 900
LAND_LIST_INSET = (24, 24, 24, 200)


def list_window(cls, frame, title, caption, row, header=None, inset=LIST_INSET, land_inset=LAND_LIST_INSET):
    """The facility and car windows share one frame: title and close button, the queue, a list;
    `header` lies between the queue and the list, which then starts lower (`inset`)."""
    return window(cls, {"windowType": MODAL, "mask": True, "group": 1, "openAnimType": ANIM_SCALE_ALPHA,
                        "closeAnimType": ANIM_SCALE_ALPHA, "animTime": 0.2}, [
        node("Root", [rect((1020, 1640)), image("Panel", sliced=44)], [
            node(frame, [stretch()], [
                node("Top", [rect((0, 160), amin=(0, 1), amax=(1, 1), pivot=(0.5, 1))], [
                    node("Title", [rect((700, 140)), text(title, 76, INK, bold=True, wrap=False)],
                         land=dict(anchor=(0, 0.5), pivot=(0, 0.5), size=(680, 140), pos=(40, -8))),
                    close_button((-12, -10)),
                ]),
                schedule_panel(caption),
            ] + ([header] if header else [])),
            node("Scroll View", [stretch(inset), image(color="#00000000"), {"type": "ScrollRect"}], [
                node("Viewport", [stretch(), {"type": "RectMask"}], [
                    node("Content", [rect((0, 0), amin=(0, 1), amax=(1, 1), pivot=(0.5, 1)),
                                     {"type": "LayoutGroup", "direction": "vertical", "spacing": 20,
                                      "padding": [0, 16, 0, 8], "fitContent": True, "landscape": {"columns": 2}}], [row]),
                ]),
            ], pos=inset_offset(inset), land=dict(size=stretch(land_inset)["size"], pos=inset_offset(land_inset))),
        ], pos=(0, -60), land=dict(size=LAND_PANEL, pos=(0, 0))),
    ])


def facility_row():
    """Title across the top; below it the description and, on the right, the build button."""
    # Landscape: a row of the two-column list is narrower, and so is its button.
    build = node("build button", [rect((400, 200), anchor=(1, 0), pivot=(1, 0)), image("ButtonWhite", GREEN, sliced=52),
                                  button()], [
        node("state", [rect((370, 116)), text("facility.build", 52, ON_FILL, bold=True, fit=True)], pos=(0, 36),
             land=dict(size=(340, 116))),
        # Each cost figure sits right of its material's icon.
        node("glassIcon", [rect((60, 60)), image("Glass", raycast=False, preserve=True)], pos=(-140, -56),
             land=dict(pos=(-128, -56))),
        node("glassCount", [rect((110, 70)), text("0", MIN_TEXT, ON_FILL, bold=True, align="middleLeft", wrap=False, fit=True)],
             pos=(-45, -56), land=dict(size=(100, 70), pos=(-42, -56))),
        node("metalIcon", [rect((60, 60)), image("Metal", raycast=False, preserve=True)], pos=(40, -56),
             land=dict(pos=(34, -56))),
        node("metalCoount", [rect((110, 70)), text("0", MIN_TEXT, ON_FILL, bold=True, align="middleLeft", wrap=False, fit=True)],
             pos=(135, -56), land=dict(size=(100, 70), pos=(122, -56))),
        # Inside the button's corner, clear of the row's title above it and of the caption.
        node("upgrade", [rect((56, 56), anchor=(0, 1)), image("Clock", raycast=False, preserve=True)], pos=(36, -34),
             active=False),
        # A locked facility: the whole button veiled, a large padlock in its top corner, clear of
        # the caption ("Build" or "Upgrade"), which it hid when it sat over the word.
        node("Lock", [stretch(), image("ButtonWhite", "#2B2D42A6", sliced=52, raycast=False)], [
            node("icon", [rect((84, 84), anchor=(0, 1)), image("Lock", raycast=False, preserve=True)], pos=(46, -46))], active=False),
        # A sticker across the top right corner: the caption's first letters are under the top
        # left one, the row's title runs to the button's left end, and the guide's finger (which
        # points at the right end) shows only while nothing is under way, when there is no tag.
        ad_mark(pos=(12, 30), corner=(1, 1)),
    ], pos=(-20, 20), land=dict(size=(360, 200)))
    return node("FacilityItem", [rect((960, 310)), image("White", WHITE, raycast=False)], [
        node("Icon", [rect((170, 170), anchor=(0, 0.5), pivot=(0, 0.5)), image(raycast=False, preserve=True)], pos=(24, 16)),
        node("LV", [rect((170, 64), anchor=(0, 0), pivot=(0, 0)), text("Lv1", MIN_TEXT, LINK_BLUE, bold=True, wrap=False, fit=True)],
             pos=(24, 10)),
        node("title", [rect((700, 76), anchor=(0, 1), pivot=(0, 1)),
                       text("", 58, INK, bold=True, align="middleLeft", wrap=False, fit=True)], pos=(214, -12),
             land=dict(size=(LAND_ROW_W - 240, 76))),
        node("Content", [rect((300, 200), anchor=(0, 0), pivot=(0, 0)),
                         text("", MIN_TEXT, "#5A5C70", align="upperLeft", fit=True)], pos=(214, 20)),
        # In place of the description while the facility is locked: what it waits for.
        node("Need", [rect((300, 200), anchor=(0, 0), pivot=(0, 0)),
                      text("facility.need", MIN_TEXT, NEED_RED, bold=True, align="upperLeft", fit=True)], pos=(214, 20), active=False),
        build,
        node("NEW", [rect((120, 120), anchor=(0, 1)), image("New", raycast=False, preserve=True)], pos=(68, -34),
             active=False),
        # Points down at the button's right end: clear of its caption, and of the title, which
        # runs from the left and at phone size reaches the button's left end.
        finger("imgFinger", (-95, 66), 110, anchor=(1, 0.5)),
    ], land=dict(size=(LAND_ROW_W, 310)))


def facility_window():
    return list_window("FacilityWindow", "Facility", "facility.title", "queue.caption", facility_row())


def car_row():
    """Title across the top; below it one wide area: the build button or the part's status."""
    area = dict(size=(700, 170), anchor=(0, 0), pivot=(0, 0))
    land_area = dict(size=(LAND_ROW_W - 240, 170))  # landscape: the narrower row of two columns
    status = node("condition button", [rect(area["size"], anchor=area["anchor"], pivot=area["pivot"]),
                                       image("ButtonWhite", GREY, sliced=52, raycast=False)], [
        node("Complete", [stretch()], [
            node("txtNeed", [rect((660, 150)), text("status.under_construction", 56, ON_FILL, bold=True, fit=True)],
                 land=dict(size=(LAND_ROW_W - 280, 150)))]),
        node("NeddPre", [stretch(), image("ButtonWhite", GREY, sliced=52, raycast=False)], [
            node("txtNeed", [rect((660, 150)), text("facility.need", 56, ON_FILL, bold=True, fit=True)],
                 land=dict(size=(LAND_ROW_W - 280, 150)))], active=False),
        node("NeedFac", [stretch(), image("ButtonWhite", GREY, sliced=52, raycast=False)], [
            node("Caption", [rect((230, 150), anchor=(0, 0.5), pivot=(0, 0.5)),
                             text("car.needs_facilities", 56, ON_FILL, bold=True, align="middleLeft")], pos=(30, 0)),
            node("fac", [rect((420, 130), anchor=(1, 0.5), pivot=(1, 0.5)),
                         {"type": "LayoutGroup", "direction": "horizontal", "spacing": 12, "mainAlign": 0}], [
                node("img", [rect((110, 110)), image(raycast=False, preserve=True)], active=False)], pos=(-20, 0),
                 land=dict(size=(360, 130))),
        ], active=False),
    ], pos=(214, 22), land=land_area)
    build = node("build button", [rect(area["size"], anchor=area["anchor"], pivot=area["pivot"]),
                                  image("ButtonWhite", GREEN, sliced=52), button()], [
        node("Text", [rect((660, 150)), text("car.build", 60, ON_FILL, bold=True)], land=dict(size=(LAND_ROW_W - 280, 150))),
        ad_mark()], pos=(214, 22), land=land_area)
    return node("CarItem", [rect((960, 290)), image("White", WHITE, raycast=False)], [
        node("Icons", [rect((180, 180), anchor=(0, 0.5), pivot=(0, 0.5))], [
            node("imgPart", [rect((170, 170)), image(raycast=False, preserve=True)])], pos=(20, 0)),
        node("title", [rect((700, 76), anchor=(0, 1), pivot=(0, 1)),
                       text("", 58, INK, bold=True, align="middleLeft", wrap=False, fit=True)], pos=(214, -12),
             land=dict(size=(LAND_ROW_W - 240, 76))),
        status, build,
    ], land=dict(size=(LAND_ROW_W, 290)))


# The car window's list starts below its progress header.
CAR_LIST_INSET = (24, 24, 24, 540)
CAR_LAND_LIST_INSET = (24, 24, 24, 350)
CAR_PARTS = 8


def car_progress():
    """Which car this is and how many parts are done, with every part's icon (finished ones
    bright): the list shows only what is left, so a late car still shows how far it has come."""
    parts = [node("Part%d" % i, [rect((72, 72)), image(raycast=False, preserve=True)]) for i in range(CAR_PARTS)]
    return node("Progress", [rect((940, 150), anchor=(0.5, 1), pivot=(0.5, 1))], [
        node("txtGoal", [rect((940, 64), anchor=(0.5, 1), pivot=(0.5, 1)),
                         text("Car 1 · 0/8 parts", 52, INK, bold=True, wrap=False, fit=True)]),
        node("Parts", [rect((940, 80), anchor=(0.5, 0), pivot=(0.5, 0)),
                       {"type": "LayoutGroup", "direction": "horizontal", "spacing": 14, "mainAlign": 0.5}], parts),
    ], pos=(0, -376), land=dict(pos=(0, -190)))


def car_window():
    return list_window("CarWindow", "Airplane", "car.title", "queue.caption", car_row(), car_progress(), CAR_LIST_INSET,
                       CAR_LAND_LIST_INSET)


# --- the settings window and the main screen's gear (sound) ----------------------------------

def settings_gear():
    """The main screen's gear, at the right end of the top bar's row: under the row the parked cars show."""
    return node("BtnSettings", [rect((THUMB, THUMB), anchor=(1, 1), pivot=(1, 1)), image("Circle", INK),
                                button(pressedScale=0.92)], [
        node("Text", [rect((THUMB, THUMB)), text("\u2699", 96, WHITE, wrap=False)])], pos=(-40, -35))


def settings_window():
    def toggle_row(name, label, caption="settings.on", color=GREEN, width=240):
        return node(name, [rect((860, 170)), image("PanelDark", sliced=44, raycast=False)], [
            node("Label", [rect((800 - width - 36, 140), anchor=(0, 0.5), pivot=(0, 0.5)),
                           text(label, 60, WHITE, bold=True, align="middleLeft", wrap=False, fit=True)], pos=(36, 0)),
            node("btnToggle", [rect((width, 130), anchor=(1, 0.5), pivot=(1, 0.5)), image("ButtonWhite", color, sliced=52),
                               button()], [
                node("Text", [rect((width - 20, 110)), text(caption, 60, ON_FILL, bold=True, wrap=False, fit=True)])],
                 pos=(-24, 0)),
        ])
    return window("SettingsWindow", {"windowType": MODAL, "mask": True, "group": 1, "closeOnEmpty": True,
                                     "openAnimType": ANIM_SCALE_ALPHA, "closeAnimType": ANIM_SCALE_ALPHA,
                                     "animTime": 0.2}, [
        # Landscape: the rows in two columns under the title.
        node("Root", [rect((940, 1120)), image("Panel", sliced=44)], [
            node("Top", [rect((0, 160), amin=(0, 1), amax=(1, 1), pivot=(0.5, 1))], [
                node("Title", [rect((640, 140)), text("settings.title", 76, INK, bold=True, wrap=False)]),
                close_button((-12, -10)),
            ]),
            # One row per setting; later settings add rows here.
            node("Rows", [rect((860, 770), anchor=(0.5, 1), pivot=(0.5, 1)),
                          {"type": "LayoutGroup", "direction": "vertical", "spacing": 30, "landscape": {"columns": 2}}],
                 [toggle_row("Effects", "settings.effects"), toggle_row("Music", "settings.music"),
                  toggle_row("LargeText", "settings.large_text"),
                  # The language's own name: the code writes it.
                  toggle_row("Language", "settings.language", "English", BLUE, 320)], pos=(0, -190),
                 land=dict(size=(2 * 860 + 30, 2 * 170 + 30), pos=(0, -180))),
            node("Version", [rect((860, 90), anchor=(0.5, 0), pivot=(0.5, 0)), text("settings.version", MIN_TEXT, QUIET, wrap=False)],
                 pos=(0, 50), land=dict(pos=(0, 40))),
        ], land=dict(size=(2 * 860 + 30 + 80, 740)))])


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "ui"))
    out = ap.parse_args().out
    os.makedirs(out, exist_ok=True)
    for build in (loading_window, main_window, top_window, msg_tip_window, rate_window, facility_window, car_window,
                  settings_window):
        tree = build()
        with open(os.path.join(out, tree["name"] + ".json"), "w", encoding="utf-8") as f:
            json.dump(tree, f, ensure_ascii=False, indent=1)
            f.write("\n")


if __name__ == "__main__":
    main()
