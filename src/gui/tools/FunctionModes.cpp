/*
 * Answers the function panel's questions from constant tables: what a mode sends to the views,
 * which modes a button offers, which group lists an object type, and which layouts go together.
 * Object types are bit values, reduced to a family by FamilyOfType before GroupOfFamily finds the
 * page. Access rights filter the button and chooser lists, while the layout functions decide
 * whether a row is enabled. The formatting functions turn stored values into list text. Nothing
 * here keeps state between calls.
 */
#include "gui/tools/FunctionModes.h"

#include <wx/intl.h>

#include <cmath>

#include "appcore/access/AccessController.h"
#include "appcore/text/StringHelpers.h"
#include "appcore/text/Units.h"
#include "gui/views/ViewKinds.h"

namespace Voruzo {

namespace {

const char kDistanceUsage[] = "Distance: click its two ends in a 2D view.";
const char kPolylineUsage[] =
    "Polyline: click its points in a 2D view, double click the last one; Escape drops it.";
const char kAngleUsage[] =
    "Angle: click the end of one side, the vertex, then the end of the other side in a 2D view.";

// Indexed directly by mode number, so the rows must stay in the order of FunctionMode, with None
// last at index 12. A row inserted or moved here without the enum would give modes the wrong
// interaction and object type.
const FunctionModeRow kModes[] = {
    {kModeSelection, "Selection", kInteractionSelect, 257, kGroupNone, nullptr},
    {kModeMeasure, "Measure", kInteractionCreate, 257, kGroupMeasure, kDistanceUsage},
    {kModeMultiMeasure, "Multi-Measure", kInteractionCreate, 257, kGroupMeasure, kDistanceUsage},
    {kModePolyline, "Polyline", kInteractionCreate, 258, kGroupMeasure, kPolylineUsage},
    {kModeMultiPolyline, "Multi-Polyline", kInteractionCreate, 258, kGroupMeasure, kPolylineUsage},
    {kModeAngle, "Angle", kInteractionCreate, 260, kGroupMeasure, kAngleUsage},
    {kModeMultiAngle, "Multi-Angle", kInteractionCreate, 260, kGroupMeasure, kAngleUsage},
    {kModeSegmentation, "Segmentation", kInteractionCreate, 8192, kGroupSegmentation,
     "Segmentation: click inside a tooth's crown in a 2D view."},
    {kModeArch, "Arch", kInteractionCreate, 1024, kGroupArch,
     "Arch: click its points along the teeth in the axial view, double click the last one."},
    {kModeAutoArch, "Auto-Arch", kInteractionCreate, 1024, kGroupArch, nullptr},
    {kModeCanal, "Canal", kInteractionCreate, 4096, kGroupCanal,
     "Canal: click its points in the 2D views, double click the last one; Escape drops it."},
    {kModeImplant, "Implant", kInteractionCreate, 2049, kGroupImplant, nullptr},
    {kModeNone, "None", kInteractionNone, 8193, kGroupNone, nullptr},
};

// One mode offered by one button; several rows may share a button, and feature is the number asked
// of the access controller.
struct DescriptorRow {
  int button;
  int mode;
  unsigned feature;
  const char* label;
  const char* icon;
  const char* tooltip;
};

// Row order is the order of modes within a button: kButtonMeasurement yields Measure,
// MultiMeasure, Polyline, MultiPolyline when all four are allowed. Labels and tooltips are
// translated when the list is built.
const DescriptorRow kDescriptors[] = {
    {kButtonSelection, kModeSelection, 10, "Select", "wxART_FUNCTIONSELECT", "Activate selection mode"},
    {kButtonMeasurement, kModeMeasure, 15, "Measure", "wxART_FUNCTIONMEASURE", "Activate measurement mode"},
    {kButtonMeasurement, kModeMultiMeasure, 16, "MultiMeasure", "wxART_FUNCTIONMEASUREMULTI",
     "Activate measurement mode"},
    {kButtonMeasurement, kModePolyline, 17, "Polyline", "wxART_FUNCTIONPOLYLINE", "Activate polyline mode"},
    {kButtonMeasurement, kModeMultiPolyline, 18, "MultiPolyline", "wxART_FUNCTIONPOLYLINEMULTI",
     "Activate polyline mode"},
    {kButtonAngle, kModeAngle, 19, "Angle", "wxART_FUNCTIONANGLE", "Activate angle mode"},
    {kButtonAngle, kModeMultiAngle, 20, "MultiAngle", "wxART_FUNCTIONANGLEMULTI", "Activate angle mode"},
    {kButtonSegmentation, kModeSegmentation, 21, "Segmentation", "wxART_FUNCTIONSEGMENTATION",
     "Activate the segmentations creation mode"},
    {kButtonArch, kModeArch, 11, "Arch", "wxART_FUNCTIONARCH", "Activate the pseudo panoramic creation mode"},
    {kButtonArch, kModeAutoArch, 12, "AutoArch", "wxART_FUNCTIONAUTOARCH",
     "Activate the pseudo panoramic creation mode"},
    {kButtonCanal, kModeCanal, 13, "Canal", "wxART_FUNCTIONNERVE", "Activate the canals creation mode"},
    {kButtonImplant, kModeImplant, 14, "Implant", "wxART_FUNCTIONIMPLANT", "Activate the implants creation mode"},
};

struct FamilyRow {
  int family;
  int group;
};
// Read in both directions, by GroupOfFamily and FamilyOfGroup, so each family and each group may
// appear only once. Family 512 has no row and therefore no page.
const FamilyRow kFamilies[] = {
    {256, kGroupMeasure}, {2048, kGroupImplant}, {4096, kGroupCanal},
    {8192, kGroupSegmentation}, {1024, kGroupArch},
};

// Other layout -> the own layouts its views are linked to.
struct LinkRow {
  int other;
  std::vector<int> own;
};
// Covers other layouts 0 to 6 only; AreLayoutsLinked handles 7 to 21 before it reaches this table.
const LinkRow kLinks[] = {
    {0, {7, 11, 12, 13}}, {1, {11, 12, 13}}, {2, {11, 14, 15}}, {3, {10, 11, 14, 15}},
    {4, {8, 16, 17, 18}}, {5, {9, 19, 20, 21}}, {6, {19, 20, 21}},
};

}  // namespace

// The range check keeps the table access in bounds: -1, 12 and 40 all give the None row.
const FunctionModeRow& GetFunctionModeRow(int mode) {
  return mode >= 0 && mode < kModeNone ? kModes[mode] : kModes[kModeNone];
}

wxString ModeUsageText(int mode) {
  const char* usage = GetFunctionModeRow(mode).usage;
  return usage ? wxGetTranslation(usage) : wxString();
}

bool IsMultiMode(int mode) {
  return mode == kModeMultiMeasure || mode == kModeMultiPolyline || mode == kModeMultiAngle;
}

// The interaction is tested first, and the object type counts only when it is neither select nor
// none. The result is coarser than the mode that sent the pair: Polyline sends 258, which comes
// back as kModeMeasure, and the multi variants come back as their single modes.
int ModeOfInteraction(int interaction, int objectType) {
  if (interaction == kInteractionSelect) return kModeSelection;
  if (interaction == kInteractionNone) return kModeNone;
  if (objectType >= 256 && objectType <= 259) return kModeMeasure;
  if (objectType == 260) return kModeAngle;
  if ((objectType >= 512 && objectType <= 516) || objectType == 1024) return kModeArch;
  if (objectType == 2048 || objectType == 2049) return kModeImplant;
  if (objectType == 4096) return kModeCanal;
  if (objectType == 8192) return kModeSegmentation;
  return kModeNone;
}

// Low bits win because they are tested first. 260 is 256 + 4 and gives 256, 2049 gives 2048, 8193
// gives 8192, and a type with none of these bits gives 0.
int FamilyOfType(int objectType) {
  for (int bit : {256, 512, 1024, 2048, 4096})
    if (objectType & bit) return bit;
  return objectType & 8192;
}

// Matches the family exactly, so an object type must go through FamilyOfType first: 257 itself
// finds no row, while its family 256 gives kGroupMeasure.
int GroupOfFamily(int family) {
  for (const FamilyRow& row : kFamilies)
    if (row.family == family) return row.group;
  return kGroupNone;
}

int FamilyOfGroup(int group) {
  if (group == kGroupNone) return 256;
  for (const FamilyRow& row : kFamilies)
    if (row.group == group) return row.family;
  return 8193;
}

ModeButtonList BuildModeButtonList(int button, const VoruzoCore::AccessController& access,
                                   bool segmentationSetting, bool autoArch) {
  ModeButtonList list;
  for (const DescriptorRow& row : kDescriptors) {
    if (row.button != button) continue;
    bool offered = access.IsAllowed(0, row.feature);
    // The setting can add Segmentation without the access right, whereas the auto-arch flag below
    // can only withhold a mode the rights allow.
    if (row.mode == kModeSegmentation) offered = offered || segmentationSetting;
    if (row.mode == kModeAutoArch) offered = offered && autoArch;
    if (!offered) continue;
    ModeButtonDescriptor descriptor;
    descriptor.mode = row.mode;
    descriptor.label = wxGetTranslation(row.label);
    descriptor.icon = row.icon;
    descriptor.tooltip = wxGetTranslation(row.tooltip);
    list.push_back(descriptor);
  }
  return list;
}

void BuildGroupChoices(const VoruzoCore::AccessController& access, bool segmentationSetting,
                       std::vector<wxString>& labels, std::vector<int>& groups) {
  // Both vectors are emptied and then filled together, so labels[i] always names groups[i].
  labels.clear();
  groups.clear();
  auto allowed = [&access](unsigned feature) { return access.IsAllowed(0, feature); };
  const struct {
    bool offered;
    const char* label;
    int group;
  } choices[] = {
      {access.IsAnyMeasureAllowed(0), "Measurement", kGroupMeasure},
      {allowed(14), "Implant", kGroupImplant},
      {allowed(13), "Canal", kGroupCanal},
      {allowed(21) || segmentationSetting, "Segmentation", kGroupSegmentation},
      {access.IsAnyArchAllowed(0), "Arch", kGroupArch},
  };
  for (const auto& choice : choices) {
    if (!choice.offered) continue;
    labels.push_back(wxGetTranslation(choice.label));
    groups.push_back(choice.group);
  }
}

// The order of the arguments matters. Layouts 7 to 21 link only to themselves, while 0 to 6 use
// the table: (4, 16) is linked but (16, 4) is not. Any other value, such as the default 22, is
// linked to nothing.
bool AreLayoutsLinked(int otherLayout, int ownLayout) {
  if (otherLayout >= 7 && otherLayout <= 21) return otherLayout == ownLayout;
  for (const LinkRow& row : kLinks)
    if (row.other == otherLayout)
      for (int own : row.own)
        if (own == ownLayout) return true;
  return false;
}

// The number of views on each side of the middle one: 3 x 3 gives 4 and a single view gives 0.
// Integer division rounds an even count down, so 2 x 2 gives 1.
int SplitExtent(int rows, int columns) { return (rows * columns - 1) / 2; }

bool IsMeasureRowEnabled(const RowLayoutState& state, int ownerViewKind, int splitOffset) {
  const bool inLayout = LayoutContainsViewKind(state.ownLayout, ownerViewKind) ||
                        (LayoutContainsViewKind(state.otherLayout, ownerViewKind) &&
                         AreLayoutsLinked(state.otherLayout, state.ownLayout));
  if (!inLayout) return false;
  // Offset 0 needs no split, so the layout test alone decides.
  if (splitOffset == 0) return true;
  // A view kind absent from the map counts as unsplit, with extent 0, which rejects every non-zero
  // offset.
  auto extent = [ownerViewKind](const std::map<int, int>& splits) {
    const auto it = splits.find(ownerViewKind);
    return it == splits.end() ? 0 : it->second;
  };
  // The sign only tells the side. With an extent of 4, offset -3 is enabled and 5 is not, unless
  // the other context's extent reaches 5.
  const int offset = std::abs(splitOffset);
  return offset <= extent(state.ownSplits) || offset <= extent(state.otherSplits);
}

bool IsArchRowEnabled(const RowLayoutState& state) {
  return state.ownLayout == kLayoutPanoramic || state.ownLayout == kLayoutPanoramic3D;
}

wxString FormatLengthValue(double millimetres, bool known, int unit) {
  // Adding 0.5 before the cast rounds non-negative values to the nearest whole number: 12.6
  // becomes 13.
  if (!known) return wxString::Format("%d", static_cast<int>(millimetres + 0.5));
  // Every unit converts (a length in millimetres read as mils was 25.4 times too small).
  return ZenaraDental::FormatLength(unit, ZenaraDental::MillimetresToUnit(unit, millimetres));
}

wxString FormatMeasureValue(int measureType, double value, bool millimetres, int unit) {
  switch (measureType) {
    case 0: {
      // Formatted in two passes: the first writes the precision into the pattern, so a precision
      // of 1 gives "%.1f" plus the degree sign, and the second inserts the angle.
      const wxString format = wxString::Format("%%.%df", ZenaraDental::GetAnglePrecision()) +
                              wxString::FromUTF8(" \u00B0");
      return wxString::Format(format, value);
    }
    case 1:
    case 2:
      // Handled before FormatLengthValue, whose own text for an unknown spacing has no "pxl"
      // suffix.
      if (!millimetres) return wxString::Format("%d pxl", static_cast<int>(value + 0.5));
      return FormatLengthValue(value, true, unit);
    default:
      return wxString();
  }
}

wxString FormatImplantDimensions(double diameter1, double diameter2, double height,
                                 bool millimetres, int unit) {
  // The height comes first in the text although it is the last dimension passed. With unknown
  // millimetres, diameters 4 and 3.5 and height 10 give "10 x 4 x 4".
  return FormatLengthValue(height, millimetres, unit) + " x " +
         FormatLengthValue(diameter1, millimetres, unit) + " x " +
         FormatLengthValue(diameter2, millimetres, unit);
}

}  // namespace Voruzo
