#!/usr/bin/env python3
"""Draws every image of the skin and writes src/widgets/art/ArtData.cpp.

    python3 tools/art/generate.py [--png DIR]

Standard library only.  Each art id keeps its exact text, natural size and format (PNG with
alpha, plain RGB, grey with alpha, or a two-colour XPM whose ink follows the state).  With
--png the PNG images are also written to DIR for a look.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from skin import Canvas, vgrad, png_bytes  # noqa: E402

BLUE = (56, 165, 242)
HIGHLIGHT = (112, 153, 176)
OUTLINE = (114, 114, 114)
INK = (128, 128, 128)          # grey ink the combo box turns white when hovered
GLYPH = (200, 200, 200)        # icon glyphs screen-blended onto the button backgrounds
WHITE = (255, 255, 255)
DARK_INK = (64, 64, 64)

IMAGES = []   # (id, kind, w, h, payload) kind: 'RGBA', 'RGB', 'LA' or 'XPM'


def add(art_id, w, h, draw, mode='RGBA', bg=(0, 0, 0, 0)):
    c = Canvas(w, h, bg)
    draw(c)
    IMAGES.append((art_id, mode, w, h, c))


def add_xpm(art_id, w, h, draw, ink):
    c = Canvas(w, h)
    draw(c)
    IMAGES.append((art_id, 'XPM', w, h, (c, ink)))


# ---------------------------------------------------------------------------------------------
# Frames
# ---------------------------------------------------------------------------------------------
NEAR_BLACK = (1, 1, 1)   # inside the shaped corners: pure black would be cut out of the shape
TITLE_TOP, TITLE_BOTTOM = (62, 64, 67), (24, 25, 27)
FRAME_EDGE = (88, 88, 88)


def black_panel():
    def top_corner(right):
        def d(c):
            ox = -12 if right else 0
            # rounded title bar, 1-pixel outline
            c.rrect(ox, 0, 23, 30, 6, FRAME_EDGE)
            c.rrect(ox + 1, 1, 21, 30, 5, TITLE_TOP, vgrad(TITLE_TOP, TITLE_BOTTOM, 1, 17))
            c.rect(0, 17, 11, 1, (40, 40, 40))
            c.rect(1 if not right else 0, 17, 10, 1, (40, 40, 40))
        return d

    def top_middle(c):
        c.rect(0, 0, 1, 1, FRAME_EDGE)
        for y in range(1, 17):
            col = vgrad(TITLE_TOP, TITLE_BOTTOM, 1, 17)(0, y + 0.5)
            c.rect(0, y, 1, 1, col)
        c.rect(0, 17, 1, 1, (40, 40, 40))

    def bottom_corner(right):
        def d(c):
            ox = -12 if right else 0
            c.rrect(ox, -20, 23, 32, 7, FRAME_EDGE)
            c.rrect(ox + 1, -20, 21, 31, 6, NEAR_BLACK)
        return d

    def bottom_middle(c):
        c.rect(0, 0, 1, 11, NEAR_BLACK)
        c.rect(0, 11, 1, 1, FRAME_EDGE)

    add('wxART_BLACKPANELTOPLEFT', 11, 18, top_corner(False))
    add('wxART_BLACKPANELTOPMIDDLE', 1, 18, top_middle, 'RGB')
    add('wxART_BLACKPANELTOPRIGHT', 11, 18, top_corner(True))
    add('wxART_BLACKPANELMIDDLELEFT', 1, 1, lambda c: c.rect(0, 0, 1, 1, FRAME_EDGE), 'RGB')
    add('wxART_BLACKPANELMIDDLERIGHT', 1, 1, lambda c: c.rect(0, 0, 1, 1, FRAME_EDGE), 'RGB')
    add('wxART_BLACKPANELBOTTOMLEFT', 11, 12, bottom_corner(False))
    add('wxART_BLACKPANELBOTTOMMIDDLE', 1, 12, bottom_middle, 'RGB')
    add('wxART_BLACKPANELBOTTOMRIGHT', 11, 12, bottom_corner(True))


GREY_EDGE = (72, 72, 72)
GREY_FILL = (0, 0, 0)


def grey_panel():
    def corner(right, bottom):
        def d(c):
            ox = -10 if right else 0
            oy = -10 if bottom else 0
            c.rrect(ox, oy, 19, 19, 6, GREY_EDGE)
            c.rrect(ox + 1, oy + 1, 17, 17, 5, (0, 0, 0))
        return d

    def hedge(bottom):
        def d(c):
            c.rect(0, 0, 1, 9, GREY_FILL + (255,))
            c.rect(0, 8 if bottom else 0, 1, 1, GREY_EDGE)
        return d

    def vedge(right):
        def d(c):
            c.rect(0, 0, 9, 1, GREY_FILL + (255,))
            c.rect(8 if right else 0, 0, 1, 1, GREY_EDGE)
        return d

    add('wxART_GREYPANELTOPLEFT', 9, 9, corner(False, False))
    add('wxART_GREYPANELTOPRIGHT', 9, 9, corner(True, False))
    add('wxART_GREYPANELBOTTOMLEFT', 9, 9, corner(False, True))
    add('wxART_GREYPANELBOTTOMRIGHT', 9, 9, corner(True, True))
    add('wxART_GREYPANELTOPMIDDLE', 1, 9, hedge(False), 'RGB')
    add('wxART_GREYPANELBOTTOMMIDDLE', 1, 9, hedge(True), 'RGB')
    add('wxART_GREYPANELMIDDLELEFT', 9, 1, vedge(False), 'RGB')
    add('wxART_GREYPANELMIDDLERIGHT', 9, 1, vedge(True), 'RGB')


def status_bar(c):
    shade = vgrad((58, 60, 63), (18, 19, 20), 1, 23)
    c.rect(0, 0, 1, 1, (96, 96, 96))
    for y in range(1, 23):
        c.rect(0, y, 1, 1, shade(0, y + 0.5))


# ---------------------------------------------------------------------------------------------
# Small controls
# ---------------------------------------------------------------------------------------------
def arrows():
    def tri(pts, col):
        return lambda c: c.poly(pts, col)
    add('wxART_ARROWDOWNN', 9, 13, tri([(0.5, 4.5), (8.5, 4.5), (4.5, 9.0)], INK))
    add('wxART_ARROWUPN', 9, 13, tri([(0.5, 8.5), (8.5, 8.5), (4.5, 4.0)], INK))
    add('wxART_ARROWLEFTN', 16, 15, tri([(10.5, 2.5), (10.5, 12.5), (4.0, 7.5)], INK))
    add('wxART_ARROWRIGHTN', 16, 15, tri([(5.5, 2.5), (5.5, 12.5), (12.0, 7.5)], INK))


BTN_STATES = {
    'N': ((84, 86, 89), (40, 41, 43), (110, 110, 110)),
    'H': ((96, 128, 146), (44, 62, 74), HIGHLIGHT),
    'D': ((34, 34, 34), (26, 26, 26), (52, 52, 52)),
}


def std_button():
    for s, (top, bottom, edge) in BTN_STATES.items():
        def pill(ox, w, top=top, bottom=bottom, edge=edge):
            def d(c):
                c.rrect(ox, 0, w, 19, 6, edge)
                c.rrect(ox + 1, 1, w - 2, 17, 5, top, vgrad(top, bottom, 1, 18))
            return d
        add('wxART_STDBTNLEFT' + s, 9, 19, pill(0, 40))
        add('wxART_STDBTNMIDDLE' + s, 1, 19, pill(-20, 41), 'RGB')
        add('wxART_STDBTNRIGHT' + s, 9, 19, pill(-31, 40))


TOGGLE_STATES = {
    'N': ((50, 51, 53), (24, 24, 25), (74, 74, 74)),
    'H': ((64, 78, 88), (30, 36, 41), HIGHLIGHT),
    'S': ((34, 112, 168), (16, 58, 92), BLUE),
    'D': ((22, 22, 22), (16, 16, 16), (40, 40, 40)),
}


def toggle_backgrounds():
    for s, (top, bottom, edge) in TOGGLE_STATES.items():
        def d(c, top=top, bottom=bottom, edge=edge):
            c.rrect(1, 1, 43, 44, 6, edge)
            c.rrect(2, 2, 41, 42, 5, top, vgrad(top, bottom, 2, 44))
        add('wxART_BTNBACKGROUND' + s, 45, 46, d)
    for s, ink in (('N', (150, 150, 150)), ('H', WHITE)):
        def d(c, ink=ink, s=s):
            c.rrect(1, -6, 43, 15, 5, (60, 60, 60) if s == 'N' else HIGHLIGHT)
            c.rrect(2, -6, 41, 14, 4, (24, 24, 25), vgrad((30, 30, 31), (18, 18, 19), 0, 9))
            c.poly([(18.5, 3.0), (26.5, 3.0), (22.5, 7.0)], ink)
        add('wxART_MULTIMODEDROPDOWN' + s, 45, 10, d)


def check_and_radio():
    def box(fill, edge, mark=None, dash=None):
        def d(c):
            c.rrect(3, 3, 15, 15, 3, edge)
            c.rrect(4, 4, 13, 13, 2, fill)
            if mark:
                c.polyline([(6.5, 10.5), (9.2, 13.4), (14.5, 7.2)], 2.0, mark)
            if dash:
                c.line(7, 10.5, 14, 10.5, 2.0, dash)
        return d
    add('wxART_CHECKBOXN', 21, 21, box((24, 24, 24), OUTLINE))
    add('wxART_CHECKBOXS', 21, 21, box(BLUE, (130, 196, 246), WHITE))
    add('wxART_CHECKBOXU', 21, 21, box((70, 70, 70), OUTLINE, dash=WHITE))
    add('wxART_CHECKBOXDN', 21, 21, box((14, 14, 14), (48, 48, 48)))
    add('wxART_CHECKBOXDS', 21, 21, box((34, 34, 34), (48, 48, 48), (84, 84, 84)))

    def radio(fill, edge, dot=None):
        def d(c):
            c.circle(8.5, 8.5, 7.0, edge)
            c.circle(8.5, 8.5, 6.0, fill)
            if dot:
                c.circle(8.5, 8.5, 3.0, dot)
        return d
    add('wxART_RADIOBUTTONN', 17, 17, radio((24, 24, 24), OUTLINE))
    add('wxART_RADIOBUTTONS', 17, 17, radio((24, 24, 24), BLUE, BLUE))
    add('wxART_RADIOBUTTONDN', 17, 17, radio((14, 14, 14), (48, 48, 48)))
    add('wxART_RADIOBUTTONDS', 17, 17, radio((14, 14, 14), (48, 48, 48), (84, 84, 84)))


def slider():
    rows = [(14, 14, 14), (36, 36, 36), (52, 52, 52), (80, 80, 80)]

    def rail(w, ox, ww):
        def d(c):
            for y, col in enumerate(rows):
                c.rrect(ox, y, ww, 1, 0.0, col)
            c.rrect(ox, 0, ww, 4, 1.5, (0, 0, 0, 0))
        return d

    def left(c):
        for y, col in enumerate(rows):
            c.rect(1, y, 2, 1, col)
        c.rect(0, 1, 1, 2, rows[1])

    def right(c):
        for y, col in enumerate(rows):
            c.rect(0, y, 1, 1, col)
        c.rect(1, 1, 1, 2, rows[2])
    add('wxART_SLIDERRAILLEFT', 3, 4, left)
    add('wxART_SLIDERRAILMIDDLE', 1, 4, lambda c: [c.rect(0, y, 1, 1, col) for y, col in enumerate(rows)])
    add('wxART_SLIDERRAILRIGHT', 2, 4, right)

    def thumb(c):
        pts = [(0.5, 1.5), (10.5, 1.5), (10.5, 8.5), (5.5, 12.8), (0.5, 8.5)]
        c.poly([(0.0, 1.0), (11.0, 1.0), (11.0, 8.7), (5.5, 13.0), (0.0, 8.7)], (40, 40, 40))
        c.poly(pts, (220, 220, 220), vgrad((236, 236, 236), (150, 150, 150), 1, 13))
        c.rect(2, 3, 7, 1, (255, 255, 255, 120))
    add('wxART_SLIDERTHUMB', 11, 13, thumb)


def scroll_bar():
    states = {'N': ((40, 40, 40), (150, 150, 150), (92, 92, 92)),
              'H': ((52, 70, 82), WHITE, HIGHLIGHT),
              'D': ((20, 20, 20), (60, 60, 60), (40, 40, 40))}
    for s, (bg, ink, thumb) in states.items():
        def arrow(c, bg=bg, ink=ink):
            c.rrect(0, 0, 9, 9, 2, bg)
            c.poly([(1.8, 6.2), (7.2, 6.2), (4.5, 2.6)], ink)
        add('wxART_SCROLLARROWUP' + s, 9, 9, arrow)

        def thumb_end(c, thumb=thumb):
            c.rrect(1, 0, 7, 8, 3, thumb)
        add('wxART_SCROLLTHUMBUP' + s, 9, 4, thumb_end)

        def centre(c, thumb=thumb):
            c.rect(0, 0, 9, 1, (0, 0, 0))
            c.rect(1, 0, 7, 1, thumb)
        add('wxART_SCROLLTHUMBCENTER' + s, 9, 1, centre, 'RGB')


def tabs():
    states = {'N': ((40, 41, 43), (22, 22, 23), (70, 70, 70)),
              'S': ((70, 72, 76), (30, 31, 33), BLUE)}
    for s, (top, bottom, line) in states.items():
        def left(c, top=top, bottom=bottom, line=line, s=s):
            c.poly([(0, 31), (14, 0.5), (60, 0.5), (60, 31)], (80, 80, 80))
            c.poly([(1.6, 31), (14.8, 1.5), (60, 1.5), (60, 31)], top, vgrad(top, bottom, 1, 31))
            if s == 'S':
                c.line(14.5, 1.5, 41, 1.5, 1.6, line)

        def middle(c, top=top, bottom=bottom, line=line, s=s):
            c.rect(0, 0, 1, 1, line if s == 'S' else (80, 80, 80))
            for y in range(1, 31):
                c.rect(0, y, 1, 1, vgrad(top, bottom, 1, 31)(0, y + 0.5))
            if s == 'S':
                c.rect(0, 1, 1, 1, line)

        def right(c, top=top, bottom=bottom, line=line, s=s):
            c.poly([(-30, 0.5), (8, 0.5), (20.5, 31), (-30, 31)], (80, 80, 80))
            c.poly([(-30, 1.5), (7.3, 1.5), (19.0, 31), (-30, 31)], top, vgrad(top, bottom, 1, 31))
            if s == 'S':
                c.line(-1, 1.5, 7.5, 1.5, 1.6, line)
        add('wxART_TABLEFT' + s, 40, 31, left)
        add('wxART_TABMIDDLE' + s, 1, 31, middle, 'RGB')
        add('wxART_TABRIGHT' + s, 21, 31, right)


def collapse_and_reset():
    for s, ink in (('N', (150, 150, 150)), ('H', WHITE), ('S', BLUE)):
        add('wxART_COLLAPSE' + s, 8, 17,
            lambda c, ink=ink: c.polyline([(5.8, 4.5), (2.4, 8.5), (5.8, 12.5)], 1.6, ink))
    for s, ink in (('N', (150, 150, 150)), ('H', WHITE), ('D', DARK_INK)):
        def reset(c, ink=ink):
            # An arrow turning back (most of a turn, the head at its end pointing into the open
            # part): alone on a page it must read as "back to the start", not as a stray ring.
            c.arc(8, 9, 5.0, 1.9, 170, 45, ink)
            a = math.radians(45)
            ex, ey = 8 + 5.0 * math.cos(a), 9 - 5.0 * math.sin(a)
            dx, dy = -math.sin(a), -math.cos(a)
            c.poly([(ex + 4.0 * dx, ey + 4.0 * dy), (ex - 2.8 * dy, ey + 2.8 * dx),
                    (ex + 2.8 * dy, ey - 2.8 * dx)], ink)
        add('wxART_RESET' + s, 16, 16, reset)


# ---------------------------------------------------------------------------------------------
# Glyphs shared by several images (drawn in a box of size s at offset ox, oy)
# ---------------------------------------------------------------------------------------------
def g_gear(c, cx, cy, r, ink, teeth=8):
    for i in range(teeth):
        a = 2 * math.pi * i / teeth
        c.line(cx + r * 0.55 * math.cos(a), cy + r * 0.55 * math.sin(a),
               cx + r * math.cos(a), cy + r * math.sin(a), r * 0.34, ink)
    c.ring(cx, cy, r * 0.62, r * 0.32, ink)
    c.ring(cx, cy, r * 0.26, r * 0.12, ink)


def g_camera(c, x, y, w, h, ink):
    c.rrect(x, y + h * 0.2, w, h * 0.8, max(1.0, w * 0.08), ink)
    c.rrect(x + w * 0.3, y, w * 0.4, h * 0.3, 1, ink)
    c.circle(x + w / 2, y + h * 0.58, h * 0.26, (0, 0, 0, 255))
    c.circle(x + w / 2, y + h * 0.58, h * 0.16, ink)


def g_tooth(c, cx, cy, s, ink, inner=None):
    pts = []
    for i in range(40):
        t = i / 40.0 * 2 * math.pi
        # crown above, two roots below
        x = math.sin(t)
        y = -math.cos(t)
        r = 1.0
        if y > 0.1:
            r = 1.0 - 0.45 * (1 - abs(math.cos(2.2 * (t - math.pi))))
        pts.append((cx + s * 0.5 * x * r * (1.0 if y < 0 else 0.9), cy + s * 0.5 * y * (0.8 if y < 0 else 1.25)))
    c.poly(pts, ink)
    if inner:
        c.line(cx, cy - s * 0.05, cx, cy + s * 0.45, s * 0.12, inner)


def g_star(c, cx, cy, r, ink, outline=None):
    pts = []
    for i in range(10):
        a = -math.pi / 2 + i * math.pi / 5
        rr = r if i % 2 == 0 else r * 0.45
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    if outline:
        c.polyline(pts + [pts[0]], outline, ink)
    else:
        c.poly(pts, ink)


def g_cube(c, cx, cy, s, ink, width):
    h = s * 0.5
    d = s * 0.28
    front = [(cx - h, cy - h + d), (cx + h - d, cy - h + d), (cx + h - d, cy + h), (cx - h, cy + h)]
    back = [(x + d, y - d) for x, y in front]
    c.polyline(front + [front[0]], width, ink)
    c.polyline([back[0], back[1], back[2]], width, ink)
    for i in range(3):
        c.line(front[i][0], front[i][1], back[i][0], back[i][1], width, ink)


def g_printer(c, x, y, ink):
    c.rrect(x + 8, y, 14, 8, 1, ink)
    c.rrect(x, y + 7, 30, 13, 3, ink)
    c.rect(int(x + 6), int(y + 16), 18, 10, (0, 0, 0, 0))
    c.rrect(x + 6, y + 15, 18, 12, 1, (0, 0, 0, 255))
    c.rrect(x + 7, y + 16, 16, 11, 1, ink)
    for k in range(3):
        c.line(x + 9.5, y + 19.5 + 2.5 * k, x + 20.5, y + 19.5 + 2.5 * k, 1.0, (0, 0, 0, 255))


# ---------------------------------------------------------------------------------------------
# Icons of the view toolbar (two-colour XPM)
# ---------------------------------------------------------------------------------------------
def xpm_glyphs():
    def frame(c, x, y, w, h):
        c.rect(x, y, w, 1, WHITE)
        c.rect(x, y + h - 1, w, 1, WHITE)
        c.rect(x, y, 1, h, WHITE)
        c.rect(x + w - 1, y, 1, h, WHITE)

    def grid(cols, rows):
        def d(c):
            frame(c, 1, 1, 14, 14)
            for i in range(1, cols):
                c.rect(1 + round(13 * i / cols), 1, 1, 14, WHITE)
            for j in range(1, rows):
                c.rect(1, 1 + round(13 * j / rows), 14, 1, WHITE)
        return d

    def big_and_column(n, big_left):
        def d(c):
            frame(c, 1, 1, 14, 14)
            split = 10 if big_left else 5
            c.rect(split, 1, 1, 14, WHITE)
            x0, x1 = (split, 15) if big_left else (1, split + 1)
            for j in range(1, n):
                c.rect(x0, 1 + round(13 * j / n), x1 - x0, 1, WHITE)
        return d

    def maximize(c):
        frame(c, 1, 2, 14, 12)
        c.rect(1, 3, 14, 2, WHITE)

    def minimize(c):
        frame(c, 4, 5, 8, 7)
        c.rect(4, 6, 8, 1, WHITE)
        c.rect(1, 14, 14, 1, WHITE)

    def multiscreen(c):
        frame(c, 1, 2, 9, 7)
        frame(c, 6, 6, 9, 7)
        c.rect(7, 7, 7, 5, WHITE)
        c.rect(8, 13, 5, 1, WHITE)

    def snapshot(c):
        c.rect(1, 4, 14, 10, WHITE)
        c.rect(5, 2, 6, 2, WHITE)
        c.circle(8, 9, 3.6, (0, 0, 0, 255))
        c.rect(0, 0, 0, 0, WHITE)
        c.circle(8, 9, 1.8, WHITE)

    def thickness(c):
        c.rect(1, 2, 14, 1, WHITE)
        c.rect(1, 13, 14, 1, WHITE)
        c.rect(7, 4, 2, 8, WHITE)
        c.poly([(4, 7), (12, 7), (8, 3.5)], WHITE)
        c.poly([(4, 9), (12, 9), (8, 12.5)], WHITE)

    def spacing(c):
        for y in (2, 7, 12):
            c.rect(1, y, 9, 1, WHITE)
        c.rect(12, 3, 1, 9, WHITE)
        c.poly([(10, 5.5), (15, 5.5), (12.5, 2.5)], WHITE)
        c.poly([(10, 9.5), (15, 9.5), (12.5, 12.5)], WHITE)

    def offset(c):
        c.rect(1, 11, 14, 1, WHITE)
        c.rect(1, 4, 9, 1, WHITE)
        c.rect(12, 3, 1, 8, WHITE)
        c.poly([(10, 5.5), (15, 5.5), (12.5, 2.5)], WHITE)
        c.rect(1, 14, 14, 1, WHITE)

    def dropdown(c):
        c.poly([(1.5, 8.0), (7.5, 8.0), (4.5, 11.5)], WHITE)

    def inks(n='#808080'):
        return {'N': n, 'H': '#FFFFFF', 'S': '#FFFFFF', 'D': '#404040', '': '#808080'}

    simple = [('wxART_MAXIMIZE', maximize, '#808080'), ('wxART_MAXIMIZEH', maximize, '#FFFFFF'),
              ('wxART_MINIMIZE', minimize, '#808080'), ('wxART_MINIMIZEH', minimize, '#FFFFFF'),
              ('wxART_VIEW1x1', grid(1, 1), '#808080'), ('wxART_VIEW1x3', big_and_column(3, False), '#808080'),
              ('wxART_VIEW3x1', big_and_column(3, True), '#808080'), ('wxART_VIEW3x3', grid(3, 3), '#808080'),
              ('wxART_VIEW1x5', big_and_column(5, False), '#808080'),
              ('wxART_VIEW5x1', big_and_column(5, True), '#808080'), ('wxART_VIEW5x5', grid(5, 5), '#808080'),
              ('wxART_MULTISCREENN', multiscreen, '#7F7F7F'), ('wxART_MULTISCREENH', multiscreen, '#FFFFFF'),
              ('wxART_SNAPSHOTN', snapshot, '#7F7F7F'), ('wxART_SNAPSHOTH', snapshot, '#FFFFFF'),
              ('wxART_SNAPSHOTD', snapshot, '#404040')]
    for art_id, d, ink in simple:
        add_xpm(art_id, 16, 16, d, ink)
    for name, d in (('SLABTHICKNESS', thickness), ('SLICESPACING', spacing), ('SLICEOFFSET', offset)):
        for s in 'NHD':
            add_xpm('wxART_' + name + s, 16, 16, d, inks()[s])
    for s in 'NHSD':
        add_xpm('wxART_COMBODROPDOWN' + s, 9, 20, dropdown, inks()[s])


# ---------------------------------------------------------------------------------------------
# Orientation buttons, function tools, adjustment panels
# ---------------------------------------------------------------------------------------------
def orientation():
    def letter(ch, ink):
        def d(c):
            if ch == 'X':
                c.line(4, 4, 12, 12, 1.8, ink)
                c.line(12, 4, 4, 12, 1.8, ink)
            elif ch == 'Y':
                c.line(4, 4, 8, 8.5, 1.8, ink)
                c.line(12, 4, 8, 8.5, 1.8, ink)
                c.line(8, 8.5, 8, 12.5, 1.8, ink)
            elif ch == 'Z':
                c.polyline([(4, 4), (12, 4), (4, 12), (12, 12)], 1.8, ink)
            else:
                c.ring(8, 8, 4.2, 1.8, ink)
                c.line(3, 13, 13, 3, 1.2, ink)
        return d
    for ch in 'XYZO':
        add('wxART_ORIENTATION' + ch, 16, 16, letter(ch, INK))
        add('wxART_ORIENTATION' + ch + 'H', 16, 16, letter(ch, WHITE))


def function_icons():
    ink = GLYPH
    W, H = 45, 46

    def select(c):
        c.poly([(16, 10), (16, 33), (21.5, 27.5), (25.5, 36), (29, 34.3), (25, 26), (32.5, 26)], ink)

    def measure(multi):
        def d(c):
            pts = [(11, 32), (33, 14)] if not multi else [(9, 32), (20, 16), (36, 26)]
            c.polyline(pts, 2.2, ink)
            for x, y in pts:
                c.circle(x, y, 3.0, ink)
            if not multi:
                for k in range(1, 4):
                    t = k / 4.0
                    x, y = 11 + 22 * t, 32 - 18 * t
                    c.line(x - 1.8, y - 2.2, x + 1.8, y + 2.2, 1.2, ink)
        return d

    def angle(multi):
        def d(c):
            def one(vx, vy, s):
                c.polyline([(vx + 20 * s, vy - 16 * s), (vx, vy), (vx + 24 * s, vy)], 2.2, ink)
                c.arc(vx, vy, 10 * s, 1.6, 0, 39, ink)
            if multi:
                one(8, 24, 0.75)
                one(20, 37, 0.75)
            else:
                one(10, 32, 1.0)
        return d

    def polyline(multi):
        def d(c):
            sets = [[(9, 31), (17, 15), (27, 27), (36, 12)]]
            if multi:
                sets = [[(8, 22), (15, 12), (23, 19), (30, 9)], [(14, 36), (21, 27), (29, 33), (37, 23)]]
            for pts in sets:
                c.polyline(pts, 2.0, ink)
                for x, y in pts:
                    c.circle(x, y, 2.4, ink)
        return d

    def arch(auto):
        def d(c):
            c.arc(22.5, 31, 13, 3.2, 10, 170, ink)
            for a in (25, 55, 90, 125, 155):
                x = 22.5 + 13 * math.cos(math.radians(a))
                y = 31 - 13 * math.sin(math.radians(a))
                c.circle(x, y, 2.6, ink)
            if auto:
                g_star(c, 35, 11, 5.5, WHITE)
        return d

    def segmentation(c):
        g_tooth(c, 22.5, 20, 22, ink)
        c.rrect(8, 33, 29, 3, 1.5, ink)

    def nerve(c):
        pts = [(7 + i, 23 + 8 * math.sin(i / 5.0)) for i in range(0, 32)]
        c.polyline(pts, 2.6, ink)
        c.circle(7, pts[0][1], 3, ink)

    def implant(c):
        c.rrect(17, 8, 11, 6, 2, ink)
        c.poly([(16, 15), (29, 15), (27, 34), (22.5, 39), (18, 34)], ink)
        for k in range(5):
            y = 17.5 + k * 3.6
            c.line(15.5, y + 1.5, 29.5, y - 1.0, 1.2, (0, 0, 0, 200))

    def slicer(c):
        for k in range(3):
            y = 13 + k * 8
            c.poly([(12, y + 6), (30, y + 6), (35, y), (17, y)], ink)
            c.poly([(13.8, y + 5), (29.5, y + 5), (32.5, y + 1), (17.7, y + 1)], (0, 0, 0, 170))

    def orient(c):
        c.line(14, 31, 35, 31, 2.0, ink)
        c.line(14, 31, 14, 9, 2.0, ink)
        c.line(14, 31, 26, 20, 2.0, ink)
        c.poly([(35, 27.5), (39.5, 31), (35, 34.5)], ink)
        c.poly([(10.5, 10), (14, 5.5), (17.5, 10)], ink)
        c.poly([(24, 17.5), (29.5, 16.5), (27, 21.8)], ink)

    def screenshot(c):
        g_camera(c, 9, 12, 27, 22, ink)

    def export_folder(c):
        c.poly([(8, 14), (18, 14), (21, 17), (37, 17), (37, 34), (8, 34)], ink)
        c.poly([(20, 21), (26, 21), (26, 18), (32, 24.5), (26, 31), (26, 28), (20, 28)], (0, 0, 0, 190))

    def burn_cd(c):
        c.ring(22.5, 23, 11.5, 4.0, ink)
        c.ring(22.5, 23, 6.0, 3.0, ink)
        c.arc(22.5, 23, 9.0, 1.0, 40, 80, WHITE)

    def printer(true_size):
        def d(c):
            g_printer(c, 8, 9, ink)
            if true_size:
                c.rect(9, 37, 28, 1, ink)
                for k in range(8):
                    c.rect(9 + k * 4, 34 if k % 2 == 0 else 35, 1, 3, ink)
        return d

    items = [('SELECT', select), ('MEASURE', measure(False)), ('MEASUREMULTI', measure(True)),
             ('ANGLE', angle(False)), ('ANGLEMULTI', angle(True)), ('POLYLINE', polyline(False)),
             ('POLYLINEMULTI', polyline(True)), ('ARCH', arch(False)), ('AUTOARCH', arch(True)),
             ('SEGMENTATION', segmentation), ('NERVE', nerve), ('IMPLANT', implant), ('SLICER', slicer),
             ('ORIENTATION', orient), ('SCREENSHOT', screenshot), ('EXPORTFOLDER', export_folder),
             ('BURNCD', burn_cd)]
    for name, d in items:
        add('wxART_FUNCTION' + name, W, H, d)
    add('wxART_FUNCTIONPRINT', 46, 47, printer(False), 'LA')
    add('wxART_FUNCTIONPRINTTRUESIZE', 46, 47, printer(True), 'LA')


def adjustment_icons():
    ink = GLYPH

    def adj3d(c):
        g_cube(c, 23, 25, 20, ink, 2.0)

    def mpr(c):
        c.rect(11, 11, 24, 24, (0, 0, 0, 0))
        c.rrect(10, 10, 26, 26, 2, ink)
        c.rect(12, 12, 22, 22, (0, 0, 0, 0))
        c.rrect(12, 12, 22, 22, 1, (0, 0, 0, 255))
        c.line(23, 12, 23, 34, 1.6, ink)
        c.line(12, 23, 34, 23, 1.6, ink)

    def mouse(c):
        c.rrect(15, 9, 16, 28, 7.5, ink)
        c.rrect(17, 11, 12, 24, 5.5, (0, 0, 0, 255))
        c.line(23, 11, 23, 21, 1.4, ink)
        c.line(17, 21, 29, 21, 1.4, ink)

    def planes(c):
        c.poly([(8, 28), (26, 28), (37, 18), (19, 18)], ink)
        c.poly([(20, 8), (26, 8), (26, 38), (20, 38)], (0, 0, 0, 150))
        c.line(23, 8, 23, 38, 2.0, ink)

    add('wxART_ADJUSTMENT3D', 46, 47, adj3d)
    add('wxART_ADJUSTMENTMPR', 46, 47, mpr)
    add('wxART_ADJUSTMENTMOUSE', 46, 47, mouse)
    add('wxART_ADJUSTMENTPLANES', 45, 46, planes)

    def sun(c):
        c.circle(9, 9, 3.6, INK)
        for i in range(8):
            a = i * math.pi / 4
            c.line(9 + 5.2 * math.cos(a), 9 + 5.2 * math.sin(a), 9 + 7.6 * math.cos(a), 9 + 7.6 * math.sin(a),
                   1.4, INK)

    def contrast(c):
        c.ring(9, 9, 6.8, 1.4, INK)
        c.poly([(9, 2.2)] + [(9 + 6.8 * math.cos(math.radians(a)), 9 + 6.8 * math.sin(math.radians(a)))
                             for a in range(-90, 91, 10)], INK)

    def levels(c):
        for k, h in enumerate((5, 10, 14, 8)):
            c.rect(2 + k * 4, 16 - h, 3, h, INK)

    def opacity(c):
        for j in range(4):
            for i in range(4):
                if (i + j) % 2 == 0:
                    c.rect(1 + i * 4, 1 + j * 4, 4, 4, INK)
        c.rrect(1, 1, 16, 16, 0, (128, 128, 128, 70))

    def zoom(c):
        c.ring(7.5, 7.5, 5, 1.8, INK)
        c.line(11.2, 11.2, 16, 16, 2.6, INK)

    def gradients(c):
        c.poly([(1.5, 15.5), (14.5, 15.5), (14.5, 2.5)], INK)

    def info_plus(c):
        c.ring(7, 8, 6, 1.3, INK)
        c.rect(6, 7, 2, 5, INK)
        c.rect(6, 4, 2, 2, INK)
        c.rect(12, 1, 1, 5, INK)
        c.rect(10, 3, 5, 1, INK)

    def palette(c):
        c.circle(10, 10, 8.5, INK)
        c.circle(13.5, 13.5, 2.2, (0, 0, 0, 0))
        for (x, y, col) in ((6, 7, (230, 80, 70)), (10, 4.8, (240, 200, 60)), (14.5, 7.5, (80, 200, 120)),
                            (6.5, 12.5, BLUE)):
            c.circle(x, y, 1.9, col)

    def mouse_button(which):
        def d(c):
            c.rrect(1.5, 3, 13, 23, 6.0, INK)
            c.rrect(2.8, 4.3, 10.4, 20.4, 4.8, (24, 24, 24))
            c.line(8, 4.5, 8, 12, 1.0, INK)
            c.line(3, 12, 13, 12, 1.0, INK)
            if which == 'L':
                c.rrect(3.3, 4.8, 4.2, 6.7, 2.0, BLUE)
            elif which == 'R':
                c.rrect(8.5, 4.8, 4.2, 6.7, 2.0, BLUE)
            else:
                c.rrect(6.8, 5.5, 2.4, 5.0, 1.2, BLUE)
        return d

    for name, d in (('BRIGHTNESS', sun), ('CONTRAST', contrast), ('LEVELS', levels), ('OPACITY', opacity),
                    ('ZOOM', zoom)):
        add('wxART_' + name, 18, 18, d)
    add('wxART_GRADIENTS', 16, 17, gradients)
    add('wxART_INFORMATIONPLUS', 16, 15, info_plus)
    add('wxART_PALETTE', 20, 20, palette)
    add('wxART_MOUSELEFT', 16, 28, mouse_button('L'))
    add('wxART_MOUSERIGHT', 16, 28, mouse_button('R'))
    add('wxART_MOUSEWHEEL', 16, 28, mouse_button('W'))


def cut_planes():
    states = {'N': ((40, 40, 40), (150, 150, 150), (70, 70, 70)),
              'H': ((52, 64, 72), WHITE, HIGHLIGHT),
              'S': ((26, 84, 126), WHITE, BLUE),
              'D': ((20, 20, 20), (60, 60, 60), (36, 36, 36))}

    def draw(kind, bg, ink, edge):
        def d(c):
            c.rrect(1, 1, 30, 30, 4, edge)
            c.rrect(2, 2, 28, 28, 3, bg)
            plane = [(6, 21), (19, 21), (26, 12), (13, 12)]
            if kind == 'PLAIN':
                c.poly(plane, ink)
            elif kind == 'WIRE':
                c.polyline(plane + [plane[0]], 1.4, ink)
            elif kind == 'MPR':
                c.poly(plane, ink)
                c.line(16, 6, 16, 26, 1.6, ink)
                c.line(9.5, 16.5, 22.5, 16.5, 1.4, bg)
            else:
                g_cube(c, 16, 17, 15, ink, 1.4)
                c.poly([(16, 10), (23.5, 10), (23.5, 17.5)], ink)
        return d
    for kind in ('MPR', 'PLAIN', 'WIRE', 'CROP'):
        for s, (bg, ink, edge) in states.items():
            add('wxART_CUTPLANE' + kind + s, 32, 32, draw(kind, bg, ink, edge))


def list_rows():
    def angle(c):
        c.polyline([(13, 1.5), (2, 7.5), (14, 7.5)], 1.5, INK)

    def arch(c):
        c.arc(8.5, 13, 7, 1.8, 5, 175, INK)

    def canal(c):
        c.polyline([(1 + i, 7.5 + 3.5 * math.sin(i / 2.6)) for i in range(16)], 1.8, INK)

    def implant(c):
        c.rrect(6, 1, 5, 3, 1, INK)
        c.poly([(5.5, 4.5), (11.5, 4.5), (10.5, 12), (8.5, 14), (6.5, 12)], INK)

    def measure(c):
        c.line(2, 12, 15, 3, 1.6, INK)
        c.circle(2.5, 11.5, 1.8, INK)
        c.circle(14.5, 3.5, 1.8, INK)

    def polyline(c):
        pts = [(1.5, 12), (6, 4), (11, 10), (15.5, 3)]
        c.polyline(pts, 1.5, INK)

    def segmentation(c):
        g_tooth(c, 8.5, 6.5, 11, INK)

    for name, d in (('ARCH', arch), ('CANAL', canal), ('IMPLANT', implant), ('MEASURE', measure),
                    ('POLYLINE', polyline), ('SEGMENTATION', segmentation)):
        add('wxART_TYPE' + name, 17, 15, d)
    add('wxART_TYPEANGLE', 15, 9, angle)

    def eye(hide):
        def d(c):
            c.poly([(0.5, 5)] + [(7.5 - 7 * math.cos(math.radians(a)), 5 - 4.6 * math.sin(math.radians(a)))
                                 for a in range(0, 181, 15)] +
                   [(7.5 - 7 * math.cos(math.radians(a)), 5 + 4.6 * math.sin(math.radians(a)))
                    for a in range(180, -1, -15)], INK)
            c.circle(7.5, 5, 2.6, (0, 0, 0, 255))
            c.circle(7.5, 5, 1.3, INK)
            if hide:
                c.line(2, 9.5, 13, 0.5, 1.6, (0, 0, 0, 255))
                c.line(2.5, 9, 12.5, 1, 1.0, INK)
        return d
    add('wxART_VISIBILITYSHOW', 15, 10, eye(False))
    add('wxART_VISIBILITYHIDE', 15, 10, eye(True))

    def remove(c):
        c.line(4, 4, 12, 12, 2.0, INK)
        c.line(12, 4, 4, 12, 2.0, INK)
    add('wxART_REMOVEN', 16, 16, remove)
    add('wxART_SETTING', 16, 16, lambda c: g_gear(c, 8, 8, 7, INK))
    add('wxART_FAVORITEN', 16, 16, lambda c: g_star(c, 8, 8.5, 7, INK, 1.2))
    add('wxART_FAVORITES', 16, 16, lambda c: g_star(c, 8, 8.5, 7, (240, 196, 64)))
    add('wxART_FAVORITED', 16, 16, lambda c: g_star(c, 8, 8.5, 7, DARK_INK, 1.2))
    add('wxART_FAVORITEH', 14, 14, lambda c: g_star(c, 7, 7.5, 6.2, WHITE, 1.2))

    def properties(ink):
        def d(c):
            for k in range(3):
                y = 3.5 + k * 4.5
                c.line(2, y, 14, y, 1.2, ink)
                c.circle(4 + k * 4, y, 1.8, ink)
        return d
    add('wxART_PROPERTIESN', 16, 16, properties(INK))
    add('wxART_PROPERTIESD', 16, 16, properties(DARK_INK))


def start_dialog():
    ink = (170, 170, 170)

    def clock(c):
        c.ring(10.5, 10, 8, 1.6, ink)
        c.polyline([(10.5, 4.5), (10.5, 10), (14.5, 12)], 1.6, ink)

    def dose(c):
        c.circle(10.5, 10, 2, ink)
        for a in (90, 210, 330):
            pts = [(10.5, 10)] + [(10.5 + 8.5 * math.cos(math.radians(b)), 10 - 8.5 * math.sin(math.radians(b)))
                                  for b in range(a - 30, a + 31, 10)]
            c.poly(pts, ink)
        c.circle(10.5, 10, 3.4, (0, 0, 0, 255))
        c.circle(10.5, 10, 2, ink)

    def exposition(c):
        c.poly([(12, 1), (4, 11), (10, 11), (8, 19), (17, 8), (11, 8), (14, 1)], ink)

    def file_(c):
        c.poly([(4, 1), (13, 1), (17, 5), (17, 19), (4, 19)], ink)
        c.poly([(13, 1), (13, 5), (17, 5)], (60, 60, 60))
        for k in range(3):
            c.line(7, 9 + k * 3, 14, 9 + k * 3, 1.0, (40, 40, 40))

    def identifier(c):
        c.rrect(1, 4, 19, 13, 2, ink)
        c.circle(6.5, 9.5, 2.3, (40, 40, 40))
        c.rrect(3.5, 12, 6, 3, 1.5, (40, 40, 40))
        for k in range(3):
            c.line(11.5, 8 + k * 3, 17.5, 8 + k * 3, 1.0, (40, 40, 40))

    def voxel(c):
        g_cube(c, 10.5, 10.5, 15, ink, 1.4)

    for name, d in (('DATETIME', clock), ('DOSE', dose), ('EXPOSITION', exposition), ('FILE', file_),
                    ('IDENTIFIER', identifier), ('VOXEL', voxel)):
        add('wxART_' + name, 21, 20, d)

    def open_patient(c):
        c.poly([(8, 10), (40, 10), (53, 23), (53, 83), (8, 83)], (70, 72, 75), vgrad((86, 88, 92), (44, 45, 48), 10, 83))
        c.poly([(40, 10), (40, 23), (53, 23)], (130, 132, 136))
        g_tooth(c, 30.5, 40, 20, (190, 190, 190))
        for k in range(4):
            c.line(16, 60 + k * 5, 45, 60 + k * 5, 1.4, (120, 120, 120))
        c.circle(48, 78, 9, BLUE)
        c.line(48, 73, 48, 83, 2.2, WHITE)
        c.line(43, 78, 53, 78, 2.2, WHITE)
    add('wxART_OPENPATIENTFILE', 61, 93, open_patient)

    def warning(c):
        c.poly([(30, 3), (57, 49), (3, 49)], (240, 180, 40))
        c.poly([(30, 8.5), (52.5, 46.5), (7.5, 46.5)], (40, 32, 10))
        c.poly([(27.5, 18), (32.5, 18), (31.3, 34), (28.7, 34)], (240, 180, 40))
        c.circle(30, 40, 2.5, (240, 180, 40))
    add('wxART_WARNING', 60, 52, warning)


def preferences():
    ink = GLYPH
    add('wxART_SETTINGS', 45, 46, lambda c: g_gear(c, 22.5, 23, 15, ink, 10))

    def colours(c):
        c.circle(22.5, 23, 14, ink)
        c.circle(28, 30, 3.6, (0, 0, 0, 0))
        for (x, y, col) in ((15, 18, (230, 80, 70)), (22, 13.5, (240, 200, 60)), (30, 18, (80, 200, 120)),
                            (16, 27, BLUE)):
            c.circle(x, y, 3.2, col)
    add('wxART_COLOURS', 45, 46, colours)

    for k, name in enumerate(('TOPLEFT', 'TOPRIGHT', 'BOTTOMLEFT', 'BOTTOMRIGHT')):
        def tmpl(c, k=k):
            for j in range(2):
                for i in range(2):
                    x, y = 9 + i * 14, 9 + j * 14
                    if i + 2 * j == k:
                        c.rrect(x, y, 13, 13, 1.5, BLUE)
                        g_cube(c, x + 6.5, y + 6.8, 8, WHITE, 1.0)
                    else:
                        c.rrect(x, y, 13, 13, 1.5, ink)
                        c.rrect(x + 1.2, y + 1.2, 10.6, 10.6, 1, (0, 0, 0, 255))
        add('wxART_TEMPLATE4VIEWS3D' + name, 45, 46, tmpl)

    def axial(flip):
        def d(c):
            c.rrect(2, 2, 116, 116, 10, (70, 70, 70))
            c.rrect(3, 3, 114, 114, 9, (18, 18, 18))
            sgn = -1 if flip else 1
            cy = 60 + 28 * sgn
            for k in range(14):
                a = math.radians(12 + k * 156 / 13.0)
                x = 60 + 40 * math.cos(a)
                y = cy - sgn * 52 * math.sin(a)
                g_tooth(c, x, y, 11, (210, 210, 210))
            c.circle(60, 60 + 44 * sgn, 4.5, BLUE)
            c.line(60, 60 + 44 * sgn, 60, 60 + 35 * sgn, 2.0, BLUE)
        return d

    def coronal(flip):
        def d(c):
            c.rrect(2, 2, 116, 116, 10, (70, 70, 70))
            c.rrect(3, 3, 114, 114, 9, (18, 18, 18))
            for k in range(8):
                x = 24 + k * 10.3
                g_tooth(c, x, 46, 9, (210, 210, 210))
                g_tooth(c, x, 74, 9, (210, 210, 210))
            side = 14 if not flip else 106
            c.circle(side, 60, 6, BLUE)
            c.line(side - 3.5 if not flip else side + 3.5, 60, side + 3.5 if not flip else side - 3.5, 60, 1.5, WHITE)
            if not flip:
                c.line(side, 56.5, side, 63.5, 1.5, WHITE)
        return d
    add('wxART_VIEWORIENTATIONA1', 120, 120, axial(False))
    add('wxART_VIEWORIENTATIONA2', 120, 120, axial(True))
    add('wxART_VIEWORIENTATIONC1', 120, 120, coronal(False))
    add('wxART_VIEWORIENTATIONC2', 120, 120, coronal(True))


def status_and_brand():
    def about(c):
        c.circle(15, 15, 13.5, (92, 92, 92))
        c.circle(15, 15, 12, (26, 26, 26))
        c.rrect(13.4, 12.5, 3.2, 10.5, 1.0, (200, 200, 200))
        c.circle(15, 8.6, 2.0, (200, 200, 200))
    add('wxART_ABOUT', 30, 30, about)

    def download(c):
        c.line(8.5, 2, 8.5, 10, 2.2, INK)
        c.poly([(4, 8), (13, 8), (8.5, 13)], INK)
        c.polyline([(2, 11), (2, 15), (15, 15), (15, 11)], 1.6, INK)
    add('wxART_DOWNLOADN', 17, 17, download)
    add('wxART_SMALLSETTINGS', 34, 34, lambda c: g_gear(c, 17, 17, 13, (150, 150, 150), 9))

    def zenara(c):
        c.circle(34.5, 32.5, 31, BLUE, lambda x, y: (int(40 + 40 * (y / 65.0)), int(150 - 40 * (y / 65.0)), 242))
        c.circle(34.5, 32.5, 27.5, (12, 14, 18))
        g_tooth(c, 34.5, 29, 30, WHITE)
        c.arc(34.5, 32.5, 22, 2.0, 200, 340, BLUE)
    add('wxART_BRANDZENARA', 69, 65, zenara)

    def zedidu(c):
        g_tooth(c, 30, 38, 38, WHITE)
        c.arc(30, 42, 26, 2.6, 200, 340, BLUE)
        # three bars: a stylised "Z" beside the tooth
        c.poly([(68, 22), (140, 22), (140, 31), (82, 59), (140, 59), (140, 68), (68, 68), (68, 59), (126, 31),
                (68, 31)], (220, 220, 220))
        c.rect(68, 76, 72, 3, BLUE)
    add('wxART_BRANDZEDIDU', 156, 90, zedidu)


# ---------------------------------------------------------------------------------------------
def build():
    black_panel()
    grey_panel()
    add('wxART_STATUSBAR', 1, 23, status_bar, 'RGB')
    arrows()
    std_button()
    toggle_backgrounds()
    check_and_radio()
    slider()
    scroll_bar()
    tabs()
    collapse_and_reset()
    xpm_glyphs()
    orientation()
    function_icons()
    adjustment_icons()
    cut_planes()
    list_rows()
    start_dialog()
    preferences()
    status_and_brand()


def xpm_rows(c, ink):
    rows = ['%d %d 2 1' % (c.w, c.h), '  c None', '. c ' + ink]
    px = c.rgba8()
    for y in range(c.h):
        rows.append(''.join('.' if px[y * c.w + x][3] >= 128 else ' ' for x in range(c.w)))
    return rows


def write_cpp(path, png_dir=None):
    out = ['// Generated by tools/art/generate.py: the images of the dark skin. Do not edit.',
           '#include "widgets/art/ArtData.h"', '', 'namespace ZediduGUIFramework {', 'namespace ArtData {',
           'namespace {', '']
    table = []
    for n, (art_id, mode, w, h, payload) in enumerate(IMAGES):
        if mode == 'XPM':
            c, ink = payload
            rows = xpm_rows(c, ink)
            out.append('const char* const kXpm%d[] = {' % n)
            out += ['    "%s",' % r for r in rows]
            out.append('};')
            table.append('    {"%s", %d, %d, nullptr, 0, kXpm%d},' % (art_id, w, h, n))
        else:
            data = png_bytes(w, h, payload.rgba8(), mode)
            if png_dir:
                with open(os.path.join(png_dir, art_id + '.png'), 'wb') as f:
                    f.write(data)
            out.append('const unsigned char kPng%d[] = {' % n)
            for i in range(0, len(data), 20):
                out.append('    ' + ','.join(str(b) for b in data[i:i + 20]) + ',')
            out.append('};')
            table.append('    {"%s", %d, %d, kPng%d, sizeof(kPng%d), nullptr},' % (art_id, w, h, n, n))
    out += ['', 'const Entry kEntries[] = {'] + table + ['};', '', '}  // namespace', '',
            'const Entry* Entries(std::size_t* count)', '{',
            '    *count = sizeof(kEntries) / sizeof(kEntries[0]);', '    return kEntries;', '}', '',
            '}  // namespace ArtData', '}  // namespace ZediduGUIFramework', '']
    with open(path, 'w') as f:
        f.write('\n'.join(out))


def main():
    png_dir = None
    if '--png' in sys.argv:
        png_dir = sys.argv[sys.argv.index('--png') + 1]
        os.makedirs(png_dir, exist_ok=True)
    build()
    ids = [i[0] for i in IMAGES]
    assert len(ids) == len(set(ids)), 'duplicate art id'
    counts = {}
    for i in IMAGES:
        counts[i[1]] = counts.get(i[1], 0) + 1
    print('%d images: %s' % (len(IMAGES), counts))
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    write_cpp(os.path.join(root, 'src', 'widgets', 'art', 'ArtData.cpp'), png_dir)


if __name__ == '__main__':
    main()
