"""Pixel helpers for the texture generators: tileable value noise, JPEG output through cjpeg
(libjpeg-turbo-progs) and DDS output with DXT1 and DXT5 compression."""

import math
import os
import random
import struct
import subprocess
import tempfile


class Image:
    def __init__(self, w, h, fill=(0, 0, 0)):
        self.w, self.h = w, h
        self.px = [list(fill) for _ in range(w * h)]

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y * self.w + x] = [max(0, min(255, int(v))) for v in c]

    def get(self, x, y):
        return self.px[y * self.w + x]

    def blend(self, x, y, c, a):
        if 0 <= x < self.w and 0 <= y < self.h and a > 0:
            p = self.px[y * self.w + x]
            a = min(1.0, a)
            for i in range(len(c)):
                p[i] = max(0, min(255, int(p[i] * (1 - a) + c[i] * a)))

    def fill_rect(self, x0, y0, x1, y1, c, a=1.0):
        for y in range(max(0, int(y0)), min(self.h, int(y1))):
            for x in range(max(0, int(x0)), min(self.w, int(x1))):
                self.blend(x, y, c, a)


class Noise:
    """Value noise on a lattice that repeats every `period` cells, so textures tile."""

    def __init__(self, period, seed):
        rng = random.Random(seed)
        self.period = period
        self.table = [rng.random() for _ in range(period * period)]

    def at(self, x, y):
        p = self.period
        xi, yi = math.floor(x), math.floor(y)
        fx, fy = x - xi, y - yi
        fx = fx * fx * (3 - 2 * fx)
        fy = fy * fy * (3 - 2 * fy)
        x0, y0 = xi % p, yi % p
        x1, y1 = (x0 + 1) % p, (y0 + 1) % p
        t = self.table
        a = t[y0 * p + x0] + (t[y0 * p + x1] - t[y0 * p + x0]) * fx
        b = t[y1 * p + x0] + (t[y1 * p + x1] - t[y1 * p + x0]) * fx
        return a + (b - a) * fy


def fbm(noises, u, v, octaves=4):
    """Fractal sum over noises[k] (each with period 2**k times the first); u, v in 0..1 of one
    tile."""
    total, amp, norm = 0.0, 1.0, 0.0
    for k in range(octaves):
        n = noises[k]
        total += amp * n.at(u * n.period, v * n.period)
        norm += amp
        amp *= 0.5
    return total / norm


def noise_stack(base_period, octaves, seed):
    return [Noise(base_period * (2 ** k), seed + k) for k in range(octaves)]


def write_jpeg(img, path, quality=85):
    fd, tmp = tempfile.mkstemp(suffix=".ppm")
    with os.fdopen(fd, "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (img.w, img.h))
        f.write(bytes(v for p in img.px for v in p[:3]))
    subprocess.run(["cjpeg", "-quality", str(quality), "-optimize", "-outfile", path, tmp],
                   check=True)
    os.remove(tmp)


# --- DDS --------------------------------------------------------------------------------

def _565(c):
    return ((int(c[0]) >> 3) << 11) | ((int(c[1]) >> 2) << 5) | (int(c[2]) >> 3)


def _from565(v):
    r, g, b = (v >> 11) & 31, (v >> 5) & 63, v & 31
    return ((r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2))


def _colour_block(pixels):
    lum = [p[0] * 0.3 + p[1] * 0.59 + p[2] * 0.11 for p in pixels]
    hi = pixels[lum.index(max(lum))]
    lo = pixels[lum.index(min(lum))]
    c0, c1 = _565(hi), _565(lo)
    if c0 < c1:
        c0, c1 = c1, c0
    if c0 == c1:
        # Four-colour mode needs c0 > c1; a flat block uses index 0 throughout.
        return struct.pack("<HHI", c0, c1, 0) if c0 > 0 else struct.pack("<HHI", 1, 0, 0x55555555)
    a, b = _from565(c0), _from565(c1)
    palette = [a, b, tuple((2 * a[i] + b[i]) / 3 for i in range(3)),
               tuple((a[i] + 2 * b[i]) / 3 for i in range(3))]
    bits = 0
    for k, p in enumerate(pixels):
        best = min(range(4), key=lambda i: sum((p[j] - palette[i][j]) ** 2 for j in range(3)))
        bits |= best << (2 * k)
    return struct.pack("<HHI", c0, c1, bits)


def _alpha_block(alphas):
    a0, a1 = max(alphas), min(alphas)
    if a0 == a1:
        return struct.pack("<BB", a0, a1) + b"\0" * 6
    palette = [a0, a1] + [((7 - i) * a0 + i * a1) / 7 for i in range(1, 7)]
    bits = 0
    for k, a in enumerate(alphas):
        best = min(range(8), key=lambda i: abs(a - palette[i]))
        bits |= best << (3 * k)
    return struct.pack("<BB", a0, a1) + bits.to_bytes(6, "little")


def _compress(img, alpha):
    out = bytearray()
    for by in range(0, img.h, 4):
        for bx in range(0, img.w, 4):
            block = [img.get(bx + i, by + j) for j in range(4) for i in range(4)]
            if alpha:
                out += _alpha_block([p[3] for p in block])
            out += _colour_block(block)
    return bytes(out)


def write_dds(faces, path, alpha):
    """faces: one Image (a texture) or six (a cube map: +x, -x, +y, -y, +z, -z). alpha picks
    DXT5 (images with a fourth channel) over DXT1."""
    w, h = faces[0].w, faces[0].h
    block = 16 if alpha else 8
    linear = (w // 4) * (h // 4) * block
    cube = len(faces) == 6
    header = struct.pack("<4sIIIIIII", b"DDS ", 124, 0x1 | 0x2 | 0x4 | 0x1000 | 0x80000,
                         h, w, linear, 0, 1)
    header += b"\0" * 44
    header += struct.pack("<II4sIIIII", 32, 0x4, b"DXT5" if alpha else b"DXT1", 0, 0, 0, 0, 0)
    caps = 0x1000 | (0x8 if cube else 0)
    caps2 = (0x200 | 0xFC00) if cube else 0
    header += struct.pack("<IIIII", caps, caps2, 0, 0, 0)
    assert len(header) == 128
    with open(path, "wb") as f:
        f.write(header)
        for face in faces:
            f.write(_compress(face, alpha))


# --- cube directions ---------------------------------------------------------------------

def cube_direction(face, s, t):
    """Direction seen through pixel (s, t) of a cube face, s and t in -1..1 from the left and
    top edges; faces in the order posx, negx, posy, negy, posz, negz; y up, z forward."""
    if face == 0:
        d = (1.0, -t, -s)
    elif face == 1:
        d = (-1.0, -t, s)
    elif face == 2:
        d = (s, 1.0, t)
    elif face == 3:
        d = (s, -1.0, -t)
    elif face == 4:
        d = (s, -t, 1.0)
    else:
        d = (-s, -t, -1.0)
    n = math.sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2])
    return (d[0] / n, d[1] / n, d[2] / n)


FACE_NAMES = ["posx", "negx", "posy", "negy", "posz", "negz"]
