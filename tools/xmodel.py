"""Small mesh builder and writer of DirectX .x files in the text format.

Coordinates are left-handed with y up, as the program uses them. Triangles are written
clockwise seen from outside (the default front faces of the renderer); the builder orients
each triangle against the normals it was given, so shape code need not care about winding.
"""

import math

HEADER = "xof 0303txt 0032\n"


def add(a, b):
    return (a[0] + b[0], a[1] + b[1], a[2] + b[2])


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def mul(a, s):
    return (a[0] * s, a[1] * s, a[2] * s)


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def norm(a):
    length = math.sqrt(dot(a, a))
    if length < 1e-12:
        return (0.0, 1.0, 0.0)
    return (a[0] / length, a[1] / length, a[2] / length)


def rot_x(p, a):
    c, s = math.cos(a), math.sin(a)
    # Row-vector rotation about x as the program's math does it (y turns toward z).
    return (p[0], p[1] * c - p[2] * s, p[1] * s + p[2] * c)


def rot_y(p, a):
    c, s = math.cos(a), math.sin(a)
    return (p[0] * c + p[2] * s, p[1], -p[0] * s + p[2] * c)


def rot_z(p, a):
    c, s = math.cos(a), math.sin(a)
    return (p[0] * c - p[1] * s, p[0] * s + p[1] * c, p[2])


class Material:
    def __init__(self, diffuse, power=20.0, specular=(0.3, 0.3, 0.3), emissive=(0.0, 0.0, 0.0),
                 texture=None):
        self.diffuse = diffuse if len(diffuse) == 4 else tuple(diffuse) + (1.0,)
        self.power = power
        self.specular = specular
        self.emissive = emissive
        self.texture = texture


class Mesh:
    def __init__(self, name):
        self.name = name
        self.positions = []
        self.normals = []
        self.uvs = []
        self.faces = []  # (a, b, c, material index)
        self.materials = []

    def material(self, mat):
        self.materials.append(mat)
        return len(self.materials) - 1

    def vertex(self, p, n, uv=(0.0, 0.0)):
        self.positions.append(tuple(p))
        self.normals.append(norm(n))
        self.uvs.append(tuple(uv))
        return len(self.positions) - 1

    def triangle(self, a, b, c, mat):
        pa, pb, pc = self.positions[a], self.positions[b], self.positions[c]
        facing = cross(sub(pb, pa), sub(pc, pa))
        wanted = add(add(self.normals[a], self.normals[b]), self.normals[c])
        if dot(facing, wanted) < 0:
            b, c = c, b
        self.faces.append((a, b, c, mat))

    def quad(self, a, b, c, d, mat):
        self.triangle(a, b, c, mat)
        self.triangle(a, c, d, mat)

    def transform(self, fn_point, fn_normal=None):
        fn_normal = fn_normal or fn_point
        self.positions = [tuple(fn_point(p)) for p in self.positions]
        self.normals = [norm(fn_normal(n)) for n in self.normals]
        # Re-orient after a mirror.
        faces, self.faces = self.faces, []
        for a, b, c, m in faces:
            self.triangle(a, b, c, m)

    def translate(self, t):
        self.positions = [add(p, t) for p in self.positions]

    def bounds(self):
        lo = [min(p[i] for p in self.positions) for i in range(3)]
        hi = [max(p[i] for p in self.positions) for i in range(3)]
        return lo, hi

    # --- shapes -------------------------------------------------------------------------

    def box(self, size, centre=(0, 0, 0), mat=0, uv_scale=(1.0, 1.0)):
        hx, hy, hz = size[0] / 2, size[1] / 2, size[2] / 2
        cx, cy, cz = centre
        su, sv = uv_scale
        faces = [
            ((1, 0, 0), (0, 0, 1), (0, 1, 0), hx, hz, hy),
            ((-1, 0, 0), (0, 0, -1), (0, 1, 0), hx, hz, hy),
            ((0, 1, 0), (1, 0, 0), (0, 0, 1), hy, hx, hz),
            ((0, -1, 0), (1, 0, 0), (0, 0, -1), hy, hx, hz),
            ((0, 0, 1), (-1, 0, 0), (0, 1, 0), hz, hx, hy),
            ((0, 0, -1), (1, 0, 0), (0, 1, 0), hz, hx, hy),
        ]
        for n, u, v, dn, du, dv in faces:
            ids = []
            for s, t in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
                p = (cx + n[0] * dn + u[0] * du * s + v[0] * dv * t,
                     cy + n[1] * dn + u[1] * du * s + v[1] * dv * t,
                     cz + n[2] * dn + u[2] * du * s + v[2] * dv * t)
                ids.append(self.vertex(p, n, ((s + 1) / 2 * su, (1 - t) / 2 * sv)))
            self.quad(ids[0], ids[1], ids[2], ids[3], mat)

    def lathe(self, profile, segments, side_mat, cap_mats=(None, None), uv_v=None, axis="y",
              centre=(0, 0, 0), u_repeat=1.0, smooth=True):
        """Surface of revolution about the y axis from a profile of (radius, height) points,
        bottom to top; optional flat caps at both ends. Then laid along the given axis."""
        first = len(self.positions)
        heights = [h for _, h in profile]
        h0, h1 = min(heights), max(heights)
        for k in range(len(profile) - 1):
            (r0, y0), (r1, y1) = profile[k], profile[k + 1]
            slope = (r0 - r1, y1 - y0)  # outward normal in the (r, y) plane
            ring = []
            for i in range(segments + 1):
                a = 2 * math.pi * i / segments
                ca, sa = math.cos(a), math.sin(a)
                n = (ca * (y1 - y0), (r0 - r1), sa * (y1 - y0))
                if abs(y1 - y0) < 1e-9 and abs(r0 - r1) < 1e-9:
                    n = (ca, 0, sa)
                u = i / segments * u_repeat
                v0 = (y0 - h0) / (h1 - h0) if h1 > h0 else 0
                v1 = (y1 - h0) / (h1 - h0) if h1 > h0 else 0
                lo = self.vertex((r0 * ca, y0, r0 * sa), n, (u, 1 - v0))
                hi = self.vertex((r1 * ca, y1, r1 * sa), n, (u, 1 - v1))
                ring.append((lo, hi))
            for i in range(segments):
                (a0, b0), (a1, b1) = ring[i], ring[i + 1]
                if profile[k][0] > 1e-9:
                    self.triangle(a0, a1, b1, side_mat)
                if profile[k + 1][0] > 1e-9:
                    self.triangle(a0, b1, b0, side_mat)
        for end, mat in ((0, cap_mats[0]), (len(profile) - 1, cap_mats[1])):
            if mat is None:
                continue
            r, y = profile[end]
            if r < 1e-9:
                continue
            n = (0, -1, 0) if end == 0 else (0, 1, 0)
            c = self.vertex((0, y, 0), n, (0.5, 0.5))
            ids = []
            for i in range(segments + 1):
                a = 2 * math.pi * i / segments
                ids.append(self.vertex((r * math.cos(a), y, r * math.sin(a)), n,
                                       (0.5 + 0.5 * math.cos(a), 0.5 - 0.5 * math.sin(a))))
            for i in range(segments):
                self.triangle(c, ids[i], ids[i + 1], mat)
        self._lay(first, axis, centre)

    def sphere(self, radius, slices, stacks, mat, centre=(0, 0, 0), scale=(1, 1, 1)):
        first = len(self.positions)
        grid = []
        for j in range(stacks + 1):
            phi = math.pi * j / stacks
            row = []
            for i in range(slices + 1):
                th = 2 * math.pi * i / slices
                n = (math.sin(phi) * math.cos(th), math.cos(phi), math.sin(phi) * math.sin(th))
                p = (n[0] * radius * scale[0], n[1] * radius * scale[1], n[2] * radius * scale[2])
                nn = (n[0] / scale[0], n[1] / scale[1], n[2] / scale[2])
                row.append(self.vertex(p, nn, (i / slices, j / stacks)))
            grid.append(row)
        for j in range(stacks):
            for i in range(slices):
                a, b = grid[j][i], grid[j][i + 1]
                c, d = grid[j + 1][i + 1], grid[j + 1][i]
                if j > 0:
                    self.triangle(a, b, c, mat)
                if j < stacks - 1:
                    self.triangle(a, c, d, mat)
        self._lay(first, "y", centre)

    def _lay(self, first, axis, centre):
        def lay(p):
            if axis == "x":
                return (p[1], -p[0], p[2])
            if axis == "z":
                return (p[0], p[2], p[1])
            return p
        for k in range(first, len(self.positions)):
            self.positions[k] = add(lay(self.positions[k]), centre)
            self.normals[k] = norm(lay(self.normals[k]))
        faces = self.faces
        self.faces = []
        for a, b, c, m in faces:
            self.triangle(a, b, c, m)

    def part(self, other):
        """Appends another builder's geometry, keeping its materials (matched by identity)."""
        remap = {}
        for i, m in enumerate(other.materials):
            if m in self.materials:
                remap[i] = self.materials.index(m)
            else:
                remap[i] = self.material(m)
        base = len(self.positions)
        self.positions += other.positions
        self.normals += other.normals
        self.uvs += other.uvs
        for a, b, c, m in other.faces:
            self.faces.append((a + base, b + base, c + base, remap[m]))


def fmt(x):
    s = "%.6f" % x
    if s == "-0.000000":
        s = "0.000000"
    return s


def write_mesh(mesh, indent="  "):
    i1, i2 = indent, indent + "  "
    out = [f"{i1}Mesh {mesh.name} {{\n", f"{i2}{len(mesh.positions)};\n"]
    rows = [f"{i2}{fmt(p[0])};{fmt(p[1])};{fmt(p[2])};" for p in mesh.positions]
    out.append(",\n".join(rows) + ";\n")
    out.append(f"{i2}{len(mesh.faces)};\n")
    rows = [f"{i2}3;{a},{b},{c};" for a, b, c, _ in mesh.faces]
    out.append(",\n".join(rows) + ";\n")

    out.append(f"{i2}MeshNormals {{\n{i2}  {len(mesh.normals)};\n")
    rows = [f"{i2}  {fmt(n[0])};{fmt(n[1])};{fmt(n[2])};" for n in mesh.normals]
    out.append(",\n".join(rows) + ";\n")
    out.append(f"{i2}  {len(mesh.faces)};\n")
    rows = [f"{i2}  3;{a},{b},{c};" for a, b, c, _ in mesh.faces]
    out.append(",\n".join(rows) + ";\n")
    out.append(f"{i2}}}\n")

    out.append(f"{i2}MeshTextureCoords {{\n{i2}  {len(mesh.uvs)};\n")
    rows = [f"{i2}  {fmt(u)};{fmt(v)};" for u, v in mesh.uvs]
    out.append(",\n".join(rows) + ";\n")
    out.append(f"{i2}}}\n")

    out.append(f"{i2}MeshMaterialList {{\n{i2}  {len(mesh.materials)};\n{i2}  {len(mesh.faces)};\n")
    rows = [f"{i2}  {m}" for _, _, _, m in mesh.faces]
    out.append(",\n".join(rows) + ";\n")
    for m in mesh.materials:
        d = m.diffuse
        out.append(f"{i2}  Material {{\n")
        out.append(f"{i2}    {fmt(d[0])};{fmt(d[1])};{fmt(d[2])};{fmt(d[3])};;\n")
        out.append(f"{i2}    {fmt(m.power)};\n")
        out.append(f"{i2}    {fmt(m.specular[0])};{fmt(m.specular[1])};{fmt(m.specular[2])};;\n")
        out.append(f"{i2}    {fmt(m.emissive[0])};{fmt(m.emissive[1])};{fmt(m.emissive[2])};;\n")
        if m.texture:
            out.append(f"{i2}    TextureFilename {{\n{i2}      \"{m.texture}\";\n{i2}    }}\n")
        out.append(f"{i2}  }}\n")
    out.append(f"{i2}}}\n")
    out.append(f"{i1}}}\n")
    return "".join(out)


def matrix_rows(t=(0, 0, 0)):
    return [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, t[0], t[1], t[2], 1]


class Frame:
    def __init__(self, name, translation=(0, 0, 0), mesh=None):
        self.name = name
        self.matrix = matrix_rows(translation)
        self.mesh = mesh
        self.children = []

    def child(self, frame):
        self.children.append(frame)
        return frame


def write_frame(frame, indent=""):
    i2 = indent + "  "
    out = [f"{indent}Frame {frame.name} {{\n", f"{i2}FrameTransformMatrix {{\n"]
    out.append(f"{i2}  " + ",".join(fmt(v) for v in frame.matrix) + ";;\n")
    out.append(f"{i2}}}\n")
    if frame.mesh:
        out.append(write_mesh(frame.mesh, i2))
    for c in frame.children:
        out.append(write_frame(c, i2))
    out.append(f"{indent}}}\n")
    return "".join(out)


def quaternion_key(axis, angle):
    """File form of a rotation key: w first, and the conjugate of the rotation wanted, since
    the loader conjugates the quaternion before it poses the frame."""
    s = math.sin(angle / 2)
    return (math.cos(angle / 2), -axis[0] * s, -axis[1] * s, -axis[2] * s)


def write_animation_set(name, animations):
    """animations: list of (frame name, [(tick, (w, x, y, z)), ...]) rotation keys."""
    out = [f"AnimationSet {name} {{\n"]
    for frame_name, keys in animations:
        out.append("  Animation {\n")
        out.append(f"    {{ {frame_name} }}\n")
        out.append("    AnimationKey {\n      0;\n")
        out.append(f"      {len(keys)};\n")
        rows = [f"      {t};4;" + ",".join(fmt(v) for v in q) + ";;" for t, q in keys]
        out.append(",\n".join(rows) + ";\n")
        out.append("    }\n")
        out.append("    AnimationOptions {\n      1;\n      0;\n    }\n")
        out.append("  }\n")
    out.append("}\n")
    return "".join(out)


def write_file(path, body, comment):
    with open(path, "w", newline="\n") as f:
        f.write(HEADER)
        f.write("\n// " + comment + "\n// Generated by tools/gen_models.py.\n\n")
        f.write(body)
