#!/usr/bin/env python3
"""Draws the pictures that are built into the program (resources/): the GUI's icons and images,
the window icons and the start-up splash. The start-screen picture comes from
gen_textures.py start.

Run from the repository root: python3 tools/gen_resources.py. Pure Python, a few seconds.

Icons are 32 x 32 24-bit BMPs on black, which the GUI loads with black as its colour key. The
window icons are 48 x 48 PNGs with alpha. Each picture is a list of shapes painted in order and
sampled 4 x 4 times per pixel.
"""

import math
import os
import struct
import sys
import zlib

ROOT = os.path.join(os.path.dirname(__file__), "..", "resources")

# --- shapes: each is (inside(x, y) -> bool, colour) in picture coordinates 0..size -----------


def poly(points, colour):
    def inside(x, y):
        hit = False
        n = len(points)
        for i in range(n):
            x1, y1 = points[i]
            x2, y2 = points[(i + 1) % n]
            if (y1 > y) != (y2 > y) and x < x1 + (y - y1) * (x2 - x1) / (y2 - y1):
                hit = not hit
        return hit
    return inside, colour


def rect(x1, y1, x2, y2, colour):
    return (lambda x, y: x1 <= x < x2 and y1 <= y < y2), colour


def frame(x1, y1, x2, y2, w, colour):
    return (lambda x, y: x1 <= x < x2 and y1 <= y < y2 and not (
        x1 + w <= x < x2 - w and y1 + w <= y < y2 - w)), colour


def disc(cx, cy, r, colour):
    return (lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r), colour


def ring(cx, cy, r, w, colour, start=0.0, end=360.0):
    """Ring of radius r and width w; angles in degrees, counter-clockwise with y up."""
    def inside(x, y):
        d = math.hypot(x - cx, y - cy)
        if abs(d - r) > w / 2:
            return False
        a = math.degrees(math.atan2(cy - y, x - cx)) % 360
        s, e = start % 360, end % 360
        if end - start >= 360:
            return True
        return s <= a <= e if s <= e else a >= s or a <= e
    return inside, colour


def line(x1, y1, x2, y2, w, colour):
    def inside(x, y):
        dx, dy = x2 - x1, y2 - y1
        t = max(0.0, min(1.0, ((x - x1) * dx + (y - y1) * dy) / (dx * dx + dy * dy or 1)))
        return math.hypot(x - x1 - t * dx, y - y1 - t * dy) <= w / 2
    return inside, colour


def polyline(points, w, colour):
    parts = [line(*points[i], *points[i + 1], w, colour)[0] for i in range(len(points) - 1)]
    return (lambda x, y: any(p(x, y) for p in parts)), colour


def arrow(x1, y1, x2, y2, w, head, colour):
    """Shaft from (x1, y1) to (x2, y2) with a filled head at the end."""
    a = math.atan2(y2 - y1, x2 - x1)
    bx, by = x2 - head * math.cos(a), y2 - head * math.sin(a)
    px, py = -math.sin(a) * head * 0.6, math.cos(a) * head * 0.6
    shaft = line(x1, y1, bx, by, w, colour)[0]
    tip = poly([(x2, y2), (bx + px, by + py), (bx - px, by - py)], colour)[0]
    return (lambda x, y: shaft(x, y) or tip(x, y)), colour


def arc_arrow(cx, cy, r, w, start, end, colour):
    """Arc from start to end degrees (counter-clockwise, y up) with a head at end."""
    body = ring(cx, cy, r, w, colour, start, end)[0]
    a = math.radians(end)
    ex, ey = cx + r * math.cos(a), cy - r * math.sin(a)
    tx, ty = -math.sin(a), -math.cos(a)  # along the arc, counter-clockwise on screen
    nx, ny = math.cos(a), -math.sin(a)
    h = w * 1.6
    tip = poly([(ex + tx * h * 1.3, ey + ty * h * 1.3), (ex + nx * h, ey + ny * h),
                (ex - nx * h, ey - ny * h)], colour)[0]
    return (lambda x, y: body(x, y) or tip(x, y)), colour


def union(shapes, colour):
    tests = [s[0] for s in shapes]
    return (lambda x, y: any(t(x, y) for t in tests)), colour


# Stroke letters on a 0..1 box, drawn with line().
LETTERS = {
    "X": [[(0, 0), (1, 1)], [(1, 0), (0, 1)]],
    "Y": [[(0, 0), (0.5, 0.5), (1, 0)], [(0.5, 0.5), (0.5, 1)]],
    "Z": [[(0, 0), (1, 0), (0, 1), (1, 1)]],
    "T": [[(0, 0), (1, 0)], [(0.5, 0), (0.5, 1)]],
    "i": [[(0.5, 0.42), (0.5, 1)]],
}


def letter(ch, x, y, w, h, stroke, colour):
    strokes = [polyline([(x + px * w, y + py * h) for px, py in s], stroke, colour)
               for s in LETTERS[ch]]
    return union(strokes, colour)


def question(cx, cy, s, w, colour):
    """A question mark of height about 2 s centred at (cx, cy)."""
    hook = ring(cx, cy - s * 0.45, s * 0.5, w, colour, -60, 200)
    stem = line(cx + s * 0.22, cy - s * 0.02, cx, cy + s * 0.3, w, colour)
    dot = disc(cx, cy + s * 0.78, w * 0.65, colour)
    return union([hook, stem, dot], colour)


def paint(size, shapes, background=(0, 0, 0), samples=4):
    px = []
    offsets = [(i + 0.5) / samples for i in range(samples)]
    for y in range(size[1]):
        for x in range(size[0]):
            acc = [0.0, 0.0, 0.0]
            for oy in offsets:
                for ox in offsets:
                    c = background
                    for inside, colour in shapes:
                        if inside(x + ox, y + oy):
                            c = colour
                    for k in range(3):
                        acc[k] += c[k]
            n = samples * samples
            px.append(tuple(int(round(v / n)) for v in acc))
    return px


# --- file writers ------------------------------------------------------------------------------


def write_bmp(path, w, h, px):
    row = (w * 3 + 3) & ~3
    data = bytearray()
    for y in range(h - 1, -1, -1):
        line_bytes = bytearray()
        for x in range(w):
            r, g, b = px[y * w + x][:3]
            line_bytes += bytes((b, g, r))
        line_bytes += b"\0" * (row - w * 3)
        data += line_bytes
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)


def write_png(path, w, h, px):
    raw = bytearray()
    for y in range(h):
        raw.append(0)
        for x in range(w):
            raw += bytes(px[y * w + x])

    def chunk(kind, body):
        c = struct.pack(">I", len(body)) + kind + body
        return c + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


# --- colours -----------------------------------------------------------------------------------

WHITE = (235, 238, 242)
GREY = (150, 155, 165)
DARK = (80, 84, 92)
RED = (220, 50, 40)
GREEN = (60, 190, 70)
BLUE = (60, 110, 230)
YELLOW = (240, 200, 60)
ORANGE = (240, 140, 40)
CYAN = (70, 200, 220)
PAPER = (245, 240, 220)
WOOD = (190, 140, 70)

# --- icon parts --------------------------------------------------------------------------------


def page(x1=8, y1=4, x2=24, y2=28):
    return [rect(x1, y1, x2, y2, PAPER)] + [rect(x1 + 3, y, x2 - 3 - (y % 3) * 2, y + 1.6, DARK)
                                            for y in range(y1 + 5, y2 - 3, 4)]


def folder(extra):
    body = [poly([(3, 9), (12, 9), (14, 12), (29, 12), (29, 27), (3, 27)], YELLOW),
            rect(3, 14, 29, 27, (250, 215, 100))]
    return body + extra


def robot(cx, cy, s, colour=GREY):
    return [rect(cx - s, cy - s * 0.6, cx + s, cy + s * 0.7, colour),
            disc(cx - s * 0.45, cy - s * 0.05, s * 0.22, CYAN),
            disc(cx + s * 0.45, cy - s * 0.05, s * 0.22, CYAN),
            line(cx, cy - s * 0.6, cx, cy - s * 1.1, 1.6, colour),
            disc(cx, cy - s * 1.15, s * 0.18, RED),
            rect(cx - s * 0.5, cy + s * 0.35, cx + s * 0.5, cy + s * 0.5, DARK)]


def cube(x, y, s, colour):
    top = tuple(min(255, int(v * 1.2)) for v in colour)
    side = tuple(int(v * 0.7) for v in colour)
    d = s * 0.4
    return [rect(x, y + d, x + s, y + d + s, colour),
            poly([(x, y + d), (x + d, y), (x + s + d, y), (x + s, y + d)], top),
            poly([(x + s, y + d), (x + s + d, y), (x + s + d, y + s), (x + s, y + d + s)], side)]


def play(colour=GREEN):
    return [poly([(10, 6), (26, 16), (10, 26)], colour)]


def pause(colour=ORANGE):
    return [rect(9, 7, 14, 25, colour), rect(18, 7, 23, 25, colour)]


def restart(colour=CYAN):
    return [arc_arrow(16, 16, 9, 3, 120, 420 - 10, colour)]


def crosshair(colour=WHITE):
    return [ring(16, 16, 9, 2.2, colour), line(16, 3, 16, 29, 2, colour),
            line(3, 16, 29, 16, 2, colour), disc(16, 16, 2.5, RED)]


def gear(colour=GREY):
    teeth = [poly([(16 + 13 * math.cos(a + d), 16 + 13 * math.sin(a + d)) for d in (-0.2, 0.2)] +
                  [(16 + 8 * math.cos(a + d), 16 + 8 * math.sin(a + d)) for d in (0.35, -0.35)],
                  colour) for a in [k * math.pi / 4 for k in range(8)]]
    return teeth + [disc(16, 16, 9.5, colour), disc(16, 16, 4, (0, 0, 0))]


def help_mark():
    return [disc(16, 16, 13, BLUE), question(16, 15, 8, 3.2, WHITE)]


def pencil(x1, y1, x2, y2):
    return [line(x1, y1, x2, y2, 4.5, ORANGE), line(x1, y1, x1 + (x2 - x1) * 0.15,
                                                    y1 + (y2 - y1) * 0.15, 4.5, PAPER)]


def red_dot():
    return [disc(16, 16, 8, RED), disc(13.5, 13.5, 2.5, (255, 160, 150))]


# --- the icons ---------------------------------------------------------------------------------

SCENE_EDIT = {
    307: [rect(5, 5, 14, 14, GREY), rect(18, 5, 27, 14, GREY), rect(5, 18, 14, 27, GREY),
          rect(18, 18, 27, 27, YELLOW)],
    313: cube(5, 9, 14, WOOD) + [rect(21, 3, 25, 15, GREEN), rect(17, 7, 29, 11, GREEN)],
    314: cube(4, 12, 12, WOOD) + cube(13, 5, 12, (220, 170, 100)),
    315: [line(7, 7, 25, 25, 5, RED), line(25, 7, 7, 25, 5, RED)],
    316: [arrow(16, 16, 16, 3, 2.5, 6, WHITE), arrow(16, 16, 16, 29, 2.5, 6, WHITE),
          arrow(16, 16, 3, 16, 2.5, 6, WHITE), arrow(16, 16, 29, 16, 2.5, 6, WHITE)],
    317: [frame(4, 14, 18, 28, 2, GREY), frame(4, 4, 28, 28, 1.5, DARK),
          arrow(12, 20, 27, 5, 2.5, 7, YELLOW)],
    318: [arc_arrow(16, 16, 10, 3.2, 200, 500, YELLOW)],
    319: [letter("X", 8, 7, 16, 18, 4, RED)],
    320: [letter("Y", 8, 7, 16, 18, 4, GREEN)],
    321: [letter("Z", 8, 7, 16, 18, 4, BLUE)],
    322: cube(6, 10, 13, GREY) + [arc_arrow(16, 16, 12, 2.5, 30, 300, CYAN)],
    323: [arrow(16, 3, 16, 21, 3, 8, YELLOW), rect(3, 24, 29, 28, WOOD)],
    324: crosshair(),
    325: help_mark(),
    342: [ring(16, 12, 6, 3, GREY, 0, 180), rect(9, 12, 11.5, 16, GREY),
          rect(20.5, 12, 23, 16, GREY), rect(7, 15, 25, 28, YELLOW), disc(16, 20.5, 2.2, DARK),
          rect(15, 21, 17, 25, DARK)],
    349: gear(),
}

TOOLS = {  # the Tools toolbar, top to bottom
    401: folder([poly([(6, 25), (12, 17), (16, 21), (21, 15), (27, 25)], GREEN),
                 disc(23, 17, 2, (255, 250, 200))]),
    402: folder(robot(16, 20, 5)),
    403: folder([rect(8, 16, 24, 17.6, DARK), rect(8, 20, 21, 21.6, DARK),
                 rect(8, 24, 23, 25.6, DARK)]),
    404: [rect(6, 4, 8, 28, GREY), rect(15, 4, 17, 28, GREY), rect(24, 4, 26, 28, GREY),
          rect(3, 18, 11, 23, CYAN), rect(12, 8, 20, 13, CYAN), rect(21, 13, 29, 18, CYAN)],
    405: [rect(12, 3, 20, 10, CYAN), rect(3, 22, 11, 29, GREY), rect(21, 22, 29, 29, GREY),
          line(16, 10, 16, 16, 2, WHITE), line(7, 16, 25, 16, 2, WHITE),
          line(7, 16, 7, 22, 2, WHITE), line(25, 16, 25, 22, 2, WHITE)],
    406: page(),
    407: [frame(3, 4, 29, 28, 2, WHITE), rect(15, 4, 17, 28, WHITE), rect(3, 15, 29, 17, WHITE),
          rect(5, 6, 15, 15, BLUE)],
    408: [rect(4, 11, 21, 25, GREY), poly([(21, 15), (29, 10), (29, 26), (21, 21)], GREY),
          disc(12.5, 18, 4.5, DARK), disc(12.5, 18, 2.5, CYAN)],
    409: cube(4, 12, 13, WOOD) + pencil(28, 4, 14, 18),
    410: robot(13, 17, 8) + pencil(29, 4, 18, 15),
    411: play(),
    412: pause(),
    413: restart(),
    414: crosshair(),
    415: gear(),
    416: help_mark(),
}

DEBUGGER = {  # the program debugger's buttons, left to right
    421: play(),
    422: pause(),
    423: [poly([(6, 6), (16, 12), (6, 18)], GREEN), rect(18, 9, 27, 11.5, WHITE),
          rect(8, 21, 27, 23.5, WHITE), arrow(12, 18, 12, 27, 2, 5, YELLOW)],
    424: [rect(12, 7, 28, 9.5, WHITE), rect(12, 15, 28, 17.5, YELLOW), rect(12, 23, 28, 25.5, WHITE),
          arrow(2, 16, 10, 16, 3, 6, YELLOW)],
    425: restart(),
    426: red_dot(),
    427: red_dot() + [line(6, 6, 26, 26, 3, WHITE), line(26, 6, 6, 26, 3, WHITE)],
    428: page(6, 4, 22, 28) + [arc_arrow(23, 20, 6, 2.5, 100, 400, CYAN)],
    429: page(4, 4, 20, 28) + pencil(29, 6, 15, 24),
}


def speaker(on):
    shapes = [rect(4, 12, 10, 20, WHITE), poly([(10, 12), (17, 5), (17, 27), (10, 20)], WHITE)]
    if on:
        shapes += [ring(17, 16, 6, 2.2, GREEN, -50, 50), ring(17, 16, 11, 2.2, GREEN, -50, 50)]
    else:
        shapes += [line(20, 10, 29, 22, 3, RED), line(29, 10, 20, 22, 3, RED)]
    return shapes


def note(on):
    c = YELLOW if on else GREY
    shapes = [disc(10, 24, 4.2, c), disc(23, 21, 4.2, c), rect(12.5, 7, 14.5, 24, c),
              rect(25.5, 4, 27.5, 21, c), poly([(12.5, 7), (27.5, 4), (27.5, 9), (12.5, 12)], c)]
    if not on:
        shapes.append(line(4, 4, 28, 28, 3, RED))
    return shapes


GUI_IMAGES = {
    174: [disc(16, 16, 14, DARK), disc(16, 16, 12, GREY), disc(16, 16, 9, (185, 190, 200)),
          line(16, 16, 16, 5, 3, RED)] + [line(16 + 13 * math.cos(a), 16 + 13 * math.sin(a),
                                              16 + 15 * math.cos(a), 16 + 15 * math.sin(a), 1.5,
                                              WHITE)
                                         for a in [math.pi * (0.75 + k * 0.25) for k in range(7)]],
    177: [disc(16, 16, 14, BLUE), question(16, 14.5, 8.5, 3.4, WHITE)],
    178: [disc(16, 16, 14, BLUE), disc(16, 9, 2.3, WHITE), line(16, 14, 16, 24, 4, WHITE)],
    343: speaker(True),
    344: speaker(False),
    350: note(True),
    351: note(False),
}


def window_icon(extra):
    """48 x 48 with alpha: a rounded tile behind the picture."""
    tile = union([rect(6, 3, 42, 45, BLUE), rect(3, 6, 45, 42, BLUE), disc(6, 6, 3, BLUE),
                  disc(42, 6, 3, BLUE), disc(6, 42, 3, BLUE), disc(42, 42, 3, BLUE)], BLUE)
    colour = paint((48, 48), [tile] + extra)
    cover = paint((48, 48), [(tile[0], (255, 255, 255))])
    return [c + (a[0],) for c, a in zip(colour, cover)]


def splash():
    w, h = 350, 260
    px = []
    for y in range(h):
        t = y / h
        for x in range(w):
            glow = math.exp(-((x - 250) ** 2 + (y - 70) ** 2) / 9000.0)
            c = [20 + 40 * t + 150 * glow, 30 + 60 * t + 110 * glow, 70 + 70 * t + 40 * glow]
            if y > 170:  # the floor's grid
                k = (y - 170) / 90
                if abs(((x - 175) / (1 + 4 * k)) % 24 - 12) < 0.6 or abs((k * 9) % 1.5) < 0.08:
                    c = [v + 70 * k for v in c]
            px.append(tuple(max(0, min(255, int(v))) for v in c))
    shapes = robot(86, 150, 34) + [rect(40, 173, 132, 185, DARK), disc(56, 190, 10, DARK),
                                   disc(116, 190, 10, DARK), disc(56, 190, 4, GREY),
                                   disc(116, 190, 4, GREY)]
    shapes += title_shapes("QUORVANE", 150, 60, 22, 4, WHITE)
    shapes += [rect(150, 100, 330, 102, YELLOW)]
    shapes.append(rect(0, 240, 180, 260, (0, 50, 0)))
    return composite(px, w, h, shapes)


# Block letters for the splash title, as strokes on a 0..1 box.
TITLE = {
    "Q": [[(1, 0.5), (0.8, 0), (0.2, 0), (0, 0.5), (0.2, 1), (0.8, 1), (1, 0.5)],
          [(0.6, 0.7), (1, 1.1)]],
    "U": [[(0, 0), (0, 0.8), (0.25, 1), (0.75, 1), (1, 0.8), (1, 0)]],
    "O": [[(1, 0.5), (0.8, 0), (0.2, 0), (0, 0.5), (0.2, 1), (0.8, 1), (1, 0.5)]],
    "R": [[(0, 1), (0, 0), (0.8, 0), (1, 0.25), (0.8, 0.5), (0, 0.5)], [(0.4, 0.5), (1, 1)]],
    "V": [[(0, 0), (0.5, 1), (1, 0)]],
    "A": [[(0, 1), (0.5, 0), (1, 1)], [(0.25, 0.55), (0.75, 0.55)]],
    "N": [[(0, 1), (0, 0), (1, 1), (1, 0)]],
    "E": [[(1, 0), (0, 0), (0, 1), (1, 1)], [(0, 0.5), (0.7, 0.5)]],
}


def title_shapes(text, x, y, size, stroke, colour):
    shapes = []
    for ch in text:
        for s in TITLE[ch]:
            shapes.append(polyline([(x + px * size * 0.75, y + py * size) for px, py in s],
                                   stroke, colour))
        x += size * 0.75 + stroke * 1.6
    return shapes


def composite(px, w, h, shapes, samples=3):
    """Shapes over an existing picture, sampled only where some shape may reach."""
    out = list(px)
    offsets = [(i + 0.5) / samples for i in range(samples)]
    for y in range(h):
        for x in range(w):
            acc, hit = [0.0, 0.0, 0.0], False
            for oy in offsets:
                for ox in offsets:
                    c = px[y * w + x]
                    for inside, colour in shapes:
                        if inside(x + ox, y + oy):
                            c, hit = colour, True
                    for k in range(3):
                        acc[k] += c[k]
            if hit:
                out[y * w + x] = tuple(int(round(v / (samples * samples))) for v in acc)
    return out


def main():
    which = set(sys.argv[1:])
    want = lambda k: not which or k in which
    bitmaps = os.path.join(ROOT, "bitmaps")
    icons = os.path.join(ROOT, "icons")
    os.makedirs(bitmaps, exist_ok=True)
    os.makedirs(icons, exist_ok=True)
    if want("icons"):
        names = [(SCENE_EDIT, "edit"), (TOOLS, "tools"), (DEBUGGER, "debugger"),
                 (GUI_IMAGES, "gui")]
        for table, kind in names:
            for number, shapes in table.items():
                write_bmp(os.path.join(bitmaps, "%d_%s.bmp" % (number, kind)), 32, 32,
                          paint((32, 32), shapes))
    if want("window"):
        write_png(os.path.join(icons, "131_program.png"), 48, 48,
                  window_icon(robot(24, 26, 12, WHITE)))
        write_png(os.path.join(icons, "334_program_editor.png"), 48, 48,
                  window_icon(page(12, 8, 32, 40) + pencil(42, 10, 26, 30)))
    if want("splash"):
        write_bmp(os.path.join(bitmaps, "171_splash.bmp"), 350, 260, splash())


if __name__ == "__main__":
    main()
