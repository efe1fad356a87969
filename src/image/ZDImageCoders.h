// The coders bound to images, as the image codecs use them.
#pragma once

#include "image/ZDCodecTemplates.h"
#include "image/ZDJpeg.h"
#include "image/ZDJpeg2000.h"
#include "image/ZDTiff.h"

// Adds nothing but the inherited constructors; the binding to the image comes from the template.
// ZDImageEncoderJpeg creates it for images of 1 to 8 bits.
class ZDImageEncoderJpeg8 : public ZDImageEncoderTemplate<ZDEncoderJpeg8> {
 public:
  using ZDImageEncoderTemplate<ZDEncoderJpeg8>::ZDImageEncoderTemplate;
};

// Created for images of 9 to 12 bits.
class ZDImageEncoderJpeg12 : public ZDImageEncoderTemplate<ZDEncoderJpeg12> {
 public:
  using ZDImageEncoderTemplate<ZDEncoderJpeg12>::ZDImageEncoderTemplate;
};

// Created for images of 13 to 16 bits.
class ZDImageEncoderJpeg16 : public ZDImageEncoderTemplate<ZDEncoderJpeg16> {
 public:
  using ZDImageEncoderTemplate<ZDEncoderJpeg16>::ZDImageEncoderTemplate;
};

// Picks the depth encoder by the image's bits, over the same image.
class ZDImageEncoderJpeg : public ZDImageEncoderTemplate<ZDEncoderJpeg> {
 public:
  using ZDImageEncoderTemplate<ZDEncoderJpeg>::ZDImageEncoderTemplate;
  // Returns a new object, or null when the depth lies outside 1 to 16 or memory is short.
  ZDEncoderJpegCommon* CreateEncoder() override;
};

// Created for index 0. The decoders take the progress first and then the image, the reverse of the
// encoders.
class ZDImageDecoderJpeg8 : public ZDImageDecoderTemplate<ZDDecoderJpeg8> {
 public:
  using ZDImageDecoderTemplate<ZDDecoderJpeg8>::ZDImageDecoderTemplate;
};

// Created for index 1.
class ZDImageDecoderJpeg12 : public ZDImageDecoderTemplate<ZDDecoderJpeg12> {
 public:
  using ZDImageDecoderTemplate<ZDDecoderJpeg12>::ZDImageDecoderTemplate;
};

// Created for index 2.
class ZDImageDecoderJpeg16 : public ZDImageDecoderTemplate<ZDDecoderJpeg16> {
 public:
  using ZDImageDecoderTemplate<ZDDecoderJpeg16>::ZDImageDecoderTemplate;
};

// The depth decoder that succeeds fills the image; one that fails after allocating it
// releases it again.
class ZDImageDecoderJpeg : public ZDImageDecoderTemplate<ZDDecoderJpeg> {
 public:
  using ZDImageDecoderTemplate<ZDDecoderJpeg>::ZDImageDecoderTemplate;
  // Null can mean an index past the last depth or a failed allocation; the result does not tell
  // which.
  ZDDecoder* CreateDecoder(int index) override;
};

// Bound directly to the image, with no choice by depth in this class.
class ZDImageEncoderTiff : public ZDImageEncoderTemplate<ZDEncoderTiff> {
 public:
  using ZDImageEncoderTemplate<ZDEncoderTiff>::ZDImageEncoderTemplate;
};

// A separate binding over ZDEncoderTiff8, not derived from ZDImageEncoderTiff.
class ZDImageEncoderTiff8 : public ZDImageEncoderTemplate<ZDEncoderTiff8> {
 public:
  using ZDImageEncoderTemplate<ZDEncoderTiff8>::ZDImageEncoderTemplate;
};

class ZDImageDecoderTiff : public ZDImageDecoderTemplate<ZDDecoderTiff> {
 public:
  using ZDImageDecoderTemplate<ZDDecoderTiff>::ZDImageDecoderTemplate;
};

class ZDImageEncoderJpeg2000 : public ZDImageEncoderTemplate<ZDEncoderJpeg2000> {
 public:
  using ZDImageEncoderTemplate<ZDEncoderJpeg2000>::ZDImageEncoderTemplate;
};

class ZDImageDecoderJpeg2000 : public ZDImageDecoderTemplate<ZDDecoderJpeg2000> {
 public:
  using ZDImageDecoderTemplate<ZDDecoderJpeg2000>::ZDImageDecoderTemplate;
};
