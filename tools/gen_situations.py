#!/usr/bin/env python3
"""Writes the situations of data/situations in the layout the program saves, computing the
free camera's look angles from the point it looks at.

Run from the repository root: python3 tools/gen_situations.py [folder]; without a folder it
writes data/situations.
"""

import math
import os
import sys
import textwrap

ROOT = (sys.argv[1] if len(sys.argv) > 1 else
        os.path.join(os.path.dirname(__file__), "..", "data", "situations"))

# Height of each robot's first part above the ground: a robot is placed by that part.
LIFT = {"cart.cfg": 0.42, "car.cfg": 0.52, "arm.cfg": 0.16, "copter.cfg": 0.14,
        "turret.cfg": 0.21, "rocket_cart.cfg": 0.42, "car": 0.52}


def f(v):
    return "%4.2f" % v


def obj(name, pos, scale=(1, 1, 1), ypr=(0, 0, 0), bump=0.0, reflect=0.0, fixed=False):
    yaw, pitch, roll = ypr
    fields = [name + ("f" if fixed else "")] + [f(v) for v in pos] + [f(v) for v in scale]
    fields += [f(pitch), f(yaw), f(roll), f(bump), f(reflect)]
    return "\t".join(fields)


def robot(name, x, z, yaw=0.0, program=None):
    line = "[robot]\t%s\t%s\t%s\t%s\t%s\t%s\t%s" % (name, f(x), f(LIFT[name]), f(z), f(0),
                                                   f(yaw), f(0))
    return [line, "[program]\t%s" % program if program else "", ""]


# What every description says about the keys: F5 runs and stops all robots at once.
KEYS = "Press F5 to run every robot's program and F5 again to stop them all."

# The Load Situation screen shows a description line by line in a text view about ninety
# columns wide and cuts longer lines, so each description is wrapped a little inside that.
DESCRIPTION_COLUMNS = 84


def camera(mode, eye=(10, 8, -12), at=(0, 0, 0), index=0):
    """The free camera at eye, turned to look at the point at."""
    d = [at[i] - eye[i] for i in range(3)]
    pitch = math.atan2(d[1], math.hypot(d[0], d[2]))
    yaw = -math.atan2(d[0], d[2])
    return "[camera]\t%s\t%s\t%s\t%s\t%s\t%s\t%d" % (mode, f(eye[0]), f(eye[1]), f(eye[2]),
                                                     f(pitch), f(yaw), index)


def chase_camera(index=0, pitch=0.5, yaw=0.0):
    """The camera chasing robot index: pitch lifts it above the robot's view node (positive
    looks down on the robot), yaw swings it round; the chase keeps its own distance."""
    return "[camera]\tchase\t%s\t%s\t%s\t%s\t%s\t%d" % (f(0), f(3), f(-6), f(pitch), f(yaw),
                                                            index)


def write(name, objects, robots, cam, description, script=None):
    lines = ["", "// static objects", "//",
             "// name\tdx\tdy\tdz\tsx\tsy\tsz\talfa\tbeta\tgama\tbump\treflect",
             "// ----\t--\t--\t--\t--\t--\t--\t----\t----\t----\t----\t-------", ""]
    lines += objects
    lines += ["", "// other objects", "//", "// robot - robot name, x, y, z, alfa, beta",
              "// program - program name", "// camera - mode, x, y, z, alfa, beta",
              "// mode - pilot, chase, free", "// light - r, g, b, alfa, beta", "//", ""]
    for r in robots:
        lines += r
    if script:
        lines.append("[script]\t%s" % script)
    lines.append(cam)
    lines.append("@")
    lines += textwrap.wrap(" ".join(description.split()), DESCRIPTION_COLUMNS,
                           break_long_words=False, break_on_hyphens=False)
    with open(os.path.join(ROOT, name), "w", newline="\n") as out:
        out.write("\n".join(lines) + "\n")


# Crates that stand on or beside one another are placed this far apart: touching faces with no
# load between them give the contact solver a degenerate start.
GAP = 0.02


def crate(x, z, size=1.0, y=None, yaw=0.0):
    return obj("box_crate.x", (x, size / 2 if y is None else y, z), (size, size, size),
               (yaw, 0, 0), bump=0.2)


def main():
    os.makedirs(ROOT, exist_ok=True)

    write("+default.txt", [
        crate(-3.0, 4.0), crate(-3.2, 5.2, 0.6, yaw=0.4), crate(-2.8, 4.1, 0.5, 1.25 + GAP),
        obj("sphere_ball.x", (1.0, 0.3, 3.0), reflect=0.3),
        obj("box_transp.x", (-5.0, 0.5, -1.0), reflect=0.35),
        obj("ramp.x", (3.0, 0.0, 9.0), (2.0, 0.6, 1.0), fixed=True),
        obj("wall.x", (-4.0, 0.0, 10.0), fixed=True),
        obj("wall.x", (-6.0, 0.0, 7.0), ypr=(1.5708, 0, 0), fixed=True),
        # The cones mark the foot of the ramp, outside the car's slalom.
        obj("scenery\\cone.x", (-0.5, 0.0, 6.0), fixed=True),
        obj("scenery\\cone.x", (6.5, 0.0, 6.0), fixed=True),
        obj("scenery\\tree.x", (-8.0, 0.0, 12.0), (1.4, 1.4, 1.4), fixed=True),
        obj("scenery\\tree.x", (9.0, 0.0, 14.0), fixed=True),
    ], [robot("cart.cfg", -1.5, 0.0, 0.0, "cart.txt"),
        robot("car.cfg", 3.0, -2.0, 0.0, "car.txt")],
        camera("free", (9, 6, -10), (0, 0, 3)),
        """
The first scene: the cart and the car with a few crates, a ball, a ramp and walls.
%s The car drives its slalom over the ramp; the cart
drives off and turns away from whatever its sensor sees. Tab lets the camera chase
the next robot.
""" % KEYS)

    objects = []
    for k, z in enumerate((12.0, 32.0, 52.0)):
        objects.append(obj("ramp.x", (0.0, 0.0, z), (2.0, 0.6 + 0.2 * k, 1.0), fixed=True))
        objects.append(obj("scenery\\cone.x", (-3.5, 0.0, z), fixed=True))
        objects.append(obj("scenery\\cone.x", (3.5, 0.0, z), fixed=True))
    step = 1.0 + GAP
    for k in range(3):
        objects.append(crate((k - 1) * step, 78.0))
    objects += [crate(-0.5 * step, 78.0, y=0.5 + step), crate(0.5 * step, 78.0, y=0.5 + step),
                crate(0.0, 78.0, y=0.5 + 2 * step)]
    write("ramp.txt", objects, [robot("car.cfg", 0.0, 0.0, 0.0, "car.txt")],
          chase_camera(0, 0.5, -0.3),
          """
The ramp course: three ramps, each a little higher, and a stack of crates at the end.
%s The car drives the course with its slalom program
and stops past the last ramp; the camera follows it.
""" % KEYS)

    objects = []
    # Both rows of walls run the whole side, so that the corners are closed.
    for x in (-10.0, 10.0):
        for z in (-8.0, -4.0, 0.0, 4.0, 8.0):
            objects.append(obj("wall.x", (x, 0.0, z), ypr=(1.5708, 0, 0), fixed=True))
    for z in (-10.0, 10.0):
        for x in (-8.0, -4.0, 0.0, 4.0, 8.0):
            objects.append(obj("wall.x", (x, 0.0, z), fixed=True))
    for x, z in ((-4.0, -3.0), (3.0, -5.0), (5.0, 3.0), (-2.0, 5.0), (0.0, 0.5)):
        objects.append(obj("axis_y.x", (x, 0.75, z), (6.0, 1.5, 6.0), reflect=0.8, fixed=True))
    for x, z in ((-6.0, 0.0), (6.5, -1.0), (2.0, 7.0)):
        objects.append(obj("scenery\\cone.x", (x, 0.0, z), fixed=True))
    objects += [crate(-6.0, -6.0), crate(7.0, 6.0, 0.8), crate(-7.0, 7.0, 0.6)]
    objects.append(obj("sphere_ball.x", (3.0, 0.3, 1.0), reflect=0.3))
    write("obstacles.txt", objects, [robot("cart.cfg", 0.0, -7.0, 0.0, "cart.txt")],
          camera("free", (0, 16, -18), (0, 0, 0)),
          """
The obstacle course: a walled yard with pillars, cones and crates.
%s The cart drives about the yard and turns away from
whatever its distance sensor sees.
""" % KEYS)

    write("pickup.txt", [
        crate(0.0, 2.0, 0.5),
        obj("box.x", (-2.0, 0.01, 0.2), (1.0, 0.02, 1.0), fixed=True),
        obj("scenery\\cone.x", (-3.0, 0.0, 1.2), fixed=True),
    ], [robot("arm.cfg", 0.0, 0.0, 0.0, "arm.txt")],
        camera("free", (4, 3.5, -3), (-0.5, 0.8, 0.8)),
        """
The arm picks up a crate: it lowers its magnet over the crate, grabs it, turns and
sets it down on the pad beside it, then turns back. %s
""" % KEYS)

    write("battle.txt", [
        crate(3.0, 2.0), crate(-3.0, -2.5, 0.8), crate(-4.0, 4.0),
        obj("wall.x", (0.0, 0.0, 7.0), fixed=True),
    ], [robot("turret.cfg", 0.0, 0.0, 0.0, "turret.txt"),
        robot("cart.cfg", 0.0, 9.2, 1.5708, "cart_patrol.txt")],
        camera("free", (-7, 7, -9), (1, 0, 4)),
        """
The turret guards its yard: it turns toward the nearest robot and fires when its
gun is in line. %s The cart patrols behind the wall;
the laser burns the wall away in three seconds, and then the cart.
""" % KEYS)

    write("flight.txt", [
        obj("box.x", (0.0, 0.01, 0.0), (3.0, 0.02, 3.0), fixed=True),
        crate(5.0, 3.0), crate(-5.0, 4.0, 0.7),
        obj("scenery\\tree.x", (8.0, 0.0, 8.0), (1.5, 1.5, 1.5), fixed=True),
    ], [robot("copter.cfg", 0.0, 0.0, 0.0, "copter.txt")],
        camera("free", (7, 4, -9), (0, 2.5, 0)),
        """
The copter takes off from its pad, hovers five metres up for forty seconds, held
level by its two propellers, and lands on the pad again. %s
""" % KEYS)

    objects = [obj("scenery\\cone.x", (x, 0.0, z), fixed=True)
               for z in (6.0, 12.0, 18.0, 24.0, 30.0) for x in (-2.0, 2.0)]
    write("rocket.txt", objects, [robot("rocket_cart.cfg", 0.0, 0.0, 0.0, "rocket_cart.txt")],
          camera("free", (7, 4, -7), (0, 0, 6)),
          """
The rocket cart: the cart with a booster on its back, a robot made of two components.
%s After a countdown it drives off between the cones
and lights its rocket.
""" % KEYS)

    write("tutorial.txt", [crate(4.0, 5.0), crate(-4.0, 6.0, 0.7)], [],
          camera("free", (5, 4, -7), (0, 0, 0)),
          """
The tutorial: a guided tour that loads a robot, gives it a program and runs it.
%s
""" % KEYS, script="tutorial.txt")


if __name__ == "__main__":
    main()
