#!/usr/bin/env python3
"""Draws the interface's pictures (the sprites of assets/sprites) as small PNG files.

Each sprite NAME is shown from pictures/NAME.png. The pictures are flat shapes drawn here
pixel by pixel, with the standard library only, so they can be made again on any machine:

    python3 assets/pictures/make-pictures.py

The level pictures are 256x144 (the sprites' 16:9), the rest at their sprite's size or half it.
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def png(path, width, height, pixel):
    """Writes an RGBA PNG whose pixel (x, y), top row first, is pixel(x, y) -> (r, g, b, a)."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)  # no filter
        for x in range(width):
            rows.extend(bytes(max(0, min(255, int(round(c)))) for c in pixel(x, y)))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) +
                chunk(b"IEND", b""))


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(4))


def over(base, top):
    """`top` (with its alpha) over `base`."""
    t = top[3] / 255.0
    return (base[0] + (top[0] - base[0]) * t, base[1] + (top[1] - base[1]) * t, base[2] + (top[2] - base[2]) * t,
            max(base[3], top[3]))


def coverage(distance):
    """Edge smoothing: 1 inside a shape, 0 outside, a pixel's ramp across its edge."""
    return max(0.0, min(1.0, 0.5 - distance))


def rounded_box(x, y, x0, y0, x1, y1, r):
    """Signed distance to a rounded rectangle (negative inside)."""
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    hx, hy = (x1 - x0) / 2 - r, (y1 - y0) / 2 - r
    dx, dy = abs(x - cx) - hx, abs(y - cy) - hy
    outside = math.hypot(max(dx, 0), max(dy, 0))
    return outside + min(max(dx, dy), 0) - r


def circle(x, y, cx, cy, r):
    return math.hypot(x - cx, y - cy) - r


class Canvas:
    """Shapes painted in order over a background; each one a (distance function, colour)."""

    def __init__(self, width, height, background):
        self.width, self.height, self.background, self.shapes = width, height, background, []

    def add(self, distance, colour):
        self.shapes.append((distance, colour))
        return self

    def pixel(self, x, y):
        px, py = x + 0.5, y + 0.5
        c = self.background(px, py)
        for distance, colour in self.shapes:
            k = coverage(distance(px, py))
            if k > 0:
                col = colour(px, py) if callable(colour) else colour
                c = over(c, (col[0], col[1], col[2], col[3] * k))
        return c

    def save(self, name):
        png(os.path.join(HERE, name + ".png"), self.width, self.height, self.pixel)


def box(x0, y0, x1, y1, r=0):
    return lambda x, y: rounded_box(x, y, x0, y0, x1, y1, r)


def disc(cx, cy, r):
    return lambda x, y: circle(x, y, cx, cy, r)


def ring(cx, cy, r, width):
    return lambda x, y: abs(circle(x, y, cx, cy, r)) - width / 2


def person(c, x, ground, height, shirt):
    """A stick figure of flat parts standing on `ground` at `x`."""
    head = height * 0.17
    c.add(box(x - height * 0.12, ground - height * 0.45, x - height * 0.02, ground, 2), (40, 45, 70, 255))
    c.add(box(x + height * 0.02, ground - height * 0.45, x + height * 0.12, ground, 2), (40, 45, 70, 255))
    c.add(box(x - height * 0.16, ground - height * 0.8, x + height * 0.16, ground - height * 0.43, 4), shirt)
    c.add(disc(x, ground - height * 0.8 - head * 0.7, head * 0.75), (238, 194, 158, 255))


def sky(top, bottom, horizon, ground_colour):
    def paint(x, y):
        if y >= horizon:
            return ground_colour
        return mix(top, bottom, y / horizon)
    return paint


W, H = 256, 144
GROUND = 104


def level(name, top, bottom, ground, draw):
    c = Canvas(W, H, sky(top, bottom, GROUND, ground))
    draw(c)
    c.save(name)


def school(c):  # level 0: the school gate, the library and the gym
    c.add(box(60, 40, 196, GROUND, 2), (196, 120, 96, 255))
    c.add(box(110, 20, 146, 40, 2), (170, 96, 80, 255))
    for i in range(4):
        c.add(box(72 + i * 32, 52, 90 + i * 32, 68, 2), (250, 240, 200, 255))
    c.add(box(116, 76, 140, GROUND, 3), (90, 60, 50, 255))
    person(c, 40, GROUND + 18, 44, (60, 120, 220, 255))


def bus_stop(c):  # level 1: hurry to the bus stop
    c.add(box(150, 46, 250, 96, 10), (240, 190, 40, 255))
    for i in range(4):
        c.add(box(160 + i * 22, 54, 176 + i * 22, 72, 3), (150, 200, 240, 255))
    c.add(disc(172, 98, 9), (30, 30, 30, 255)).add(disc(228, 98, 9), (30, 30, 30, 255))
    c.add(box(100, 36, 104, GROUND, 1), (90, 90, 100, 255)).add(disc(102, 32, 10), (40, 110, 200, 255))
    person(c, 50, GROUND + 18, 44, (220, 70, 60, 255))


def classroom(c):  # level 2: find your classroom
    c.add(box(20, 20, 236, GROUND, 3), (230, 222, 200, 255))
    for i in range(3):
        c.add(box(40 + i * 70, 40, 80 + i * 70, GROUND, 3), (120, 80, 60, 255))
        c.add(disc(74 + i * 70, 74, 3), (240, 210, 80, 255))
    c.add(box(145, 28, 195, 38, 2), (60, 140, 90, 255))


def fight(c):  # level 3: the bully's fight
    person(c, 90, GROUND + 20, 60, (60, 120, 220, 255))
    person(c, 166, GROUND + 20, 66, (200, 50, 50, 255))
    for k in range(8):
        a = k * math.pi / 4
        c.add(disc(128 + 16 * math.cos(a), 56 + 16 * math.sin(a), 5), (255, 220, 60, 255))
    c.add(disc(128, 56, 10), (255, 160, 40, 255))


def school_guards(c):  # level 4: the report, the staff room and the camera
    c.add(box(30, 30, 226, GROUND, 2), (180, 180, 196, 255))
    c.add(box(40, 40, 110, GROUND, 2), (230, 120, 120, 180))
    c.add(box(170, 36, 206, 50, 4), (60, 60, 70, 255)).add(disc(168, 43, 6), (220, 40, 40, 255))
    c.add(box(130, 74, 150, 92, 2), (255, 255, 255, 255))
    person(c, 140, GROUND + 20, 54, (60, 160, 100, 255))


def driving(c):  # level 5: the checkpoints and the parking spot
    c.add(box(0, GROUND - 6, W, GROUND + 30, 0), (70, 72, 80, 255))
    for i in range(6):
        c.add(box(i * 46, GROUND + 10, i * 46 + 24, GROUND + 14, 1), (250, 250, 250, 255))
    c.add(box(60, 66, 170, 96, 10), (40, 120, 220, 255)).add(box(84, 50, 146, 72, 8), (160, 210, 240, 255))
    c.add(disc(86, 98, 11), (25, 25, 25, 255)).add(disc(146, 98, 11), (25, 25, 25, 255))
    c.add(ring(214, 70, 20, 6), (250, 210, 40, 255))


def chat(c):  # level 6: Mia's messages
    c.add(box(88, 10, 168, 138, 12), (30, 30, 36, 255)).add(box(95, 22, 161, 124, 4), (235, 240, 250, 255))
    c.add(box(100, 30, 146, 48, 7), (255, 140, 180, 255)).add(box(110, 56, 156, 74, 7), (90, 170, 255, 255))
    c.add(box(100, 82, 140, 100, 7), (255, 140, 180, 255))


def party(c):  # level 7: the party in the hall
    for i, col in enumerate([(255, 80, 160, 120), (80, 200, 255, 120), (255, 220, 60, 120)]):
        c.add(lambda x, y, i=i: abs((x - 40 - i * 88) - (y - 10) * 0.4) - 14, col)
    c.add(disc(128, 34, 20), (210, 210, 225, 255))
    for k in range(16):
        c.add(box(112 + (k % 4) * 8, 18 + (k // 4) * 8, 117 + (k % 4) * 8, 23 + (k // 4) * 8, 1),
              (255, 255, 255, 200))
    person(c, 80, GROUND + 18, 48, (250, 120, 40, 255))
    person(c, 176, GROUND + 18, 48, (160, 80, 220, 255))


def greenhouse(c):  # level 8: the greenhouse's panes and the slingshot
    c.add(box(120, 30, 236, GROUND, 2), (90, 130, 90, 255))
    for i in range(3):
        c.add(box(128 + i * 36, 40, 156 + i * 36, 92, 2), (180, 230, 240, 220))
    c.add(box(40, 70, 46, GROUND, 1), (120, 80, 40, 255))
    c.add(lambda x, y: abs(math.hypot(x - 43, y - 64) - 14) - 2.5 if y < 66 else 99, (120, 80, 40, 255))
    c.add(disc(98, 60, 5), (120, 120, 120, 255))


def prank(c):  # level 9: paper balls at the teacher
    c.add(box(120, 24, 240, 80, 3), (40, 90, 60, 255))
    person(c, 200, GROUND + 22, 60, (150, 60, 120, 255))
    c.add(box(20, 84, 100, 96, 3), (170, 120, 70, 255))
    for k, (x, y) in enumerate([(70, 70), (110, 52), (150, 40)]):
        c.add(disc(x, y, 6 - k), (250, 250, 250, 255))


def main():
    level("LevelPicture0", (120, 180, 240, 255), (200, 230, 250, 255), (110, 170, 90, 255), school)
    level("LevelPicture1", (110, 170, 235, 255), (210, 230, 245, 255), (150, 150, 150, 255), bus_stop)
    level("LevelPicture2", (235, 226, 205, 255), (245, 238, 220, 255), (150, 110, 80, 255), classroom)
    level("LevelPicture3", (250, 170, 110, 255), (255, 215, 160, 255), (120, 150, 80, 255), fight)
    level("LevelPicture4", (150, 160, 200, 255), (200, 205, 225, 255), (110, 110, 120, 255), school_guards)
    level("LevelPicture5", (100, 170, 240, 255), (190, 225, 250, 255), (100, 160, 80, 255), driving)
    level("LevelPicture6", (250, 200, 220, 255), (255, 230, 240, 255), (200, 170, 190, 255), chat)
    level("LevelPicture7", (40, 20, 70, 255), (90, 40, 120, 255), (60, 40, 80, 255), party)
    level("LevelPicture8", (150, 200, 240, 255), (220, 240, 250, 255), (90, 150, 70, 255), greenhouse)
    level("LevelPicture9", (230, 225, 210, 255), (245, 240, 228, 255), (160, 120, 80, 255), prank)

    lock = Canvas(64, 64, lambda x, y: (0, 0, 0, 0))
    lock.add(ring(32, 26, 13, 6), (220, 220, 230, 255))
    lock.add(box(14, 28, 50, 56, 6), (250, 200, 50, 255)).add(disc(32, 40, 4.5), (90, 60, 20, 255))
    lock.add(box(30, 40, 34, 50, 1), (90, 60, 20, 255))
    lock.save("LevelLock")

    for name, colour in [("ChatBubbleBoy", (90, 170, 255, 255)), ("ChatBubbleGirl", (255, 140, 180, 255)),
                         ("ChatBubblePlayer", (120, 220, 140, 255))]:
        bubble = Canvas(128, 40, lambda x, y: (0, 0, 0, 0))
        bubble.add(box(2, 2, 126, 38, 14), (255, 255, 255, 255)).add(box(4, 4, 124, 36, 12), colour)
        bubble.save(name)

    parking = Canvas(64, 64, lambda x, y: (0, 0, 0, 0))
    parking.add(ring(32, 32, 26, 6), (255, 220, 50, 255)).add(ring(32, 32, 17, 2), (255, 255, 255, 200))
    parking.save("ParkingRing")

    badge = Canvas(64, 24, lambda x, y: (0, 0, 0, 0))
    badge.add(box(1, 1, 63, 23, 11), (230, 60, 70, 255))
    badge.add(lambda x, y: abs(y - 12) - 2.5 if 12 < x < 52 else 99, (255, 255, 255, 255))
    badge.save("StoreBadge")


if __name__ == "__main__":
    main()
