#!/usr/bin/python3
"""Writes a gantry-tilted copy of a CT series: its slices tilted about the patient's left-right
axis while the table steps straight along the patient's z (positions sheared off the slices'
normal), with one wider gap (uneven spacing), as a tilted head CT comes from the scanner.

usage: make_tilted_series.py SOURCE_FOLDER OUT_FOLDER DEGREES [WIDE_GAP_MM]
"""
import math
import os
import sys

import pydicom


def main():
    source, out, degrees = sys.argv[1], sys.argv[2], float(sys.argv[3])
    wide = float(sys.argv[4]) if len(sys.argv) > 4 else 7.0
    slices = []
    for name in os.listdir(source):
        path = os.path.join(source, name)
        try:
            data = pydicom.dcmread(path)
        except Exception:
            continue
        if "ImagePositionPatient" in data and "PixelData" in data:
            slices.append(data)
    if not slices:
        sys.exit("no slices in " + source)
    slices.sort(key=lambda d: float(d.ImagePositionPatient[2]))
    first = [float(v) for v in slices[0].ImagePositionPatient]
    step = float(slices[1].ImagePositionPatient[2]) - first[2] if len(slices) > 1 else 5.0
    c, s = math.cos(math.radians(degrees)), math.sin(math.radians(degrees))
    os.makedirs(out, exist_ok=True)
    z = first[2]
    for i, data in enumerate(slices):
        if i > 0:
            z += wide if i == len(slices) // 2 else step
        data.ImageOrientationPatient = [1, 0, 0, 0, round(c, 6), round(-s, 6)]
        data.ImagePositionPatient = [first[0], first[1], round(z, 4)]
        data.GantryDetectorTilt = degrees
        data.SliceLocation = round(z, 4)
        data.save_as(os.path.join(out, "S%03d.dcm" % (i + 1)))


if __name__ == "__main__":
    main()
