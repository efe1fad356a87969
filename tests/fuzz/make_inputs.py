#!/usr/bin/env python3
"""Writes the made-up inputs of the fuzz targets into OUT:

  OUT/seeds/<format>/      small valid files in the readers' formats, where the tests make
                           theirs on the fly (a patient package, a dBase table, a TIFF, ...)
  OUT/findings/<target>/   hand-made hostile inputs every target must refuse without a crash,
                           a large allocation or a word on standard error

    make_inputs.py OUT [TESTDATA]

TESTDATA (../shared/testdata) lends a real slice to the patient package when present. The
build runs this for the replay tests; scripts/fuzz.sh runs it for its seeds.
"""
import glob
import os
import shutil
import struct
import sys
import zipfile
import zlib

out = sys.argv[1]
testdata = sys.argv[2] if len(sys.argv) > 2 else ''
pydicom = '/usr/lib/python3/dist-packages/pydicom/data/test_files'


def folder(*parts):
    path = os.path.join(out, *parts)
    os.makedirs(path, exist_ok=True)
    return path


def write(path, data):
    with open(path, 'wb') as f:
        f.write(data if isinstance(data, bytes) else data.encode('utf-8'))


for part in ('seeds', 'findings'):
    shutil.rmtree(os.path.join(out, part), ignore_errors=True)

# --- seeds ----------------------------------------------------------------------------------

# A patient package: its five documents, and a slice of the real data beside them.
PACKAGE_DOCUMENTS = ('patient', 'study', 'series', 'equipment', 'instance')


def package_document(name):
    return ('<?xml version="1.0" encoding="UTF-8"?><zedidu type="%s" version="1.0"><%s/></zedidu>'
            % (name, name.capitalize()))


with zipfile.ZipFile(os.path.join(folder('seeds', 'zip'), 'package.zip'), 'w',
                     zipfile.ZIP_DEFLATED) as z:
    for name in PACKAGE_DOCUMENTS:
        z.writestr(name + '.xml', package_document(name))
    slices = sorted(glob.glob(os.path.join(testdata, 'transfer-syntaxes', '*'))) if testdata else []
    if slices:
        z.write(slices[0], 'image.dcm')

# A patient card table with a FoxPro memo, as the fuzz target takes it: two bytes of the table's
# length, the table, the memo.
fields = [(b'NUMERO', b'C', 8), (b'NOM', b'C', 20), (b'INFO', b'M', 10)]
reclen = 1 + sum(f[2] for f in fields)
header = 32 + 32 * len(fields) + 1
table = struct.pack('<BBBBIHH20x', 0xF5, 124, 1, 1, 2, header, reclen)
table = table[:29] + b'\x03' + table[30:]
for name, kind, width in fields:
    table += name.ljust(11, b'\0') + kind + b'\0' * 4 + bytes([width, 0]) + b'\0' * 14
table += b'\x0d'
table += b' ' + b'D0000001' + b'Dupont'.ljust(20) + b'         8'
table += b' ' + b'D0000002' + b'Durand'.ljust(20) + b'          '
table += b'\x1a'
memo = bytearray(512)
memo[6:8] = struct.pack('>H', 64)
text = 'allergie: p\u00e9nicilline'.encode('cp1252')
memo += struct.pack('>II', 1, len(text)) + text
write(os.path.join(folder('seeds', 'dbase'), 'cards'),
      struct.pack('<H', len(table)) + table + bytes(memo))


# A grey TIFF strip with a description, written field by field.
def tiff(width, height, description):
    pixels = bytes((x * 7 + y * 3) & 255 for y in range(height) for x in range(width))
    entries = [(256, 4, width), (257, 4, height), (258, 3, 8), (259, 3, 1), (262, 3, 1),
               (270, 2, None), (273, 4, None), (277, 3, 1), (278, 4, height),
               (279, 4, len(pixels))]
    ifd = 8
    data = ifd + 2 + 12 * len(entries) + 4
    desc = description + b'\0'
    result = b'II*\0' + struct.pack('<I', ifd) + struct.pack('<H', len(entries))
    for tag, kind, value in entries:
        if tag == 270:
            result += struct.pack('<HHII', tag, kind, len(desc), data)
        elif tag == 273:
            result += struct.pack('<HHII', tag, kind, 1, data + len(desc))
        else:
            result += struct.pack('<HHII', tag, kind, 1, value)
    return result + struct.pack('<I', 0) + desc + pixels


write(os.path.join(folder('seeds', 'tiff'), 'grey.tif'), tiff(16, 8, b'48      '))

# An implant catalogue, plain and zipped.
catalogue = ('<?xml version="1.0" encoding="UTF-8" ?>\n<implantfile issystem="1"><manufacturer '
             'name="Acme" version="2"><brand name="Fix" r="1" g="2" b="3"><implant id="9" '
             'name="A1" lenght="10" lowerdiameter="3.5" upperdiameter="4"/></brand></manufacturer>'
             '</implantfile>')
write(os.path.join(folder('seeds', 'implants'), 'Acme.xml'), catalogue)
with zipfile.ZipFile(os.path.join(folder('seeds', 'implants'), 'Acme.zip'), 'w',
                     zipfile.ZIP_DEFLATED) as z:
    z.writestr('Acme.xml', catalogue)

# Two small real JPEG pictures of a system package, when installed.
for picture in glob.glob('/usr/share/doc/nodejs/*.jpg'):
    shutil.copy(picture, folder('seeds', 'jpeg'))


# A visual context and an annotation file.
write(os.path.join(folder('seeds', 'context'), 'context.xml'),
      '<?xml version="1.0" encoding="UTF-8"?><VolumeContext version="1.1"><Lut2D active="1" '
      'windowlevel="400" windowwidth="40"/><CropBox enabled="1" xmin="0" xmax="10" ymin="0" '
      'ymax="10" zmin="0" zmax="10"/><GraphicObjects/></VolumeContext>')
write(os.path.join(folder('seeds', 'annotations'), 'layers.xml'),
      '<?xml version="1.0" encoding="UTF-8"?><zedidu type="StandardAnnotations" version="1.0">'
      '<Layers><Layer name="L1" visible="1"><Text x="10" y="20" text="R"/><Line x1="0" y1="0" '
      'x2="5" y2="5"/></Layer></Layers></zedidu>')

# --- findings -------------------------------------------------------------------------------


def finding(target, name, data):
    write(os.path.join(folder('findings', target), name), data)


# DICOM, explicit VR little endian.
LONG_VRS = (b'OB', b'OW', b'OF', b'SQ', b'UT', b'UN')
UNDEFINED = 0xFFFFFFFF


def element(group, number, vr, value):
    if isinstance(value, str):
        value = value.encode('ascii')
        if len(value) % 2:
            value += b'\0' if vr == b'UI' else b' '
    tag = struct.pack('<HH', group, number)
    if vr in LONG_VRS:
        return tag + vr + b'\0\0' + struct.pack('<I', len(value)) + value
    return tag + vr + struct.pack('<H', len(value)) + value


def part10(sop_class, data_set):
    meta = (element(0x0002, 0x0001, b'OB', b'\0\1') +
            element(0x0002, 0x0002, b'UI', sop_class) +
            element(0x0002, 0x0003, b'UI', '1.2.826.0.1.3680043.2.1143.56.1') +
            element(0x0002, 0x0010, b'UI', '1.2.840.10008.1.2.1'))
    return (b'\0' * 128 + b'DICM' + element(0x0002, 0x0000, b'UL', struct.pack('<I', len(meta))) +
            meta + data_set)


def nested_sequences(depth):
    """`depth` sequences of undefined length, each in the first item of the one before."""
    opening = (struct.pack('<HH', 0x0040, 0xA730) + b'SQ\0\0' + struct.pack('<I', UNDEFINED) +
               struct.pack('<HHI', 0xFFFE, 0xE000, UNDEFINED))
    closing = struct.pack('<HHI', 0xFFFE, 0xE00D, 0) + struct.pack('<HHI', 0xFFFE, 0xE0DD, 0)
    return opening * depth + closing * depth


CT = '1.2.840.10008.5.1.4.1.1.2'
identity = (element(0x0008, 0x0016, b'UI', CT) +
            element(0x0008, 0x0018, b'UI', '1.2.826.0.1.3680043.2.1143.56.1') +
            element(0x0008, 0x0060, b'CS', 'CT') +
            element(0x0010, 0x0010, b'PN', 'Deep^Nesting') +
            element(0x0010, 0x0020, b'LO', '56') +
            element(0x0020, 0x000D, b'UI', '1.2.826.0.1.3680043.2.1143.56.2') +
            element(0x0020, 0x000E, b'UI', '1.2.826.0.1.3680043.2.1143.56.3'))

# 5,640 nested sequences (203 KB): the toolkit's parser recurses once a level.
deep_dicom = part10(CT, identity + nested_sequences(5640))
for target in ('fuzz_dicom_reader', 'fuzz_dicom_file'):
    finding(target, 'nested-sequences.dcm', deep_dicom)
# The same nesting inside a directory's record sequence.
directory = part10('1.2.840.10008.1.3.10',
                   element(0x0004, 0x1130, b'CS', 'DEEP') +
                   struct.pack('<HH', 0x0004, 0x1220) + b'SQ\0\0' + struct.pack('<I', UNDEFINED) +
                   struct.pack('<HHI', 0xFFFE, 0xE000, UNDEFINED) +
                   element(0x0004, 0x1430, b'CS', 'PATIENT') + nested_sequences(5640) +
                   struct.pack('<HHI', 0xFFFE, 0xE00D, 0) + struct.pack('<HHI', 0xFFFE, 0xE0DD, 0))
finding('fuzz_dicomdir', 'nested-sequences', directory)



def implicit(group, number, value, length=None):
    return struct.pack('<HHI', group, number, len(value) if length is None else length) + value


def implicit_nesting_defined(depth):
    """`depth` implicit VR sequences of defined length, each in the one item of the one before:
    16 bytes a level, nothing to close."""
    out = bytearray()
    for k in range(depth, 0, -1):
        out += struct.pack('<HHI', 0x0008, 0x1115, 16 * (k - 1) + 8)
        out += struct.pack('<HHI', 0xFFFE, 0xE000, 16 * (k - 1))
    return bytes(out)


def implicit_nesting_undefined(depth):
    opening = implicit(0x0008, 0x1115, b'', UNDEFINED) + struct.pack('<HHI', 0xFFFE, 0xE000,
                                                                     UNDEFINED)
    closing = struct.pack('<HHI', 0xFFFE, 0xE00D, 0) + struct.pack('<HHI', 0xFFFE, 0xE0DD, 0)
    return opening * depth + closing * depth


def part10_syntax(syntax, data_set, sop_class=CT):
    """A file meta information naming `syntax` as it stands (any padding included)."""
    meta = (element(0x0002, 0x0001, b'OB', b'\0\1') + element(0x0002, 0x0002, b'UI', sop_class) +
            element(0x0002, 0x0003, b'UI', '1.2.826.0.1.3680043.2.1143.62.1') +
            element(0x0002, 0x0010, b'UI', syntax))
    return (b'\0' * 128 + b'DICM' + element(0x0002, 0x0000, b'UL', struct.pack('<I', len(meta))) +
            meta + data_set)


# The first element's length field starts with "BA", which is no VR: the toolkit reads the data
# set as implicit VR, where a guess taking any two capitals for a VR misreads it whole.
capitals_first = implicit(0x0008, 0x0005, b' ' * 0x4142)
# 12,000 sequences in 209 KB (the stack overflowed in the toolkit while the nesting check
# measured 0): once with a transfer syntax the toolkit does not know, so that it guesses, once
# with the implicit VR syntax padded with zeros to 130 bytes, which the toolkit cleans and uses.
deep_guessed = part10_syntax(b'1.2.3.4\0', capitals_first + implicit_nesting_defined(12000))
deep_padded = part10_syntax(b'1.2.840.10008.1.2' + b'\0' * 113,
                            capitals_first + implicit_nesting_defined(12000))
for target in ('fuzz_dicom_reader', 'fuzz_dicom_file', 'fuzz_dicom_nesting'):
    finding(target, 'nested-guessed-syntax.dcm', deep_guessed)
    finding(target, 'nested-padded-syntax.dcm', deep_padded)
finding('fuzz_dicomdir', 'nested-padded-syntax',
        part10_syntax(b'1.2.840.10008.1.2' + b'\0' * 113,
                      capitals_first + implicit_nesting_defined(12000), '1.2.840.10008.1.3.10'))
# The other readings the walk takes from the toolkit, 12,000 levels deep: no file meta
# information at all; a VR code of no letters (2-byte length); Pixel Data as UN of undefined
# length (a sequence of implicit VR items).
finding('fuzz_dicom_nesting', 'nested-no-meta.dcm', capitals_first + implicit_nesting_defined(12000))
finding('fuzz_dicom_nesting', 'nested-after-vr-of-no-letters.dcm',
        part10(CT, struct.pack('<HH', 0x0011, 0x0010) + b'\0\0' + struct.pack('<H', 8) + b'x' * 8 +
               nested_sequences(12000)))
finding('fuzz_dicom_nesting', 'nested-in-unknown-pixel-data.dcm',
        part10(CT, struct.pack('<HH', 0x7FE0, 0x0010) + b'UN\0\0' + struct.pack('<I', UNDEFINED) +
               struct.pack('<HHI', 0xFFFE, 0xE000, UNDEFINED) + implicit_nesting_undefined(12000) +
               struct.pack('<HHI', 0xFFFE, 0xE00D, 0) + struct.pack('<HHI', 0xFFFE, 0xE0DD, 0)))

# Heads the toolkit reads otherwise than a walk that works the syntax out on its own: a NUL
# inside the Transfer Syntax UID (the toolkit's value ends there, a walk skipping NULs as white
# space read on), and a meta group length of 0xFFFFFFFF (the toolkit adds it to the 12 bytes of
# its element in 32 bits, ends the meta information after it and guesses the data set's syntax
# from the rest of group 0002). 12,000 levels each.
def part10_meta(meta_elements, data_set, group_length=None):
    """Preamble, "DICM", a group length (the meta elements' size unless given), the elements."""
    length = len(meta_elements) if group_length is None else group_length
    return (b'\0' * 128 + b'DICM' + element(0x0002, 0x0000, b'UL', struct.pack('<I', length)) +
            meta_elements + data_set)


def explicit_nesting(depth):
    return nested_sequences(depth)


def implicit_nesting(depth):
    return implicit_nesting_undefined(depth)


ODD_HEADS = {
    # name: (meta elements, group length or None, data set made for a depth)
    'syntax-nul-then-deflate': (element(0x0002, 0x0010, b'UI', b'1.2.840.10008.1.2.1\0.99\0'),
                                None, explicit_nesting),
    'syntax-nul-then-explicit': (element(0x0002, 0x0010, b'UI', b'1.2.840.10008.1.2\0.1'), None,
                                 lambda depth: capitals_first + implicit_nesting(depth)),
    'group-length-wraps': (implicit(0x0002, 0x0010, b'1.2.840.10008.1.2.1\0'), 0xFFFFFFFF,
                           implicit_nesting),
    'group-length-wraps-short': (element(0x0002, 0x0010, b'UI', b'1.2.840.10008.1.2.1\0'),
                                 0xFFFFFFF8, lambda depth: capitals_first + implicit_nesting(depth)),
    'group-length-zero': (element(0x0002, 0x0010, b'UI', b'1.2.840.10008.1.2\0'), 0,
                          lambda depth: capitals_first + implicit_nesting(depth)),
    'group-length-past-the-end': (element(0x0002, 0x0010, b'UI', b'1.2.840.10008.1.2\0'),
                                  0x7FFFFFFF, implicit_nesting),
    'syntax-padded-spaces': (element(0x0002, 0x0010, b'UI', b' 1.2.840.10008.1.2 \0 '), None,
                             lambda depth: capitals_first + implicit_nesting(depth)),
    'syntax-unknown': (element(0x0002, 0x0010, b'UI', b'1.2.840.10008.1.2.1.98'), None,
                       lambda depth: capitals_first + implicit_nesting(depth)),
    'syntax-as-ob': (element(0x0002, 0x0010, b'OB', b'1.2.840.10008.1.2\0'), None,
                     implicit_nesting),
    'syntax-twice': (element(0x0002, 0x0010, b'UI', b'1.2.840.10008.1.2.1\0') +
                     element(0x0002, 0x0010, b'UI', b'1.2.840.10008.1.2\0'), None,
                     explicit_nesting),
}
for name, (meta_elements, group_length, make) in ODD_HEADS.items():
    # The fuzzer's seeds: 3 levels to mutate; the findings: 12,000 levels.
    write(os.path.join(folder('seeds', 'dicom-head'), name + '.dcm'),
          part10_meta(meta_elements, make(3), group_length))
    for target in ('fuzz_dicom_reader', 'fuzz_dicom_file', 'fuzz_dicom_nesting'):
        finding(target, 'odd-head-%s.dcm' % name, part10_meta(meta_elements, make(12000),
                                                             group_length))

# 25,000 elements in descending tag order (250 KB): the toolkit sorts each into its list from
# the end, which took 21 s for 80,000; the readers over the toolkit refuse it first.
descending = b''.join(element(0x0009, 0x1000 + i, b'LO', 'ab') for i in range(24999, -1, -1))
for target in ('fuzz_dicom_reader', 'fuzz_dicom_file', 'fuzz_dicom_nesting'):
    finding(target, 'descending-tags.dcm', part10(CT, descending))

# A private creator read out of tag order: (0099,0010) first, then (0029,0010) and (0029,1010) of
# undefined length. The toolkit caches no creator inserted below its item's last element, so
# (0029,1010) is of unknown VR to it, a sequence of implicit VR items: 6,000 levels in it
# overflowed the stack while a walk caching the creator took it for the private dictionary's OB
# and stopped. As a file and as a directory.
def creator_out_of_order(depth, sop_class=CT):
    return part10_syntax(b'1.2.840.10008.1.2\0',
                         implicit(0x0008, 0x0016, sop_class.encode('ascii') + b'\0') +
                         implicit(0x0099, 0x0010, b'ACME') +
                         implicit(0x0029, 0x0010, b'SIEMENS CSA HEADER') +
                         implicit(0x0029, 0x1010, b'', UNDEFINED) +
                         struct.pack('<HHI', 0xFFFE, 0xE000, UNDEFINED) +
                         implicit_nesting_undefined(depth) +
                         struct.pack('<HHI', 0xFFFE, 0xE00D, 0) +
                         struct.pack('<HHI', 0xFFFE, 0xE0DD, 0), sop_class)


for target in ('fuzz_dicom_reader', 'fuzz_dicom_file', 'fuzz_dicom_nesting'):
    finding(target, 'creator-out-of-order.dcm', creator_out_of_order(6000))
finding('fuzz_dicomdir', 'creator-out-of-order', creator_out_of_order(6000, '1.2.840.10008.1.3.10'))

# 40,000 private creators (240 to each odd group from 0021 on), then 40,000 private elements of a
# higher group none of them reserves (720 KB): each looks its creator up among all of them, which
# took 40-73 s to open; refused past 128 creators in one data set or item.
many_creators = (identity +
                 b''.join(element(0x0021 + 2 * (i // 240), 0x10 + i % 240, b'LO', 'ab')
                          for i in range(40000)) +
                 b''.join(element(0x4001, 0x1000 + i, b'LO', '') for i in range(40000)))
for target in ('fuzz_dicom_reader', 'fuzz_dicom_file', 'fuzz_dicom_nesting'):
    finding(target, 'many-private-creators.dcm', part10(CT, many_creators))

# A deflated data set of zeros that inflates to 2 GiB and 1 MiB in 2 MB: one MiB of zeros
# compressed and flushed to a byte boundary, repeated, then a final empty block. Both readers
# refuse it before keeping anything of it (the own reader used to grow a vector to 3.8 GB).
def deflated_repeat(prefix, unit, mebibytes, suffix):
    """`prefix`, `mebibytes` MiB of `unit` repeated, `suffix`, as one raw-deflate stream: each
    part compressed on its own and flushed to a byte boundary, the MiB once and repeated."""
    def part(data, flush):
        compressor = zlib.compressobj(9, zlib.DEFLATED, -15)
        return compressor.compress(data) + compressor.flush(flush)
    block = unit * ((1 << 20) // len(unit))
    return (part(prefix, zlib.Z_FULL_FLUSH) + part(block, zlib.Z_FULL_FLUSH) * mebibytes +
            part(suffix, zlib.Z_FINISH))


DEFLATED = b'1.2.840.10008.1.2.1.99\0\0'
deflated_big = part10_syntax(DEFLATED, deflated_repeat(b'', b'\0', 2049, b''))
# 33 KB holding one sequence of 1,048,576 empty items (16 MiB inflated): both readers allocate a
# node for each; past 1,000,000 elements and items they refuse.
deflated_items = part10_syntax(DEFLATED, deflated_repeat(
    struct.pack('<HH', 0x0008, 0x1115) + b'SQ\0\0' + struct.pack('<I', UNDEFINED),
    struct.pack('<HHI', 0xFFFE, 0xE000, UNDEFINED) + struct.pack('<HHI', 0xFFFE, 0xE00D, 0), 16,
    struct.pack('<HHI', 0xFFFE, 0xE0DD, 0)))
# The same zeros cut at 256 KB (the fuzzer's longest input): 256 MiB of empty elements of 8
# bytes, 32 million nodes for the toolkit, which the nesting check walked for minutes.
for target in ('fuzz_dicom_reader', 'fuzz_dicom_file'):
    finding(target, 'deflated-past-the-limit.dcm', deflated_big)
    finding(target, 'deflated-empty-items.dcm', deflated_items)
    finding(target, 'deflated-zeros-cut.dcm', deflated_big[:262144])
# 1.9 MB inflating to 1.9 GB, under the 2 GiB the readers once allowed (2 GB and 158 s to read):
# one value of zeros, refused past 256 MiB.
deflated_bomb = part10_syntax(DEFLATED, deflated_repeat(
    struct.pack('<HH', 0x0042, 0x0011) + b'OB\0\0' + struct.pack('<I', 1900 << 20), b'\0',
    1900, b''))
for target in ('fuzz_dicom_reader', 'fuzz_dicom_file', 'fuzz_dicom_nesting'):
    finding(target, 'deflated-1900MiB-value.dcm', deflated_bomb)

# 4096 x 4096 pixels in 2000 frames, with 16 bytes of pixel data.
frames = part10(CT, identity +
                element(0x0028, 0x0002, b'US', struct.pack('<H', 1)) +
                element(0x0028, 0x0004, b'CS', 'MONOCHROME2') +
                element(0x0028, 0x0008, b'IS', '2000') +
                element(0x0028, 0x0010, b'US', struct.pack('<H', 4096)) +
                element(0x0028, 0x0011, b'US', struct.pack('<H', 4096)) +
                element(0x0028, 0x0100, b'US', struct.pack('<H', 16)) +
                element(0x0028, 0x0101, b'US', struct.pack('<H', 16)) +
                element(0x0028, 0x0102, b'US', struct.pack('<H', 15)) +
                element(0x0028, 0x0103, b'US', struct.pack('<H', 0)) +
                element(0x7FE0, 0x0010, b'OW', bytes(range(16))))
for target in ('fuzz_dicom_reader', 'fuzz_dicom_file'):
    finding(target, 'frames-without-bytes.dcm', frames)

# A real directory whose records name their files through "..": the records are left out.
real_directory = os.path.join(pydicom, 'dicomdirtests', 'DICOMDIR')
if os.path.exists(real_directory):
    with open(real_directory, 'rb') as f:
        escaping = f.read().replace(b'77654033\\', b'..\\..\\..\\')
    finding('fuzz_dicomdir', 'records-outside', escaping)
    # Records naming the target's pipe and folder: both are left out (the pipe's first read
    # would wait for ever).
    with open(real_directory, 'rb') as f:
        named = (f.read().replace(b'77654033\\CR1\\6154 ', b'IMAGES\\PIPE       ')
                 .replace(b'77654033\\CR2\\6247 ', b'IMAGES\\SUB        '))
    finding('fuzz_dicomdir', 'records-naming-a-pipe', named)


# Nested elements, each opened before the one before it closes.
def deep_xml(depth, root=''):
    return ('<?xml version="1.0" encoding="UTF-8"?>' + ('<%s>' % root if root else '') +
            '<a>' * depth + '</a>' * depth + ('</%s>' % root if root else ''))


# 37,583 levels (263 KB) for every reader of XML text.
for target, root in (('fuzz_preset_xml', ''), ('fuzz_context_xml', 'VolumeContext'),
                     ('fuzz_annotation_xml', 'zedidu'), ('fuzz_implant_catalogue', 'implantfile')):
    finding(target, 'nested-elements.xml', deep_xml(37583, root))

# Numbers that are no numbers in an analysis's visual parts: NaN and infinities (which the 2D
# views drew grey and the 3D view empty), out of range, hexadecimal, half numbers. The layout
# description's and the 3D object's readers must refuse them field by field.
NO_NUMBERS = ('nan', '-nan', 'inf', '-inf', 'infinity', 'NaN', '1e400', '0x1p3', '1.5abc', '1 ')
finding('fuzz_context_xml', 'no-numbers-layout.xml',
        '<LayoutDescription><LayoutType type="LYT_3DACS"/><Group>' +
        ''.join('<View type="%s" posX="%s" posY="%s" sizeX="%s" sizeY="%s"/>'
                % (kind, NO_NUMBERS[i], NO_NUMBERS[i + 1], NO_NUMBERS[i + 2], NO_NUMBERS[i + 3])
                for i, kind in enumerate(('PL_X', 'PL_Y', 'PL_Z', 'PL_3D'))) +
        '</Group></LayoutDescription>')
finding('fuzz_context_xml', 'no-numbers-object3d.xml',
        '<?xml version="1.0" ?><object3D><matrix>' +
        ''.join('<cell v="%s"/>' % NO_NUMBERS[i % len(NO_NUMBERS)] for i in range(16)) +
        '</matrix><data type="vtk"/><data3D><![CDATA[x]]></data3D></object3D>')
finding('fuzz_context_xml', 'no-numbers-context.xml',
        '<?xml version="1.0" encoding="UTF-8"?><VolumeContext version="1.1">'
        '<Lut2D active="1" windowlevel="nan" windowwidth="inf"/>'
        '<Camera active="1" pos0="nan" pos1="infinity" pos2="0x1p3" focal0="-inf" focal1="1e400" '
        'focal2="1.5abc" vup0="nan" vup1="1 " vup2="NaN"/><GraphicObjects><Measures version="1.1">'
        '<Global visibility="1"/><Measure objecttype="e_Measure2D_Segment" pipelinetype="PL_Z">'
        '<Point x="nan" y="inf" z="0x1p3"/><Point x="1e400" y="1.5abc" z="1 "/></Measure>'
        '</Measures></GraphicObjects></VolumeContext>')


# Objects past what the program shows: a polyline, an angle and a canal of 20,000 points each
# (725 KB each; each point added updated the whole shape) and 2,500 implants (each actor added
# fitted the 3D view's clipping range to every prop).
def context_objects(family, element, kind, count, points):
    point = '<Point x="%d" y="%d" z="3"/>'
    objects = ''.join(
        '<%s id="%d" objecttype="%s" pipelinetype="PL_Z" R="1" G="0" B="0"%s>%s</%s>'
        % (element, i, kind, ' ID="model" height="10" topradius="2" bottomradius="2"'
           if family == 'Implants' else '',
           ''.join(point % (p % 500, p // 500) for p in range(points)), element)
        for i in range(count))
    return ('<?xml version="1.0" encoding="UTF-8"?><VolumeContext version="1.1"><GraphicObjects>'
            '<%s version="1.1"><Global visibility="1"/>%s</%s></GraphicObjects></VolumeContext>'
            % (family, objects, family))


for name, args in (('polyline-20000-points', ('Measures', 'Measure', 'e_Measure2D_Polyline', 1,
                                              20000)),
                   ('angle-20000-points', ('Measures', 'Measure', 'e_Measure2D_Angle', 1, 20000)),
                   ('canal-20000-points', ('Canals', 'Canal', 'e_RootCanal', 1, 20000)),
                   ('implants-2500', ('Implants', 'Implant', 'e_Implant', 2500, 0))):
    finding('fuzz_context_xml', name + '.xml', context_objects(*args))

# A patient package of about 1.2 KB whose patient document is 40,000 levels deep.
package = os.path.join(folder('findings', 'fuzz_zip_package'), 'nested-document.zip')
with zipfile.ZipFile(package, 'w', zipfile.ZIP_DEFLATED, compresslevel=9) as z:
    for name in PACKAGE_DOCUMENTS:
        z.writestr(name + '.xml', deep_xml(40000, 'zedidu') if name == 'patient'
                   else package_document(name))


# Markup TinyXML reads otherwise than a naive scanner, before 60,000 nested elements: "<" before
# a character that cannot start a name is an unknown node ending at the first ">" (the old guard
# took it for a start tag whose quoted value ran on), a numeric entity runs over a quote, a UTF-8
# lead byte steps over one. 40,000 levels keep each text within the fuzzer's longest input.
HIDING = {
    'unknown-node': '<1 x=">',
    'entity-over-quote': '<r a=\'&#x\' b="x;\'>',
    'utf8-over-quote': '<r a="\xC3"=">',
}
for target, root in (('fuzz_preset_xml', 'r'), ('fuzz_context_xml', 'VolumeContext'),
                     ('fuzz_annotation_xml', 'zedidu'), ('fuzz_implant_catalogue', 'implantfile')):
    for name, hiding in HIDING.items():
        finding(target, 'hidden-nesting-%s.xml' % name,
                ('<?xml version="1.0" encoding="UTF-8"?><%s>%s%s%s</%s>'
                 % (root, hiding, '<a>' * 40000, '</a>' * 40000, root))
                .encode('latin-1'))
    # 30,000 attributes on one element: TinyXML compares each with all the earlier ones.
    finding(target, 'many-attributes.xml',
            '<%s><e %s/></%s>' % (root, ' '.join('a%d="1"' % i for i in range(30000)), root))

# Markup expat reads as one token, scanning it again from its start at each 16 KB that wx hands
# it: a comment, a processing instruction and an attribute value of 2 MB (7 MB took 56 s, 56 s
# and 128 s through wx), a tag of 256 attribute values of 16 KB, a comment left open to the end;
# and 120 texts of 16 KB in one-byte lines, each line a piece wx adds by copying the text so far
# (480 took 32 s). The guard in front of wx refuses each unread.
two = 2 << 20
LONG_MARKUP = {
    'long-comment': '<r><!--' + 'c' * two + '--></r>',
    'long-instruction': '<r><?pi ' + 'p' * two + '?></r>',
    'long-attribute': '<r a="' + 'v' * two + '"/>',
    'long-tag': '<r ' + ' '.join('a%d="%s"' % (i, 'v' * (16 << 10)) for i in range(256)) + '/>',
    'open-comment': '<r><!--' + 'c' * two,
    'many-texts-in-lines': '<r>' + ''.join('<t>a' + '\n' * ((16 << 10) - 1) + '</t>'
                                           for _ in range(120)) + '</r>',
}
for name, text in LONG_MARKUP.items():
    finding('fuzz_preset_xml', name + '.xml', text)

# A patient package of about 1.1 KB whose patient document hides 60,000 levels behind an unknown
# node, and one whose entries climb out of the package's folder.
package = os.path.join(folder('findings', 'fuzz_zip_package'), 'hidden-nesting.zip')
with zipfile.ZipFile(package, 'w', zipfile.ZIP_DEFLATED, compresslevel=9) as z:
    for name in PACKAGE_DOCUMENTS:
        z.writestr(name + '.xml', '<zedidu><1 x=">' + '<a>' * 60000 + '</a>' * 60000 + '</zedidu>'
                   if name == 'patient' else package_document(name))
package = os.path.join(folder('findings', 'fuzz_zip_package'), 'entries-outside.zip')
with zipfile.ZipFile(package, 'w') as z:
    for name in PACKAGE_DOCUMENTS:
        z.writestr(name + '.xml', package_document(name))
    for name in ('../outside.xml', '..\\outside.xml', '/tmp/outside.xml', 'C:outside.xml'):
        z.writestr(name, '<x/>')


# A 195-byte progressive JPEG declaring 35615 x 21576 grey pixels: the library would allocate its
# whole-image coefficient buffers (about 1.4 GiB) before finding that the data is missing.
def segment(marker, payload):
    return struct.pack('>BBH', 0xFF, marker, len(payload) + 2) + payload


jpeg = (b'\xFF\xD8' +
        segment(0xE0, b'JFIF\0\1\1\0\0\1\0\1\0\0') +
        segment(0xDB, b'\0' + b'\1' * 64) +
        segment(0xC2, struct.pack('>BHHB', 8, 21576, 35615, 1) + b'\1\x11\0') +
        segment(0xC4, b'\0' + bytes([1] + [0] * 15) + b'\0') +
        segment(0xDA, b'\1\1\0\0\0\0'))
jpeg += b'\0' * (195 - 2 - len(jpeg)) + b'\xFF\xD9'
assert len(jpeg) == 195
finding('fuzz_jpeg_metadata', 'progressive-huge.jpg', jpeg)


# --- image decoders -------------------------------------------------------------------------

# JPEG 2000 codestreams of real files, cut out of the pixel data of pydicom's test files.
for name in ('MR_small_jp2klossless.dcm', 'JPEG2000.dcm', 'SC_rgb_gdcm_KY.dcm', '693_J2KI.dcm'):
    path = os.path.join(pydicom, name)
    if os.path.exists(path):
        with open(path, 'rb') as f:
            data = f.read()
        start, end = data.find(b'\xff\x4f\xff\x51'), data.rfind(b'\xff\xd9')
        if 0 <= start < end:
            write(os.path.join(folder('seeds', 'j2k'), name[:-4] + '.j2k'), data[start:end + 2])


def j2k_codestream(width, height, code_block=6, precincts=None, tile_precincts=None,
                   resolutions=6, tile=None):
    """One grey component of 16 bits whose first tile (of `tile` x `tile` samples, else the whole
    picture) holds empty packets. `precincts` (the main header's) and `tile_precincts` (a coding
    style in the tile-part header) are size exponents."""
    def cod(precinct):
        body = (bytes([1 if precinct is not None else 0, 0]) + struct.pack('>HB', 1, 0) +
                bytes([resolutions - 1, code_block - 2, code_block - 2, 0, 1]))
        if precinct is not None:
            body += bytes([precinct << 4 | precinct]) * resolutions
        return segment(0x52, body)
    siz = (struct.pack('>HIIIIIIIIH', 0, width, height, 0, 0, tile or width, tile or height, 0, 0,
                       1) + b'\x0f\x01\x01')
    qcd = segment(0x5C, b'\x40' + b'\x40' * (3 * (resolutions - 1) + 1))
    tile_header = cod(tile_precincts) if tile_precincts is not None else b''
    packets = b'\x00' * 8
    sot = struct.pack('>BBHHIBB', 0xFF, 0x90, 10, 0, 12 + len(tile_header) + 2 + len(packets), 0, 1)
    return (b'\xff\x4f' + segment(0x51, siz) + cod(precincts) + qcd + sot + tile_header +
            b'\xff\x93' + packets + b'\xff\xd9')


# OpenJPEG allocated 15.4 GB for this codestream of about a hundred bytes.
huge_j2k = j2k_codestream(20000, 20000, resolutions=1)
finding('fuzz_image_decoders', 'j2k-20000x20000.j2k', huge_j2k)
# 1024 x 1024 samples in 2 x 2 precincts (so 1 x 1 code-blocks): 573 MB and six seconds.
finding('fuzz_image_decoders', 'j2k-small-precincts.j2k', j2k_codestream(1024, 1024, 2, 1))
# The same precincts declared in the tile-part header only, behind a main header of usual ones.
finding('fuzz_image_decoders', 'j2k-small-precincts-in-tile.j2k',
        j2k_codestream(1024, 1024, 6, None, 1))


def encapsulated_ct(syntax, rows, columns, frame):
    """A CT slice of 16-bit samples whose one frame is `frame`, encapsulated under `syntax`."""
    uid = syntax.encode('ascii') + (b'\0' if len(syntax) % 2 else b'')
    meta = (element(0x0002, 0x0001, b'OB', b'\0\1') + element(0x0002, 0x0002, b'UI', CT) +
            element(0x0002, 0x0003, b'UI', '1.2.826.0.1.3680043.2.1143.56.1') +
            element(0x0002, 0x0010, b'UI', uid))
    frame += b'\0' * (len(frame) % 2)
    pixels = (struct.pack('<HH', 0x7FE0, 0x0010) + b'OB\0\0' + struct.pack('<I', UNDEFINED) +
              struct.pack('<HHI', 0xFFFE, 0xE000, 0) +
              struct.pack('<HHI', 0xFFFE, 0xE000, len(frame)) + frame +
              struct.pack('<HHI', 0xFFFE, 0xE0DD, 0))
    data_set = (identity + element(0x0028, 0x0002, b'US', struct.pack('<H', 1)) +
                element(0x0028, 0x0004, b'CS', 'MONOCHROME2') +
                element(0x0028, 0x0010, b'US', struct.pack('<H', rows)) +
                element(0x0028, 0x0011, b'US', struct.pack('<H', columns)) +
                element(0x0028, 0x0100, b'US', struct.pack('<H', 16)) +
                element(0x0028, 0x0101, b'US', struct.pack('<H', 16)) +
                element(0x0028, 0x0102, b'US', struct.pack('<H', 15)) +
                element(0x0028, 0x0103, b'US', struct.pack('<H', 0)) + pixels)
    return (b'\0' * 128 + b'DICM' +
            element(0x0002, 0x0000, b'UL', struct.pack('<I', len(meta))) + meta + data_set)


finding('fuzz_dicom_file', 'j2k-20000x20000-ct.dcm',
        encapsulated_ct('1.2.840.10008.1.2.4.90', 20000, 20000, huge_j2k))


def progressive_jpeg(width, height, ac_scans, dc_bytes=None):
    """A grey progressive stream: one DC scan coding each block in one bit (or only `dc_bytes`
    of it), then `ac_scans` scans whose one run of empty blocks covers 64 blocks."""
    blocks = ((width + 7) // 8) * ((height + 7) // 8)
    stream = (b'\xFF\xD8' + segment(0xDB, b'\0' + b'\1' * 64) +
              segment(0xC2, struct.pack('>BHHB', 8, height, width, 1) + b'\1\x11\0') +
              segment(0xC4, b'\x00' + bytes([1] + [0] * 15) + b'\x00') +
              segment(0xC4, b'\x10' + bytes([1] + [0] * 15) + b'\x60') +
              segment(0xDA, b'\1\1\0\0\0\0') + b'\0' * (blocks // 8 if dc_bytes is None else dc_bytes))
    for _ in range(ac_scans):
        stream += segment(0xDA, b'\1\1\0\1\x3f\0') + b'\x01'
    return stream + b'\xFF\xD9'


# 1,000 scans took 47 s of processor time before the file was accepted; one past the limit is
# refused.
many_scans = progressive_jpeg(64, 64, 100)
finding('fuzz_image_decoders', 'progressive-101-scans.jpg', many_scans)
finding('fuzz_jpeg_metadata', 'progressive-101-scans.jpg', many_scans)


# An end-of-image marker put inside a picture's last Huffman table, two bytes before its end: the
# table's last values fall outside its length and the library decodes with it shifted, warning
# of extraneous bytes (a corrupt frame, refused).
def eoi_inside_last_table(stream):
    at, table_end = 2, 0
    while at + 4 < len(stream) and stream[at] == 0xFF and stream[at + 1] != 0xDA:
        length = struct.unpack('>H', stream[at + 2:at + 4])[0]
        if stream[at + 1] == 0xC4:
            table_end = at + 2 + length
        at += 2 + length
    return stream[:table_end - 2] + b'\xFF\xD9' + stream[table_end - 2:] if table_end else None


for picture in sorted(glob.glob('/usr/share/doc/nodejs/*.jpg'))[:1]:
    with open(picture, 'rb') as f:
        damaged = eoi_inside_last_table(f.read())
    if damaged:
        finding('fuzz_image_decoders', 'eoi-inside-huffman-table.jpg', damaged)

# 29 KB declaring 448 MiB of samples: within what a stream may expand to, but its whole-image
# coefficient buffer (896 MiB) is more than its DC scan can have coded.
big_progressive = progressive_jpeg(21674, 21674, 0, 29 * 1024)
finding('fuzz_image_decoders', 'progressive-448MiB.jpg', big_progressive)
finding('fuzz_jpeg_metadata', 'progressive-448MiB.jpg', big_progressive)


# 243 bytes of old-style JPEG strips declaring 16400 x 16400 grey samples: the decoder allocated
# the whole frame before libtiff failed on the strips.
def old_style_jpeg_tiff(width, height):
    entries = [(256, 4, width), (257, 4, height), (258, 3, 8), (259, 3, 6), (262, 3, 1),
               (273, 4, None), (277, 3, 1), (278, 4, height), (279, 4, 60)]
    data = 8 + 2 + 12 * len(entries) + 4
    result = b'II*\0' + struct.pack('<I', 8) + struct.pack('<H', len(entries))
    for tag, kind, value in entries:
        result += struct.pack('<HHII', tag, kind, 1, data if value is None else value)
    result += struct.pack('<I', 0)
    return result + b'\0' * (243 - len(result))


old_jpeg = old_style_jpeg_tiff(16400, 16400)
finding('fuzz_tiff_metadata', 'old-style-jpeg-strips.tif', old_jpeg)
finding('fuzz_image_decoders', 'old-style-jpeg-strips.tif', old_jpeg)


# 65,025 tiles declared in 100 bytes: OpenJPEG made their coding parameters (617 MB) while it read
# the header.
finding('fuzz_image_decoders', 'j2k-65025-tiles.j2k',
        j2k_codestream(65280, 65280, resolutions=1, tile=256))


# Multi-frame volumes for the volume reader: 4 frames of 4 x 4 pixels of an X-ray 3D
# craniofacial image and of an Enhanced CT image, placed by their functional groups (sound,
# drifting sideways, one frame rescaled on its own, one frame without a position, one
# per-frame item too few).
XRAY_3D = '1.2.840.10008.5.1.4.1.1.13.1.4'
ENHANCED_CT = '1.2.840.10008.5.1.4.1.1.2.1'


def sequence(group, number, *items):
    body = b''.join(struct.pack('<HHI', 0xFFFE, 0xE000, len(i)) + i for i in items)
    return element(group, number, b'SQ', body)


def ds_text(*values):
    return '\\'.join('%g' % v for v in values)


def identity(sop_class, number, patient):
    """The SOP class and instance, modality, patient, study and series of a made-up CT file."""
    uid = '1.2.826.0.1.3680043.2.1143.%d.' % number
    return (element(0x0008, 0x0016, b'UI', sop_class) + element(0x0008, 0x0018, b'UI', uid + '1') +
            element(0x0008, 0x0060, b'CS', 'CT') + element(0x0010, 0x0010, b'PN', patient) +
            element(0x0010, 0x0020, b'LO', str(number)) +
            element(0x0020, 0x000D, b'UI', uid + '2') + element(0x0020, 0x000E, b'UI', uid + '3'))


def pixel_description(bits, frames=None, spacing=None):
    """4 x 4 grey samples in 16-bit words, of (bits stored, High Bit, pixel representation);
    Number of Frames and Pixel Spacing when given."""
    stored, high, signed = bits
    return (element(0x0028, 0x0002, b'US', struct.pack('<H', 1)) +
            element(0x0028, 0x0004, b'CS', 'MONOCHROME2') +
            (element(0x0028, 0x0008, b'IS', str(frames)) if frames is not None else b'') +
            element(0x0028, 0x0010, b'US', struct.pack('<H', 4)) +
            element(0x0028, 0x0011, b'US', struct.pack('<H', 4)) +
            (element(0x0028, 0x0030, b'DS', ds_text(*spacing)) if spacing else b'') +
            element(0x0028, 0x0100, b'US', struct.pack('<H', 16)) +
            element(0x0028, 0x0101, b'US', struct.pack('<H', stored)) +
            element(0x0028, 0x0102, b'US', struct.pack('<H', high)) +
            element(0x0028, 0x0103, b'US', struct.pack('<H', signed)))


def multiframe(sop_class, positions, rescales=None, items=None, bits=(12, 11, 0), own_groups=None,
               spacing='0.5\\0.5', first_sample=None):
    """`own_groups` {frame: bytes} adds to a frame's own groups; `first_sample` replaces the first
    frame's first word."""
    frames = len(positions)
    count = len(positions) if items is None else items
    shared = (sequence(0x0020, 0x9116, element(0x0020, 0x0037, b'DS', ds_text(1, 0, 0, 0, 1, 0))) +
              sequence(0x0028, 0x9110, element(0x0018, 0x0050, b'DS', '2') +
                       element(0x0028, 0x0030, b'DS', spacing)) +
              sequence(0x0028, 0x9145, element(0x0028, 0x1052, b'DS', '-1024') +
                       element(0x0028, 0x1053, b'DS', '1')))
    per_frame = []
    for k in range(count):
        own = b''
        if k < frames and positions[k] is not None:
            own += sequence(0x0020, 0x9113, element(0x0020, 0x0032, b'DS', ds_text(*positions[k])))
        if rescales and k in rescales:
            slope, intercept = rescales[k]
            own += sequence(0x0028, 0x9145, element(0x0028, 0x1052, b'DS', ds_text(intercept)) +
                            element(0x0028, 0x1053, b'DS', ds_text(slope)))
        per_frame.append(own + (own_groups.get(k, b'') if own_groups else b''))
    pixels = b''.join(struct.pack('<16H', *[(100 * (f + 1) + p) for p in range(16)])
                      for f in range(frames))
    if first_sample is not None:
        pixels = struct.pack('<H', first_sample) + pixels[2:]
    data_set = (identity(sop_class, 99, 'Multi^Frame') +
                pixel_description(bits, frames=frames) +
                sequence(0x5200, 0x9229, shared) + sequence(0x5200, 0x9230, *per_frame) +
                element(0x7FE0, 0x0010, b'OW', pixels))
    return part10(sop_class, data_set)


stack = [(0, 0, 2.0 * k) for k in range(4)]
multiframe_seeds = {
    'xray3d-sound.dcm': multiframe(XRAY_3D, stack),
    'enhanced-ct-sound.dcm': multiframe(ENHANCED_CT, list(reversed(stack))),
    'xray3d-drifting.dcm': multiframe(XRAY_3D, [(0.7 * k, 0, 2.0 * k) for k in range(4)]),
    'xray3d-own-rescale.dcm': multiframe(XRAY_3D, stack, rescales={2: (2, -1024)}),
    'xray3d-frame-unplaced.dcm': multiframe(XRAY_3D, stack[:1] + [None] + stack[2:]),
    'xray3d-items-too-few.dcm': multiframe(XRAY_3D, stack, items=3),
    # Values read by an assumption, and said: a frame's own rescale with an empty intercept, an
    # empty own orientation item, a comma for the decimal point, a High Bit past the word, a
    # Pixel Representation of 2, a word with bits set above the 12 stored.
    'xray3d-empty-own-intercept.dcm': multiframe(XRAY_3D, stack, own_groups={2: sequence(
        0x0028, 0x9145, element(0x0028, 0x1052, b'DS', '  ') + element(0x0028, 0x1053, b'DS', '1'))}),
    'xray3d-empty-own-orientation.dcm': multiframe(XRAY_3D, stack,
                                                   own_groups={1: sequence(0x0020, 0x9116, b'')}),
    'xray3d-comma-spacing.dcm': multiframe(XRAY_3D, stack, spacing='0,5\\0,5'),
    'xray3d-high-bit-16.dcm': multiframe(XRAY_3D, stack, bits=(12, 16, 0)),
    'xray3d-representation-2.dcm': multiframe(XRAY_3D, stack, bits=(12, 11, 2)),
    'xray3d-stray-bits.dcm': multiframe(XRAY_3D, stack, first_sample=4200),
}
# A CT file of several frames, all placed by its own Image Position: no slice of a series, and a
# volume of one place.
multiframe_seeds['ct-frames.dcm'] = part10(CT, (
    identity(CT, 99, 'Multi^Frame') + element(0x0020, 0x0032, b'DS', ds_text(0, 0, 0)) +
    element(0x0020, 0x0037, b'DS', ds_text(1, 0, 0, 0, 1, 0)) +
    pixel_description((12, 11, 0), frames=3, spacing=(0.5, 0.5)) +
    element(0x0028, 0x1052, b'DS', '-1024') + element(0x0028, 0x1053, b'DS', '1') +
    element(0x7FE0, 0x0010, b'OW', b''.join(struct.pack('<16H', *[100 * (f + 1) + p
                                                                  for p in range(16)])
                                            for f in range(3)))))
for name, data in multiframe_seeds.items():
    write(os.path.join(folder('seeds', 'multiframe'), name), data)

# Samples in part of their 16-bit words (8, 6 or 12 bits stored, some placed high in the word by
# High Bit): a lone CT slice and multi-frame files. Their slices once went into a volume of one
# byte a voxel and overflowed it.


def ct_slice(bits):
    pixels = struct.pack('<16H', *[(0x5A00 | (37 * p)) & 0xFFFF for p in range(16)])
    data_set = (identity(CT, 98, 'Stored^Bits') +
                element(0x0020, 0x0032, b'DS', ds_text(0, 0, 0)) +
                element(0x0020, 0x0037, b'DS', ds_text(1, 0, 0, 0, 1, 0)) +
                pixel_description(bits, spacing=(0.5, 0.5)) +
                element(0x0028, 0x1052, b'DS', '-1024') +
                element(0x0028, 0x1053, b'DS', '1') +
                element(0x7FE0, 0x0010, b'OW', pixels))
    return part10(CT, data_set)


for name, bits in (('8', (8, 7, 0)), ('6-signed', (6, 5, 1)), ('8-high', (8, 15, 0)),
                   ('12-signed-high', (12, 15, 1))):
    finding('fuzz_dicom_volume', 'ct-16-allocated-%s-stored.dcm' % name, ct_slice(bits))
    finding('fuzz_dicom_volume', 'xray3d-16-allocated-%s-stored.dcm' % name,
            multiframe(XRAY_3D, stack, bits=bits))
finding('fuzz_dicom_volume', 'enhanced-ct-16-allocated-8-stored-sheared.dcm',
        multiframe(ENHANCED_CT, [(0.7 * k, 0, 2.0 * k) for k in range(4)], bits=(8, 7, 1)))
