/*
 * Maps codes by scanning small constant tables and converts colours by arithmetic, without keeping
 * state. A code outside its table gets the fallback chosen by the calling function. Two colour
 * scales are in use and must not be mixed: ColourToDoubles and DoublesToColour work with
 * components from 0 to 1, whereas RgbToHsv and HsvToRgb use 0 to 255 for RGB, degrees for hue and
 * percent for saturation and value.
 */
#include "appcore/bridge/VisuConversions.h"

#include <wx/colour.h>
#include <wx/image.h>

namespace {

struct GraphicObjectRow {
  int row;
  int typeBits;
};

// The same table serves both directions, so rows and type bits must each stay unique: row 3 gives
// 258, and 258 gives row 3.
const GraphicObjectRow kGraphicObjects[] = {
    {1, kGOMeasure2D},
    {2, kGOMeasure2DSegment},
    {3, kGOMeasure2DPolyline},
    {4, kGOMeasure2DCurved},
    {5, kGOMeasure2DAngle},
    {6, kGOMeasure3D},
    {7, kGOMeasure3DSegment},
    {8, kGOMeasure3DPolyline},
    {9, kGOMeasure3DCurved},
    {10, kGOMeasure3DAngle},
    {11, kGOResample},
    {12, kGOImplant},
    {13, kGOImplantCylinder},
    {14, kGORootCanal},
    {15, kGOSegmentation},
};

struct IntPair {
  int from, to;
};

int Lookup(const IntPair* table, size_t count, int value, int otherwise) {
  for (size_t i = 0; i < count; ++i)
    if (table[i].from == value) return table[i].to;
  return otherwise;
}

template <size_t N>
int Lookup(const IntPair (&table)[N], int value, int otherwise) {
  return Lookup(table, N, value, otherwise);
}

// Each key is the base bit of a family and gives that family's first row: 512 leads to row 6, the
// general 3D measure.
const IntPair kVisibilityKeys[] = {{256, 1}, {512, 6}, {1024, 11}, {2048, 12}, {4096, 14}, {8192, 15}};
// Modes 2 and 3 cannot be passed on by adding one, because the library numbers deletion 3 and
// insertion 4.
const IntPair kInteractionModes[] = {{0, e_Edit}, {1, e_Create}, {2, e_InsertPoint}, {3, e_DeletePoint}};
// The left-hand numbers are graphic-object rows. Rows not listed, such as 7, give 5.
const IntPair kMeasureTypes[] = {{5, 0}, {3, 1}, {2, 2}, {11, 3}, {14, 4}};
const IntPair kLengthUnits[] = {{1, 1}, {2, 2}};
const IntPair kCutPlaneModes[] = {{1, 1}, {2, 2}};

unsigned char ToByte(double value) {
  // The test is negated because comparisons with NaN are false. Both limits matter, since
  // converting an out-of-range double to a byte is undefined.
  if (!(value > 0.0)) return 0;  // a NaN component too
  if (value >= 255.0) return 255;
  return static_cast<unsigned char>(value);
}

}  // namespace

int GraphicObjectRowToTypeBits(const int& row) {
  for (const GraphicObjectRow& r : kGraphicObjects)
    if (r.row == row) return r.typeBits;
  return kGOUnknown;
}

// kGOUnknown is not in the table, so it comes back as 0 and not as a row.
int TypeBitsToGraphicObjectRow(const int& typeBits) {
  for (const GraphicObjectRow& r : kGraphicObjects)
    if (r.typeBits == typeBits) return r.row;
  return 0;
}

int VisibilityKeyToGraphicObjectRow(const int& key) { return Lookup(kVisibilityKeys, key, 0); }
int InteractionModeToAction(const int& mode) { return Lookup(kInteractionModes, mode, e_Inactive); }
int GraphicObjectRowToMeasureType(const int& row) { return Lookup(kMeasureTypes, row, 5); }
int LengthUnitToVisu(const int& unit) { return Lookup(kLengthUnits, unit, 0); }
int CutPlaneModeToVisu(const int& mode) { return Lookup(kCutPlaneModes, mode, 0); }

void QualityToRenderingValues(const int& quality, int& interactive, int& still) {
  static const int kValues[3][2] = {{72, 72}, {136, 128}, {136, 288}};
  if (quality >= 0 && quality < 3) {
    interactive = kValues[quality][0];
    still = kValues[quality][1];
  } else {
    interactive = 8;
    still = 0;
  }
}

int RenderingFlags(const int& quality, const bool& shading) {
  // The two parts add up independently: quality 2 with shading gives 18, quality 0 without shading
  // gives 0.
  return (shading ? 16 : 0) + ((quality == 1 || quality == 2) ? 2 : 0);
}

void ColourToDoubles(const wxColour& colour, double* rgb) {
  if (!rgb) return;
  rgb[0] = colour.Red() / 255.0;
  rgb[1] = colour.Green() / 255.0;
  rgb[2] = colour.Blue() / 255.0;
}

void DoublesToColour(const double* rgb, wxColour& colour) {
  if (!rgb) {
    // A null source yields an invalid colour, which callers can detect with IsOk.
    colour = wxColour();
    return;
  }
  colour.Set(ToByte(rgb[0] * 255.0), ToByte(rgb[1] * 255.0), ToByte(rgb[2] * 255.0), 255);
}

void RgbToHsv(const double* rgb, double* hsv) {
  const wxImage::HSVValue v =
      wxImage::RGBtoHSV(wxImage::RGBValue(ToByte(rgb[0]), ToByte(rgb[1]), ToByte(rgb[2])));
  // wxImage works with fractions from 0 to 1: pure green has hue 1/3, stored as 120 degrees.
  hsv[0] = v.hue * 360.0;
  hsv[1] = v.saturation * 100.0;
  hsv[2] = v.value * 100.0;
}

void HsvToRgb(const double* hsv, double* rgb) {
  const wxImage::RGBValue v =
      wxImage::HSVtoRGB(wxImage::HSVValue(hsv[0] / 360.0, hsv[1] / 100.0, hsv[2] / 100.0));
  rgb[0] = v.red;
  rgb[1] = v.green;
  rgb[2] = v.blue;
}
