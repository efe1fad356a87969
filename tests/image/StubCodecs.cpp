/*
 * Supplies the static format descriptions behind the stub codecs and swaps a table of those codecs
 * in for the current one. Each codec keeps plain pointers to its extension and signature arrays,
 * which end with a null entry in place of a count. Constructing a StubCodecTable installs it and
 * destroying it puts the former table back.
 */
#include "StubCodecs.h"

namespace zdtest {
namespace {

const char* const kJpegExt[] = {"jpg", "jpeg", "jpe", nullptr};
const char* const kTiffExt[] = {"tif", "tiff", nullptr};
const char* const kPngExt[] = {"png", nullptr};
const char* const kBmpExt[] = {"bmp", nullptr};
const char* const kDicomExt[] = {"dcm", "dicom", "pano", "jux", "ceph", "stv",
                                 "sc",  "io",    "crceph", "crpano", "crio", nullptr};
const char* const kJ2kExt[] = {"j2k", "jp2", nullptr};

const uint8_t kJpegSoi[] = {0xFF, 0xD8};
const uint8_t kTiffLittle[] = {0x49, 0x49, 0x2A, 0x00};
const uint8_t kTiffBig[] = {0x4D, 0x4D, 0x00, 0x2A};
const uint8_t kPngMagic[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
const uint8_t kBmpMagic[] = {0x42, 0x4D};
const uint8_t kDicm[] = {0x44, 0x49, 0x43, 0x4D};
const uint8_t kJ2kCodestream[] = {0xFF, 0x4F, 0xFF, 0x51};
const uint8_t kJp2Box[] = {0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50, 0x20, 0x20};

const ZDImageSignature kJpegSig[] = {{0, 2, kJpegSoi}, {0, 0, nullptr}};
const ZDImageSignature kTiffSig[] = {{0, 4, kTiffLittle}, {0, 4, kTiffBig}, {0, 0, nullptr}};
const ZDImageSignature kPngSig[] = {{0, 8, kPngMagic}, {0, 0, nullptr}};
const ZDImageSignature kBmpSig[] = {{0, 2, kBmpMagic}, {0, 0, nullptr}};
// The mark is looked for 128 bytes into the file, because a DICOM file opens with a preamble of
// that length.
const ZDImageSignature kDicomSig[] = {{128, 4, kDicm}, {0, 0, nullptr}};
const ZDImageSignature kJ2kSig[] = {{0, 4, kJ2kCodestream}, {0, 8, kJp2Box}, {0, 0, nullptr}};

}  // namespace

// Members are built in declaration order, so previous_ comes last and Replace receives a table
// whose entries are already filled.
StubCodecTable::StubCodecTable()
    : jpeg_("JPEG", kZDCodecJpeg, kJpegExt, kJpegSig, &call),
      tiff_("TIFF", kZDCodecTiff, kTiffExt, kTiffSig, &call),
      png_("PNG", kZDCodecPng, kPngExt, kPngSig, &call),
      bmp_("BMP", kZDCodecBmp, kBmpExt, kBmpSig, &call),
      dicom_("DICOM", kZDCodecDicom, kDicomExt, kDicomSig, &call),
      jpeg2000_("JPEG2000", kZDCodecJpeg2000, kJ2kExt, kJ2kSig, &call),
      entries_{&jpeg_, &tiff_, &png_, &bmp_, &dicom_, &jpeg2000_, nullptr, &unknown_},
      table_(entries_),
      previous_(ZDImageCodecTable::Replace(&table_)) {}

// Tables that overlap in time must be destroyed in reverse order, or an older one would be
// reinstated.
StubCodecTable::~StubCodecTable() { ZDImageCodecTable::Replace(previous_); }

}  // namespace zdtest
