#!/usr/bin/env python3
"""Writes the models of data/parts and the bird of data/graphics as .x text files.

Run from the repository root: python3 tools/gen_models.py
Base names follow the physics shape rules (box, sphere, cylinder, capsule, wheel, the axis
forms; anything else is a triangle mesh) and the component rules (anim, assembly, wing,
prop with left and right, rocket).
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from xmodel import (Frame, Material, Mesh, add, quaternion_key, rot_x, rot_y, rot_z,
                    write_animation_set, write_file, write_frame, write_mesh)

ROOT = os.path.join(os.path.dirname(__file__), "..", "data")
PARTS = os.path.join(ROOT, "parts")
SCENERY = os.path.join(PARTS, "scenery")
GRAPHICS = os.path.join(ROOT, "graphics")

METAL = Material((0.85, 0.85, 0.88), 30, (0.6, 0.6, 0.6), texture="metal.jpg")
DARK = Material((0.18, 0.18, 0.2), 10, (0.2, 0.2, 0.2))
GREY = Material((0.55, 0.56, 0.6), 25, (0.5, 0.5, 0.5))
CHROME = Material((0.9, 0.9, 0.95), 60, (1.0, 1.0, 1.0))
RED_GLOW = Material((1.0, 0.15, 0.1), 40, (1, 1, 1), (0.8, 0.1, 0.05))
TYRE = Material((0.9, 0.9, 0.9), 5, (0.1, 0.1, 0.1), texture="tyre.jpg")


def single(path, mesh, comment, translation=(0, 0, 0)):
    frame = Frame(mesh.name + "_frame", translation, mesh)
    write_file(path, write_frame(frame), comment)


def box_model(name, size, mat, uv_scale=(1, 1)):
    m = Mesh(name)
    m.material(mat)
    m.box(size, mat=0, uv_scale=uv_scale)
    return m


def cylinder_mesh(name, radius, length, axis, side, caps, segments=24):
    m = Mesh(name)
    s = m.material(side)
    c = m.material(caps) if caps is not side else s
    m.lathe([(radius, -length / 2), (radius, length / 2)], segments, s, (c, c), axis=axis)
    return m


def wheel(name, hub):
    # Tread along the x axis: diameter 0.7, width 0.2; rims and hub caps on the sides.
    m = Mesh(name)
    tread = m.material(TYRE)
    rim = m.material(hub)
    m.lathe([(0.35, -0.1), (0.35, 0.1)], 32, tread, (None, None), axis="x", u_repeat=4)
    # Profiles run from the axis outward at the bottom and inward at the top, so that the
    # lathe's normals face out.
    m.lathe([(0.0, -0.12), (0.2, -0.12), (0.22, -0.1), (0.35, -0.1)], 32, rim, axis="x")
    m.lathe([(0.35, 0.1), (0.22, 0.1), (0.2, 0.12), (0.0, 0.12)], 32, rim, axis="x")
    return m


def propeller(name, twist):
    m = Mesh(name)
    blade = m.material(Material((0.92, 0.9, 0.8), 30, (0.6, 0.6, 0.6)))
    hub = m.material(GREY)
    m.lathe([(0.06, -0.04), (0.06, 0.04)], 16, hub, (hub, hub))
    for side in (-1, 1):
        b = Mesh("blade")
        b.material(m.materials[blade])
        b.box((0.55, 0.015, 0.14), centre=(0, 0, 0))
        angle = twist * side
        b.transform(lambda p: rot_x(p, angle))
        b.translate((side * 0.33, 0, 0))
        m.part(b)
    return m


def rocket():
    m = Mesh("rocket")
    white = m.material(Material((0.95, 0.95, 0.95), 40, (0.7, 0.7, 0.7)))
    red = m.material(Material((0.85, 0.12, 0.1), 40, (0.7, 0.7, 0.7)))
    m.lathe([(0.12, -0.35), (0.12, 0.3)], 24, white, (None, None))
    m.lathe([(0.12, 0.3), (0.08, 0.4), (0.0, 0.5)], 24, red)
    m.lathe([(0.0, -0.35), (0.07, -0.35), (0.1, -0.45)], 24, m.material(DARK))
    for k in range(3):
        fin = Mesh("fin")
        fin.material(m.materials[red])
        fin.box((0.02, 0.22, 0.14), centre=(0, -0.26, 0.18))
        a = 2 * math.pi * k / 3
        fin.transform(lambda p: rot_y(p, a))
        m.part(fin)
    return m


def sensor():
    m = Mesh("sensor")
    body = m.material(DARK)
    lens = m.material(RED_GLOW)
    m.box((0.24, 0.16, 0.1), mat=body)
    m.lathe([(0.045, 0.05), (0.045, 0.08)], 16, lens, (None, lens), axis="z")
    return m


def laser():
    m = Mesh("laser")
    housing = m.material(Material((0.3, 0.32, 0.35), 30, (0.6, 0.6, 0.6), texture="metal.jpg"))
    barrel = m.material(CHROME)
    tip = m.material(RED_GLOW)
    m.box((0.16, 0.16, 0.25), centre=(0, 0, -0.175), mat=housing)
    m.lathe([(0.045, -0.05), (0.045, 0.27)], 16, barrel, (None, None), axis="z")
    m.lathe([(0.045, 0.27), (0.045, 0.3)], 16, tip, (None, tip), axis="z")
    return m


def magnet():
    m = Mesh("magnet")
    red = m.material(Material((0.8, 0.1, 0.1), 30, (0.5, 0.5, 0.5)))
    face = m.material(GREY)
    m.lathe([(0.2, -0.04), (0.2, 0.04)], 32, red, (face, red))
    m.lathe([(0.04, 0.04), (0.04, 0.1)], 12, face, (None, face))
    return m


def capsule():
    m = Mesh("capsule")
    mat = m.material(Material((0.3, 0.75, 0.35), 30, (0.5, 0.5, 0.5)))
    profile = [(0.0, -0.75)]
    for k in range(1, 7):
        a = math.pi / 2 * k / 6
        profile.append((0.25 * math.sin(a), -0.5 - 0.25 * math.cos(a)))
    for k in range(0, 7):
        a = math.pi / 2 * k / 6
        profile.append((0.25 * math.cos(a), 0.5 + 0.25 * math.sin(a)))
    m.lathe(profile, 20, mat, axis="z")
    return m


def cabin():
    m = Mesh("cabin")
    body = m.material(Material((0.2, 0.35, 0.75), 40, (0.6, 0.6, 0.6), texture="paint.jpg"))
    glass = m.material(Material((0.15, 0.2, 0.25, 0.6), 80, (1, 1, 1)))
    m.box((0.8, 0.06, 0.9), centre=(0, 0.27, -0.05), mat=body)
    for x in (-0.37, 0.37):
        m.box((0.06, 0.24, 0.8), centre=(x, 0.12, -0.05), mat=glass)
    m.box((0.68, 0.24, 0.04), centre=(0, 0.12, 0.38), mat=glass)
    m.box((0.68, 0.24, 0.04), centre=(0, 0.12, -0.48), mat=glass)
    return m


def ramp():
    m = Mesh("ramp")
    mat = m.material(Material((0.9, 0.9, 0.85), 10, (0.2, 0.2, 0.2), texture="concrete.jpg"))
    w, h, l = 1.5, 1.0, 2.5
    # Slope rising toward +z; bottom at y = 0.
    a, b = (-w, 0, -l), (w, 0, -l)
    c, d = (w, h, l), (-w, h, l)
    e, f = (w, 0, l), (-w, 0, l)
    slope_n = (0, 2 * l, -h)
    q = [m.vertex(a, slope_n, (0, 3)), m.vertex(b, slope_n, (2, 3)),
         m.vertex(c, slope_n, (2, 0)), m.vertex(d, slope_n, (0, 0))]
    m.quad(*q, mat)
    q = [m.vertex(f, (0, 0, 1), (0, 0.6)), m.vertex(e, (0, 0, 1), (2, 0.6)),
         m.vertex(c, (0, 0, 1), (2, 0)), m.vertex(d, (0, 0, 1), (0, 0))]
    m.quad(*q, mat)
    q = [m.vertex(a, (0, -1, 0), (0, 0)), m.vertex(b, (0, -1, 0), (2, 0)),
         m.vertex(e, (0, -1, 0), (2, 3)), m.vertex(f, (0, -1, 0), (0, 3))]
    m.quad(*q, mat)
    for x, n in ((w, (1, 0, 0)), (-w, (-1, 0, 0))):
        t = [m.vertex((x, 0, -l), n, (0, 0.6)), m.vertex((x, 0, l), n, (3, 0.6)),
             m.vertex((x, h, l), n, (3, 0))]
        m.triangle(*t, mat)
    return m


def wall():
    m = Mesh("wall")
    mat = m.material(Material((0.9, 0.85, 0.8), 8, (0.1, 0.1, 0.1), texture="bricks.jpg"))
    m.box((4.0, 1.2, 0.3), centre=(0, 0.6, 0), mat=mat, uv_scale=(2.0, 1.0))
    return m


def cone():
    m = Mesh("cone")
    mat = m.material(Material((1, 1, 1), 20, (0.4, 0.4, 0.4), texture="cone.jpg"))
    base = m.material(Material((0.95, 0.35, 0.05), 10, (0.2, 0.2, 0.2)))
    m.box((0.4, 0.04, 0.4), centre=(0, 0.02, 0), mat=base)
    m.lathe([(0.16, 0.04), (0.03, 0.6)], 20, mat, (None, mat))
    return m


def tree():
    m = Mesh("tree")
    bark = m.material(Material((0.9, 0.9, 0.9), 5, (0.05, 0.05, 0.05), texture="bark.jpg"))
    leaves = m.material(Material((0.9, 1.0, 0.9), 5, (0.05, 0.05, 0.05), texture="leaves.jpg"))
    m.lathe([(0.14, 0.0), (0.1, 1.4)], 12, bark, (None, None), u_repeat=2)
    m.lathe([(0.0, 0.8), (0.85, 0.8), (0.0, 2.1)], 16, leaves, u_repeat=3)
    m.lathe([(0.0, 1.5), (0.6, 1.5), (0.0, 2.7)], 16, leaves, u_repeat=3)
    return m


def radar():
    """Animated part: a dish on a mast that turns once around every 60 ticks."""
    mast = Mesh("mast")
    mast.material(GREY)
    mast.lathe([(0.03, 0.0), (0.03, 0.3)], 12, 0, (0, 0))
    dish = Mesh("dish")
    plate = dish.material(Material((0.85, 0.85, 0.85), 40, (0.8, 0.8, 0.8)))
    feed = dish.material(RED_GLOW)
    dish.lathe([(0.2, 0.05), (0.12, 0.0), (0.0, -0.02)], 20, plate, axis="z")
    back = Mesh("back")
    back.material(dish.materials[plate])
    back.lathe([(0.0, -0.025), (0.12, -0.005), (0.2, 0.05)], 20, 0, axis="z")
    dish.part(back)
    dish.lathe([(0.015, 0.0), (0.015, 0.14)], 8, feed, (None, feed), axis="z")
    dish.transform(lambda p: rot_x(p, -0.35))
    dish.translate((0, 0.05, 0))
    root = Frame("radar", (0, 0, 0), mast)
    root.child(Frame("dish", (0, 0.3, 0), dish))
    keys = [(t, quaternion_key((0, 1, 0), 2 * math.pi * t / 60)) for t in (0, 15, 30, 45, 60)]
    return write_frame(root) + "\n" + write_animation_set("scan", [("dish", keys)])


def turret_assembly():
    """Assembly: base, turning column and head, each becoming a part with its own body."""
    olive = Material((0.55, 0.6, 0.4), 25, (0.4, 0.4, 0.4), texture="metal.jpg")
    base = box_model("box_base", (1.2, 0.4, 1.2), olive)
    column = cylinder_mesh("axis_y", 0.15, 0.5, "y", GREY, GREY)
    head = Mesh("box_head")
    h = head.material(olive)
    head.box((0.6, 0.35, 0.6), mat=h)
    head.box((0.3, 0.06, 0.04), centre=(0, 0.08, 0.31), mat=head.material(DARK))
    # Three frames side by side, each placed in component coordinates: every frame becomes one
    # part, and no part carries another's box.
    frames = [Frame("base", (0, 0.2, 0), base), Frame("column", (0, 0.65, 0), column),
              Frame("head", (0, 1.05, 0), head)]
    return "\n".join(write_frame(f) for f in frames)


def bird():
    """The bird of the sky: a body and two wings that flap every 20 ticks."""
    feather = Material((0.35, 0.3, 0.28), 10, (0.1, 0.1, 0.1))
    body = Mesh("body")
    b = body.material(feather)
    body.sphere(1.0, 12, 8, b, scale=(0.1, 0.09, 0.3))
    head = Mesh("head")
    head.material(feather)
    head.sphere(0.08, 10, 6, 0)
    head.translate((0, 0.05, 0.3))
    body.part(head)
    beak = Mesh("beak")
    beak.material(Material((0.9, 0.65, 0.1), 20, (0.3, 0.3, 0.3)))
    beak.lathe([(0.03, 0.0), (0.0, 0.1)], 8, 0, (0, None), axis="z")
    beak.translate((0, 0.04, 0.36))
    body.part(beak)
    tail = Mesh("tail")
    tail.material(feather)
    tail.box((0.18, 0.015, 0.15), centre=(0, 0, -0.35))
    body.part(tail)

    def wing(name, side):
        w = Mesh(name)
        mat = w.material(feather)
        # A tapered plate with a top and a bottom face, from the shoulder outward.
        tips = [(0.0, 0.12), (0.0, -0.1), (0.6, -0.05), (0.65, 0.02)]
        top = [w.vertex((side * x, 0.008, z), (0, 1, 0), (x, z)) for x, z in tips]
        bottom = [w.vertex((side * x, -0.008, z), (0, -1, 0), (x, z)) for x, z in tips]
        w.quad(*top, mat)
        w.quad(*bottom, mat)
        return w

    root = Frame("bird", (0, 0, 0), body)
    root.child(Frame("wing_l", (-0.07, 0.03, 0), wing("wing_l", -1)))
    root.child(Frame("wing_r", (0.07, 0.03, 0), wing("wing_r", 1)))
    up, down = 0.6, -0.45
    left = [(0, quaternion_key((0, 0, 1), -up)), (10, quaternion_key((0, 0, 1), -down)),
            (20, quaternion_key((0, 0, 1), -up))]
    right = [(0, quaternion_key((0, 0, 1), up)), (10, quaternion_key((0, 0, 1), down)),
             (20, quaternion_key((0, 0, 1), up))]
    return write_frame(root) + "\n" + write_animation_set("flap", [("wing_l", left),
                                                                 ("wing_r", right)])


def main():
    os.makedirs(PARTS, exist_ok=True)
    os.makedirs(SCENERY, exist_ok=True)
    os.makedirs(GRAPHICS, exist_ok=True)
    p = lambda name: os.path.join(PARTS, name)

    single(p("box.x"), box_model("box", (1, 1, 1), METAL), "Unit cube, brushed metal.")
    single(p("box_chassis.x"), box_model(
        "box_chassis", (1.0, 0.3, 1.8),
        Material((0.25, 0.4, 0.85), 40, (0.7, 0.7, 0.7), texture="paint.jpg")),
        "Car chassis, 1.0 x 0.3 x 1.8.")
    single(p("box_crate.x"), box_model(
        "box_crate", (1, 1, 1), Material((0.95, 0.9, 0.8), 5, (0.1, 0.1, 0.1),
                                         texture="crate.jpg")), "Wooden crate, unit cube.")
    single(p("box_transp.x"), box_model(
        "box_transp", (1, 1, 1), Material((0.6, 0.85, 1.0, 0.35), 80, (1, 1, 1),
                                          texture="grid#.jpg")), "Glass block, translucent.")
    single(p("box_wing.x"), box_model(
        "box_wing", (1.0, 0.05, 1.0), Material((0.9, 0.9, 0.92), 40, (0.6, 0.6, 0.6))),
        "Wing plate, scaled to its span and chord by the component.")
    single(p("sensor.x"), sensor(), "Distance sensor: looks along +z.")
    sphere = Mesh("sphere")
    sphere.material(Material((0.92, 0.92, 0.9), 40, (0.6, 0.6, 0.6)))
    sphere.sphere(0.5, 24, 16, 0)
    single(p("sphere.x"), sphere, "Sphere of diameter 1.")
    ball = Mesh("sphere_ball")
    ball.material(Material((1, 1, 1), 40, (0.6, 0.6, 0.6), texture="ball.jpg"))
    ball.sphere(0.3, 24, 16, 0)
    single(p("sphere_ball.x"), ball, "Ball of diameter 0.6.")
    single(p("cylinder.x"), cylinder_mesh(
        "cylinder", 0.5, 1.0, "z", Material((0.95, 0.55, 0.15), 30, (0.5, 0.5, 0.5)),
        Material((0.8, 0.45, 0.1), 30, (0.5, 0.5, 0.5))), "Cylinder along z, diameter 1.")
    single(p("capsule.x"), capsule(), "Capsule along z, radius 0.25.")
    single(p("wheel.x"), wheel("wheel", GREY), "Wheel turning about x, diameter 0.7.")
    single(p("wheel_chrome.x"), wheel("wheel_chrome", CHROME), "Wheel with chrome rims.")
    rod = Material((0.8, 0.8, 0.82), 60, (0.9, 0.9, 0.9))
    single(p("axis.x"), cylinder_mesh("axis", 0.05, 0.6, "x", rod, rod), "Axle along x.")
    single(p("axis_x.x"), cylinder_mesh("axis_x", 0.05, 1.0, "x", rod, rod), "Rod along x.")
    single(p("axis_y.x"), cylinder_mesh("axis_y", 0.05, 1.0, "y", rod, rod), "Rod along y.")
    single(p("axis_z.x"), cylinder_mesh("axis_z", 0.05, 1.0, "z", rod, rod), "Rod along z.")
    single(p("magnet.x"), magnet(), "Magnet disc, face down.")
    single(p("laser.x"), laser(), "Laser gun firing along +z.")
    single(p("prop_left.x"), propeller("prop_left", 0.3), "Propeller, turns left.")
    single(p("prop_right.x"), propeller("prop_right", -0.3), "Propeller, turns right.")
    single(p("rocket.x"), rocket(), "Rocket pushing along its +y axis.")
    single(p("cabin.x"), cabin(), "Car cabin, carried as a dummy.")
    single(p("ramp.x"), ramp(), "Ramp rising toward +z, bottom at 0.")
    single(p("wall.x"), wall(), "Brick wall, bottom at 0.")
    write_file(p("anim_radar.x"), radar(), "Radar dish turning on its mast (animated).")
    write_file(p("turret_assembly.x"), turret_assembly(),
               "Turret assembly: base, column and head.")
    single(os.path.join(SCENERY, "cone.x"), cone(), "Traffic cone, bottom at 0.")
    single(os.path.join(SCENERY, "tree.x"), tree(), "Fir tree, bottom at 0.")
    write_file(os.path.join(GRAPHICS, "animal.x"), bird(), "Bird with flapping wings.")


if __name__ == "__main__":
    main()
