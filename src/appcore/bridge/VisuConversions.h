// Small pure conversions between the application's values and the visualisation library's:
// graphic-object types, interaction actions, units, cut-plane modes, rendering quality, colours.
// The views and the library's notification bridge both use them.
#pragma once

class wxColour;

// The application's graphic-object type bits.
enum GraphicObjectTypeBits : int {
  kGOMeasure2D = 256, kGOMeasure2DSegment = 257, kGOMeasure2DPolyline = 258,
  kGOMeasure2DCurved = 259, kGOMeasure2DAngle = 260,
  kGOMeasure3D = 512, kGOMeasure3DSegment = 513, kGOMeasure3DPolyline = 514,
  kGOMeasure3DCurved = 515, kGOMeasure3DAngle = 516,
  kGOResample = 1024, kGOImplant = 2048, kGOImplantCylinder = 2049, kGORootCanal = 4096,
  kGOSegmentation = 8192,
  kGOUnknown = 8193,  // what a row outside the table gives
};

// The library's interaction actions.
enum VisuAction : int { e_Inactive = 0, e_Edit = 1, e_Create = 2, e_DeletePoint = 3, e_InsertPoint = 4 };

int GraphicObjectRowToTypeBits(const int& row);
int TypeBitsToGraphicObjectRow(const int& typeBits);
int VisibilityKeyToGraphicObjectRow(const int& key);
int InteractionModeToAction(const int& mode);
int GraphicObjectRowToMeasureType(const int& row);
int LengthUnitToVisu(const int& unit);
int CutPlaneModeToVisu(const int& mode);
// Interactive and still rendering values of a 3D scene quality.
void QualityToRenderingValues(const int& quality, int& interactive, int& still);
int RenderingFlags(const int& quality, const bool& shading);

void ColourToDoubles(const wxColour& colour, double* rgb);
void DoublesToColour(const double* rgb, wxColour& colour);
void RgbToHsv(const double* rgb, double* hsv);
void HsvToRgb(const double* hsv, double* rgb);
