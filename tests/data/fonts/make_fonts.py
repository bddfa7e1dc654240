#!/usr/bin/python3
"""Writes the small TrueType fonts of the font tests, one case each, next to this script.

Run it after changing a case (python3-fonttools); the generated files are kept in the repo.
Every font has the glyphs .notdef, box (a square), diamond (four off-curve points only) and
tri (a contour that starts off the curve), comp (box scaled by one half and offset by (-10, 20),
then diamond offset by (1000, -300)) and ring (two contours), mapped from A to E unless a case
says otherwise.
"""
import os

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib.tables import _c_m_a_p, _k_e_r_n
from fontTools.ttLib.tables._g_l_y_f import Glyph, GlyphComponent, GlyphCoordinates

HERE = os.path.dirname(os.path.abspath(__file__))
ORDER = [".notdef", "box", "diamond", "tri", "comp", "ring"]


def simple(contours):
    """A glyph from contours of (x, y, on-curve) points."""
    g = Glyph()
    coords, flags, ends = [], [], []
    for contour in contours:
        for x, y, on in contour:
            coords.append((x, y))
            flags.append(1 if on else 0)
        ends.append(len(coords) - 1)
    g.coordinates = GlyphCoordinates(coords)
    g.flags = bytearray(flags)
    g.endPtsOfContours = ends
    g.numberOfContours = len(ends)
    g.program = None
    from fontTools.ttLib.tables import ttProgram
    g.program = ttProgram.Program()
    g.program.fromBytecode(b"")
    return g


def glyphs():
    pen = TTGlyphPen(None)
    pen.moveTo((100, 0)); pen.lineTo((100, 700)); pen.lineTo((600, 700)); pen.lineTo((600, 0))
    pen.closePath()
    box = pen.glyph()
    diamond = simple([[(300, 0, False), (600, 350, False), (300, 700, False), (0, 350, False)]])
    tri = simple([[(50, 50, False), (400, 0, True), (400, 600, True), (50, 650, False)]])
    comp = Glyph()
    comp.numberOfContours = -1
    c1 = GlyphComponent()
    c1.glyphName, c1.x, c1.y, c1.flags = "box", -10, 20, 0x0002  # byte offsets, 0xF6 and 0x14
    c1.transform = [[0.5, 0], [0, 0.5]]                          # a scale, never applied
    c2 = GlyphComponent()
    c2.glyphName, c2.x, c2.y, c2.flags = "diamond", 1000, -300, 0x0002  # word offsets
    comp.components = [c1, c2]
    ring = simple([[(0, 0, True), (0, 500, True), (500, 500, True), (500, 0, True)],
                   [(100, 100, True), (400, 100, True), (400, 400, True), (100, 400, True)]])
    return {".notdef": simple([]), "box": box, "diamond": diamond, "tri": tri, "comp": comp,
            "ring": ring}


def cmap_subtable(fmt, platform, encoding, mapping):
    sub = _c_m_a_p.CmapSubtable.newSubtable(fmt)
    sub.platformID, sub.platEncID, sub.language, sub.cmap = platform, encoding, 0, mapping
    return sub


def build(file, family="Kx5 Test", subfamily="Regular", ps="Kx5Test-Regular", cmaps=None,
          kern=None, fixed_pitch=False, advances=None, names=None):
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(ORDER)
    fb.setupCharacterMap({0x41: "box", 0x42: "diamond", 0x43: "tri", 0x44: "comp",
                          0x45: "ring"})
    if cmaps is not None:
        fb.font["cmap"].tables = cmaps
    fb.setupGlyf(glyphs())
    advances = advances or [500, 700, 600, 450, 450, 450]
    fb.setupHorizontalMetrics({n: (a, 0) for n, a in zip(ORDER, advances)})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable(names or {"familyName": family, "styleName": subfamily, "psName": ps})
    fb.setupOS2(usWinAscent=900, usWinDescent=250)
    fb.setupPost(isFixedPitch=1 if fixed_pitch else 0)
    if kern is not None:
        table = _k_e_r_n.table__k_e_r_n()
        table.version = 0
        table.kernTables = []
        for pairs in kern:
            sub = _k_e_r_n.KernTable_format_0()
            sub.version, sub.coverage, sub.format = 0, 1, 0
            sub.kernTable = pairs
            table.kernTables.append(sub)
        fb.font["kern"] = table
    fb.save(os.path.join(HERE, file))


def main():
    build("Basic.ttf", kern=[{("box", "diamond"): -80, ("box", "tri"): 35, ("tri", "box"): -5}])
    build("TwoKernSubtables.ttf", kern=[{("box", "diamond"): -80}, {("tri", "box"): 12}])
    build("Symbol.ttf", cmaps=[cmap_subtable(4, 3, 0, {0xF041: "box", 0xF042: "diamond"})])
    build("Format0First.ttf", cmaps=[
        cmap_subtable(0, 1, 0, {0x41: "tri", 0x50: "diamond"}),
        cmap_subtable(4, 3, 1, {0x41: "box", 0x100: "diamond"})])
    build("Format0Only.ttf", cmaps=[cmap_subtable(0, 1, 0, {0x41: "tri"})])
    build("BoldItalicCase.ttf", subfamily="bOLD iTALIC", ps="Kx5Test-BoldItalicCase")
    build("BoldOblique.ttf", subfamily="Bold Oblique", ps="Kx5Test-BoldOblique")
    build("FixedPitch.ttf", fixed_pitch=True, advances=[500, 700, 600, 450, 300, 800])
    fb_names = {"familyName": "Caf\u00e9", "styleName": "Regular", "psName": "Kx5Test-Mac"}
    build("MacNameFirst.ttf", names=fb_names)
    build("RegisteredOne.ttf", family="Kx5 Registered", ps="Kx5Registered-One")
    build("RegisteredTwo.ttf", family="Kx5 Registered", ps="Kx5Registered-Two")


if __name__ == "__main__":
    main()
