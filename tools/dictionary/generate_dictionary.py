#!/usr/bin/env python3
"""Regenerates src/dataaccess/dictionary/DictionaryRows.cpp, the checked-in table of the
DICOM dictionary.

Input: a text holding the dictionary rows, one per line, in the form
    - <id> (<gggg>,<eeee>) <VR> <VM> [RET] "<name>"
(any other line is ignored), and DCMTK's data dictionary file dicom.dic, which supplies
the standard keyword of every standard tag. The maker's private rows take the keywords of
PRIVATE_KEYWORDS below.

Keyword rules:
  * id 0, the row "Unknown", has the keyword "Unknown" (the same answer as an id outside
    the table);
  * every other row takes the keyword DCMTK's dictionary gives its tag, without DCMTK's
    "RETIRED_" prefix, looked up as DCMTK does: the exact tag first, then the repeating
    ranges. Group-length rows therefore read CommandGroupLength (0000,0000),
    FileMetaInformationGroupLength (0002,0000), GenericGroupLength for the other standard
    groups and PrivateGroupLength for (0009,0000);
  * the two rows that name "Pixel Spacing Calibration Type" and "...Description" sit at
    (0028,0402) and (0028,0404), tags that DCMTK gives to other (retired) attributes; they
    take the keyword of the attribute they name (TAG_OF_NAMED_ATTRIBUTE);
  * the maker's private rows of group 0009 other than its group length take the keyword
    of PRIVATE_KEYWORDS.

Usage:
    generate_dictionary.py ROWS.txt [--dic /usr/share/libdcmtk17/dicom.dic] [--out FILE]
"""
import argparse
import re
import subprocess
import sys

VR_CODES = ["??", "AE", "AS", "AT", "CS", "DA", "DS", "DT", "FL", "FD", "IS", "LO", "LT", "OB",
            "OF", "OW", "PN", "SH", "SL", "SQ", "SS", "ST", "TM", "UI", "UL", "UN", "US", "UT",
            "XS", "OX", "SW"]
VM_TEXTS = ["1", "1-2", "1-3", "1-8", "1-32", "1-99", "1-n", "2", "2-n", "2-2n", "3", "3-n",
            "3-3n", "4", "6", "9", "16"]
VM_NAMES = ["VM_" + t.replace("-", "_") for t in VM_TEXTS]

PRIVATE_KEYWORDS = {
    0x00090011: "Zedidu_PrivateCreatorID",
    0x00091105: "Zedidu_OvisaFileVersion",
    0x00091107: "Zedidu_Ovisa6DrawDataBuffer",
    0x00091109: "Zedidu_Ovisa6DataBufferLength",
    0x0009110A: "Zedidu_Ovisa6CRC",
    0x00091111: "Zedidu_Ovisa6FilterType",
    0x00091112: "Zedidu_Ovisa6FilterParams",
    0x00091115: "Zedidu_Ovisa6LUTVisu",
    0x00091117: "Zedidu_Ovisa6Brightness",
    0x00091118: "Zedidu_Ovisa6Contrast",
    0x00091119: "Zedidu_Ovisa6Gamma",
    0x0009111A: "Zedidu_Ovisa6Inverse",
    0x0009111B: "Zedidu_PixelSpacing",
    0x00091121: "Zedidu_ProgramNumber",
    0x00091122: "Zedidu_ProgramUID",
    0x00091123: "Zedidu_NumberOfImageZones",
    0x00091124: "Zedidu_ImageZones",
    0x00091125: "Zedidu_Ovisa6PanoContrastMode",
    0x00091131: "Zedidu_Ovisa6EnhancedLUT",
    0x00091133: "Zedidu_DarkValue",
    0x00091134: "Zedidu_SaturationValue",
    0x00091135: "Zedidu_PositionOfSourceProjection",
    0x00091136: "Zedidu_JuxTovrelaInformation",
    0x00091159: "Zedidu_HeadClampRingPosition",
    0x00091190: "Zedidu_PanoramicImageType",
    0x00091191: "Zedidu_PanoramicAcquisitionMode",
    0x00091192: "Zedidu_DentalArchType",
    0x00091193: "Zedidu_DentalArchSize",
    0x00091194: "Zedidu_DentalArchShape",
    0x00091195: "Zedidu_ImageLayerPosition",
    0x00091196: "Zedidu_TrajectoryVersion",
    0x0009111E: "Zedidu_PositionOfIsocenterProjection",
    0x0009111F: "Zedidu_SourceDetectorTiltMatrix",
    0x000911A0: "Zedidu_CustomDataSequence",
    # The three item attributes of the custom-data sequence follow the sequence's pattern.
    0x000911A1: "Zedidu_CustomDataKey",
    0x000911A2: "Zedidu_CustomDataLength",
    0x000911A3: "Zedidu_CustomDataValue",
    0x0009117B: "Yuxo_HolderType",
    0x0009117C: "Yuxo_HolderPosition",
}

TAG_OF_NAMED_ATTRIBUTE = {
    0x00280402: 0x00280A02,
    0x00280404: 0x00280A04,
}

ROW_RE = re.compile(r'^- (\d+) \(([0-9A-F]{4}),([0-9A-F]{4})\) (\S\S) (\S+)( RET)? "(.*)"$')


def default_dic_path():
    try:
        out = subprocess.run(["dpkg", "-L", "libdcmtk17"], capture_output=True, text=True,
                             check=True).stdout
        for line in out.splitlines():
            if line.endswith("/dicom.dic"):
                return line
    except (OSError, subprocess.CalledProcessError):
        pass
    return "/usr/share/libdcmtk17/dicom.dic"


def parse_range(text):
    """'6000-60FF' / '0009-o-FFFF' / '0008' -> (low, high, parity) with parity None, 0 or 1."""
    parts = text.split("-")
    if len(parts) == 1:
        v = int(parts[0], 16)
        return v, v, None
    if len(parts) == 2:
        return int(parts[0], 16), int(parts[1], 16), 0   # even numbers by default
    low, kind, high = parts
    return int(low, 16), int(high, 16), {"o": 1, "u": None}[kind]


def in_range(value, rng):
    low, high, parity = rng
    if not low <= value <= high:
        return False
    return parity is None or value % 2 == parity


class DcmtkDictionary:
    def __init__(self, path):
        self.exact = {}
        self.ranged = []
        with open(path, encoding="latin-1") as f:
            for line in f:
                if line.startswith("#") or not line.strip():
                    continue
                fields = line.rstrip("\n").split("\t")
                m = re.match(r"\(([^,]+),([^)]+)\)", fields[0])
                g, e = parse_range(m.group(1)), parse_range(m.group(2))
                entry = (fields[1], fields[2], fields[3])
                if g[0] == g[1] and e[0] == e[1]:
                    self.exact[(g[0] << 16) | e[0]] = entry   # later lines override
                else:
                    self.ranged.append((g, e, entry))

    def find(self, tag):
        if tag in self.exact:
            return self.exact[tag]
        for g, e, entry in self.ranged:
            if in_range(tag >> 16, g) and in_range(tag & 0xFFFF, e):
                return entry
        return None


def c_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("rows")
    ap.add_argument("--dic", default=default_dic_path())
    ap.add_argument("--out", default="src/dataaccess/dictionary/DictionaryRows.cpp")
    args = ap.parse_args()

    dcmtk = DcmtkDictionary(args.dic)
    rows = []
    with open(args.rows, encoding="utf-8") as f:
        for line in f:
            m = ROW_RE.match(line.rstrip("\n"))
            if m:
                rows.append(m)
    problems = []
    out_rows = []
    for expected_id, m in enumerate(rows):
        rid = int(m.group(1))
        tag = (int(m.group(2), 16) << 16) | int(m.group(3), 16)
        vr, vm, retired, name = m.group(4), m.group(5), bool(m.group(6)), m.group(7)
        if rid != expected_id:
            problems.append("row %d found where id %d was expected" % (rid, expected_id))
        if vr not in VR_CODES or vm not in VM_TEXTS:
            problems.append("row %d: unknown VR %s or VM %s" % (rid, vr, vm))
            continue
        if rid == 0:
            keyword = "Unknown"
        elif tag >> 16 == 0x0009 and tag != 0x00090000:
            keyword = PRIVATE_KEYWORDS.get(tag)
        else:
            found = dcmtk.find(TAG_OF_NAMED_ATTRIBUTE.get(tag, tag))
            keyword = found[1] if found else None
            if keyword and keyword.startswith("RETIRED_"):
                keyword = keyword[len("RETIRED_"):]
        if not keyword:
            problems.append("row %d (%08X): no keyword" % (rid, tag))
            continue
        out_rows.append("    {%d, 0x%08Xu, %s, %s, %s, %s, %s},"
                        % (rid, tag, "VR_UNKNOWN" if vr == "??" else "VR_" + vr,
                           VM_NAMES[VM_TEXTS.index(vm)], "true" if retired else "false",
                           c_string(name), c_string(keyword)))
    if problems:
        sys.stderr.write("\n".join(problems) + "\n")
        return 1

    vr_consts = "\n".join("constexpr std::int32_t %s = %d;"
                          % ("VR_UNKNOWN" if c == "??" else "VR_" + c, i)
                          for i, c in enumerate(VR_CODES))
    vm_consts = "\n".join("constexpr std::int32_t %s = %d;" % (n, i)
                          for i, n in enumerate(VM_NAMES))
    text = f"""// Generated by tools/dictionary/generate_dictionary.py; regenerate rather than edit.
// One row per attribute, in attribute-id order:
// id, tag, VR index, VM index, retired, name, keyword.
#include "dataaccess/dictionary/DictionaryRows.h"

namespace ZenaraDental {{
namespace DataModule {{
namespace DataAdapterModule {{
namespace DicomCodecModule {{

// clang-format off
namespace {{
{vr_consts}

{vm_consts}
}}  // namespace

const DictionaryRow kDictionaryRows[kDictionaryRowCount] = {{
{chr(10).join(out_rows)}
}};
// clang-format on

}}  // namespace DicomCodecModule
}}  // namespace DataAdapterModule
}}  // namespace DataModule
}}  // namespace ZenaraDental
"""
    with open(args.out, "w", encoding="utf-8") as f:
        f.write(text)
    print("%d rows written to %s" % (len(out_rows), args.out))
    return 0


if __name__ == "__main__":
    sys.exit(main())
