// The program's codec table. A new format is one codec object here and one entry in the list.
#include "image/ZDBmp.h"
#include "image/ZDDicom.h"
#include "image/ZDImageCodec.h"
#include "image/ZDJpegTiffJ2kCodecs.h"
#include "image/ZDPng.h"

const ZDImageCodecTable& ZDImageCodecTable::Standard() {
  static const ZDImageCodec_LibJpeg jpeg;
  static const ZDImageCodec_LibTiff tiff;
  static const ZDImageCodec_LibPNG png;
  static const ZDImageCodec_BMP bmp;
  static const ZDImageCodec_Dicom dicom;
  static const ZDImageCodec_OpenJpeg2000 jpeg2000;
  static const ZDImageCodec_Default unknown;
  static const ZDImageCodec* const entries[] = {
      // Searched in this order; the first codec whose extension or signature matches wins.
      &jpeg,
      &tiff,
      &png,
      &bmp,
      &dicom,
      &jpeg2000,
      nullptr,
      // Answers for every file no codec above claims.
      &unknown,
  };
  static const ZDImageCodecTable table(entries);
  return table;
}
