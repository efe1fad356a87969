#pragma once
// Look-up tables from integer samples of 8 to 16 bits onto output samples of 8 to 16 bits, one
// table per component: the display mapping of medical images (modality rescale, window centre
// and width, inversion) folded into one table, filled once and applied to whole images.

#include <cstdint>

#include "image/ZDBuffer.h"

class BufferTools;

class ZDLut {
 public:
  // Maps a normalised input (0 = first entry of the run being filled, 1 = last) onto a
  // normalised output (0 = lowest output value, 1 = highest). Fillers do not clamp; the table
  // writers do.
  class Filler {
   public:
    virtual float Evaluate(float x) const = 0;
    virtual ~Filler() = default;
  };

  ZDLut() = default;
  ZDLut(const ZDLut&) = delete;
  ZDLut& operator=(const ZDLut&) = delete;
  virtual ~ZDLut();

  // 2^inputBits entries of outputBits each (both 8..16) for 1..4 components, holding the
  // identity ramp or zeros. The previous table is released first, also when this fails.
  bool Create(int inputBits, int outputBits, int components, bool identity);
  void Release();
  bool IsValid() const { return IsValidTable(table_); }
  // Derived from the entry count; 0 when not valid.
  int GetInputBits() const { return InputBitsOf(table_); }
  // The table: width = entry count, height 1, one plane per component, unsigned entries.
  const ZDImage& GetTable() const { return table_; }

  // Entries start .. start + count - 1 of plane comp, each value clamped to the output range.
  // The whole range is checked before anything is written.
  bool SetValues(int32_t start, const int32_t* values, int32_t count, int comp);
  bool SetValue(int32_t index, int32_t value, int comp);
  bool FillRange(int32_t start, int32_t count, int32_t value, int comp);
  // A linear ramp from first towards end (end excluded: it is reached one entry after the run),
  // halves rounded away from zero.
  bool FillRamp(int32_t start, int32_t count, int32_t first, int32_t end, int comp);
  // Entry i = round(i x 2^outputBits / 2^inputBits), clamped.
  bool FillIdentity(int comp);
  bool FillIdentityAll();
  bool ZeroFill();
  // Evaluates the filler over the run, mapping its 0..1 output onto outFirst..outLast.
  bool FillFromFiller(int32_t start, int32_t count, int32_t outFirst, int32_t outLast,
                      const Filler& filler, int comp);
  bool FillWithFiller(int32_t start, int32_t count, const Filler& filler, int comp);
  bool FillComponent(const Filler& filler, int comp);

  // The tests shared with the histograms, which keep their counters in the same layout.
  static bool IsValidTable(const ZDImage& table);
  static int InputBitsOf(const ZDImage& table);

 private:
  int32_t EntryCount() const { return table_.width; }
  // start and count describe a run inside the table.
  bool IsRunInside(int32_t start, int32_t count) const;

  ZDImage table_;
};

// slope x + offset, rounded to float.
class ZDLutLinearFiller : public ZDLut::Filler {
 public:
  ZDLutLinearFiller(float slope, float offset) : slope_(slope), offset_(offset) {}
  float Evaluate(float x) const override;
  void Init(float slope, float offset) {
    slope_ = slope;
    offset_ = offset;
  }
  float GetSlope() const { return slope_; }
  float GetOffset() const { return offset_; }

 private:
  float slope_;
  float offset_;
};

// The line through (x0, y0) and (x1, y1); a run shorter than minRun is taken as minRun, so a
// window of one entry becomes a steep step instead of a division by zero.
class ZDLutLinearFillerEx : public ZDLutLinearFiller {
 public:
  ZDLutLinearFillerEx(float x0, float y0, float x1, float y1, float minRun);
  void SetPoints(float x0, float y0, float x1, float y1, float minRun);

 protected:
  ZDLutLinearFillerEx() : ZDLutLinearFiller(1.0f, 0.0f) {}
};

// The DICOM linear window on the normalised input of a range of `bits` bits: for a table of
// those input bits, entry i maps to (i - (centre - width / 2)) / (width - 1).
class ZDLutWindowCenterWindowWidthFiller : public ZDLutLinearFillerEx {
 public:
  ZDLutWindowCenterWindowWidthFiller(double centre, double width, int bits);
};

// Modality rescale slope x (i - indexOffset) + intercept, then the window, then optionally the
// inversion 1 - y.
class ZDLutModalityLutAndWindowCenterWindowWidthFiller
    : public ZDLutWindowCenterWindowWidthFiller {
 public:
  ZDLutModalityLutAndWindowCenterWindowWidthFiller(double rescaleSlope, double rescaleIntercept,
                                                   double centre, double width,
                                                   int32_t indexOffset, int bits, bool invert);
};

// Maps source into destination (which may be the same image) through the table: each
// destination sample = table[source >> (source bits - input bits)] shifted by (output bits -
// destination bits). Destination component i reads source component i mod its count and table
// component i mod its count. Indices beyond the table read its last entry.
bool ApplyLut(BufferTools* tools, const ZDImage* source, ZDImage* destination, const ZDLut* lut);
