// The kinds the visualisation library lays out and draws: views (PipelineType), layouts of a
// canvas (LayoutType), graphic objects (GraphicObjectType) and the split formats of a 2D view
// (LayoutFormat). Everything stores and passes the row index of these tables; the texts are the
// words of the layout XML and the configuration.
#pragma once

#include <string>

// Row indices of the view kinds.
enum PipelineTypeRow {
  PL_NONE = 0, PL_3D = 1, PL_2D = 2, PL_X = 3, PL_Y = 4, PL_Z = 5, PL_A = 6, PL_B = 7, PL_C = 8,
  PL_PANO = 9, PL_PATH = 10, PL_O1 = 11, PL_O2 = 12, PL_O3 = 13, PL_COUNT = 14
};

// Row indices of the layout kinds.
enum LayoutTypeRow {
  LYT_NONE = 0, LYT_3D = 1, LYT_3D_ORTHO = 2, LYT_3D_CROP = 3, LYT_3D_ORIENT = 4,
  LYT_3D_PANO = 5, LYT_2D = 6, LYT_2DX = 7, LYT_2DY = 8, LYT_2DZ = 9, LYT_2DA = 10,
  LYT_2DB = 11, LYT_2DC = 12, LYT_2DO1 = 13, LYT_2DO2 = 14, LYT_2DO3 = 15, LYT_3DACS = 16,
  LYT_3DACS_1 = 17, LYT_3DACS_2 = 18, LYT_3DACS_3 = 19, LYT_3DACS_4 = 20, LYT_PANORAMIC = 21,
  LYT_PANO = 22, LYT_PANO_OBL = 23, LYT_OBLIQUE = 24, LYT_ORIENTED = 25, LYT_USER = 26,
  LYT_COUNT = 27
};

// Row indices of the graphic-object kinds; rows 1, 6, 11, 12, 14, 15 are the families.
enum GraphicObjectTypeRow {
  e_None = 0, e_Measure2D = 1, e_Measure2D_Segment = 2, e_Measure2D_Polyline = 3,
  e_Measure2D_Curved = 4, e_Measure2D_Angle = 5, e_Measure3D = 6, e_Measure3D_Segment = 7,
  e_Measure3D_Polyline = 8, e_Measure3D_Curved = 9, e_Measure3D_Angle = 10, e_Resample = 11,
  e_Implant = 12, e_Implant_Cylinder = 13, e_RootCanal = 14, e_Segmentation = 15,
  e_GraphicObjectCount = 16
};

// The family rows, in ascending order.
constexpr int kGraphicObjectFamilies[] = {e_Measure2D, e_Measure3D, e_Resample,
                                          e_Implant,   e_RootCanal, e_Segmentation};

// Row indices of the split formats (rows by columns).
enum LayoutFormatRow {
  LYT_FMT_NONE = 0, LYT_FMT_1x1 = 1, LYT_FMT_1x3 = 2, LYT_FMT_3x1 = 3, LYT_FMT_1x5 = 4,
  LYT_FMT_5x1 = 5, LYT_FMT_3x3 = 6, LYT_FMT_5x5 = 7, LYT_FMT_COUNT = 8
};

namespace ObjectType {
// Visitor of the graphic-object families: return false to stop the walk.
class CallbackHandler {
 public:
  virtual ~CallbackHandler() = default;
  virtual bool operator()(int& row) = 0;
};
}  // namespace ObjectType

std::string GraphicObjectTypeToString(int row);
int GraphicObjectTypeFromString(const std::string& text);
int GraphicObjectTypeFromValue(int value);
int GetGraphicObjectFamily(int row);
bool IsSameGraphicObjectFamily(int row, int rootRow);
// Passes every family root (rows 1, 6, 11, 12, 14, 15) to the handler; false when it stopped.
bool ForEachGraphicObjectFamily(ObjectType::CallbackHandler& handler);

std::string PipelineTypeToString(int row);
int PipelineTypeFromString(const std::string& text);
bool IsSamePipelineFamily(int row, int rootRow);
// A view kind of the 2D family (rows 3 to 13).
inline bool Is2DPipelineType(int row) { return IsSamePipelineFamily(row, PL_2D); }

std::string LayoutTypeToString(int row);
// "LYT_OBLIQUE" reads as LYT_ORIENTED.
int LayoutTypeFromString(const std::string& text);
bool IsSameLayoutFamily(int row, int rootRow);

std::string LayoutFormatToString(int row);
int LayoutFormatFromString(const std::string& text);
// Rows and columns of a split format; false for rows 0 and 1 (not split) and unknown rows.
bool GetLayoutFormatGrid(int format, int& rows, int& columns);
