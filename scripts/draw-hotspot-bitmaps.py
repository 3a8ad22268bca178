# Draws the fifteen default hot-spot pictures of the map pages as 32x32 XPM files and their
# resource list: python3 scripts/draw-hotspot-bitmaps.py src/app/maps/hotspots
import math, os, sys
W = H = 32
out = sys.argv[1]

PAL = {
    '.': None, 'k': '#202020', 'g': '#9AA0A6', 'G': '#5F6368', 'w': '#F1F3F4', 'W': '#FFFFFF',
    'r': '#D93025', 'y': '#F9AB00', 'b': '#1A73E8', 'n': '#188038', 'p': '#9334E6', 'o': '#E8710A',
    't': '#12B5CB', 'm': '#B06000', 'c': '#C5E1A5', 'e': '#E6D5A8', 'l': '#81C995', 'd': '#3C4043',
    'v': '#F28B82', 's': '#AECBFA',
}

class Canvas:
    def __init__(self):
        self.px = [['.'] * W for _ in range(H)]
    def set(self, x, y, c):
        if 0 <= x < W and 0 <= y < H:
            self.px[y][x] = c
    def rect(self, x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.set(x, y, c)
    def frame(self, x0, y0, x1, y1, c):
        for x in range(x0, x1 + 1):
            self.set(x, y0, c); self.set(x, y1, c)
        for y in range(y0, y1 + 1):
            self.set(x0, y, c); self.set(x1, y, c)
    def line(self, x0, y0, x1, y1, c):
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(n + 1):
            self.set(round(x0 + (x1 - x0) * i / n), round(y0 + (y1 - y0) * i / n), c)
    def disc(self, cx, cy, r, c):
        for y in range(H):
            for x in range(W):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r + 0.5:
                    self.set(x, y, c)
    def arc(self, cx, cy, r, a0, a1, c):
        for i in range(64):
            a = math.radians(a0 + (a1 - a0) * i / 63)
            self.set(round(cx + r * math.cos(a)), round(cy - r * math.sin(a)), c)

def cabinet(band, x0=7, y0=3, x1=24, y1=29):
    cv = Canvas()
    cv.rect(x0, y0, x1, y1, 'g')
    cv.frame(x0, y0, x1, y1, 'k')
    cv.rect(x0 + 1, y0 + 1, x1 - 1, y0 + 3, band)
    cv.rect(x0 + 1, y1 - 1, x1 - 1, y1 - 1, 'G')
    return cv

def leds(cv, y, colours, x=10, step=3):
    for i, c in enumerate(colours):
        cv.rect(x + i * step, y, x + i * step + 1, y + 1, c)

def draw(name):
    if name == 'DEFAULTMAPBITMAP':
        cv = Canvas()
        panels = [(2, 'e'), (11, 'c'), (20, 'e')]
        for i, (x, c) in enumerate(panels):
            off = 2 if i % 2 else 0
            for dx in range(10):
                cv.line(x + dx, 5 + off, x + dx, 27 + off, c)
            cv.line(x, 5 + off, x, 27 + off, 'm')
        cv.frame(2, 5, 29, 29, 'm')
        cv.line(4, 20, 12, 14, 'b'); cv.line(12, 14, 22, 18, 'b'); cv.line(22, 18, 28, 10, 'b')
        cv.disc(17, 9, 3, 'r'); cv.line(17, 12, 17, 17, 'k'); cv.set(16, 8, 'W')
        return cv
    if name == 'DEFAULTPONTALBITMAP':
        cv = Canvas()
        cv.line(15, 6, 8, 29, 'd'); cv.line(16, 6, 23, 29, 'd')
        for y in range(10, 29, 5):
            l = 15 - (y - 6) * 7 // 23; r = 16 + (y - 6) * 7 // 23
            cv.line(l, y, r, y, 'G'); cv.line(l, y, r, min(y + 5, 29), 'G')
        cv.rect(7, 29, 24, 30, 'k')
        cv.disc(15, 4, 2, 'r')
        for r in (5, 8):
            cv.arc(15, 4, r, 20, 60, 'b'); cv.arc(15, 4, r, 120, 160, 'b')
        return cv
    if name == 'DEFAULTRPSBITMAP':  # Fyrna: rack of rectifier modules
        cv = cabinet('b', 5, 2, 26, 29)
        for x in (7, 12, 17, 22):
            cv.rect(x, 8, x + 2, 20, 'w'); cv.frame(x, 8, x + 2, 20, 'G'); cv.set(x + 1, 10, 'n')
        cv.rect(7, 23, 24, 26, 'd'); leds(cv, 24, 'nyr', 9)
        return cv
    if name == 'DEFAULTAbrinBITMAP':  # two modules and a display
        cv = cabinet('o')
        cv.rect(9, 9, 22, 13, 't'); cv.frame(9, 9, 22, 13, 'k')
        cv.rect(9, 16, 14, 26, 'w'); cv.rect(17, 16, 22, 26, 'w')
        cv.frame(9, 16, 14, 26, 'G'); cv.frame(17, 16, 22, 26, 'G')
        return cv
    if name == 'DEFAULTTARSELBITMAP':  # a cabinet with a radio antenna
        cv = cabinet('t', 7, 9, 24, 29)
        cv.line(20, 9, 25, 1, 'k'); cv.disc(25, 1, 1, 'r')
        cv.rect(10, 15, 21, 17, 'd'); cv.rect(10, 20, 21, 22, 'd'); leds(cv, 25, 'nn', 10, 4)
        return cv
    if name == 'DEFAULTBelkoBITMAP':  # a round meter
        cv = cabinet('n')
        cv.disc(15, 15, 6, 'W'); cv.arc(15, 15, 6, 0, 360, 'k')
        cv.line(15, 15, 19, 11, 'r'); cv.rect(10, 24, 21, 26, 'd')
        return cv
    if name == 'DEFAULTGelvoBITMAP':  # a small controller with LEDs and keys
        cv = cabinet('y', 4, 8, 27, 25)
        cv.rect(7, 14, 17, 19, 'l'); cv.frame(7, 14, 17, 19, 'k')
        leds(cv, 14, 'nyr', 20, 2)
        for x in (20, 23):
            for y in (18, 21):
                cv.rect(x, y, x + 1, y + 1, 'd')
        return cv
    if name == 'DEFAULTMorraBITMAP':  # a battery
        cv = cabinet('p')
        cv.rect(10, 10, 21, 25, 'w'); cv.frame(10, 10, 21, 25, 'k'); cv.rect(13, 8, 18, 9, 'k')
        cv.rect(12, 18, 19, 23, 'n'); cv.rect(12, 13, 19, 16, 'l')
        return cv
    if name == 'DEFAULTCaspeBITMAP':  # a grid of lamps
        cv = cabinet('r')
        for y in (10, 14, 18, 22):
            leds(cv, y, 'nnny' if y != 18 else 'nrnn', 10, 3)
        return cv
    if name == 'DEFAULTDumarBITMAP':  # a wide shelf unit
        cv = cabinet('m', 2, 10, 29, 24)
        for x in (5, 11, 17, 23):
            cv.rect(x, 16, x + 3, 21, 'w'); cv.frame(x, 16, x + 3, 21, 'G')
        return cv
    if name in ('DEFAULTEskelBITMAP', 'DEFAULTEskel_00cBITMAP'):  # a display and a keypad
        band = 's' if name == 'DEFAULTEskelBITMAP' else 'v'
        cv = cabinet(band)
        cv.rect(9, 9, 22, 14, 'l'); cv.frame(9, 9, 22, 14, 'k')
        for y in (17, 20, 23):
            for x in (10, 14, 18):
                cv.rect(x, y, x + 2, y + 1, 'd')
        if name == 'DEFAULTEskel_00cBITMAP':
            cv.disc(22, 24, 3, 'r'); cv.rect(21, 23, 23, 25, 'W')
        return cv
    if name == 'DEFAULTHestaBITMAP':  # a bar display
        cv = cabinet('n')
        cv.rect(9, 9, 22, 22, 'd')
        for i, h in enumerate((4, 8, 11, 6)):
            cv.rect(10 + i * 3, 21 - h, 11 + i * 3, 21, 'l')
        leds(cv, 25, 'ny', 10, 4)
        return cv
    if name == 'DEFAULTKembaBITMAP':  # vertical vents
        cv = cabinet('b')
        for x in range(10, 22, 3):
            cv.line(x, 9, x, 20, 'd')
        leds(cv, 24, 'nyr', 10)
        return cv
    if name == 'DEFAULTJarolBITMAP':  # a diagonal stripe
        cv = cabinet('o')
        for i in range(4):
            cv.line(9 + i, 25, 21 + i, 8, 'y')
        cv.rect(9, 9, 13, 11, 'd')
        return cv
    raise SystemExit('unknown ' + name)

NAMES = ['DEFAULTMAPBITMAP', 'DEFAULTPONTALBITMAP', 'DEFAULTRPSBITMAP', 'DEFAULTAbrinBITMAP',
         'DEFAULTTARSELBITMAP', 'DEFAULTBelkoBITMAP', 'DEFAULTGelvoBITMAP', 'DEFAULTMorraBITMAP',
         'DEFAULTCaspeBITMAP', 'DEFAULTDumarBITMAP', 'DEFAULTEskelBITMAP', 'DEFAULTEskel_00cBITMAP',
         'DEFAULTHestaBITMAP', 'DEFAULTKembaBITMAP', 'DEFAULTJarolBITMAP']
for name in NAMES:
    cv = draw(name)
    used = sorted({c for row in cv.px for c in row})
    ident = name.lower()
    lines = ['/* XPM */', 'static const char *%s[] = {' % ident, '"%d %d %d 1",' % (W, H, len(used))]
    for c in used:
        lines.append('"%s c %s",' % (c, PAL[c] if PAL[c] else 'None'))
    rows = ['"%s"' % ''.join(r) for r in cv.px]
    lines.append(',\n'.join(rows))
    lines.append('};')
    open(os.path.join(out, name + '.xpm'), 'w').write('\n'.join(lines) + '\n')
qrc = ['<!DOCTYPE RCC>', '<RCC version="1.0">', '<qresource prefix="/hotspots">']
qrc += ['    <file alias="%s">hotspots/%s.xpm</file>' % (n, n) for n in NAMES]
qrc += ['</qresource>', '</RCC>']
open(os.path.join(out, '..', 'HotSpotBitmaps.qrc'), 'w').write('\n'.join(qrc) + '\n')
