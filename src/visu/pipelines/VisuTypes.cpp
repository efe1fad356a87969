/*
 * Translates between row indices, numeric values and texts by searching four constant tables:
 * graphic objects, views, layouts and split formats. The public functions pass their table to
 * shared templates, so a row out of range and an unknown text both end at row 0. Family tests rest
 * on the values: clearing the low byte of a value gives the value of its family root. The position
 * of an entry is its public index, so the tables and the enums in the header have to change
 * together.
 */
#include "visu/pipelines/VisuTypes.h"

#include <cstdint>

namespace {

// In the graphic-object, view and layout tables a low byte of 0 in `value` marks a family root.
struct Row {
  int32_t value;
  const char* text;
};

const Row kGraphicObjectRows[] = {
    {0, "e_None"},           {256, "e_Measure2D"},         {257, "e_Measure2D_Segment"},
    {258, "e_Measure2D_Polyline"}, {259, "e_Measure2D_Curved"}, {260, "e_Measure2D_Angle"},
    {512, "e_Measure3D"},    {513, "e_Measure3D_Segment"}, {514, "e_Measure3D_Polyline"},
    {515, "e_Measure3D_Curved"}, {516, "e_Measure3D_Angle"}, {768, "e_Resample"},
    {1024, "e_Implant"},     {1025, "e_Implant_Cylinder"}, {1280, "e_RootCanal"},
    {1536, "e_Segmentation"},
};

const Row kPipelineRows[] = {
    {0, "PL_NONE"},   {256, "PL_3D"},  {4096, "PL_2D"}, {4113, "PL_X"}, {4114, "PL_Y"},
    {4115, "PL_Z"},   {4129, "PL_A"},  {4130, "PL_B"},  {4131, "PL_C"}, {4144, "PL_PANO"},
    {4160, "PL_PATH"}, {4177, "PL_O1"}, {4178, "PL_O2"}, {4179, "PL_O3"},
};

// The values do not ascend here (16777216 stands before 131072), so a search by value cannot
// assume sorted rows.
const Row kLayoutRows[] = {
    {0, "LYT_NONE"},          {256, "LYT_3D"},          {257, "LYT_3D_ORTHO"},
    {258, "LYT_3D_CROP"},     {259, "LYT_3D_ORIENT"},   {260, "LYT_3D_PANO"},
    {4096, "LYT_2D"},         {4097, "LYT_2DX"},        {4098, "LYT_2DY"},
    {4099, "LYT_2DZ"},        {4100, "LYT_2DA"},        {4101, "LYT_2DB"},
    {4102, "LYT_2DC"},        {4103, "LYT_2DO1"},       {4104, "LYT_2DO2"},
    {4105, "LYT_2DO3"},       {65536, "LYT_3DACS"},     {65537, "LYT_3DACS_1"},
    {65538, "LYT_3DACS_2"},   {65539, "LYT_3DACS_3"},   {65540, "LYT_3DACS_4"},
    {1048576, "LYT_PANORAMIC"}, {1048577, "LYT_PANO"}, {1048578, "LYT_PANO_OBL"},
    {16777216, "LYT_OBLIQUE"}, {131072, "LYT_ORIENTED"}, {268435456, "LYT_USER"},
};

const Row kFormatRows[] = {
    {0, "LYT_FMT_NONE"}, {1, "LYT_FMT_1x1"}, {2, "LYT_FMT_1x3"}, {3, "LYT_FMT_3x1"},
    {4, "LYT_FMT_1x5"},  {5, "LYT_FMT_5x1"}, {6, "LYT_FMT_3x3"}, {7, "LYT_FMT_5x5"},
};

// A row outside the table gives the text of row 0, so the result is a valid name even for a bad
// index.
template <std::size_t N>
std::string ToText(const Row (&table)[N], int row) {
  if (row < 0 || row >= static_cast<int>(N)) return table[0].text;
  return table[row].text;
}

// The match is exact and case-sensitive. Empty or unknown text gives 0, which a caller cannot tell
// from the text of row 0 itself.
template <std::size_t N>
int FromText(const Row (&table)[N], const std::string& text) {
  if (text.empty()) return 0;
  for (std::size_t i = 0; i < N; ++i)
    if (text == table[i].text) return static_cast<int>(i);
  return 0;
}

template <std::size_t N>
int FromValue(const Row (&table)[N], int32_t value) {
  for (std::size_t i = 0; i < N; ++i)
    if (table[i].value == value) return static_cast<int>(i);
  return 0;
}

// A root belongs to its own family. With root PL_2D (4096), PL_X has the value 4113, which masks
// to 4096 and matches. A member passed as root, such as PL_X, matches nothing, because its value
// keeps a nonzero low byte.
template <std::size_t N>
bool SameFamily(const Row (&table)[N], int row, int root) {
  if (row < 0 || root < 0 || row >= static_cast<int>(N) || root >= static_cast<int>(N))
    return false;
  return (table[row].value & ~0xFF) == table[root].value;
}

}  // namespace

std::string GraphicObjectTypeToString(int row) { return ToText(kGraphicObjectRows, row); }
int GraphicObjectTypeFromString(const std::string& text) {
  return FromText(kGraphicObjectRows, text);
}
int GraphicObjectTypeFromValue(int value) { return FromValue(kGraphicObjectRows, value); }
// Row 9 (e_Measure3D_Curved) has the value 515, which masks to 512 and is found at row 6.
int GetGraphicObjectFamily(int row) {
  if (row < 0 || row >= e_GraphicObjectCount) return 0;
  return GraphicObjectTypeFromValue(kGraphicObjectRows[row].value & ~0xFF);
}
bool IsSameGraphicObjectFamily(int row, int rootRow) {
  return SameFamily(kGraphicObjectRows, row, rootRow);
}
bool ForEachGraphicObjectFamily(ObjectType::CallbackHandler& handler) {
  for (int row = 0; row < e_GraphicObjectCount; ++row) {
    const int32_t value = kGraphicObjectRows[row].value;
    if (value == 0 || (value & 0xFF) != 0) continue;
    // The handler gets a copy, so changing its reference argument cannot disturb the walk.
    int r = row;
    if (!handler(r)) return false;
  }
  return true;
}

std::string PipelineTypeToString(int row) { return ToText(kPipelineRows, row); }
int PipelineTypeFromString(const std::string& text) { return FromText(kPipelineRows, text); }
bool IsSamePipelineFamily(int row, int rootRow) { return SameFamily(kPipelineRows, row, rootRow); }

std::string LayoutTypeToString(int row) { return ToText(kLayoutRows, row); }
int LayoutTypeFromString(const std::string& text) {
  const int row = FromText(kLayoutRows, text);
  // Both names read as one row, while LayoutTypeToString still writes row 24 as LYT_OBLIQUE.
  return row == LYT_OBLIQUE ? LYT_ORIENTED : row;
}
bool IsSameLayoutFamily(int row, int rootRow) { return SameFamily(kLayoutRows, row, rootRow); }

std::string LayoutFormatToString(int row) { return ToText(kFormatRows, row); }
int LayoutFormatFromString(const std::string& text) { return FromText(kFormatRows, text); }

bool GetLayoutFormatGrid(int format, int& rows, int& columns) {
  // Indexed by the format row: row 4 gives 1 row and 5 columns. The first two pairs just keep the
  // later ones in place.
  static const int kGrid[LYT_FMT_COUNT][2] = {{0, 0}, {1, 1}, {1, 3}, {3, 1},
                                              {1, 5}, {5, 1}, {3, 3}, {5, 5}};
  // On false the outputs stay untouched, so the result must be tested before they are used.
  if (format < LYT_FMT_1x3 || format >= LYT_FMT_COUNT) return false;
  rows = kGrid[format][0];
  columns = kGrid[format][1];
  return true;
}
