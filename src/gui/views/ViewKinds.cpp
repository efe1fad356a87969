/*
 * Translates between view kinds, layout kinds, their text keys and the pipeline and split-format
 * rows by means of constant tables. A view kind is a single bit, so a layout row stores its views
 * as a mask, while a layout kind is simply the index of its row. Unknown values give a fallback
 * result instead of an error. The later functions build on the earlier ones: LayoutContainsLayout
 * walks the kinds with NextViewKind, tests each against the layout's mask and maps it to its
 * single-view layout.
 */
#include "gui/views/ViewKinds.h"

#include "appcore/keywords/Keywords.h"

#include <wx/string.h>

namespace {

struct ViewKindRow {
  int kind;
  const char* key;
  int pipeline;
};

// In the order in which keys are compared when parsing.
const ViewKindRow kViewKinds[] = {
    {kViewKind3D, "3D", PL_3D},
    {kViewKind3DCrop, "3DCrop", PL_3D},
    {kViewKind3DOrient, "3DOrient", PL_3D},
    {kViewKind3DPano, "3DPano", PL_3D},
    {kViewKindAxial, "Axial", PL_Z},
    {kViewKindCoronal, "Coronal", PL_Y},
    {kViewKindSagittal, "Sagittal", PL_X},
    {kViewKindPanoramic, "Panoramic", PL_PANO},
    {kViewKindOblique, "Oblique", PL_PATH},
    {kViewKindCrop1, "Crop1", PL_A},
    {kViewKindCrop2, "Crop2", PL_B},
    {kViewKindCrop3, "Crop3", PL_C},
    {kViewKindOrient1, "Orient1", PL_O1},
    {kViewKindOrient2, "Orient2", PL_O2},
    {kViewKindOrient3, "Orient3", PL_O3},
};

struct LayoutKindRow {
  const char* key;
  int views;  // mask of the view kinds the layout holds
  int singleOf;  // the view kind a single-view layout shows, 0 for the others
};

// Row i describes layout kind i, so the rows must keep the order of the LayoutKind enum. A missing
// row would leave a null key at the end of the array, which the keyword functions would then read.
// The first mask is 1 + 4 + 8 + 16 = 29.
const LayoutKindRow kLayoutKinds[kLayoutNone] = {
    {"4Views", kViewKind3D | kViewKindAxial | kViewKindCoronal | kViewKindSagittal, 0},
    {"3Views", kViewKindAxial | kViewKindCoronal | kViewKindSagittal, 0},
    {"Panoramic", kViewKindAxial | kViewKindPanoramic | kViewKindOblique, 0},
    {"Panoramic3D", kViewKindAxial | kViewKindPanoramic | kViewKindOblique | kViewKind3DPano, 0},
    {"Implant", kViewKind3DCrop | kViewKindCrop1 | kViewKindCrop2 | kViewKindCrop3, 0},
    {"Orient", kViewKindOrient1 | kViewKindOrient2 | kViewKindOrient3 | kViewKind3DOrient, 0},
    {"OrientNo3D", kViewKindOrient1 | kViewKindOrient2 | kViewKindOrient3, 0},
    {"Single3D", kViewKind3D, kViewKind3D},
    {"Single3DCrop", kViewKind3DCrop, kViewKind3DCrop},
    {"Single3DOrient", kViewKind3DOrient, kViewKind3DOrient},
    {"Single3DPano", kViewKind3DPano, kViewKind3DPano},
    {"SingleAxial", kViewKindAxial, kViewKindAxial},
    {"SingleCoronal", kViewKindCoronal, kViewKindCoronal},
    {"SingleSagittal", kViewKindSagittal, kViewKindSagittal},
    {"SinglePanoramic", kViewKindPanoramic, kViewKindPanoramic},
    {"SingleOblique", kViewKindOblique, kViewKindOblique},
    {"SingleCrop1", kViewKindCrop1, kViewKindCrop1},
    {"SingleCrop2", kViewKindCrop2, kViewKindCrop2},
    {"SingleCrop3", kViewKindCrop3, kViewKindCrop3},
    {"SingleOrient1", kViewKindOrient1, kViewKindOrient1},
    {"SingleOrient2", kViewKindOrient2, kViewKindOrient2},
    {"SingleOrient3", kViewKindOrient3, kViewKindOrient3},
};

const char kUnDef[] = "UnDef";

// Finds single kinds only: 0 or a combination such as 12 (axial and coronal) matches no row and
// gives null.
const ViewKindRow* FindViewKind(int kind) {
  for (const ViewKindRow& row : kViewKinds)
    if (row.kind == kind) return &row;
  return nullptr;
}

bool IsLayoutIndex(int layout) { return layout >= 0 && layout < kLayoutNone; }

}  // namespace

int NextViewKind(int kind) { return kind == 0 ? 1 : 2 * kind; }

// All bits of the kind must be present, so 12 is not in mask 4. Kind 0 counts as contained in any
// mask.
bool ViewKindInMask(int kind, int mask) { return (kind & mask) == kind; }

std::string GetViewKindKeyword(int kind) {
  const ViewKindRow* row = FindViewKind(kind);
  return row ? row->key : kUnDef;
}

int ParseViewKindKeyword(const std::string& text) {
  for (const ViewKindRow& row : kViewKinds)
    if (text == row.key) return row.kind;
  return kViewKindNone;
}

std::string GetLayoutKindKeyword(int layout) {
  return IsLayoutIndex(layout) ? kLayoutKinds[layout].key : kUnDef;
}

wxString GetLayoutKindLabel(int layout) { return ZenaraDental::GetLayoutLabel(layout); }

int ParseLayoutKindKeyword(const std::string& text) {
  for (int i = 0; i < kLayoutNone; ++i)
    if (text == kLayoutKinds[i].key) return i;
  return kLayoutNone;
}

int GetPipelineViewKind(int pipelineRow) {
  // Four kinds share PL_3D, so the pipeline alone cannot tell them apart. The plain 3D kind stands
  // for them here, and GetLayoutViewKind refines it by layout.
  if (pipelineRow == PL_3D) return kViewKind3D;
  if (pipelineRow == PL_NONE || pipelineRow == PL_2D) return kViewKindNone;
  for (const ViewKindRow& row : kViewKinds)
    if (row.pipeline == pipelineRow) return row.kind;
  return kViewKindNone;
}

int GetViewKindPipeline(int kind) {
  const ViewKindRow* row = FindViewKind(kind);
  return row ? row->pipeline : PL_NONE;
}

bool LayoutContainsViewKind(int layout, int kind) {
  // With 0 and combined kinds rejected here, a nonzero result below means that exactly this view
  // is present.
  if (!IsLayoutIndex(layout) || !FindViewKind(kind)) return false;
  return (kLayoutKinds[layout].views & kind) != 0;
}

// Only a 3D view changes its kind with the layout; a 2D pipeline gets its kind even when the
// layout does not hold it. For PL_3D in kLayoutImplant, kind 1 is not in the mask 2 + 128 + 256 +
// 512 = 898, so the switch gives kViewKind3DCrop.
int GetLayoutViewKind(int pipelineRow, int layout) {
  const int kind = GetPipelineViewKind(pipelineRow);
  if (LayoutContainsViewKind(layout, kind) || pipelineRow != PL_3D) return kind;
  switch (layout) {
    case kLayoutPanoramic3D:
    case kLayoutSingle3DPano:
      return kViewKind3DPano;
    case kLayoutOrient:
    case kLayoutSingle3DOrient:
      return kViewKind3DOrient;
    case kLayoutImplant:
    case kLayoutSingle3DCrop:
      // Both layouts hold the 3D crop view and no other 3D kind: the 3D view there is the crop
      // view, so that such a layout still gets its container.
      return kViewKind3DCrop;
    default:
      return kViewKindNone;
  }
}

int GetSingleViewLayoutKind(int kind) {
  // The search starts at the first single-view layout: kind 4 gives index 11, while 0 and combined
  // kinds end at kLayoutNone.
  for (int i = kLayoutSingle3D; i < kLayoutNone; ++i)
    if (kLayoutKinds[i].singleOf == kind && kind != 0) return i;
  return kLayoutNone;
}

bool LayoutContainsLayout(const int& a, const int& b) {
  if (a < 0 || a >= kLayoutNone || b < 0 || b >= kLayoutNone) return false;
  // A single-view layout can match only itself. For a = 0 and b = 11 the loop below passes kinds 1
  // and 2, reaches kind 4, whose single-view layout is 11, and answers true.
  if (a >= kLayoutSingle3D) return a == b;
  // The multi-view layouts hold the single-view layouts of their view kinds.
  for (int kind = 1; kind < kViewKindEnd; kind = NextViewKind(kind))
    if (LayoutContainsViewKind(a, kind) && GetSingleViewLayoutKind(kind) == b) return true;
  return false;
}

namespace {
struct SplitRow {
  int first, second, format;
};
const SplitRow kSplits[] = {
    {1, 1, LYT_FMT_1x1}, {1, 3, LYT_FMT_1x3}, {3, 1, LYT_FMT_3x1}, {1, 5, LYT_FMT_1x5},
    {5, 1, LYT_FMT_5x1}, {3, 3, LYT_FMT_3x3}, {5, 5, LYT_FMT_5x5},
};
}  // namespace

// Only the listed pairs have a format; (2, 2), for instance, gives LYT_FMT_NONE.
int SplitToLayoutFormat(int firstCount, int secondCount) {
  for (const SplitRow& row : kSplits)
    if (row.first == firstCount && row.second == secondCount) return row.format;
  return LYT_FMT_NONE;
}

void LayoutFormatToSplit(int layoutFormat, int& firstCount, int& secondCount) {
  // Set before the search, so that a format outside the table yields a 1 x 1 split.
  firstCount = 1;
  secondCount = 1;
  for (const SplitRow& row : kSplits) {
    if (row.format == layoutFormat) {
      firstCount = row.first;
      secondCount = row.second;
    }
  }
}

// The flag matters for three images only. A count other than 3 or 4, such as 0 or 2, gets the
// one-slot template.
std::string GetPrintTemplateName(int images, bool twoSlotsForThree) {
  switch (images) {
    case 3:
      return twoSlotsForThree ? "print_template_two_slots" : "print_template_three_slots";
    case 4:
      return "print_template_four_slots";
    default:
      return "print_template_one_slot";
  }
}
