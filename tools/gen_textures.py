#!/usr/bin/env python3
"""Writes every picture of data/: model textures, floors, the bump map, the sky boxes with
their light files, the reflection cube, the particle and glow sprites, the preview frame and
the start-screen picture (built into the program as resources/rcdata/173_start.jpg).

Run from the repository root: python3 tools/gen_textures.py  (needs cjpeg from
libjpeg-turbo-progs). Pure Python, so it takes a minute.
"""

import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(__file__))
from imagekit import (FACE_NAMES, Image, cube_direction, fbm, noise_stack, write_dds,
                      write_jpeg)

ROOT = os.path.join(os.path.dirname(__file__), "..", "data")
PARTS = os.path.join(ROOT, "parts")
SCENERY = os.path.join(PARTS, "scenery")
GRAPHICS = os.path.join(ROOT, "graphics")


def mix(a, b, t):
    t = max(0.0, min(1.0, t))
    return [a[i] + (b[i] - a[i]) * t for i in range(len(a))]


def shade(c, f):
    return [v * f for v in c]


def tile(size, seed, fn, period=4, octaves=4):
    noises = noise_stack(period, octaves, seed)
    img = Image(size, size)
    for y in range(size):
        for x in range(size):
            u, v = x / size, y / size
            img.px[y * size + x] = [max(0, min(255, int(c))) for c in fn(u, v, noises)]
    return img


# --- model textures ----------------------------------------------------------------------

def metal(u, v, n):
    streak = fbm(n, u * 0.25, v * 4.0, 3)
    g = 150 + 70 * streak + 25 * fbm(n, u, v, 4)
    return (g, g, g + 6)


def paint(u, v, n):
    base = 215 + 30 * fbm(n, u, v, 3)
    stripe = abs(u - 0.5) < 0.06
    c = (base, base, base)
    return shade(c, 0.35) if stripe else c


def crate(u, v, n):
    plank = int(v * 5)
    grain = fbm(n, u * 0.5 + plank * 0.37, v * 6.0, 3)
    wood = mix((150, 100, 55), (205, 160, 100), grain)
    if abs(v * 5 - round(v * 5)) < 0.04:
        wood = shade(wood, 0.5)
    border = min(u, v, 1 - u, 1 - v) < 0.08 or abs(u - v) < 0.05
    return shade(wood, 0.78) if border else wood


def grid(u, v, n):
    line = min(abs(u * 4 - round(u * 4)), abs(v * 4 - round(v * 4))) < 0.05
    return (230, 245, 255) if line else (40, 50, 60)


def ball(u, v, n):
    # Eight segments around, four bands: a two-colour beach ball.
    seg = int(u * 8) % 2
    return (230, 40, 35) if seg else (245, 240, 230)


def tyre(u, v, n):
    g = 45 + 25 * fbm(n, u, v, 3)
    groove = abs((u * 16) % 1 - 0.5) < 0.12 and abs(v - 0.5) > 0.08
    return (g * 0.5, g * 0.5, g * 0.5) if groove else (g, g, g)


def concrete(u, v, n):
    g = 140 + 60 * fbm(n, u, v, 4)
    edge = v > 0.93
    if edge:
        return (230, 190, 40) if int((u + v) * 12) % 2 else (40, 40, 40)
    return (g, g * 0.98, g * 0.95)


def bricks(u, v, n):
    row = int(v * 8)
    shift = 0.5 if row % 2 else 0.0
    bu = (u * 4 + shift) % 1
    bv = (v * 8) % 1
    if bu < 0.05 or bv < 0.1:
        return (180, 175, 165)
    tint = fbm(n, u, v, 4)
    return mix((140, 55, 40), (185, 85, 60), tint)


def cone_tex(u, v, n):
    return (245, 245, 245) if 0.35 < v < 0.55 else (245, 110, 20)


def bark(u, v, n):
    t = fbm(n, u * 2, v * 0.5, 4)
    return mix((60, 40, 25), (120, 85, 55), t)


def leaves(u, v, n):
    t = fbm(n, u, v, 4)
    return mix((20, 70, 25), (70, 140, 50), t)


# --- floors and bump ---------------------------------------------------------------------

def floor_wood(u, v, n):
    plank = int(u * 8)
    offset = (plank * 0.37) % 1
    along = (v + offset) % 1
    grain = fbm(n, u * 1.0 + plank * 0.13, along * 0.25, 4)
    wood = mix((120, 75, 40), (190, 135, 80), grain + 0.15 * math.sin(plank * 2.1))
    if (u * 8) % 1 < 0.04 or along < 0.01:
        wood = shade(wood, 0.45)
    return wood


def floor_tiles(u, v, n):
    tu, tv = int(u * 4), int(v * 4)
    fu, fv = (u * 4) % 1, (v * 4) % 1
    if fu < 0.04 or fv < 0.04:
        return (90, 90, 85)
    light = (tu + tv) % 2
    base = (200, 195, 180) if light else (120, 115, 110)
    return shade(base, 0.85 + 0.3 * fbm(n, u, v, 4))


def bump(u, v, n):
    h = 255 * fbm(n, u, v, 5)
    return (h, h, h)


def grass(u, v, n):
    t = fbm(n, u, v, 5)
    c = mix((40, 90, 30), (110, 160, 60), t)
    return shade(c, 0.9 + 0.2 * n[4].at(u * n[4].period * 2, v * n[4].period * 2))


def sand(u, v, n):
    t = fbm(n, u, v, 5)
    return mix((150, 110, 70), (215, 175, 120), t)


# --- skies -------------------------------------------------------------------------------

SKIES = {
    "clearsky": dict(zenith=(40, 90, 190), horizon=(170, 205, 240), haze=(150, 160, 160),
                     sun_colour=(255, 250, 225), alfa=0.7, beta=1.2, light=(1.0, 0.98, 0.92),
                     cloud=(250, 250, 255), cloud_amount=0.45, ground=grass),
    "sunset": dict(zenith=(45, 35, 95), horizon=(250, 140, 70), haze=(90, 60, 60),
                   sun_colour=(255, 220, 150), alfa=0.18, beta=-2.4, light=(1.0, 0.72, 0.5),
                   cloud=(120, 60, 90), cloud_amount=0.35, ground=sand),
}


def sun_direction(alfa, beta):
    # The sun's light travels along its forward axis (yaw beta, pitch alfa); the sun itself
    # sits opposite to it in the sky.
    f = (math.sin(beta) * math.cos(alfa), -math.sin(alfa), math.cos(beta) * math.cos(alfa))
    return (-f[0], -f[1], -f[2])


def sky_colour(d, sky, noises, sun):
    up = d[1]
    if up < 0:
        c = mix(sky["horizon"], sky["haze"], min(1.0, -up * 6))
    else:
        c = mix(sky["horizon"], sky["zenith"], math.pow(up, 0.6))
        if up > 0.02:
            # Clouds on a flat layer above the ground, faded toward the horizon.
            px, pz = d[0] / up * 0.08, d[2] / up * 0.08
            k = fbm(noises, px, pz, 5)
            cover = max(0.0, (k - (1 - sky["cloud_amount"])) / sky["cloud_amount"])
            cover *= min(1.0, up * 5)
            c = mix(c, sky["cloud"], cover * 0.9)
    s = max(0.0, d[0] * sun[0] + d[1] * sun[1] + d[2] * sun[2])
    glow = math.pow(s, 64) * 0.7 + math.pow(s, 6) * 0.25
    disc = 1.0 if s > 0.9992 else 0.0
    c = mix(c, sky["sun_colour"], min(1.0, glow + disc))
    return c


def write_sky(name, sky, size):
    folder = os.path.join(GRAPHICS, name)
    os.makedirs(folder, exist_ok=True)
    noises = noise_stack(8, 5, sum(map(ord, name)))
    sun = sun_direction(sky["alfa"], sky["beta"])
    for face, face_name in enumerate(FACE_NAMES):
        if face_name == "negy":
            # The bottom face doubles as the ground texture, repeated across the floor.
            img = tile(size, 77 if name == "clearsky" else 78, sky["ground"], 4, 5)
        else:
            img = Image(size, size)
            for y in range(size):
                t = 2 * (y + 0.5) / size - 1
                for x in range(size):
                    s = 2 * (x + 0.5) / size - 1
                    d = cube_direction(face, s, t)
                    img.px[y * size + x] = [int(v) for v in sky_colour(d, sky, noises, sun)]
        write_jpeg(img, os.path.join(folder, face_name + ".jpg"), 88)
    r, g, b = sky["light"]
    with open(os.path.join(folder, "light.cfg"), "w", newline="\n") as f:
        f.write("// Sun of the %s sky box: colour 0..1 and direction in radians\n" % name)
        f.write("[red] %.2f\n[green] %.2f\n[blue] %.2f\n" % (r, g, b))
        f.write("[alfa] %.2f\n[beta] %.2f\n" % (sky["alfa"], sky["beta"]))


def write_refmap(size):
    sky = SKIES["clearsky"]
    noises = noise_stack(8, 5, 5)
    sun = sun_direction(sky["alfa"], sky["beta"])
    faces = []
    for face in range(6):
        img = Image(size, size)
        for y in range(size):
            t = 2 * (y + 0.5) / size - 1
            for x in range(size):
                s = 2 * (x + 0.5) / size - 1
                d = cube_direction(face, s, t)
                if d[1] < -0.05:
                    c = mix((120, 110, 90), (70, 75, 60), -d[1])
                else:
                    c = sky_colour(d, sky, noises, sun)
                img.px[y * size + x] = [int(v) for v in c]
        faces.append(img)
    write_dds(faces, os.path.join(GRAPHICS, "refmap.dds"), alpha=False)


def sprite(size, fn):
    img = Image(size, size, (0, 0, 0, 0))
    for y in range(size):
        for x in range(size):
            dx = (x + 0.5) / size * 2 - 1
            dy = (y + 0.5) / size * 2 - 1
            img.px[y * size + x] = [max(0, min(255, int(v))) for v in fn(dx, dy)]
    return img


def write_sprites():
    noises = noise_stack(4, 3, 11)

    def smoke(dx, dy):
        r = math.sqrt(dx * dx + dy * dy)
        puff = fbm(noises, dx * 0.5 + 0.5, dy * 0.5 + 0.5, 3)
        a = max(0.0, 1 - r) ** 1.5 * (0.6 + 0.6 * puff)
        g = 200 + 55 * puff
        return (g, g, g, 255 * min(1.0, a))

    def sun(dx, dy):
        r = math.sqrt(dx * dx + dy * dy)
        a = max(0.0, 1 - r)
        core = 1.0 if r < 0.25 else 0.0
        return (255, 250, 235, 255 * min(1.0, a * a * 0.8 + core))

    def led(dx, dy):
        r = math.sqrt(dx * dx + dy * dy)
        a = max(0.0, 1 - r)
        ring = math.exp(-((r - 0.0) ** 2) / 0.08)
        return (255, 255, 255, 255 * min(1.0, a ** 3 + ring))

    write_dds([sprite(64, smoke)], os.path.join(GRAPHICS, "smoke.dds"), alpha=True)
    write_dds([sprite(64, sun)], os.path.join(GRAPHICS, "sun.dds"), alpha=True)
    write_dds([sprite(32, led)], os.path.join(GRAPHICS, "led.dds"), alpha=True)


# --- frame and start screen --------------------------------------------------------------

def write_frame():
    size = 512
    img = Image(size, size, (12, 12, 16))
    noises = noise_stack(4, 3, 21)
    border_x, border_y = int(size * 0.085), int(size * 0.1)
    for y in range(size):
        for x in range(size):
            ex = min(x, size - 1 - x) / border_x
            ey = min(y, size - 1 - y) / border_y
            e = min(ex, ey)
            if e >= 1.0:
                continue
            grain = fbm(noises, x / size, y / size, 3)
            gold = mix((120, 85, 30), (235, 195, 95), grain)
            # Bevel: light on the top and left of the frame, dark on the other sides.
            lit = 1.0
            if e < 0.25 or e > 0.8:
                top_left = (ex < ey and x < size / 2) or (ey <= ex and y < size / 2)
                lit = 1.25 if (top_left == (e < 0.25)) else 0.6
            img.px[y * size + x] = [int(min(255, v * lit)) for v in gold]
    write_jpeg(img, os.path.join(GRAPHICS, "frame.jpg"), 90)


FONT = {
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "B": ["11110", "10001", "10001", "11110", "10001", "10001", "11110"],
    "D": ["11110", "10001", "10001", "10001", "10001", "10001", "11110"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "G": ["01111", "10000", "10000", "10111", "10001", "10001", "01111"],
    "I": ["11111", "00100", "00100", "00100", "00100", "00100", "11111"],
    "L": ["10000", "10000", "10000", "10000", "10000", "10000", "11111"],
    "M": ["10001", "11011", "10101", "10101", "10001", "10001", "10001"],
    "N": ["10001", "11001", "10101", "10011", "10001", "10001", "10001"],
    "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    "P": ["11110", "10001", "10001", "11110", "10000", "10000", "10000"],
    "Q": ["01110", "10001", "10001", "10001", "10101", "10010", "01101"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "S": ["01111", "10000", "10000", "01110", "00001", "00001", "11110"],
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    "U": ["10001", "10001", "10001", "10001", "10001", "10001", "01110"],
    "V": ["10001", "10001", "10001", "10001", "10001", "01010", "00100"],
    " ": ["00000"] * 7,
    "-": ["00000", "00000", "00000", "11111", "00000", "00000", "00000"],
}


def draw_text(img, text, x0, y0, cell, colour, shadow=None):
    x = x0
    for ch in text:
        glyph = FONT[ch]
        for gy, row in enumerate(glyph):
            for gx, bit in enumerate(row):
                if bit == "1":
                    px, py = x + gx * cell, y0 + gy * cell
                    if shadow:
                        img.fill_rect(px + cell // 4, py + cell // 4, px + cell + cell // 4,
                                      py + cell + cell // 4, shadow, 0.6)
                    img.fill_rect(px, py, px + cell - max(1, cell // 8), py + cell -
                                  max(1, cell // 8), colour)
        x += 6 * cell


def text_width(text, cell):
    return len(text) * 6 * cell - cell


def write_start():
    w, h = 1280, 1024
    img = Image(w, h)
    horizon = int(h * 0.62)
    noises = noise_stack(6, 4, 31)
    for y in range(h):
        for x in range(w):
            if y < horizon:
                t = y / horizon
                c = mix((12, 16, 45), (235, 130, 70), t ** 2.2)
                k = fbm(noises, x / w * 2, y / h * 4, 4)
                if k > 0.58 and t > 0.3:
                    c = mix(c, (255, 170, 120), (k - 0.58) * 2.5 * t)
            else:
                t = (y - horizon) / (h - horizon)
                c = mix((70, 40, 60), (15, 12, 25), t ** 0.5)
            img.px[y * w + x] = [int(v) for v in c]
    # Sun on the horizon.
    sx, sy = int(w * 0.72), horizon
    for y in range(sy - 200, sy):
        for x in range(sx - 200, sx + 200):
            r = math.hypot(x - sx, y - sy)
            if r < 90:
                img.blend(x, y, (255, 220, 150), 1.0)
            elif r < 200:
                img.blend(x, y, (255, 170, 90), (1 - (r - 90) / 110) ** 2 * 0.8)
    # Floor grid in perspective toward the vanishing point.
    vx = w * 0.6
    for k in range(-24, 25):
        for y in range(horizon, h):
            t = (y - horizon) / (h - horizon)
            x = int(vx + k * 90 * t * 6)
            img.blend(x, y, (255, 120, 200), 0.35 + 0.4 * t)
            img.blend(x + 1, y, (255, 120, 200), 0.2 * t)
    z = 1.0
    while z < 60:
        y = int(horizon + (h - horizon) * (1.0 / z))
        for x in range(w):
            img.blend(x, y, (255, 120, 200), 0.5 / math.sqrt(z))
        z *= 1.35
    # A small cart on the floor: body, wheels and a sensor beam.
    cx, cy = int(w * 0.62), int(h * 0.83)
    img.fill_rect(cx - 150, cy - 90, cx + 150, cy - 20, (40, 60, 120))
    img.fill_rect(cx - 150, cy - 96, cx + 150, cy - 90, (120, 150, 220))
    img.fill_rect(cx + 150, cy - 75, cx + 185, cy - 45, (30, 30, 35))
    for wx in (cx - 100, cx + 100):
        for y in range(cy - 70, cy + 30):
            for x in range(wx - 50, wx + 50):
                r = math.hypot(x - wx, y - (cy - 20))
                if r < 50:
                    img.blend(x, y, (20, 20, 24) if r > 22 else (170, 170, 180), 1.0)
    for x in range(cx + 185, w):
        a = max(0.0, 1 - (x - cx - 185) / (w - cx - 185))
        for y in range(cy - 62, cy - 58):
            img.blend(x, y, (255, 60, 40), a * 0.8)
    # Title and subtitle, right of the button column.
    # Centred right of the button column, which covers the left fifth of the picture.
    title, cell = "QUORVANE", 16
    tx = int(w * 0.6 - text_width(title, cell) / 2)
    draw_text(img, title, tx, int(h * 0.12), cell, (255, 235, 200), (0, 0, 0))
    sub, cell2 = "BUILD - PROGRAM - SIMULATE", 5
    draw_text(img, sub, int(w * 0.6 - text_width(sub, cell2) / 2), int(h * 0.12) + 10 * cell,
              cell2, (255, 190, 150))
    rcdata = os.path.join(ROOT, "..", "resources", "rcdata")
    os.makedirs(rcdata, exist_ok=True)
    write_jpeg(img, os.path.join(rcdata, "173_start.jpg"), 85)


def main():
    os.makedirs(GRAPHICS, exist_ok=True)
    os.makedirs(SCENERY, exist_ok=True)
    which = set(sys.argv[1:])
    want = lambda k: not which or k in which
    if want("parts"):
        for name, fn, seed in (("metal", metal, 1), ("paint", paint, 2), ("crate", crate, 3),
                               ("grid#", grid, 4), ("ball", ball, 5), ("tyre", tyre, 6),
                               ("concrete", concrete, 7), ("bricks", bricks, 8)):
            write_jpeg(tile(128, seed, fn), os.path.join(PARTS, name + ".jpg"))
        for name, fn, seed in (("cone", cone_tex, 9), ("bark", bark, 10), ("leaves", leaves, 11)):
            write_jpeg(tile(64, seed, fn), os.path.join(SCENERY, name + ".jpg"))
    if want("floors"):
        write_jpeg(tile(256, 12, floor_wood, 4, 4), os.path.join(GRAPHICS, "floor_wood.jpg"))
        write_jpeg(tile(256, 13, floor_tiles, 4, 4), os.path.join(GRAPHICS, "floor_tiles.jpg"))
        write_jpeg(tile(256, 14, bump, 4, 5), os.path.join(GRAPHICS, "bump.jpg"), 92)
    if want("skies"):
        for name, sky in SKIES.items():
            write_sky(name, sky, 512)
        write_refmap(64)
    if want("sprites"):
        write_sprites()
    if want("frame"):
        write_frame()
    if want("start"):
        write_start()


if __name__ == "__main__":
    main()
