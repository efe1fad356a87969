// View kinds (one bit naming one view of a layout) and layout kinds (the index of a predefined
// arrangement of views), their keywords, and their conversions to the visualisation library's
// pipeline-type and layout-format rows.
#pragma once

#include <string>

// The visualisation library's pipeline-type rows (PL_...) and split-format rows (LYT_FMT_...):
// records carry the row numbers.
#include "visu/pipelines/VisuTypes.h"

class wxString;

// View kinds: single bits, combined into masks.
enum ViewKind : int {
  kViewKindNone = 0,
  kViewKind3D = 1,
  kViewKind3DCrop = 2,
  kViewKindAxial = 4,
  kViewKindCoronal = 8,
  kViewKindSagittal = 16,
  kViewKindPanoramic = 32,
  kViewKindOblique = 64,
  kViewKindCrop1 = 128,
  kViewKindCrop2 = 256,
  kViewKindCrop3 = 512,
  kViewKindOrient1 = 1024,
  kViewKindOrient2 = 2048,
  kViewKindOrient3 = 4096,
  kViewKind3DOrient = 8192,
  kViewKind3DPano = 16384,
  kViewKindEnd = 32768,  // the successor of the last kind, where loops over kinds stop
};

constexpr int ViewKinds2D = 8188;   // 0x1FFC
constexpr int ViewKinds3D = 24579;  // 0x6003

// Layout kinds: 0 to 21, 22 means that no layout is chosen.
enum LayoutKind : int {
  kLayout4Views = 0,
  kLayout3Views = 1,
  kLayoutPanoramic = 2,
  kLayoutPanoramic3D = 3,
  kLayoutImplant = 4,
  kLayoutOrient = 5,
  kLayoutOrientNo3D = 6,
  kLayoutSingle3D = 7,
  kLayoutSingle3DCrop = 8,
  kLayoutSingle3DOrient = 9,
  kLayoutSingle3DPano = 10,
  kLayoutSingleAxial = 11,
  kLayoutSingleCoronal = 12,
  kLayoutSingleSagittal = 13,
  kLayoutSinglePanoramic = 14,
  kLayoutSingleOblique = 15,
  kLayoutSingleCrop1 = 16,
  kLayoutSingleCrop2 = 17,
  kLayoutSingleCrop3 = 18,
  kLayoutSingleOrient1 = 19,
  kLayoutSingleOrient2 = 20,
  kLayoutSingleOrient3 = 21,
  kLayoutNone = 22,
};
constexpr int kLayoutKindCount = 23;

// 1 when k is 0, else 2 x k: loops over kinds start at 0 and stop at kViewKindEnd.
int NextViewKind(int kind);
bool ViewKindInMask(int kind, int mask);

// Keys used in XML and configuration; "UnDef" for any value outside the tables.
std::string GetViewKindKeyword(int kind);
// Exact (case-sensitive) match of a key; 0 for any other text, "UnDef" included.
int ParseViewKindKeyword(const std::string& text);

std::string GetLayoutKindKeyword(int layout);
// The translated label "@<key>" of the layout keyword; the translated "@UnDef" for any other
// value.
wxString GetLayoutKindLabel(int layout);
// Exact match of a key; 22 for any other text.
int ParseLayoutKindKeyword(const std::string& text);

// View kind shown by a pipeline-type row (2D rows and PL_3D; PL_3D gives 1); 0 otherwise.
int GetPipelineViewKind(int pipelineRow);
// Pipeline-type row of a view kind; 0 for any other value.
int GetViewKindPipeline(int kind);
bool LayoutContainsViewKind(int layout, int kind);
// The view kind given to the view of a pipeline type in a layout.
int GetLayoutViewKind(int pipelineRow, int layout);
// The single-view layout kind that shows one view kind alone; 22 for any other value.
int GetSingleViewLayoutKind(int kind);
// Whether layout a shows what layout b shows: the same layout, or a multi-view layout holding
// the single view that b is.
bool LayoutContainsLayout(const int& a, const int& b);

int SplitToLayoutFormat(int firstCount, int secondCount);
void LayoutFormatToSplit(int layoutFormat, int& firstCount, int& secondCount);

// Print-template name chosen by the number of images.
std::string GetPrintTemplateName(int images, bool twoSlotsForThree);
