// The function panel's mouse modes and what they stand for: the (interaction, object type) pair
// each sends to the views, the objects-list group it shows, the mode buttons a user's access
// rights offer, object families, value texts and which rows the current layouts enable. Pure
// tables and arithmetic, so that they are tested without a window.
#pragma once

#include <wx/string.h>

#include <map>
#include <vector>

namespace VoruzoCore {
class AccessController;
}

namespace Voruzo {

// The modes, numbered as the interaction requests and the log lines know them.
enum FunctionMode : int {
  kModeSelection = 0,
  kModeMeasure = 1,
  kModeMultiMeasure = 2,
  kModePolyline = 3,
  kModeMultiPolyline = 4,
  kModeAngle = 5,
  kModeMultiAngle = 6,
  kModeSegmentation = 7,
  kModeArch = 8,
  kModeAutoArch = 9,
  kModeCanal = 10,
  kModeImplant = 11,
  kModeNone = 12,
};

// Groups of objects, one objects-list page each (0: no page).
enum ObjectGroup : int {
  kGroupNone = 0,
  kGroupMeasure = 1,
  kGroupSegmentation = 7,
  kGroupArch = 8,
  kGroupCanal = 10,
  kGroupImplant = 11,
};

// The interaction values of the requests: select, create, none.
enum InteractionValue : int { kInteractionSelect = 0, kInteractionCreate = 1, kInteractionNone = 4 };

struct FunctionModeRow {
  int mode;
  const char* logName;
  int interaction;
  int objectType;
  int group;
  // How a creation mode is used, for the status bar while it waits for the user (untranslated);
  // null for the modes that wait for nothing.
  const char* usage;
};

// The row of a mode; any value outside 0..12 gives the row of mode 12.
const FunctionModeRow& GetFunctionModeRow(int mode);
// The translated usage of a mode (FunctionModeRow::usage); empty for none.
wxString ModeUsageText(int mode);
// Modes 2, 4 and 6 stay after an object is made in them.
bool IsMultiMode(int mode);
// The mode an (interaction, object type) pair from the views stands for.
int ModeOfInteraction(int interaction, int objectType);

// The family of an object type: its first bit of 256, 512, 1024, 2048, 4096, else its 8192 bit.
int FamilyOfType(int objectType);
// The group whose page lists a family (256, 2048, 4096, 8192, 1024); kGroupNone otherwise.
int GroupOfFamily(int family);
// The family a group's page lists: 256 for groups 0 and 1, 8193 for a group without a page.
int FamilyOfGroup(int group);

// One mode a button offers.
struct ModeButtonDescriptor {
  int mode = kModeNone;
  wxString label;
  wxString icon;  // art id, client "wxART_OTHER_C"
  wxString tooltip;
};
using ModeButtonList = std::vector<ModeButtonDescriptor>;

// The mode buttons in grid order.
enum ModeButtonKind : int {
  kButtonSelection, kButtonMeasurement, kButtonAngle, kButtonSegmentation, kButtonArch,
  kButtonCanal, kButtonImplant, kButtonCount
};

// The modes one button offers under the access rights (an empty list: no button); labels and
// tooltips translated. Segmentation needs its feature or the advanced segmentation switch;
// Auto-Arch its feature and the volume's auto-arch flag.
ModeButtonList BuildModeButtonList(int button, const VoruzoCore::AccessController& access,
                                   bool segmentationSetting, bool autoArch);
// The chooser entries of the objects-list pages under the access rights: labels (translated)
// and groups, in the order Measurement, Implant, Canal, Segmentation, Arch.
void BuildGroupChoices(const VoruzoCore::AccessController& access, bool segmentationSetting,
                       std::vector<wxString>& labels, std::vector<int>& groups);

// Whether the views of the other context's layout are linked to the own layout's.
bool AreLayoutsLinked(int otherLayout, int ownLayout);
// (rows x columns - 1) / 2 of a split view.
int SplitExtent(int rows, int columns);

// The layouts and splits a row's state depends on.
struct RowLayoutState {
  int ownLayout = 22;
  int otherLayout = 22;
  std::map<int, int> ownSplits;    // view kind -> split extent
  std::map<int, int> otherSplits;  // view kind -> split extent
};
// A measure row is enabled when its view belongs to the own layout (or to a linked other
// layout) and its split offset lies within the splits shown.
bool IsMeasureRowEnabled(const RowLayoutState& state, int ownerViewKind, int splitOffset);
// Arch rows only where the panoramic views are.
bool IsArchRowEnabled(const RowLayoutState& state);

// A measure's value as the list shows it: angles in degrees, lengths in the user's unit with
// a known pixel spacing, else in pixels.
wxString FormatMeasureValue(int measureType, double value, bool millimetres, int unit);
// A length in the user's unit (millimetres known), else whole pixels.
wxString FormatLengthValue(double millimetres, bool known, int unit);
// "height x diameter1 x diameter2".
wxString FormatImplantDimensions(double diameter1, double diameter2, double height,
                                 bool millimetres, int unit);

}  // namespace Voruzo
