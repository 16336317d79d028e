#!/usr/bin/env python3
"""Sketches the voxel models of data/models/ from simple shapes (boxes, ellipsoids,
cylinders) and writes them as .vox.txt files. The text files are what the game reads;
this script is where most of them were first drawn. Re-running it overwrites the
models it knows, so a model edited by hand should be taken out of MODELS below.

    python3 tools/voxel-preview/sketch_models.py [data/models] [name ...]

Coordinates are in voxels: x to the model's right, y up, z forward (its face). The
pivot is at (0, 0, 0); a voxel (i, j, k) spans [i, i+1) on each axis, so shapes
centred on x = 0 are symmetric when their width is even.
"""
import math
import os
import sys

ACTOR = 0.125  # animals, enemies and collectables: one voxel size so they match
SCENERY = 0.2  # trees, rocks, houses
SINK = 3       # scenery voxels below the pivot (0.6 units): objects stand 1.6 over a
               # block's centre while block tops are at 1.0-1.3, so their base reaches
               # the lowest top and sinks into higher ones instead of floating


class Model:
    def __init__(self, voxel, comment=""):
        self.voxel = voxel
        self.comment = comment
        self.palette = {}  # key -> (hex, name)
        self.cells = {}
        self.pivot = (0, 0, 0)  # in voxel space; it becomes the model's (0, 0, 0)

    def color(self, key, hexcolor, name=""):
        self.palette[key] = (hexcolor, name)
        return key

    def set(self, x, y, z, key):
        if key is None or key == '.':
            self.cells.pop((x, y, z), None)
        else:
            self.cells[(x, y, z)] = key

    def get(self, x, y, z):
        return self.cells.get((x, y, z))

    # Every voxel whose centre lies in the box [x0, x1) x [y0, y1) x [z0, z1).
    def box(self, x0, x1, y0, y1, z0, z1, key, only_empty=False):
        for x in range(math.floor(x0), math.ceil(x1)):
            for y in range(math.floor(y0), math.ceil(y1)):
                for z in range(math.floor(z0), math.ceil(z1)):
                    if x0 <= x + 0.5 < x1 and y0 <= y + 0.5 < y1 and z0 <= z + 0.5 < z1:
                        if not only_empty or (x, y, z) not in self.cells:
                            self.set(x, y, z, key)

    # A box given by its centre and size.
    def cbox(self, cx, cy, cz, sx, sy, sz, key, only_empty=False):
        self.box(cx - sx / 2, cx + sx / 2, cy - sy / 2, cy + sy / 2, cz - sz / 2, cz + sz / 2, key, only_empty)

    def ellipsoid(self, cx, cy, cz, rx, ry, rz, key, only_empty=False, where=None):
        for x in range(math.floor(cx - rx) - 1, math.ceil(cx + rx) + 1):
            for y in range(math.floor(cy - ry) - 1, math.ceil(cy + ry) + 1):
                for z in range(math.floor(cz - rz) - 1, math.ceil(cz + rz) + 1):
                    dx, dy, dz = (x + 0.5 - cx) / rx, (y + 0.5 - cy) / ry, (z + 0.5 - cz) / rz
                    if dx * dx + dy * dy + dz * dz <= 1.0 and (where is None or where(x, y, z)):
                        if not only_empty or (x, y, z) not in self.cells:
                            self.set(x, y, z, key)

    # An upright cylinder (or cone when r1 differs from r0) from y0 to y1.
    def cylinder(self, cx, cz, y0, y1, r0, r1=None, key='a', only_empty=False):
        r1 = r0 if r1 is None else r1
        for y in range(math.floor(y0), math.ceil(y1)):
            t = (y + 0.5 - y0) / max(y1 - y0, 1e-6)
            r = r0 + (r1 - r0) * t
            for x in range(math.floor(cx - r) - 1, math.ceil(cx + r) + 1):
                for z in range(math.floor(cz - r) - 1, math.ceil(cz + r) + 1):
                    if (x + 0.5 - cx) ** 2 + (z + 0.5 - cz) ** 2 <= r * r:
                        if not only_empty or (x, y, z) not in self.cells:
                            self.set(x, y, z, key)

    # Recolours filled voxels for which pred(x, y, z, key) holds.
    def paint(self, pred, key):
        for p, k in list(self.cells.items()):
            if pred(p[0], p[1], p[2], k):
                self.cells[p] = key

    # Takes out layer y and moves everything above it down one: shortens legs or necks.
    def squash(self, *layers):
        for y0 in sorted(layers, reverse=True):
            self.cells = {(x, y - (1 if y > y0 else 0), z): k for (x, y, z), k in self.cells.items() if y != y0}

    def mirror_x(self):
        for (x, y, z), k in list(self.cells.items()):
            self.cells[(-1 - x, y, z)] = k

    def text(self):
        xs = [p[0] for p in self.cells]
        ys = [p[1] for p in self.cells]
        zs = [p[2] for p in self.cells]
        x0, x1, y0, y1, z0, z1 = min(xs), max(xs), min(ys), max(ys), min(zs), max(zs)
        out = []
        for line in self.comment.strip().splitlines():
            out.append("# " + line if line else "#")
        size = self.voxel if isinstance(self.voxel, (int, float)) else None
        out.append("voxel " + (f"{size:g}" if size is not None else " ".join(f"{v:g}" for v in self.voxel)))
        ox, oy, oz = self.pivot[0] - x0, self.pivot[1] - y0, self.pivot[2] - z0
        out.append(f"origin {ox:g} {oy:g} {oz:g}")
        used = set(self.cells.values())
        for key, (hexcolor, name) in self.palette.items():
            if key in used:
                out.append(f"palette {key} {hexcolor}" + (f" {name}" if name else ""))
        layers = []
        for y in range(y0, y1 + 1):
            rows = []
            for z in range(z1, z0 - 1, -1):  # the first row is the front
                rows.append("".join(self.cells.get((x, y, z), '.') for x in range(x0, x1 + 1)))
            layers.append(rows)
        i = 0
        while i < len(layers):
            n = 1
            while i + n < len(layers) and layers[i + n] == layers[i]:
                n += 1
            out.append("layer" + (f" x{n}" if n > 1 else ""))
            out.extend(layers[i])
            i += n
        return "\n".join(out) + "\n"


# ---------------------------------------------------------------- creatures

def eyes(m, x, y, z, key='k', white='w', gap=None):
    """Two eyes on the front face at height y, x = half the distance between them."""
    m.set(x, y, z, key)
    m.set(-1 - x, y, z, key)
    if white:
        m.set(x, y + 1, z, white)
        m.set(-1 - x, y + 1, z, white)


def quadruped(m, body, legs, w=8, length=10, leg_h=3, body_h=5, z0=-5, leg_w=2):
    """Four legs and a box body; returns the top of the body."""
    top = leg_h + body_h
    m.box(-w / 2, w / 2, leg_h, top, z0, z0 + length, body)
    for sx in (-1, 1):
        for lz in (z0 + 1, z0 + length - 1 - leg_w):
            x = w / 2 - 1 - leg_w if sx > 0 else -w / 2 + 1
            m.box(x, x + leg_w, 0, leg_h, lz, lz + leg_w, legs)
    return top


def head(m, key, w, h, d, y0, z0):
    m.box(-w / 2, w / 2, y0, y0 + h, z0, z0 + d, key)


def squirrel():
    m = Model(ACTOR, "Squirrel: the Forest's animal. The big tail curls up over its back, so\n"
                     "it reads from above as a squirrel.")
    fur, belly, dark, tail = m.color('o', '#c8692e', 'fur'), m.color('c', '#f4d7b0', 'cream'), \
        m.color('d', '#7a3d17', 'dark fur'), m.color('t', '#e08040', 'tail')
    m.color('k', '#1d1d1d', 'eye'), m.color('w', '#ffffff', 'eye shine'), m.color('n', '#4a2a1a', 'nose')
    quadruped(m, fur, dark, w=6, length=7, leg_h=2, body_h=5, z0=-3)
    m.box(-2, 2, 2, 6, 4, 5, belly)  # chest
    head(m, fur, 6, 5, 5, 6, 1)
    m.box(-1, 1, 7, 9, 6, 7, belly)  # muzzle
    m.set(0, 8, 6, 'n'), m.set(-1, 8, 6, 'n')
    eyes(m, 2, 9, 5)
    for sx in (-3, 2):  # ear tufts
        m.box(sx, sx + 1, 11, 13, 2, 4, dark)
    # The tail: up from the back and curled forward over the body.
    m.box(-2, 2, 3, 12, -7, -4, tail)
    m.box(-2, 2, 10, 13, -6, -1, tail)
    m.box(-1.5, 1.5, 12, 13, -1, 0, tail)
    m.paint(lambda x, y, z, k: k == tail and z >= -1, belly)  # a pale tip over the back
    return m


def bull():
    m = Model(ACTOR, "Bull: the Savanna's animal. Wide white horns and a pale snout mark its head\n"
                     "from above.")
    hide, dark, snout = m.color('b', '#6b3e26', 'hide'), m.color('d', '#3b2114', 'hooves'), \
        m.color('s', '#e8b79a', 'snout')
    horn, tip = m.color('h', '#fff6df', 'horn'), m.color('g', '#b0a080', 'horn tip')
    m.color('k', '#111111', 'eye'), m.color('w', '#ffffff', 'eye shine'), m.color('r', '#ffd54f', 'nose ring')
    quadruped(m, hide, dark, w=10, length=11, leg_h=3, body_h=6, z0=-6)
    m.box(-4, 4, 9, 10, -3, 3, hide)  # hump
    head(m, hide, 8, 5, 5, 6, 4)
    m.box(-3, 3, 6, 9, 9, 10, snout)
    m.set(-2, 7, 10, 'k'), m.set(1, 7, 10, 'k')  # nostrils
    m.box(-1, 1, 6, 7, 10, 11, 'r')
    eyes(m, 3, 9, 9)
    m.box(-7, 7, 10, 11, 6, 8, horn)  # horns out to the sides, then up
    for sx in (-7, 6):
        m.box(sx, sx + 1, 11, 13, 6, 8, horn)
        m.set(sx, 13, 6, tip), m.set(sx, 13, 7, tip)
    m.box(-2, 2, 11, 12, 5, 7, dark)  # tuft between the horns
    m.box(-0.5, 0.5, 4, 8, -7, -6, hide)  # tail
    m.box(-1, 1, 3, 4, -7, -6, dark)
    return m


def bee():
    m = Model(ACTOR, "Giant Bee: the Fall's animal. Stripes and two wide wings on top read from\n"
                     "above; it hovers on short legs.")
    y, k = m.color('y', '#ffc928', 'yellow'), m.color('k', '#2a2115', 'black')
    wing, edge = m.color('v', '#dff4ff', 'wing'), m.color('e', '#a8d4ee', 'wing edge')
    m.color('w', '#ffffff', 'eye shine')
    m.ellipsoid(0, 6, -1.5, 5, 4.5, 6, y)
    m.paint(lambda x, yy, z, c: c == y and (z + 8) % 4 < 2 and z < 2, k)
    m.ellipsoid(0, 7, 5.5, 3.5, 3.5, 2.5, k)  # head
    eyes(m, 2, 7, 7, key='k', white='w')
    m.set(2, 8, 7, 'w'), m.set(-3, 8, 7, 'w')
    for sx in (1, -2):  # antennae
        m.box(sx, sx + 1, 10, 12, 6, 7, k)
        m.box(sx + (1 if sx > 0 else -1), sx + (2 if sx > 0 else 0), 12, 13, 7, 8, k)
    m.box(-0.5, 0.5, 5, 6, -9, -7, k)  # stinger
    for sx in (1, -1):  # wings: flat ovals over the back, spread to the sides
        m.ellipsoid(sx * 5.5, 11, -1, 4.5, 0.6, 3.5, wing)
        m.paint(lambda x, yy, z, c, sx=sx: c == wing and yy == 10 and abs(x + 0.5 - sx * 5.5) > 3.3, edge)
    m.box(-1, 1, 10, 11, -2, 1, k)  # where the wings meet the back
    for lz in (-3, 0, 3):
        m.box(-3, -2, 0, 3, lz, lz + 1, k)
        m.box(2, 3, 0, 3, lz, lz + 1, k)
    return m


def unicorn():
    m = Model(ACTOR, "Unicorn: the Mythic world's animal. A golden horn and a rainbow mane and\n"
                     "tail, all seen from above.")
    white, hoof = m.color('u', '#fbf7ff', 'coat'), m.color('g', '#c9b8e8', 'hooves')
    horn = m.color('h', '#ffd54f', 'horn')
    manes = [m.color('1', '#ff8fb1', 'pink'), m.color('2', '#ffd86b', 'yellow'),
             m.color('3', '#8fe3b0', 'mint'), m.color('4', '#8fc7ff', 'blue'), m.color('5', '#c79bff', 'violet')]
    m.color('k', '#2b1d3a', 'eye'), m.color('w', '#ffffff', 'shine'), m.color('p', '#ffb3c7', 'muzzle')
    quadruped(m, white, hoof, w=8, length=11, leg_h=4, body_h=5, z0=-6)
    m.box(-2.5, 2.5, 8, 11, 3, 6, white)  # neck
    head(m, white, 6, 4, 6, 10, 4)
    m.box(-2, 2, 10, 12, 10, 11, 'p')
    eyes(m, 2, 12, 9)
    m.box(-0.5, 0.5, 14, 15, 7, 9, horn)
    m.box(-0.5, 0.5, 15, 16, 8, 10, horn)
    m.set(0, 16, 10, horn), m.set(0, 17, 11, horn)
    m.box(-2, -1, 14, 15, 5, 6, white), m.box(1, 2, 14, 15, 5, 6, white)  # ears
    for i, c in enumerate(manes):  # mane down the neck and back, one colour per step
        m.box(-1, 1, 14 - i, 15 - i, 4 - i, 6 - i, c)
    for i, c in enumerate(manes):  # tail
        m.box(-1, 1, 8 - i, 9 - i, -7 - (i // 2), -6 - (i // 2), c)
    m.box(-1, 1, 3, 4, -9, -8, manes[4])
    m.squash(9, 2)  # a shorter neck and legs keep it near the others' height
    return m


def bunny():
    m = Model(ACTOR, "Bunny: the Spring's animal. Two long ears laid back and a cotton tail.")
    fur, inner, tail = m.color('b', '#f4f0ec', 'fur'), m.color('p', '#ffb0c4', 'inner ear'), \
        m.color('t', '#ffffff', 'tail')
    grey = m.color('g', '#c9c0bb', 'paws')
    m.color('k', '#2a1c22', 'eye'), m.color('w', '#ffffff', 'shine'), m.color('n', '#ff7fa0', 'nose')
    m.ellipsoid(0, 4, -1.5, 4, 4, 4.5, fur)
    m.box(-3, -1, 0, 1, 1, 4, grey), m.box(1, 3, 0, 1, 1, 4, grey)  # front paws
    m.box(-4, -2, 0, 2, -5, 0, grey), m.box(2, 4, 0, 2, -5, 0, grey)  # hind feet
    m.ellipsoid(0, 7.5, 3, 3.2, 3, 3, fur)  # head
    m.set(0, 7, 6, 'n'), m.set(-1, 7, 6, 'n')
    eyes(m, 2, 8, 5)
    for sx in (-2, 1):  # ears: up, then laid back over the shoulders
        m.box(sx, sx + 1, 10, 13, 2, 4, fur)
        m.box(sx, sx + 1, 13, 14, -1, 3, fur)
        m.box(sx, sx + 1, 12, 13, -2, -1, fur)
        m.box(sx + (1 if sx > 0 else -1), sx + (2 if sx > 0 else 0), 10, 14, 1, 3, fur)
    m.paint(lambda x, y, z, k: k == fur and y == 13 and z in (0, 1, 2) and x in (-2, 1), inner)
    m.ellipsoid(0, 4, -6, 1.8, 1.8, 1.5, tail)
    return m


def fox_like(comment, coat, light, dark, slim=False):
    m = Model(ACTOR, comment)
    c, l, d = m.color('o', coat, 'coat'), m.color('c', light, 'chest and tail tip'), m.color('d', dark, 'socks')
    m.color('k', '#1b1b1b', 'eye'), m.color('w', '#ffffff', 'shine'), m.color('n', '#222222', 'nose')
    quadruped(m, c, d, w=6 if slim else 8, length=9, leg_h=3, body_h=5, z0=-4)
    m.box(-2, 2, 3, 6, 4, 5, l)
    head(m, c, 6, 5, 5, 6, 2)
    m.box(-2, 2, 6, 8, 7, 9, c)  # snout
    m.box(-2, 2, 6, 7, 7, 9, l)
    m.box(-1, 1, 7, 8, 9, 10, 'n')
    eyes(m, 1, 9, 7)
    for sx in (-3, 1):  # tall pointed ears
        m.box(sx, sx + 2, 11, 12, 3, 5, c)
        m.box(sx + (0 if sx < 0 else 1), sx + (1 if sx < 0 else 2), 12, 14, 3, 4, d)
    # Bushy tail out behind and swept up, white tip.
    m.box(-1.5, 1.5, 4, 8, -7, -4, c)
    m.box(-1.5, 1.5, 8, 10, -7, -5, l)
    return m


def redfox():
    return fox_like("Red Fox: the Desert's animal. Pointed black-tipped ears, a cream chest and\n"
                    "a white-tipped brush.", '#d9542b', '#fff4e0', '#2b2320')


def fox():
    return fox_like("Fox: an enemy of the green worlds. Brighter orange than the desert's red fox.",
                    '#f08a24', '#fbe9d0', '#5a3a22')


def coyote():
    m = fox_like("Coyote: a lean grey-tan enemy with a long muzzle.", '#a8937a', '#e6dccd', '#5e5044', slim=True)
    m.box(-1, 1, 6, 7, 10, 11, 'c')
    m.set(0, 7, 10, 'n'), m.set(-1, 7, 10, 'n')
    return m


def reindeer():
    m = Model(ACTOR, "Reindeer: the Winter's animal. Branching antlers and a bright red nose.")
    coat, light, hoof = m.color('r', '#8b5a3c', 'coat'), m.color('c', '#efe0c8', 'light fur'), \
        m.color('d', '#3e2a1e', 'hooves')
    antler = m.color('a', '#e9d3a6', 'antler')
    m.color('k', '#1b1b1b', 'eye'), m.color('w', '#ffffff', 'shine'), m.color('n', '#e53935', 'nose')
    quadruped(m, coat, hoof, w=8, length=11, leg_h=4, body_h=5, z0=-6)
    m.box(-3, 3, 4, 8, 3, 5, light)
    m.box(-2, 2, 9, 11, 3, 6, coat)  # neck
    head(m, coat, 6, 4, 5, 10, 4)
    m.box(-1.5, 1.5, 10, 12, 9, 10, light)
    m.box(-1, 1, 11, 12, 10, 11, 'n')
    eyes(m, 2, 12, 8)
    for s in (1, -1):
        x = 2 if s > 0 else -3
        m.box(x, x + 1, 14, 17, 6, 7, antler)
        m.box(min(x, x + 3 * s), max(x, x + 3 * s) + 1, 17, 18, 6, 7, antler)
        m.box(x + 3 * s, x + 3 * s + 1, 17, 19, 6, 7, antler)
        m.box(x + 1 * s, x + 1 * s + 1, 17, 19, 5, 6, antler)
        m.box(x + 2 * s, x + 2 * s + 1, 15, 16, 6, 7, antler)
        m.box(x + 2 * s, x + 2 * s + 1, 15, 17, 7, 8, antler)
    m.box(-1, 1, 7, 9, -7, -6, light)
    m.squash(2)
    return m


def fish_like(comment, body, stripe, fin, eye_color, teeth=False, spikes=False):
    m = Model(ACTOR, comment)
    b, s, f = m.color('o', body, 'body'), m.color('s', stripe, 'stripes'), m.color('f', fin, 'fins')
    m.color('k', eye_color, 'eye'), m.color('w', '#ffffff', 'eye white'), m.color('t', '#ffffff', 'teeth')
    m.ellipsoid(0, 5, 0, 3.5, 4, 6.5, b)
    m.paint(lambda x, y, z, k: k == b and z in (2, 3, -3, -2), s)
    # Tail fin, wide and flat from above; top and side fins.
    m.box(-0.5, 0.5, 2, 9, -9, -7, f)
    m.box(-3, 3, 4, 6, -9, -7, f)
    m.box(-2, 2, 4, 6, -7, -6, f)
    m.box(-0.5, 0.5, 9, 11, -3, 2, f)
    for sx in (1, -1):
        m.box(sx * 4 - 1, sx * 4 + 1, 3, 5, 0, 2, f)
    for sx in (2, -3):
        m.set(sx, 6, 4, 'w'), m.set(sx, 6, 5, 'k'), m.set(sx, 7, 4, 'w')
        m.set(sx + (1 if sx > 0 else -1), 6, 4, 'k')
    if teeth:
        m.box(-2, 2, 3, 4, 6, 7, 't')
        m.paint(lambda x, y, z, k: k == 't' and x in (-1, 0) and z == 6, b)
        m.box(-3, 3, 7, 8, 5, 6, 'k')  # angry brow
    if spikes:
        for z in (-4, -1, 2):
            m.box(-0.5, 0.5, 10, 12, z, z + 1, f)
    return m


def fish():
    return fish_like("Orange Fish: the Aqua world's animal, white-striped, with a wide tail fin.",
                     '#ff8a1e', '#ffffff', '#ff6a00', '#14202a')


def evilfish():
    return fish_like("Evil Fish: a purple enemy with teeth, red eyes and a spiky fin.",
                     '#6a3fa0', '#3b2266', '#2e1a4f', '#ff2a2a', teeth=True, spikes=True)


def pig():
    m = Model(ACTOR, "Pig: the Sandy village's animal. A big snout, floppy ears and a curly tail.")
    pink, dark, snout = m.color('p', '#ffb3c1', 'skin'), m.color('d', '#e0899c', 'trotters'), \
        m.color('s', '#ff8fa6', 'snout')
    m.color('k', '#2a1a1e', 'eye'), m.color('w', '#ffffff', 'shine')
    quadruped(m, pink, dark, w=10, length=10, leg_h=2, body_h=6, z0=-5)
    m.box(-4, 4, 8, 9, -4, 4, pink)  # round back
    head(m, pink, 8, 6, 4, 4, 4)
    m.box(-2, 2, 5, 8, 8, 9, snout)
    m.set(-1, 6, 9, 'k'), m.set(0, 6, 9, 'k')
    m.paint(lambda x, y, z, k: k == snout and z == 9, 'k')
    m.box(-2, 2, 5, 8, 8, 9, snout)
    m.set(-2, 6, 8, 'k'), m.set(1, 6, 8, 'k')
    eyes(m, 2, 8, 7)
    for sx in (-4, 2):  # ears flopped forward
        m.box(sx, sx + 2, 10, 11, 5, 8, snout)
    m.box(-0.5, 0.5, 6, 7, -6, -5, dark)  # curly tail
    m.box(-0.5, 1.5, 7, 8, -7, -6, dark)
    m.box(0.5, 1.5, 6, 7, -7, -6, dark)
    return m


def goat():
    m = Model(ACTOR, "Goat: the Village's animal. Curved horns, a beard and a short tail up.")
    coat, hoof, horn = m.color('g', '#f3ede2', 'coat'), m.color('d', '#6b6158', 'hooves'), \
        m.color('h', '#9c8f80', 'horn')
    m.color('k', '#1b1b1b', 'eye'), m.color('w', '#ffffff', 'shine'), m.color('b', '#cfc4b3', 'beard')
    m.color('y', '#e3b23c', 'eye ring')
    quadruped(m, coat, hoof, w=8, length=10, leg_h=4, body_h=5, z0=-5)
    m.box(-2, 2, 9, 11, 3, 5, coat)
    head(m, coat, 6, 4, 6, 10, 3)
    m.box(-1, 1, 8, 10, 8, 9, 'b')  # beard
    eyes(m, 2, 12, 8)
    for sx in (1, -1):
        x = 1 if sx > 0 else -2
        m.box(x, x + 1, 14, 15, 4, 6, horn)
        m.box(x, x + 1, 15, 16, 2, 4, horn)
        m.box(x, x + 1, 14, 15, 1, 2, horn)
        m.box(x + 2 * sx, x + 2 * sx + 1, 12, 13, 4, 6, coat)  # ears out to the side
    m.box(-1, 1, 9, 11, -6, -5, coat)
    return m


def dog():
    m = Model(ACTOR, "Dog: Road Ville's animal. Floppy brown ears, a red collar, tail up.")
    coat, patch, light = m.color('t', '#e0b27a', 'coat'), m.color('e', '#8a5a35', 'ears and patch'), \
        m.color('c', '#fff2dd', 'muzzle')
    m.color('r', '#e53935', 'collar'), m.color('y', '#ffd54f', 'tag')
    m.color('k', '#1b1b1b', 'eye'), m.color('w', '#ffffff', 'shine'), m.color('n', '#2a1a10', 'nose')
    quadruped(m, coat, light, w=8, length=10, leg_h=3, body_h=5, z0=-5)
    m.box(0, 4, 8, 9, -3, 1, patch)
    m.box(-3, 3, 6, 7, 3, 5, 'r')
    m.box(-0.5, 0.5, 5, 6, 5, 6, 'y')
    head(m, coat, 6, 5, 5, 7, 3)
    m.box(-2, 2, 7, 9, 8, 10, light)
    m.box(-1, 1, 8, 9, 10, 11, 'n')
    eyes(m, 1, 10, 8)
    for sx in (-4, 3):  # ears hang down the sides
        m.box(sx, sx + 1, 8, 12, 4, 7, patch)
    m.box(-3, 3, 12, 13, 4, 7, coat)
    m.box(-0.5, 0.5, 8, 12, -6, -5, coat)
    m.box(-0.5, 0.5, 11, 12, -7, -6, coat)
    return m


def biped_skeleton(comment, bone, shade, eye, extra=None):
    m = Model(ACTOR, comment)
    b, s = m.color('b', bone, 'bone'), m.color('s', shade, 'shadow')
    m.color('k', eye, 'eye'), m.color('m', '#1b1b1b', 'mouth')
    for sx in (-3, 1):  # legs and feet
        m.box(sx, sx + 2, 0, 1, -1, 2, b)
        m.box(sx + 0.5, sx + 1.5, 1, 5, 0, 1, b)
    m.box(-3, 3, 5, 6, -1, 2, b)  # hips
    m.box(-0.5, 0.5, 6, 10, 0, 1, b)  # spine
    for y in (7, 9):  # ribs
        m.box(-3, 3, y, y + 1, -1, 2, b)
        m.box(-2, 2, y, y + 1, -0.5, 1.5, s)
        m.box(-3, 3, y, y + 1, -1, 2, b, only_empty=True)
    m.box(-4, 4, 10, 11, -1, 2, b)  # shoulders
    for sx in (-5, 4):  # arms swinging forward
        m.box(sx, sx + 1, 6, 11, 0, 1, b)
        m.box(sx, sx + 1, 6, 7, 1, 3, b)
    m.box(-0.5, 0.5, 11, 12, 0, 1, b)
    head(m, b, 7, 6, 6, 12, -2.5)  # a big round skull reads from above
    m.box(-2.5, -0.5, 14, 16, 3, 4, 'k')
    m.box(0.5, 2.5, 14, 16, 3, 4, 'k')
    m.box(-0.5, 0.5, 13, 14, 3, 4, 'k')
    m.box(-2, 2, 12, 13, 3, 4, 'm')
    m.paint(lambda x, y, z, k: k == 'm' and x % 2 == 0, b)
    if extra:
        extra(m)
    m.squash(8, 6, 3, 2)  # drawn tall for clarity, shortened to an animal's height
    return m


def skeleton():
    return biped_skeleton("Skeleton: Grave Rock's animal, a friendly bony walker with a big skull.",
                          '#f5f0e1', '#c9c1ad', '#1b1b1b')


def evilskeleton():
    def horns(m):
        m.color('r', '#7a1d1d', 'horn')
        for sx in (-4, 3):
            m.box(sx, sx + 1, 17, 19, 0, 1, 'r')
        m.box(-4, -3, 19, 20, -1, 0, 'r'), m.box(3, 4, 19, 20, -1, 0, 'r')
        m.color('f', '#4a148c', 'cape')
        m.box(-3, 3, 4, 11, -2, -1, 'f')
    return biped_skeleton("Evil Skeleton: a grey bony enemy with red eyes, horns and a cape.",
                          '#9ea3a8', '#6b7075', '#ff1f1f', horns)


def snowmanhero():
    m = Model(ACTOR, "Snowman Hero: the Eve world's animal. A red cape and scarf, a carrot nose\n"
                     "and a top hat; stands like the snowmen of its world, only smaller.")
    snow, shade = m.color('s', '#ffffff', 'snow'), m.color('g', '#dfe8f0', 'snow shade')
    cape, scarf = m.color('r', '#e53935', 'cape'), m.color('q', '#ffca28', 'scarf')
    m.color('k', '#1b1b1b', 'coal'), m.color('o', '#ff7a1a', 'carrot'), m.color('h', '#263238', 'hat')
    m.color('b', '#6d4c41', 'stick arm')
    m.ellipsoid(0, 3.5, 0, 4.5, 3.5, 4.5, snow)
    m.ellipsoid(0, 8.5, 0, 3.5, 3, 3.5, snow)
    m.ellipsoid(0, 12.5, 0.5, 3, 2.8, 3, snow)
    m.paint(lambda x, y, z, k: k == snow and y <= 1, shade)
    m.set(0, 9, 3, 'k'), m.set(-1, 7, 3, 'k'), m.set(0, 5, 4, 'k')
    m.box(-3, 3, 10, 11, -3, 3, scarf)
    m.box(1, 2, 6, 10, 3, 4, scarf)
    m.box(-3, 3, 5, 11, -4, -3, cape)  # cape down the back
    m.box(-3.5, 3.5, 2, 7, -5, -4, cape)
    m.set(-1, 13, 3, 'k'), m.set(1, 13, 3, 'k'), m.set(-2, 13, 3, 'k'), m.set(0, 13, 3, 'k')
    m.paint(lambda x, y, z, k: k == 'k' and y == 13 and x in (-2, 1), snow)
    m.box(-0.5, 0.5, 12, 13, 3, 6, 'o')
    m.box(-3, 3, 15, 16, -2.5, 3.5, 'h')  # hat brim and crown
    m.box(-2, 2, 16, 19, -1.5, 2.5, 'h')
    m.box(-2, 2, 16, 17, -1.5, 2.5, cape)
    for sx in (1, -1):
        m.box(sx * 4.5 - 0.5, sx * 4.5 + 0.5, 8, 9, 0, 1, 'b')
        m.box(sx * 5.5 - 0.5, sx * 5.5 + 0.5, 9, 11, 0, 1, 'b')
    m.squash(17, 9, 6, 2)
    return m


def lion():
    m = Model(ACTOR, "Lion: a golden enemy with a big brown mane around its head.")
    gold, mane, dark = m.color('l', '#e8b04a', 'coat'), m.color('m', '#9a4e1c', 'mane'), \
        m.color('d', '#b5782c', 'paws')
    m.color('k', '#1b1b1b', 'eye'), m.color('w', '#ffffff', 'shine'), m.color('n', '#5a2f1a', 'nose')
    m.color('c', '#fbe3b0', 'muzzle')
    quadruped(m, gold, dark, w=8, length=11, leg_h=3, body_h=5, z0=-6)
    m.box(-5, 5, 4, 13, 2, 5, mane)  # the mane: a wide ring behind the face
    m.box(-4, 4, 12, 14, 0, 5, mane)
    head(m, gold, 6, 5, 4, 6, 5)
    m.box(-2, 2, 6, 8, 8, 10, 'c')
    m.box(-1, 1, 7, 8, 10, 10.99, 'n')
    eyes(m, 1, 9, 8)
    m.box(-3, -2, 11, 12, 6, 7, gold), m.box(2, 3, 11, 12, 6, 7, gold)  # ears
    m.box(-0.5, 0.5, 6, 8, -8, -6, gold)  # tail with a tuft
    m.box(-1, 1, 4, 6, -9, -8, mane)
    return m


def bear_like(comment, fur, light, nose):
    m = Model(ACTOR, comment)
    f, l = m.color('b', fur, 'fur'), m.color('c', light, 'muzzle')
    m.color('k', '#1b1b1b', 'eye'), m.color('w', '#ffffff', 'shine'), m.color('n', nose, 'nose')
    quadruped(m, f, f, w=10, length=12, leg_h=3, body_h=7, z0=-6, leg_w=3)
    m.box(-4, 4, 10, 11, -4, 4, f)  # shoulder hump
    head(m, f, 8, 6, 5, 6, 5)
    m.box(-2, 2, 6, 9, 10, 12, l)
    m.box(-1, 1, 8, 9, 12, 13, 'n')
    eyes(m, 2, 10, 9)
    for sx in (-4, 2):  # round ears
        m.box(sx, sx + 2, 12, 14, 6, 8, f)
        m.box(sx + (1 if sx < 0 else 0), sx + (2 if sx < 0 else 1), 12, 13, 7, 8, l)
    m.box(-1, 1, 7, 9, -7, -6, f)
    return m


def bear():
    return bear_like("Bear: a big brown enemy, round ears and a pale muzzle.", '#7b4a2a', '#d9b48a', '#1b1b1b')


def polarbear():
    return bear_like("Polar Bear: the Winter's enemy, cream-white with a black nose.",
                     '#f6f3ea', '#e8e1d0', '#1b1b1b')


def wolf():
    m = fox_like("Wolf: a grey enemy with a pale belly, yellow eyes and a bushy tail.",
                 '#7d8794', '#dde2e8', '#4a525c')
    m.color('y', '#ffd600', 'eye')
    m.paint(lambda x, y, z, k: k == 'k' and y == 9, 'y')
    m.box(-3, 3, 9, 10, 6, 7, 'd')  # frowning brow
    m.box(-4, 4, 7, 9, -4, 2, 'o')  # shaggier, taller back
    return m


def weasel():
    m = Model(ACTOR, "Weasel: a long, low brown enemy with a cream belly and a black tail tip.")
    fur, belly, tip = m.color('b', '#9b5d2e', 'fur'), m.color('c', '#f6e3c4', 'belly'), \
        m.color('d', '#2b1c12', 'tail tip')
    m.color('k', '#1b1b1b', 'eye'), m.color('w', '#ffffff', 'shine'), m.color('n', '#3a2418', 'nose')
    quadruped(m, fur, fur, w=6, length=10, leg_h=2, body_h=4, z0=-5)
    m.box(-2, 2, 2, 3, -4, 4, belly)
    m.box(-2, 2, 3, 5, 4, 5, belly)
    head(m, fur, 6, 4, 4, 5, 4)
    m.box(-2, 2, 5, 7, 8, 9, belly)
    m.box(-0.5, 0.5, 6, 7, 9, 10, 'n')
    eyes(m, 1, 7, 8)
    m.box(-3, -2, 9, 10, 5, 7, fur), m.box(2, 3, 9, 10, 5, 7, fur)
    m.box(-1, 1, 4, 6, -8, -5, fur)
    m.box(-1, 1, 5, 8, -9, -8, tip)
    return m


def owl():
    m = Model(ACTOR, "Owl: a round brown enemy of the desert, huge eyes and ear tufts.")
    fur, chest, wing = m.color('b', '#8d6040', 'feathers'), m.color('c', '#e9d2ad', 'chest'), \
        m.color('d', '#5d3d27', 'wings')
    m.color('w', '#ffffff', 'eye disc'), m.color('y', '#ffb300', 'eye'), m.color('k', '#1b1b1b', 'pupil')
    m.color('o', '#f57f17', 'beak and feet')
    m.box(-3, -1, 0, 1, 0, 3, 'o'), m.box(1, 3, 0, 1, 0, 3, 'o')
    m.ellipsoid(0, 6.5, 0, 4.5, 6, 4, fur)
    m.ellipsoid(0, 5.5, 1.5, 3, 4, 3, chest)
    for sx in (1, -1):  # wings folded on the sides
        m.box(sx * 4.5 - 1, sx * 4.5 + 1, 3, 10, -3, 2, wing)
    for sx in (2, -3):
        m.box(sx - (0 if sx > 0 else 1), sx + (2 if sx > 0 else 1), 8, 11, 3, 4, 'w')
        m.set(sx if sx > 0 else sx - 0, 9, 4, 'y'), m.set(sx if sx > 0 else sx - 0, 9, 4, 'y')
    m.box(-3.5, -1.5, 8.5, 10.5, 4, 5, 'y'), m.box(1.5, 3.5, 8.5, 10.5, 4, 5, 'y')
    m.box(-3, -2, 9, 10, 5, 5.99, 'k'), m.box(2, 3, 9, 10, 5, 5.99, 'k')
    m.box(-0.5, 0.5, 7, 9, 4, 6, 'o')
    for sx in (-4, 3):  # ear tufts
        m.box(sx, sx + 1, 12, 14, -1, 1, wing)
    m.box(-2, 2, 12, 13, -2, 1, fur)
    return m


def hawk():
    m = Model(ACTOR, "Hawk: an enemy gliding with wide-spread wings, seen from above as a hawk.")
    fur, light, wing, tip = m.color('b', '#8a5a33', 'body'), m.color('c', '#f3e6cf', 'head and chest'), \
        m.color('d', '#6e4527', 'wings'), m.color('t', '#3b2616', 'wing tips')
    m.color('y', '#ffc107', 'beak and feet'), m.color('k', '#1b1b1b', 'eye'), m.color('r', '#c1502e', 'tail')
    m.box(-2, -1, 0, 3, 0, 1, 'y'), m.box(1, 2, 0, 3, 0, 1, 'y')
    m.ellipsoid(0, 5, -1, 2.5, 2.5, 5, fur)
    m.ellipsoid(0, 5, 3, 2, 2, 2.5, light, only_empty=False, where=lambda x, y, z: z >= 2)
    m.ellipsoid(0, 6, 4.5, 2.2, 2.2, 2.2, light)
    m.box(-0.5, 0.5, 5, 7, 6, 8, 'y')
    m.set(1, 7, 6, 'k'), m.set(-2, 7, 6, 'k')
    for sx in (1, -1):  # wings: wide, angled slightly back, dark tips
        for i in range(0, 7):
            x = sx * (2 + i) if sx > 0 else -3 - i
            z0 = 2 - i // 3
            m.box(x, x + 1, 6 + (1 if i > 5 else 0), 7 + (1 if i > 5 else 0), z0 - 5 + i // 4, z0 + 1, wing)
        m.paint(lambda x, y, z, k, sx=sx: k == wing and abs(x + 0.5) > 6.5, tip)
    m.box(-2, 2, 5, 6, -10, -5, 'r')  # fanned tail
    m.box(-3, 3, 5, 6, -11, -9, 'r')
    return m


def crab():
    m = Model(ACTOR, "Crab: a wide red enemy with big claws held forward and eyes on stalks.")
    shell, dark, claw = m.color('r', '#e64a19', 'shell'), m.color('d', '#a8320f', 'legs'), \
        m.color('c', '#ff7043', 'claws')
    m.color('w', '#ffffff', 'eye'), m.color('k', '#1b1b1b', 'pupil')
    m.ellipsoid(0, 3.5, 0, 6, 3, 4.5, shell)
    m.paint(lambda x, y, z, k: k == shell and y == 5 and (x + z) % 4 == 0, dark)
    for sx in (1, -1):
        for i, lz in enumerate((-3, -1, 1)):  # legs out to the sides
            x = 6 if sx > 0 else -7
            m.box(x, x + 1, 1, 3, lz, lz + 1, dark)
            m.box(x + sx, x + sx + 1, 0, 2, lz, lz + 1, dark)
        x = 4 if sx > 0 else -6
        m.box(x, x + 2, 2, 4, 3, 6, dark)  # arms
        m.box(x - (1 if sx > 0 else 0), x + 3 - (0 if sx > 0 else 1), 2, 6, 6, 9, claw)
        m.box(x + (0 if sx > 0 else 1), x + 1 + (0 if sx > 0 else 1), 3, 5, 8, 9, None)  # the pincer gap
        ex = 2 if sx > 0 else -3
        m.box(ex, ex + 1, 6, 8, 3, 4, dark)
        m.set(ex, 8, 3, 'w'), m.set(ex, 8, 4, 'k')
    return m


def turtle():
    m = Model(ACTOR, "Turtle: a slow enemy, a patterned green shell over four flippers.")
    shell, pat, skin = m.color('g', '#43a047', 'shell'), m.color('p', '#2e7d32', 'shell pattern'), \
        m.color('s', '#aed581', 'skin')
    rim = m.color('y', '#c5a34a', 'shell rim')
    m.color('k', '#1b1b1b', 'eye')
    m.ellipsoid(0, 2, 0, 5.5, 5, 6, shell, where=lambda x, y, z: y >= 2)
    m.box(-5, 5, 1, 2, -5, 5, rim)
    m.paint(lambda x, y, z, k: k == shell and (abs(x + 0.5) + abs(z + 0.5)) % 4 < 1, pat)
    m.box(-2, 2, 1, 4, 5, 9, skin)  # head
    m.set(1, 3, 8, 'k'), m.set(-2, 3, 8, 'k')
    for sx in (1, -1):
        x = 4 if sx > 0 else -7
        m.box(x, x + 3, 0, 2, 2, 5, skin)  # front flippers
        m.box(x, x + 3, 0, 2, -5, -3, skin)
    m.box(-0.5, 0.5, 1, 2, -8, -5, skin)
    return m


def ghost():
    m = Model(ACTOR, "Fluffy Ghost: a white, round enemy floating over a wavy hem, big dark eyes.")
    w, shade = m.color('w', '#fbfbff', 'fluff'), m.color('g', '#d6d9ef', 'shade')
    m.color('k', '#1f1a33', 'eye'), m.color('p', '#ffb3c7', 'cheek')
    m.ellipsoid(0, 8, 0, 5, 5.5, 5, w)
    m.cylinder(0, 0, 1, 8, 5, 4.5, w)
    m.paint(lambda x, y, z, k: y == 1 and (x + z) % 3 == 0, None)
    m.cells = {p: k for p, k in m.cells.items() if not (p[1] == 1 and (p[0] + p[2]) % 3 == 0)}
    m.paint(lambda x, y, z, k: y <= 2, shade)
    m.box(-3, -1, 8, 11, 4, 5.5, 'k'), m.box(1, 3, 8, 11, 4, 5.5, 'k')
    m.box(-4, -3, 7, 8, 4, 5.5, 'p'), m.box(3, 4, 7, 8, 4, 5.5, 'p')
    m.box(-1, 1, 6, 7, 4.5, 5.5, 'k')
    for sx in (1, -1):  # little arms
        m.box(sx * 5.5 - 1, sx * 5.5 + 1, 6, 8, -1, 1, w)
    # Lift: the ghost floats a voxel above the ground.
    m.cells = {(x, y, z): k for (x, y, z), k in m.cells.items() if y >= 1}
    return m


# ---------------------------------------------------------------- collectables

def carrot_like(comment, body, shade, leaf, leaf_dark, sparkle=None):
    m = Model(ACTOR, comment)
    b, s, l, d = m.color('o', body, 'root'), m.color('s', shade, 'rings'), m.color('g', leaf, 'leaves'), \
        m.color('d', leaf_dark, 'leaf shade')
    m.cylinder(0, 0, 0, 5, 0.5, 2.5, b)
    m.paint(lambda x, y, z, k: k == b and y in (1, 3), s)
    m.box(-1, 1, 5, 6, -1, 1, l)
    m.box(-2, -1, 6, 7, -0.5, 0.5, d), m.box(1, 2, 6, 7, -0.5, 0.5, d)
    m.box(-0.5, 0.5, 6, 7, -1, 1, l)
    m.box(-1, 1, 6, 7, -0.5, 0.5, l)
    m.box(-3, -2, 7, 8, -0.5, 0.5, l), m.box(2, 3, 7, 8, -0.5, 0.5, l)
    m.box(-0.5, 0.5, 7, 8, -0.5, 0.5, l)
    if sparkle:
        m.color('x', sparkle, 'sparkle')
        for p in ((2, 3, 1), (-3, 4, 0), (0, 1, -1), (-2, 2, 1)):
            m.set(*p, 'x')
    return m


def carrot():
    return carrot_like("Carrot: the common collectable. Upright, leaves on top, about 0.8 tall.",
                       '#ff7a1a', '#e4600c', '#5cc43a', '#2e8b1e')


def goldencarrot():
    return carrot_like("Golden Carrot: a timed collectable, gold all over with white glints.",
                       '#ffcc33', '#e6a800', '#fff1a8', '#f0c040', sparkle='#ffffff')


def diamondcarrot():
    return carrot_like("Diamond Carrot: a timed collectable of pale blue crystal.",
                       '#7fe3ff', '#3fb6e8', '#e3fbff', '#9adfff', sparkle='#ffffff')


def star_mask(r_out, r_in, x, y):
    """Inside a five-pointed star, point up, centred at the origin."""
    ang = math.atan2(x, y)
    r = math.hypot(x, y)
    sector = (ang % (2 * math.pi / 5)) / (2 * math.pi / 5)
    t = abs(sector - 0.5) * 2  # 1 at the points, 0 between them
    edge = r_in + (r_out - r_in) * t ** 1.6
    return r <= edge


def shieldstar():
    m = Model(ACTOR, "Shield Star: a timed collectable, a gold star with a blue shield at its heart.")
    gold, deep, blue = m.color('y', '#ffd23f', 'star'), m.color('o', '#f4a81d', 'star rim'), \
        m.color('b', '#2f7de1', 'shield')
    m.color('w', '#ffffff', 'glint')
    cy = 4.5
    for x in range(-5, 5):
        for y in range(0, 10):
            if star_mask(5.4, 2.4, x + 0.5, y + 0.5 - cy):
                inner = star_mask(4.2, 1.7, x + 0.5, y + 0.5 - cy)
                for z in (-1, 0):
                    m.set(x, y, z, gold)
                for z in (1, -2):  # front and back: a darker rim round a gold face
                    m.set(x, y, z, gold if inner else deep)
    for z in (1, -2):
        m.box(-1, 1, 4, 6, z, z + 1, blue)
        m.box(-0.5, 0.5, 3, 4, z, z + 1, blue)
        m.set(-1, 5, z, 'w')
    return m


def heart():
    m = Model(ACTOR, "Heart: a timed collectable that gives back a life. Upright, plump.")
    red, dark, glint = m.color('r', '#ff3b5c', 'heart'), m.color('d', '#d81b43', 'shade'), \
        m.color('w', '#ffd1dc', 'glint')
    for x in range(-5, 5):
        for y in range(0, 9):
            px, py = (x + 0.5) / 4.3, (y + 0.5 - 3.8) / 4.3
            # A classic implicit heart curve, tuned for a chubby voxel look.
            v = (px * px + py * py - 0.8) ** 3 - px * px * py ** 3 * 1.1
            if v <= 0:
                depth = 2 if abs(px) < 0.75 and py > -0.6 else 1
                for z in range(-depth, depth):
                    m.set(x, y, z, red)
    m.paint(lambda x, y, z, k: abs(z + 0.5) > 1, dark)
    m.set(-3, 6, 1, glint), m.set(-3, 7, 1, glint), m.set(-2, 7, 1, glint)
    return m


def shield():
    m = Model(ACTOR, "Shield: the protective effect around the animal while it cannot be hurt, a\n"
                     "glowing ring at its feet with four gems. Opaque, so it needs no blending.")
    ring, gem = m.color('c', '#7fe9ff', 'ring'), m.color('y', '#ffe066', 'gem')
    glow = m.color('w', '#e9fdff', 'glow')
    for x in range(-10, 10):
        for z in range(-10, 10):
            r = math.hypot(x + 0.5, z + 0.5)
            if 8.2 <= r <= 9.6:
                m.set(x, 0, z, ring)
                if r <= 8.9:
                    m.set(x, 1, z, glow)
    for x, z in ((0, 9), (-1, -10), (9, 0), (-10, -1)):
        m.box(x - 0.5, x + 1.5, 1, 3, z - 0.5, z + 1.5, gem)
        m.set(x, 3, z, gem)
    return m


# ---------------------------------------------------------------- scenery

TRUNK = '#8a7564'    # darkens the material's colour on a tree's trunk
WOOD = '#6e5a4c'
LEAF = '#ffffff'     # foliage takes the world's tree colour as it is
LEAF_SHADE = '#d9d9d9'


def scenery(comment):
    m = Model(SCENERY, comment)
    return m


def trunk(m, h, w=2, key='t', y0=-SINK):
    m.box(-w / 2, w / 2, y0, h, -w / 2, w / 2, key)


def leafy_shade(m, key, shade, below):
    """Darkens the underside of foliage, so the crown has a lit top when tinted."""
    m.paint(lambda x, y, z, k: k == key and m.get(x, y - 1, z) is None and y < below, shade)


def oak():
    m = scenery("Oak: a broad round crown on a short trunk. White foliage takes the world's\n"
                "tree colour; the trunk is a darker shade of it.")
    m.color('t', TRUNK, 'trunk'), m.color('l', LEAF, 'leaves'), m.color('s', LEAF_SHADE, 'leaf shade')
    trunk(m, 6)
    m.box(-2, 2, -SINK, -SINK + 2, -1, 1, 't')  # roots flare
    m.ellipsoid(0, 9, 0, 4.5, 4, 4.5, 'l')
    m.ellipsoid(2, 11, 1, 2.5, 2.5, 2.5, 'l')
    m.ellipsoid(-2, 10, -1.5, 3, 2.5, 2.5, 'l')
    leafy_shade(m, 'l', 's', 9)
    return m


def conifer(comment, tiers, snow=False, crown=None):
    m = scenery(comment)
    m.color('t', TRUNK, 'trunk'), m.color('l', LEAF, 'needles'), m.color('s', '#c8c8c8', 'needle shade')
    if snow:
        m.color('w', '#ffffff', 'snow')
        m.palette['l'] = ('#d0d0d0', 'needles')
        m.palette['s'] = ('#a8a8a8', 'needle shade')
    trunk(m, 3)
    y = 2
    for r, h in tiers:
        m.cylinder(0, 0, y, y + h, r, 0.6, 'l')
        y += h - 2
    m.box(-0.5, 0.5, y + 1, y + 3, -0.5, 0.5, 'l')
    leafy_shade(m, 'l', 's', 99)
    if snow:
        m.paint(lambda x, y, z, k: k in ('l', 's') and m.get(x, y + 1, z) is None, 'w')
    if crown:
        crown(m, y)
    return m


def pine():
    return conifer("Pine: a tall cone of three tiers of needles.", [(4.3, 6), (3.4, 5), (2.4, 5)])


def snowpine():
    return conifer("Snowy Pine: a pine with snow on every tier. The needles are grey and the snow\n"
                   "white, so snow stays the lighter shade of the world's tree colour.",
                   [(4.3, 6), (3.4, 5), (2.4, 5)], snow=True)


def fir():
    def star(m, y):
        m.color('y', '#fff3b0', 'top star')
        m.box(-0.5, 0.5, y + 3, y + 4, -0.5, 0.5, 'y')
    return conifer("Fir: the Eve world's tree, a full four-tier fir with a pale top.",
                   [(4.5, 5), (3.8, 5), (3.0, 4), (2.2, 4)], crown=star)


def acacia():
    m = scenery("Acacia: the Savanna's tree, a leaning trunk that forks under a wide flat crown.")
    m.color('t', TRUNK, 'trunk'), m.color('l', LEAF, 'leaves'), m.color('s', LEAF_SHADE, 'leaf shade')
    trunk(m, 5)
    m.box(0, 2, 5, 8, -1, 1, 't'), m.box(-3, -1, 6, 9, 0, 2, 't')
    m.box(-1, 1, 4, 6, -1, 1, 't')
    m.ellipsoid(0, 10, 0, 6.5, 1.8, 5.5, 'l')
    m.ellipsoid(1, 11.5, -0.5, 4, 1, 3.5, 'l')
    leafy_shade(m, 'l', 's', 11)
    return m


def maple():
    m = scenery("Maple: the Fall's tree, a tall lobed crown.")
    m.color('t', TRUNK, 'trunk'), m.color('l', LEAF, 'leaves'), m.color('s', LEAF_SHADE, 'leaf shade')
    trunk(m, 6)
    m.ellipsoid(0, 10, 0, 4, 4.5, 4, 'l')
    for dx, dz in ((3, 0), (-3, 0), (0, 3), (0, -3)):
        m.ellipsoid(dx, 9, dz, 2.2, 2.2, 2.2, 'l')
    m.ellipsoid(0, 14, 0, 2, 2, 2, 'l')
    leafy_shade(m, 'l', 's', 10)
    return m


def birch():
    m = scenery("Birch: a slim pale trunk with dark marks under a narrow crown.")
    m.color('t', '#f2f2f2', 'bark'), m.color('k', '#555555', 'bark mark'), m.color('l', '#e6e6e6', 'leaves')
    m.color('s', '#c2c2c2', 'leaf shade')
    trunk(m, 9)
    m.paint(lambda x, y, z, k: k == 't' and (y * 3 + x + z * 2) % 5 == 0, 'k')
    m.ellipsoid(0, 11, 0, 3, 4.5, 3, 'l')
    m.ellipsoid(0, 14.5, 0, 2, 2, 2, 'l')
    leafy_shade(m, 'l', 's', 11)
    return m


def crystaltree():
    m = scenery("Crystal Tree: the Mythic world's tree, a trunk holding up faceted crystal points.")
    m.color('t', '#b7a8c9', 'stem'), m.color('l', '#ffffff', 'crystal'), m.color('s', '#cfcfe6', 'facet')
    m.color('g', '#fff6c9', 'glow')
    trunk(m, 5)
    m.box(0, 2, 4, 7, -1, 1, 't'), m.box(-2, 0, 5, 8, -1, 1, 't')
    for (x, z, y, h, r) in ((0, 0, 7, 8, 2.6), (3, 1, 6, 5, 1.8), (-3, -1, 7, 6, 1.8), (0, -3, 6, 4, 1.5),
                            (-1, 3, 6, 4, 1.5)):
        m.cylinder(x, z, y, y + h, r, 0.3, 'l')
    m.paint(lambda x, y, z, k: k == 'l' and (x + y) % 2 == 0, 's')
    m.set(0, 15, 0, 'g'), m.set(-1, 15, 0, 'g')
    return m


def blossom():
    m = scenery("Blossom: the Spring's tree, a round crown of blooms. The blossom takes the tree\n"
                "colour; pale spots are the flowers' hearts.")
    m.color('t', TRUNK, 'trunk'), m.color('l', LEAF, 'blossom'), m.color('s', LEAF_SHADE, 'shade')
    m.color('f', '#fff7d6', 'flower heart')
    trunk(m, 6)
    m.box(-2, 0, 5, 7, 0, 1, 't'), m.box(1, 3, 6, 8, -1, 0, 't')
    m.ellipsoid(-2, 9, 0, 3.5, 3, 3.5, 'l')
    m.ellipsoid(2, 10, -0.5, 3.5, 3, 3.5, 'l')
    m.ellipsoid(0, 12, 0.5, 3, 2.5, 3, 'l')
    leafy_shade(m, 'l', 's', 9)
    m.paint(lambda x, y, z, k: k == 'l' and m.get(x, y + 1, z) is None and (x * 7 + z * 3) % 5 == 0, 'f')
    return m


def bush():
    m = scenery("Bush: a low, round shrub of three puffs.")
    m.color('l', LEAF, 'leaves'), m.color('s', LEAF_SHADE, 'shade'), m.color('t', TRUNK, 'stem')
    m.box(-1, 1, -SINK, 0, -1, 1, 't')
    m.ellipsoid(0, 2, 0, 4, 3, 4, 'l')
    m.ellipsoid(2.5, 2.5, 1, 2.5, 2.5, 2.5, 'l')
    m.ellipsoid(-2, 3, -1.5, 2.5, 2.5, 2.5, 'l')
    m.cells = {p: k for p, k in m.cells.items() if p[1] >= -SINK}
    leafy_shade(m, 'l', 's', 2)
    return m


def saguaro():
    m = scenery("Saguaro: the Desert's cactus, a column with two raised arms.")
    m.color('l', '#ffffff', 'cactus'), m.color('s', '#c8c8c8', 'ribs'), m.color('f', '#ffd0e0', 'flower')
    m.box(-1.5, 1.5, -SINK, 14, -1.5, 1.5, 'l')
    m.box(1.5, 4, 4, 6, -1, 1, 'l'), m.box(3, 5, 4, 10, -1, 1, 'l')
    m.box(-1, 1, 6, 8, -4, -1.5, 'l'), m.box(-1, 1, 6, 12, -5, -3, 'l')  # the second arm reaches back
    m.paint(lambda x, y, z, k: k == 'l' and (x + z) % 2 == 0 and y % 3 != 0, 's')
    m.set(-1, 14, 0, 'f'), m.set(0, 14, -1, 'f')
    return m


def drytree():
    m = scenery("Dry Tree: a bare desert tree of twisting branches and a few dry tufts.")
    m.color('t', '#ffffff', 'wood'), m.color('s', '#c7c7c7', 'bark shade'), m.color('l', '#e8e8e8', 'dry tuft')
    trunk(m, 6)
    for path in (((0, 6, 0), (1, 0, 0), 4, (0, 1, 0)), ((-1, 5, 0), (-1, 0, 0), 4, (0, 1, 0)),
                 ((0, 7, 0), (0, 0, 1), 3, (0, 1, 0)), ((0, 6, -1), (0, 0, -1), 3, (0, 1, 0))):
        (x, y, z), (dx, dy, dz), n, (ux, uy, uz) = path
        for i in range(n):
            m.set(x, y, z, 't'), m.set(x, y + 1, z, 't')
            x, y, z = x + dx, y + dy + (1 if i % 2 else 0), z + dz
        m.ellipsoid(x + 0.5, y + 1.5, z + 0.5, 1.6, 1.1, 1.6, 'l')
    m.paint(lambda x, y, z, k: k == 't' and (x + y) % 3 == 0, 's')
    return m


def appletree():
    m = scenery("Apple Tree: the Village's tree, a round crown with apples. The apples are dark,\n"
                "so they show as spots of a deeper shade under the world's tree colour.")
    m.color('t', TRUNK, 'trunk'), m.color('l', LEAF, 'leaves'), m.color('s', LEAF_SHADE, 'shade')
    m.color('a', '#b02020', 'apple')
    trunk(m, 6)
    m.ellipsoid(0, 9.5, 0, 4.5, 4, 4.5, 'l')
    leafy_shade(m, 'l', 's', 9)
    surface = [p for p, k in m.cells.items() if k in 'ls' and p[1] > 6]
    for (x, y, z) in surface:
        if (x * 5 + y * 3 + z * 7) % 11 == 0 and (m.get(x, y + 1, z) is None or abs(x + 0.5) > 3.5 or
                                                  abs(z + 0.5) > 3.5):
            m.set(x, y, z, 'a')
    return m


def streettree():
    m = scenery("Street Tree: a clipped round crown on a straight trunk in a kerb planter.")
    m.color('t', TRUNK, 'trunk'), m.color('l', LEAF, 'leaves'), m.color('s', LEAF_SHADE, 'shade')
    m.color('k', '#9a9a9a', 'planter'), m.color('d', '#5a4a40', 'soil')
    m.box(-3, 3, -SINK, 1, -3, 3, 'k')
    m.box(-2, 2, 0, 1, -2, 2, 'd')
    trunk(m, 8)
    m.ellipsoid(0, 11, 0, 3.5, 3.5, 3.5, 'l')
    leafy_shade(m, 'l', 's', 10)
    return m


def palm():
    m = scenery("Palm: the Sandy village's tree, a curving ringed trunk and a star of fronds.")
    m.color('t', '#b0a090', 'trunk'), m.color('r', '#8a7a6c', 'trunk ring'), m.color('l', LEAF, 'fronds')
    m.color('c', '#6d5a4c', 'coconut')
    x = 0.0
    for y in range(-SINK, 13):
        xi = int(round(x))
        m.box(xi - 1, xi + 1, y, y + 1, -1, 1, 'r' if y % 3 == 0 else 't')
        x += 0.12 if y > 2 else 0
    top, cx = 13, int(round(x))
    m.box(cx - 1, cx + 1, top, top + 1, -1, 1, 'l')
    for dx, dz in ((1, 0), (-1, 0), (0, 1), (0, -1), (1, 1), (-1, -1), (1, -1), (-1, 1)):
        for i in range(1, 6):
            m.set(cx + dx * i - (1 if dx < 0 else 0) * 0, top + (1 if i < 3 else 0) - (1 if i > 4 else 0),
                  dz * i, 'l')
            if abs(dx) + abs(dz) == 1:
                m.set(cx + dx * i + dz, top + (1 if i < 3 else 0) - (1 if i > 4 else 0), dz * i + dx, 'l')
    for p in ((cx, top - 1, 1), (cx - 1, top - 1, -1), (cx + 1, top - 1, 0)):
        m.set(*p, 'c')
    return m


def deadtree():
    m = scenery("Dead Tree: Grave Rock's tree, a bare crooked trunk with reaching branches.")
    m.color('t', '#ffffff', 'wood'), m.color('s', '#bdbdbd', 'bark shade')
    trunk(m, 9)
    m.box(-1, 0, 9, 12, -1, 0, 't')
    for (x, y, z, dx, dz, n) in ((1, 5, 0, 1, 0, 4), (-2, 7, 0, -1, 0, 3), (0, 9, 1, 0, 1, 3), (0, 10, -2, 0, -1, 3)):
        for i in range(n):
            m.set(x, y + i, z, 't')
            x, z = x + dx, z + dz
        m.set(x - dx, y + n, z - dz, 't')
    m.paint(lambda x, y, z, k: k == 't' and (x * 3 + y + z) % 4 == 0, 's')
    return m


def rock(comment, parts, shade_below=None, keys=('r', '#ffffff', 'stone'), shade='#cfcfcf'):
    m = scenery(comment)
    m.color(keys[0], keys[1], keys[2]), m.color('s', shade, 'shade')
    for (x, y, z, rx, ry, rz) in parts:
        m.ellipsoid(x, y, z, rx, ry, rz, keys[0])
    m.cells = {p: k for p, k in m.cells.items() if p[1] >= -SINK}
    m.paint(lambda x, y, z, k: m.get(x, y + 1, z) is not None and m.get(x, y - 1, z) is None and y > -SINK, 's')
    return m


def boulder():
    return rock("Boulder: a rounded rock; white, so it takes the world's rock colour.",
                [(0, -1, 0, 4.5, 4.5, 4), (2, -1, 2, 3, 3, 3), (-2.5, -1.5, -1, 2.5, 3, 2.5)])


def reefrock():
    m = rock("Reef Rock: a lumpy rock of the Aqua world with holes and bumps.",
             [(0, -1, 0, 5, 4, 4.5), (3, 1, -1, 2.5, 3, 2.5), (-2, 2, 1, 2.5, 2.5, 2.5)])
    for p in ((4, 0, 1), (-4, 0, -1), (0, 0, 4), (1, 2, 4), (-2, 1, -4)):
        m.set(*p, None)
    return m


def mound():
    m = rock("Termite Mound: the Savanna's rock, a lumpy spire of dried mud.",
             [(0, -1, 0, 3.5, 5, 3.5), (0, 4, 0, 2.5, 5, 2.5), (1, 9, 0, 1.5, 3, 1.5), (-2, 2, 1, 2, 4, 2)])
    m.paint(lambda x, y, z, k: k == 'r' and (x * 3 + y * 2 + z) % 7 == 0, 's')
    return m


def crystal():
    m = scenery("Crystal: the Mythic world's rock, a cluster of upright faceted shards.")
    m.color('r', '#ffffff', 'crystal'), m.color('s', '#d2d2e6', 'facet'), m.color('b', '#b0a8c0', 'base')
    m.box(-3, 3, -SINK, 0, -3, 3, 'b')
    for (x, z, h, r) in ((0, 0, 11, 1.8), (2.5, 1, 7, 1.3), (-2.5, -0.5, 8, 1.4), (0.5, -2.5, 5, 1.2),
                         (-1, 2.5, 6, 1.2)):
        m.cylinder(x, z, -1, h, r, 0.4, 'r')
    m.paint(lambda x, y, z, k: k == 'r' and (x + z) % 2 == 0, 's')
    return m


def mesa():
    m = scenery("Mesa Rock: the Desert's rock, a flat-topped butte with layered bands.")
    m.color('r', '#ffffff', 'rock'), m.color('s', '#d6d6d6', 'band'), m.color('d', '#b8b8b8', 'dark band')
    m.cylinder(0, 0, -SINK, 3, 4.8, 4.2, 'r')
    m.cylinder(0, 0, 3, 8, 3.8, 3.4, 'r')
    m.cylinder(0.5, 0.5, 8, 9, 3.2, 3.2, 'r')
    m.paint(lambda x, y, z, k: y % 3 == 1, 's')
    m.paint(lambda x, y, z, k: y == 4, 'd')
    return m


def tombstone():
    m = scenery("Tombstone: a rounded headstone with a cross, on a low plinth.")
    m.color('r', '#ffffff', 'stone'), m.color('s', '#c4c4c4', 'plinth'), m.color('k', '#6a6a6a', 'carving')
    m.color('g', '#9fbf8a', 'moss')
    m.box(-3.5, 3.5, -SINK, 1, -2, 2, 's')
    m.box(-2.5, 2.5, 1, 7, -1, 1, 'r')
    m.ellipsoid(0, 7, 0, 2.5, 2, 1, 'r', where=lambda x, y, z: y >= 7)
    m.box(-0.5, 0.5, 3, 7, 1, 2, 'k')
    m.box(-1.5, 1.5, 5, 6, 1, 2, 'k')
    m.set(2, 1, 1, 'g'), m.set(-3, 1, 1, 'g')
    return m


def cone():
    m = scenery("Cone: Road Ville's 'rock', a traffic cone on a square base. The body takes the\n"
                "world's rock colour; the band and the base are darker.")
    m.color('r', '#ffffff', 'cone'), m.color('k', '#5a5a5a', 'band and base')
    m.box(-3, 3, -SINK, 1, -3, 3, 'k')
    m.cylinder(0, 0, 1, 10, 2.5, 0.6, 'r')
    m.paint(lambda x, y, z, k: k == 'r' and y in (4, 5), 'k')
    return m


def house(comment, w, d, wall_h, roof, chimney=False, door_z=None, porch=False, stilts=False, snow=False):
    m = scenery(comment)
    m.color('w', '#ffffff', 'walls'), m.color('r', '#9c9c9c', 'roof'), m.color('e', '#7a7a7a', 'roof ridge')
    m.color('g', '#47586a', 'window'), m.color('d', '#6b5548', 'door'), m.color('f', '#d4d4d4', 'frame')
    base = -SINK
    if stilts:
        for sx in (-w / 2, w / 2 - 1):
            for sz in (-d / 2, d / 2 - 1):
                m.box(sx, sx + 1, base, 1, sz, sz + 1, 'd')
        base = 1
    m.box(-w / 2, w / 2, base, wall_h, -d / 2, d / 2, 'w')
    # Roof: a ridge along z, overhanging by one voxel.
    half = w / 2 + 1
    y = wall_h
    while half > 0.5:
        m.box(-half, half, y, y + 1, -d / 2 - 1, d / 2 + 1, 'r')
        half -= roof
        y += 1
    m.paint(lambda x, yy, z, k: k == 'r' and m.get(x, yy + 1, z) is None and abs(x + 0.5) < 1, 'e')
    if snow:
        m.color('s', '#ffffff', 'snow')
        m.paint(lambda x, yy, z, k: k in 'r' and m.get(x, yy + 1, z) is None, 's')
    # Front door and windows on every side.
    fz = d / 2
    m.box(-1, 1, max(base, 0), max(base, 0) + 4, fz - 1, fz, 'd')
    for sx in (-w / 2 + 1, w / 2 - 2):
        if w >= 8:
            m.box(sx, sx + 1.01, wall_h - 4, wall_h - 2, fz - 1, fz, 'g')
    for sz in (-d / 2 + 2, d / 2 - 3):
        m.box(-w / 2, -w / 2 + 1, wall_h - 4, wall_h - 2, sz, sz + 1, 'g')
        m.box(w / 2 - 1, w / 2, wall_h - 4, wall_h - 2, sz, sz + 1, 'g')
    if chimney:
        m.box(1.5, 3.5, wall_h, y + 1, -2, 0, 'f')
    if porch:
        m.box(-2, 2, max(base, 0) - 1, max(base, 0), fz, fz + 2, 'f')
    return m


def cabin():
    m = house("Cabin: the Winter's home, a log cabin with a snowy roof and a chimney.", 10, 10, 5, 1,
              chimney=True, porch=True, snow=True)
    m.color('l', '#d8d8d8', 'log line')
    m.paint(lambda x, y, z, k: k == 'w' and y % 2 == 0, 'l')
    return m


def hut():
    return house("Hut: the Sandy village's home, a small stilted hut under a thatched roof.", 8, 8, 6, 1,
                 stilts=True)


def cottage():
    return house("Cottage: the Village's home, whitewashed walls, a steep roof and a chimney.", 10, 9, 6, 1,
                 chimney=True, porch=True)


def townhouse():
    m = house("Town House: Road Ville's home, two storeys with rows of windows.", 10, 9, 11, 1.5,
              chimney=False)
    for sz in (-2.5, 1.5):
        m.box(-5, -4, 3, 5, sz, sz + 1, 'g'), m.box(4, 5, 3, 5, sz, sz + 1, 'g')
    m.box(-4, -3, 3, 5, 3.5, 4.5, 'g'), m.box(3, 4, 3, 5, 3.5, 4.5, 'g')
    m.box(-4, -3, 7, 9, 3.5, 4.5, 'g'), m.box(3, 4, 7, 9, 3.5, 4.5, 'g')
    m.box(-1, 1, 7, 9, 3.5, 4.5, 'g')
    return m


def chalet():
    m = house("Chalet: the Eve world's home, wide eaves, a balcony and snow on the roof.", 10, 10, 6, 1,
              snow=True, chimney=True)
    m.box(-5, 5, 3, 4, 5, 6, 'f')  # balcony
    m.box(-5, 5, 4, 5, 5.5, 6, 'f')
    return m


def snowman():
    m = Model(SCENERY, "Snowman: a big three-ball snowman with a hat, a scarf and stick arms. Not\n"
                       "tinted: it keeps its own colours.")
    snow = m.color('s', '#ffffff', 'snow')
    m.color('g', '#dce6ee', 'shade'), m.color('k', '#263238', 'coal and hat'), m.color('o', '#ff7a1a', 'carrot')
    m.color('r', '#e53935', 'scarf'), m.color('b', '#6d4c41', 'arm')
    m.ellipsoid(0, 1, 0, 4.5, 4, 4.5, snow)
    m.ellipsoid(0, 7, 0, 3.5, 3, 3.5, snow)
    m.ellipsoid(0, 11.5, 0, 2.6, 2.5, 2.6, snow)
    m.cells = {p: k for p, k in m.cells.items() if p[1] >= -SINK}
    m.paint(lambda x, y, z, k: k == snow and m.get(x, y - 1, z) is None and y > -SINK, 'g')
    m.box(-3, 3, 9, 10, -3, 3, 'r')
    m.box(1, 2, 6, 9, 2.5, 3.5, 'r')
    m.set(-1, 12, 2, 'k'), m.set(1, 12, 2, 'k')
    m.box(-0.5, 0.5, 11, 12, 2, 5, 'o')
    m.set(0, 7, 3, 'k'), m.set(0, 5, 3, 'k'), m.set(0, 3, 4, 'k')
    m.box(-3, 3, 14, 15, -3, 3, 'k')
    m.box(-2, 2, 15, 18, -2, 2, 'k')
    for sx in (1, -1):
        m.box(sx * 4 - 0.5, sx * 4 + 0.5, 7, 8, -0.5, 0.5, 'b')
        m.box(sx * 5 - 0.5, sx * 5 + 0.5, 8, 10, -0.5, 0.5, 'b')
    return m


def kelp():
    m = scenery("Kelp: a swaying underwater plant of three fronds with bladders.")
    m.color('l', '#ffffff', 'frond'), m.color('s', '#cccccc', 'bladder')
    for (bx, bz, h, phase) in ((0, 0, 14, 0), (2, 1, 10, 1.5), (-2, -1, 11, 3)):
        for y in range(-SINK, h):
            x = bx + int(round(math.sin(y * 0.5 + phase) * 1.2))
            m.box(x, x + 1, y, y + 1, bz, bz + 1, 'l')
            if y % 4 == 2:
                m.set(x + 1, y, bz, 's')
    return m


def coral():
    m = scenery("Coral: a branching coral; white, so each takes one of the underwater plant colours.")
    m.color('l', '#ffffff', 'coral'), m.color('s', '#d6d6d6', 'polyps')
    m.ellipsoid(0, -1, 0, 3, 2.5, 3, 'l')
    for (x, z, h, lean) in ((0, 0, 9, 0), (2, 1, 7, 1), (-2, -1, 8, -1), (1, -2, 6, 0), (-1, 2, 6, 0)):
        for y in range(0, h):
            xx = x + (lean * y) // 3
            m.box(xx, xx + 1, y, y + 1, z, z + 1, 'l')
        m.box(x + (lean * h) // 3 - 1, x + (lean * h) // 3 + 2, h, h + 1, z - 1, z + 2, 'l')
    m.paint(lambda x, y, z, k: m.get(x, y + 1, z) is None and (x + z) % 2 == 0, 's')
    return m


# ---------------------------------------------------------------- other pieces

def block():
    m = Model(0.25, "Ground block: 2 x 2 x 2 units, centred on its position (its top at +1). White\n"
                    "on top with lighter sides below, so the world's ground colour shows as tiles.")
    m.color('t', '#ffffff', 'top'), m.color('s', '#d2d2d2', 'sides'), m.color('e', '#f0f0f0', 'top edge')
    m.box(-4, 4, 0, 8, -4, 4, 's')
    m.box(-4, 4, 7, 8, -4, 4, 't')
    m.paint(lambda x, y, z, k: y == 6, 'e')
    m.pivot = (0, 4, 0)
    return m


def water():
    m = Model((0.5, 0.1, 0.5), "Water: the surface over the Aqua world's grid, 6 x 8 units; the world\n"
                              "scales it to the grid. Translucent: it needs a blending pass.")
    m.color('w', '#4fc3f766', 'water'), m.color('l', '#b3ecff88', 'ripple')
    m.box(-6, 6, 0, 1, -8, 8, 'w')
    for (x, z) in ((-4, 5), (-3, 5), (2, 2), (3, 2), (-1, -3), (0, -3), (4, -6), (-5, -5), (-4, -5)):
        m.set(x, 0, z, 'l')
    m.pivot = (0, 1, 0)  # the surface is at y = 0
    return m


def backdrop():
    m = Model((10, 0.5, 10), "Backdrop: a 300 x 300 plane half a unit under the blocks' bottoms; its\n"
                             "material fades to each world's background colour.")
    m.color('w', '#ffffff', 'backdrop')
    m.box(-15, 15, 0, 1, -15, 15, 'w')
    m.pivot = (0, 4, 0)  # its top at y = -1.5
    return m


def windmill():
    m = Model(SCENERY, "Windmill: the turning sails, their hub at the pivot, facing +Z; the object\n"
                       "spins about its own z axis. Stand it on windmilltower's top.")
    m.color('w', '#ffffff', 'sail'), m.color('r', '#e53935', 'sail tip'), m.color('h', '#6d4c41', 'hub')
    m.color('f', '#bdbdbd', 'spar')
    for dx, dy in ((1, 0), (0, 1), (-1, 0), (0, -1)):
        for i in range(1, 8):
            x, y = dx * i, dy * i
            m.set(x, y, 0, 'f')
            px, py = (-dy, dx)  # the sail sits on one side of its spar
            for j in (1, 2):
                m.set(x + px * j, y + py * j, 0, 'r' if i >= 6 else 'w')
    m.box(-1, 1, -1, 1, -1, 2, 'h')
    m.pivot = (0.5, 0.5, 0.5)
    return m


def windmilltower():
    m = Model(SCENERY, "Windmill tower: the body the sails of 'windmill' turn on; their hub goes at\n"
                       "(0, 3.4, 0.8) of this model.")
    m.color('w', '#f5f0e6', 'wall'), m.color('r', '#c62828', 'roof'), m.color('d', '#6d4c41', 'door')
    m.cylinder(0, 0, -SINK, 15, 3.5, 2.5, 'w')
    m.cylinder(0, 0, 15, 19, 3, 0.5, 'r')
    m.box(-1, 1, -SINK, 3, 2, 3.5, 'd')
    return m


def podium():
    m = Model(SCENERY, "Podium: three steps for the top three, the winner in the middle, with gold,\n"
                       "silver and bronze tops and their numbers on the front.")
    m.color('w', '#f5f5f5', 'step'), m.color('s', '#dadada', 'shade')
    m.color('1', '#ffc928', 'gold'), m.color('2', '#cfd8dc', 'silver'), m.color('3', '#d08a4e', 'bronze')
    m.color('k', '#37474f', 'number')
    for x0, h, top in ((-3, 6, '1'), (-9, 4, '2'), (3, 3, '3')):
        m.box(x0, x0 + 6, 0, h, -3, 3, 'w')
        m.box(x0, x0 + 6, h - 1, h, -3, 3, top)
        m.box(x0, x0 + 6, 0, 1, -3, 3, 's')
    # Numbers on the fronts: 1, 2, 3 as simple strokes.
    m.box(-0.5, 0.5, 2, 5, 3, 3.99, 'k')
    m.box(-7, -5, 3, 4, 3, 3.99, 'k'), m.box(-7, -6, 2, 3, 3, 3.99, 'k')
    m.box(5, 7, 1, 2, 3, 3.99, 'k')
    return m


MODELS = {f.__name__: f for f in (
    squirrel, bull, bee, unicorn, bunny, redfox, reindeer, fish, pig, goat, dog, skeleton, snowmanhero,
    fox, coyote, lion, bear, wolf, weasel, owl, hawk, polarbear, crab, turtle, evilfish, ghost, evilskeleton,
    oak, pine, boulder, acacia, mound, maple, birch, crystaltree, crystal, blossom, bush, saguaro, drytree, mesa,
    snowpine, cabin, snowman, kelp, coral, reefrock, palm, hut, appletree, cottage, streettree, townhouse, cone,
    deadtree, tombstone, fir, chalet,
    water, block, carrot, goldencarrot, diamondcarrot, shieldstar, heart, shield, backdrop, windmill,
    windmilltower, podium)}


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "data/models"
    names = sys.argv[2:] or list(MODELS)
    os.makedirs(folder, exist_ok=True)
    for name in names:
        with open(os.path.join(folder, name + ".vox.txt"), "w") as f:
            f.write(MODELS[name]().text())
    print(f"wrote {len(names)} model(s) to {folder}")


if __name__ == "__main__":
    main()
