#!/usr/bin/env python3
"""Draws the 16 x 16 tool-button icons of the alarm screen as PNG files into this folder.

Plain shapes only, so that each icon is recognisable at button size. Run again after changing a drawing; the
resource file widgets.qrc lists the files.
"""
import math
import struct
import zlib

SIZE = 16


class Canvas:
    def __init__(self):
        self.px = [[(0, 0, 0, 0)] * SIZE for _ in range(SIZE)]

    def dot(self, x, y, colour):
        if 0 <= x < SIZE and 0 <= y < SIZE:
            self.px[y][x] = colour

    def rect(self, x0, y0, x1, y1, colour):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.dot(x, y, colour)

    def frame(self, x0, y0, x1, y1, colour):
        for x in range(x0, x1 + 1):
            self.dot(x, y0, colour)
            self.dot(x, y1, colour)
        for y in range(y0, y1 + 1):
            self.dot(x0, y, colour)
            self.dot(x1, y, colour)

    def disc(self, cx, cy, r, colour, inner=-1.0):
        for y in range(SIZE):
            for x in range(SIZE):
                d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
                if inner < d <= r:
                    self.dot(x, y, colour)

    def line(self, x0, y0, x1, y1, colour, width=1.5):
        for y in range(SIZE):
            for x in range(SIZE):
                px, py = x + 0.5, y + 0.5
                dx, dy = x1 - x0, y1 - y0
                t = max(0.0, min(1.0, ((px - x0) * dx + (py - y0) * dy) / float(dx * dx + dy * dy)))
                if math.hypot(px - (x0 + t * dx), py - (y0 + t * dy)) <= width / 2:
                    self.dot(x, y, colour)

    def triangle(self, a, b, c, colour):
        def side(p, q, r):
            return (p[0] - r[0]) * (q[1] - r[1]) - (q[0] - r[0]) * (p[1] - r[1])
        for y in range(SIZE):
            for x in range(SIZE):
                p = (x + 0.5, y + 0.5)
                d1, d2, d3 = side(p, a, b), side(p, b, c), side(p, c, a)
                if not ((d1 < 0 or d2 < 0 or d3 < 0) and (d1 > 0 or d2 > 0 or d3 > 0)):
                    self.dot(x, y, colour)

    def save(self, name):
        raw = b''.join(b'\x00' + b''.join(struct.pack('BBBB', *p) for p in row) for row in self.px)

        def chunk(kind, data):
            body = kind + data
            return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xffffffff)
        png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', SIZE, SIZE, 8, 6, 0, 0, 0))
        png += chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')
        with open(name, 'wb') as f:
            f.write(png)


BLACK = (40, 40, 40, 255)
GREY = (128, 128, 128, 255)
BLUE = (40, 90, 180, 255)
GREEN = (30, 150, 50, 255)
RED = (200, 40, 40, 255)
YELLOW = (240, 190, 20, 255)
WHITE = (255, 255, 255, 255)
BROWN = (160, 110, 40, 255)


def gear(c, colour, hole=WHITE):
    for k in range(8):
        a = k * math.pi / 4
        c.line(8, 8, 8 + 7 * math.cos(a), 8 + 7 * math.sin(a), colour, 2.5)
    c.disc(8, 8, 5, colour)
    c.disc(8, 8, 2, hole)


def funnel(c, colour):
    c.triangle((1, 2), (15, 2), (8, 10), colour)
    c.rect(7, 9, 8, 14, colour)


def pencil(c):
    c.line(5, 11, 14, 2, BROWN, 3)
    c.triangle((2, 14), (3.5, 9.5), (6.5, 12.5), BLACK)


def draw():
    c = Canvas(); gear(c, BLUE); c.rect(10, 10, 15, 15, RED); c.save('settingsAdmin.png')
    c = Canvas(); funnel(c, BLUE); c.save('filterSet.png')
    c = Canvas()
    for y in (3, 7, 11):
        c.rect(2, y, 13, y + 1, BLACK)
    c.save('menuConfig.png')
    c = Canvas(); c.rect(2, 1, 11, 14, WHITE); c.frame(2, 1, 11, 14, GREY)
    for y in (4, 7, 10):
        c.rect(4, y, 9, y, GREY)
    c.line(8, 11, 15, 11, GREEN, 2); c.triangle((12, 8), (16, 11), (12, 14), GREEN); c.save('exportToCsv.png')
    c = Canvas(); funnel(c, GREEN); c.line(9, 12, 11, 14, BLACK, 1.5); c.line(11, 14, 15, 9, BLACK, 1.5)
    c.save('setDefault.png')
    c = Canvas(); c.disc(8, 5, 3.5, BLUE); c.rect(3, 10, 12, 15, BLUE); c.disc(8, 11, 2, WHITE); c.save('accessControl.png')
    c = Canvas(); gear(c, GREY); pencil(c); c.save('settingsEdit.png')
    c = Canvas(); c.disc(8, 8, 7.5, BLUE); c.rect(7, 7, 8, 12, WHITE); c.rect(7, 4, 8, 5, WHITE); c.save('helpCommands.png')
    c = Canvas(); gear(c, GREY); c.save('settingsGray.png')
    c = Canvas(); c.line(3, 3, 13, 13, RED, 2.5); c.line(13, 3, 3, 13, RED, 2.5); c.save('close.png')
    c = Canvas(); c.rect(1, 4, 7, 13, YELLOW); c.rect(1, 6, 14, 13, YELLOW); c.frame(1, 6, 14, 13, BROWN); c.save('open.png')
    c = Canvas(); c.triangle((8, 1), (15.5, 15), (0.5, 15), YELLOW); c.rect(7, 5, 8, 10, BLACK); c.rect(7, 12, 8, 13, BLACK)
    c.save('warning.png')
    c = Canvas(); c.disc(5, 8, 4, YELLOW, 1.5); c.line(9, 8, 15, 8, YELLOW, 2); c.rect(12, 8, 13, 11, YELLOW); c.save('key.png')
    c = Canvas(); c.rect(1, 1, 14, 14, BLUE); c.rect(4, 1, 11, 6, WHITE); c.rect(4, 9, 11, 14, GREY); c.save('save.png')
    c = Canvas(); c.rect(7, 2, 8, 13, GREEN); c.rect(2, 7, 13, 8, GREEN); c.save('plus.png')
    c = Canvas(); c.line(2, 9, 6, 13, GREEN, 2.5); c.line(6, 13, 14, 3, GREEN, 2.5); c.save('check.png')
    c = Canvas(); c.disc(8, 8, 7.5, GREEN); c.line(4, 8, 7, 11, WHITE, 2); c.line(7, 11, 12, 5, WHITE, 2); c.save('ok.png')


if __name__ == '__main__':
    draw()
