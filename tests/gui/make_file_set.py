#!/usr/bin/python3
"""Writes a DICOM file-set as media tools write one: a DICOMDIR beside the folders
PT000000/ST000000/SE000000/IM000000..., made by pydicom's FileSet from the slices of a series.

usage: make_file_set.py SOURCE_FOLDER OUT_FOLDER [options]
  --copies N     the series N times, each copy a series of its own (a new Series Instance UID,
                 the next Series Number, the description "Copy <k>")
  --scout        beside the series, a one-slice series of the same study: a copy of its middle
                 slice whose Image Type says LOCALIZER, as scanners export a scout
  --missing K    the file of the K-th image record (from 0, in the directory's order) removed
  --outside K    the Referenced File ID of the K-th image record made to climb out of the
                 file-set's folder ("..\\OUTSIDE\\<file>"), where a copy of its file lies
Prints the directory's image records' file IDs, one a line, in the directory's order.
"""
import copy
import os
import shutil
import sys

import pydicom
from pydicom.fileset import FileSet
from pydicom.uid import generate_uid


def read_series(source):
    slices = []
    for name in sorted(os.listdir(source)):
        path = os.path.join(source, name)
        try:
            data = pydicom.dcmread(path)
        except Exception:
            continue
        if "PixelData" in data:
            slices.append(data)
    if not slices:
        sys.exit("no slices in " + source)
    return slices


def image_file_ids(dicomdir):
    return [record.ReferencedFileID for record in dicomdir.DirectoryRecordSequence
            if record.DirectoryRecordType == "IMAGE"]


def main():
    source, out = sys.argv[1], sys.argv[2]
    options = sys.argv[3:]
    copies, scout, missing, outside = 1, False, None, None
    while options:
        option = options.pop(0)
        if option == "--copies":
            copies = int(options.pop(0))
        elif option == "--scout":
            scout = True
        elif option == "--missing":
            missing = int(options.pop(0))
        elif option == "--outside":
            outside = int(options.pop(0))
        else:
            sys.exit("unknown option " + option)
    slices = read_series(source)
    file_set = FileSet()
    for k in range(copies):
        series_uid = slices[0].SeriesInstanceUID if k == 0 else generate_uid()
        for data in slices:
            data = copy.deepcopy(data)
            if k > 0:
                data.SeriesInstanceUID = series_uid
                data.SeriesNumber = int(slices[0].SeriesNumber) + k
                data.SeriesDescription = "Copy %d" % k
                data.SOPInstanceUID = generate_uid()
                data.file_meta.MediaStorageSOPInstanceUID = data.SOPInstanceUID
            file_set.add(data)
    if scout:
        data = copy.deepcopy(slices[len(slices) // 2])
        data.SeriesInstanceUID = generate_uid()
        data.SeriesNumber = int(slices[0].SeriesNumber) + copies
        data.SeriesDescription = "Scout"
        data.ImageType = ["ORIGINAL", "PRIMARY", "LOCALIZER"]
        data.SOPInstanceUID = generate_uid()
        data.file_meta.MediaStorageSOPInstanceUID = data.SOPInstanceUID
        file_set.add(data)
    os.makedirs(out, exist_ok=True)
    file_set.write(out)
    directory = os.path.join(out, "DICOMDIR")
    ids = [list(i) for i in image_file_ids(pydicom.dcmread(directory))]
    if missing is not None:
        os.remove(os.path.join(out, *ids[missing]))
    if outside is not None:
        # The same number of bytes in the file, so that no record's offset moves.
        stored = "\\".join(ids[outside]).encode()
        climbing = "\\".join(["..", "OUTSIDE", ids[outside][-1]]).encode()
        climbing += b" " * (len(stored) - len(climbing))
        elsewhere = os.path.join(os.path.dirname(os.path.abspath(out)), "OUTSIDE")
        os.makedirs(elsewhere, exist_ok=True)
        shutil.copy(os.path.join(out, *ids[outside]), os.path.join(elsewhere, ids[outside][-1]))
        with open(directory, "rb") as f:
            content = f.read()
        assert content.count(stored) == 1
        with open(directory, "wb") as f:
            f.write(content.replace(stored, climbing))
        ids[outside] = ["..", "OUTSIDE", ids[outside][-1]]
    for i in ids:
        print("\\".join(i))


if __name__ == "__main__":
    main()
