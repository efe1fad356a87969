"""Vector drawing of the dark skin: a tiny anti-aliased rasteriser (standard library only).

Shapes are signed-distance functions; coverage of a pixel is clamp(0.5 - d, 0, 1), which gives
one-pixel anti-aliasing without supersampling.  Images are RGBA float lists composited with
"source over".
"""
import math
import struct
import zlib


def clamp(v, lo=0.0, hi=1.0):
    return lo if v < lo else hi if v > hi else v


class Canvas:
    def __init__(self, w, h, bg=(0, 0, 0, 0)):
        self.w, self.h = w, h
        r, g, b, a = bg
        self.px = [[r / 255.0 * a / 255.0, g / 255.0 * a / 255.0, b / 255.0 * a / 255.0, a / 255.0]
                   for _ in range(w * h)]  # premultiplied

    # -- compositing ---------------------------------------------------------------------------
    def blend(self, x, y, colour, cov):
        if cov <= 0.0:
            return
        r, g, b = colour[0] / 255.0, colour[1] / 255.0, colour[2] / 255.0
        a = (colour[3] / 255.0 if len(colour) > 3 else 1.0) * cov
        p = self.px[y * self.w + x]
        ia = 1.0 - a
        p[0] = r * a + p[0] * ia
        p[1] = g * a + p[1] * ia
        p[2] = b * a + p[2] * ia
        p[3] = a + p[3] * ia

    def fill_sdf(self, sdf, colour, box=None, shade=None):
        """Fills where sdf(x, y) < 0 (pixel centres at +0.5). shade(x, y) may give the colour."""
        x0, y0, x1, y1 = box if box else (0, 0, self.w, self.h)
        x0, y0 = max(0, int(math.floor(x0)) - 1), max(0, int(math.floor(y0)) - 1)
        x1, y1 = min(self.w, int(math.ceil(x1)) + 1), min(self.h, int(math.ceil(y1)) + 1)
        for y in range(y0, y1):
            cy = y + 0.5
            for x in range(x0, x1):
                cx = x + 0.5
                cov = clamp(0.5 - sdf(cx, cy))
                if cov > 0.0:
                    self.blend(x, y, shade(cx, cy) if shade else colour, cov)

    # -- shapes ---------------------------------------------------------------------------------
    def rrect(self, x, y, w, h, r, colour, shade=None):
        cx, cy, hx, hy = x + w / 2.0, y + h / 2.0, w / 2.0, h / 2.0

        def sdf(px, py):
            qx = abs(px - cx) - hx + r
            qy = abs(py - cy) - hy + r
            return math.hypot(max(qx, 0.0), max(qy, 0.0)) + min(max(qx, qy), 0.0) - r
        self.fill_sdf(sdf, colour, (x, y, x + w, y + h), shade)

    def rrect_outline(self, x, y, w, h, r, width, colour):
        cx, cy, hx, hy = x + w / 2.0, y + h / 2.0, w / 2.0, h / 2.0

        def sdf(px, py):
            qx = abs(px - cx) - hx + r
            qy = abs(py - cy) - hy + r
            d = math.hypot(max(qx, 0.0), max(qy, 0.0)) + min(max(qx, qy), 0.0) - r
            return abs(d + width / 2.0) - width / 2.0
        self.fill_sdf(sdf, colour, (x, y, x + w, y + h))

    def circle(self, cx, cy, r, colour, shade=None):
        self.fill_sdf(lambda px, py: math.hypot(px - cx, py - cy) - r, colour,
                      (cx - r, cy - r, cx + r, cy + r), shade)

    def ring(self, cx, cy, r, width, colour):
        self.fill_sdf(lambda px, py: abs(math.hypot(px - cx, py - cy) - r) - width / 2.0, colour,
                      (cx - r - width, cy - r - width, cx + r + width, cy + r + width))

    def arc(self, cx, cy, r, width, a0, a1, colour):
        """Ring limited to angles a0..a1 (degrees, counter-clockwise from +x, y down)."""
        def sdf(px, py):
            ang = math.degrees(math.atan2(cy - py, px - cx)) % 360.0
            lo, hi = a0 % 360.0, a1 % 360.0
            inside = (lo <= ang <= hi) if lo <= hi else (ang >= lo or ang <= hi)
            if inside:
                return abs(math.hypot(px - cx, py - cy) - r) - width / 2.0
            best = 1e9
            for a in (a0, a1):
                ex = cx + r * math.cos(math.radians(a))
                ey = cy - r * math.sin(math.radians(a))
                best = min(best, math.hypot(px - ex, py - ey) - width / 2.0)
            return best
        self.fill_sdf(sdf, colour, (cx - r - width, cy - r - width, cx + r + width, cy + r + width))

    def line(self, x0, y0, x1, y1, width, colour):
        dx, dy = x1 - x0, y1 - y0
        ll = dx * dx + dy * dy or 1e-9

        def sdf(px, py):
            t = clamp(((px - x0) * dx + (py - y0) * dy) / ll)
            return math.hypot(px - x0 - t * dx, py - y0 - t * dy) - width / 2.0
        m = width
        self.fill_sdf(sdf, colour, (min(x0, x1) - m, min(y0, y1) - m, max(x0, x1) + m, max(y0, y1) + m))

    def polyline(self, pts, width, colour):
        for a, b in zip(pts, pts[1:]):
            self.line(a[0], a[1], b[0], b[1], width, colour)

    def poly(self, pts, colour, shade=None):
        n = len(pts)

        def sdf(px, py):
            d = (px - pts[0][0]) ** 2 + (py - pts[0][1]) ** 2
            s = 1.0
            j = n - 1
            for i in range(n):
                ex, ey = pts[j][0] - pts[i][0], pts[j][1] - pts[i][1]
                wx, wy = px - pts[i][0], py - pts[i][1]
                t = clamp((wx * ex + wy * ey) / ((ex * ex + ey * ey) or 1e-9))
                bx, by = wx - ex * t, wy - ey * t
                d = min(d, bx * bx + by * by)
                c1 = py >= pts[i][1]
                c2 = py < pts[j][1]
                c3 = ex * wy > ey * wx
                if (c1 and c2 and c3) or (not c1 and not c2 and not c3):
                    s = -s
                j = i
            return s * math.sqrt(d)
        xs = [p[0] for p in pts]
        ys = [p[1] for p in pts]
        self.fill_sdf(sdf, colour, (min(xs), min(ys), max(xs), max(ys)), shade)

    def rect(self, x, y, w, h, colour):
        """Axis-aligned hard rectangle (whole pixels)."""
        for yy in range(max(0, y), min(self.h, y + h)):
            for xx in range(max(0, x), min(self.w, x + w)):
                self.blend(xx, yy, colour, 1.0)

    # -- output ---------------------------------------------------------------------------------
    def rgba8(self):
        out = []
        for p in self.px:
            a = p[3]
            if a <= 1e-6:
                out.append((0, 0, 0, 0))
                continue
            out.append(tuple(int(clamp(c / a) * 255.0 + 0.5) for c in p[:3]) + (int(a * 255.0 + 0.5),))
        return out


def vgrad(top, bottom, y0, y1):
    """Vertical gradient shader between two RGB(A) colours over y0..y1."""
    def shade(x, y):
        t = clamp((y - y0) / float((y1 - y0) or 1))
        return tuple(int(top[i] + (bottom[i] - top[i]) * t) for i in range(len(top)))
    return shade


def png_bytes(w, h, pixels, mode):
    """mode: 'RGBA', 'RGB' or 'LA' (grey with alpha); pixels are RGBA tuples."""
    raw = bytearray()
    for y in range(h):
        raw.append(0)
        for x in range(w):
            r, g, b, a = pixels[y * w + x]
            if mode == 'RGBA':
                raw += bytes((r, g, b, a))
            elif mode == 'RGB':
                raw += bytes((r, g, b))
            else:
                raw += bytes(((r * 299 + g * 587 + b * 114) // 1000, a))
    colour_type = {'RGBA': 6, 'RGB': 2, 'LA': 4}[mode]

    def chunk(tag, data):
        c = struct.pack('>I', len(data)) + tag + data
        return c + struct.pack('>I', zlib.crc32(tag + data) & 0xffffffff)
    ihdr = struct.pack('>IIBBBBB', w, h, 8, colour_type, 0, 0, 0)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', ihdr) + chunk(b'IDAT', zlib.compress(bytes(raw), 9))
            + chunk(b'IEND', b''))
