/*
 * Turns enumerated settings values into stored keys and display labels, and stored keys back into
 * values. Each family has a table of numbers and keywords, which its public functions pass to the
 * shared lookups together with a fallback. An unknown number is written as the fallback key or as
 * empty text, and an unknown key is read as a number that no row of its table uses. The tables and
 * constants are built during static initialisation, so static initialisers in other source files
 * cannot rely on them being ready.
 */
#include "appcore/keywords/Keywords.h"

#include <cstddef>

namespace ZenaraDental {
namespace {

// Most labels are the key with "@" in front.
VoruzoKeyword At(const wchar_t* key) { return VoruzoKeyword(key, wxString(L"@") + key); }

// Lookups compare the value or the key, not the position, so rows may stand in any order and the
// values may have gaps. Both must be unique within a table, because the first match wins.
struct Choice {
  int value;
  VoruzoKeyword keyword;
};

// The result points into the table itself, and the tables here last as long as the program. N is
// deduced from the array, so adding a row needs no count changed.
template <std::size_t N>
const Choice* FindValue(const Choice (&table)[N], int value) {
  for (const Choice& c : table)
    if (c.value == value) return &c;
  return nullptr;
}

// Compares the key alone, not the label: in the short unit table "mm" gives 0, but "@mm" gives the
// fallback. Nothing is trimmed or case-folded. The fallback must be a number no row uses, or
// callers could not tell a miss from a match.
template <std::size_t N>
int FindKey(const Choice (&table)[N], const wxString& text, int fallback) {
  for (const Choice& c : table)
    if (c.keyword.GetKey() == text) return c.value;
  return fallback;
}

// A null fallback is for a family without a key for unknown values; the result is then an empty
// string.
template <std::size_t N>
wxString KeyOf(const Choice (&table)[N], int value, const VoruzoKeyword* fallback) {
  const Choice* c = FindValue(table, value);
  if (c != nullptr) return c->keyword.GetKey();
  return fallback != nullptr ? fallback->GetKey() : wxString();
}

// A found row wins even when its label is empty, so an empty result does not mean that the value
// is unknown.
template <std::size_t N>
wxString LabelOf(const Choice (&table)[N], int value, const VoruzoKeyword& fallback) {
  const Choice* c = FindValue(table, value);
  return c != nullptr ? c->keyword.GetLabel() : fallback.GetLabel();
}

// Each family keeps its own "UnDef" constant, as each module did.
const VoruzoKeyword kUnitUndef = At(L"UnDef");
// Must keep the same numbers as kUnitLong: UnitFromKey accepts the keys of both tables, and
// UnitToLongLabel takes a number from either.
const Choice kUnitShort[] = {{0, At(L"mm")}, {1, At(L"mil")}, {2, At(L"in")}};
const Choice kUnitLong[] = {{0, VoruzoKeyword(L"millimeter", L"millimeter")},
                            {1, At(L"milliinch")},
                            {2, VoruzoKeyword(L"inch", L"inch")}};

// Spelled with a small "d", unlike the other families. No row has this key or the value 0, so 0 is
// written as "Undef" and "Undef" is read as 0 through the two fallbacks.
const VoruzoKeyword kDeviceUndef = At(L"Undef");
// Device 3 has a key but an empty label, which GetLabel returns unchanged without asking for a
// translation.
const Choice kDevices[] = {{1, VoruzoKeyword(L"V2600", L"V2600")},
                           {2, VoruzoKeyword(L"V2800", L"V2800")},
                           {3, VoruzoKeyword(L"Darodor 19", L"")},
                           {4, VoruzoKeyword(L"Others", L"Others")}};

const VoruzoKeyword kViewKindUndef = At(L"UnDef");
// Each value is a single bit, yet the lookups compare whole numbers: 4 gives "Axial", but 4 | 8 =
// 12 matches no row and gives "UnDef".
const Choice kViewKinds[] = {
    {1, At(L"3D")},         {2, At(L"3DCrop")},      {4, At(L"Axial")},
    {8, At(L"Coronal")},    {16, At(L"Sagittal")},   {32, At(L"Panoramic")},
    {64, At(L"Oblique")},   {128, At(L"Crop1")},     {256, At(L"Crop2")},
    {512, At(L"Crop3")},    {1024, At(L"Orient1")},  {2048, At(L"Orient2")},
    {4096, At(L"Orient3")}, {8192, At(L"3DOrient")}, {16384, At(L"3DPano")}};

const VoruzoKeyword kSpecialtyUndef = At(L"UnDef");
const Choice kSpecialties[] = {
    {0, At(L"General")}, {1, At(L"Implantology")}, {2, At(L"Endodontics")}};

const VoruzoKeyword kLayoutUndef = At(L"UnDef");
// ParseLayoutKeyword answers 22 for unknown text, so a new layout numbered 22 needs that fallback
// moved as well.
const Choice kLayouts[] = {
    {0, At(L"4Views")},          {1, At(L"3Views")},          {2, At(L"Panoramic")},
    {3, At(L"Panoramic3D")},     {4, At(L"Implant")},         {5, At(L"Orient")},
    {6, At(L"OrientNo3D")},      {7, At(L"Single3D")},        {8, At(L"Single3DCrop")},
    {9, At(L"Single3DOrient")},  {10, At(L"Single3DPano")},   {11, At(L"SingleAxial")},
    {12, At(L"SingleCoronal")},  {13, At(L"SingleSagittal")}, {14, At(L"SinglePanoramic")},
    {15, At(L"SingleOblique")},  {16, At(L"SingleCrop1")},    {17, At(L"SingleCrop2")},
    {18, At(L"SingleCrop3")},    {19, At(L"SingleOrient1")},  {20, At(L"SingleOrient2")},
    {21, At(L"SingleOrient3")}};

// This family has no fallback keyword, so a number in the gaps, such as 2 or 17, gives an empty
// key.
const Choice kMouseActions[] = {{0, At(L"Lut")},
                                {1, At(L"Default")},
                                {16, At(L"Slice")},
                                {256, At(L"Zoom")},
                                {4096, At(L"Pan")}};

const VoruzoKeyword kCutPlaneUndef = At(L"UnDef");
const Choice kCutPlaneDisplays[] = {{0, At(L"Plain")}, {1, At(L"Wire")}, {2, At(L"3DMPR")}};

const VoruzoKeyword kQualityUndef = At(L"UnDef");
const Choice kQualities[] = {{0, At(L"Low")}, {1, At(L"Medium")}, {2, At(L"High")}};

const VoruzoKeyword kCornerUndef = At(L"UnDef");
// Bit 0 of the value means left and bit 1 means bottom, so 3 is bottom left and 0 is top right.
const Choice kCorners[] = {{0, At(L"3D Top Right")},
                           {1, At(L"3D Top Left")},
                           {2, At(L"3D Bottom Right")},
                           {3, At(L"3D Bottom Left")}};

const VoruzoKeyword kMeasureKindUndef = At(L"UnDef");
// The rows are not in value order: "Angle" stands third but has the value 0.
const Choice kMeasureKinds[] = {{1, At(L"Length")},
                                {2, At(L"LengthSimple")},
                                {0, At(L"Angle")},
                                {3, At(L"Resample")},
                                {4, At(L"Canal")}};

}  // namespace

namespace Keywords {
namespace Units { const VoruzoKeyword LengthUnit = At(L"LengthUnit"); }
namespace Integration {
// The key "Type" recurs in CutPlaneMode and Measure, so a key alone does not tell these constants
// apart.
const VoruzoKeyword Type = At(L"Type");
const VoruzoKeyword Thickness = At(L"Thickness");
}  // namespace Integration
namespace Context { const VoruzoKeyword Context = At(L"Context"); }
namespace MPR {
const VoruzoKeyword Spacing = At(L"MPRSpacing");
const VoruzoKeyword Activation = At(L"m_keywordreformatActivation");
}  // namespace MPR
namespace Advance {
const VoruzoKeyword DebugDialog = At(L"Debug Dialog");
const VoruzoKeyword SettingPage = At(L"Setting Page");
const VoruzoKeyword UniqueInstance = At(L"Unique Instance");
const VoruzoKeyword ShowFilename = At(L"Show Filename");
const VoruzoKeyword FiltersParameters = At(L"Filters Paramaters");
const VoruzoKeyword SegmentationTool = At(L"Segmentation Tool");
// The key is singular and the label plural, so At, which derives the label from the key, cannot
// build it.
const VoruzoKeyword FilterTool(L"Filter Tool", L"@Filters Tool");
const VoruzoKeyword DraftMode = At(L"Draft Mode");
}  // namespace Advance
namespace Colors {
const VoruzoKeyword Background3D(L"Background3D", L"Background3D");
const VoruzoKeyword BackgroundCanvas = At(L"BackgroundCanvas");
const VoruzoKeyword Axial(L"Axial", L"Axial");
const VoruzoKeyword Coronal(L"Coronal", L"Coronal");
const VoruzoKeyword Sagittal(L"Sagittal", L"Sagittal");
const VoruzoKeyword Crop1 = At(L"Crop1");
const VoruzoKeyword Crop2 = At(L"Crop2");
const VoruzoKeyword Crop3 = At(L"Crop3");
}  // namespace Colors
namespace ViewOrientation {
const VoruzoKeyword FrontToBack = At(L"FrontToBack");
const VoruzoKeyword HeadToFeet = At(L"HeadToFeet");
}  // namespace ViewOrientation
namespace Tools3D { const VoruzoKeyword Visibility = At(L"visibility"); }
namespace MouseMode {
// The stored key is in capitals and the label is not; a comparison of "Left" with the key fails.
const VoruzoKeyword Left(L"LEFT", L"Left");
const VoruzoKeyword Right(L"RIGHT", L"Right");
const VoruzoKeyword Wheel(L"WHEEL", L"Wheel");
}  // namespace MouseMode
namespace ImageAdjustment {
const VoruzoKeyword Brightness = At(L"brightness");
const VoruzoKeyword Contrast = At(L"contrast");
}  // namespace ImageAdjustment
namespace CropTool { const VoruzoKeyword Visibility = At(L"visibility"); }
namespace CutPlaneMode { const VoruzoKeyword Type = At(L"Type"); }
namespace Export {
const VoruzoKeyword Directory = At(L"Export Directory");
const VoruzoKeyword UseDirectory = At(L"Use Export Directory");
}  // namespace Export
namespace Application { const VoruzoKeyword EasyMode = At(L"Easy Mode"); }
namespace VisuExtensions {
const VoruzoKeyword AutoRegister = At(L"Auto Register");
const VoruzoKeyword AutoLOD = At(L"Auto LOD");
const VoruzoKeyword OriginalImageSampleDistance = At(L"Original ImageSampleDistance");
const VoruzoKeyword NativeVisu = At(L"Native Visu");
const VoruzoKeyword CacheRayCast = At(L"Cache RayCast");
// Key and label have their words in opposite order; both must be kept as they are for stored
// values and translations to be found.
const VoruzoKeyword OptimMinMax(L"Optim MinMax", L"@MinMax Optim");
const VoruzoKeyword OptimNormalize = At(L"Optim Normalize");
const VoruzoKeyword SampleDistanceFactor = At(L"Sample Distance Factor");
}  // namespace VisuExtensions
namespace Templates { const VoruzoKeyword Template4Views = At(L"Template4Views"); }
namespace Measure {
const VoruzoKeyword Type = At(L"Type");
const VoruzoKeyword ID = At(L"ID");
const VoruzoKeyword OwnerType = At(L"OwnerType");
const VoruzoKeyword Value = At(L"Value");
const VoruzoKeyword Color = At(L"Color");
const VoruzoKeyword Visibility = At(L"Visibility");
const VoruzoKeyword Label = At(L"Label");
const VoruzoKeyword Points = At(L"Points");
}  // namespace Measure
namespace ImplantDimensions {
const VoruzoKeyword Diameter1 = At(L"diameter1");
const VoruzoKeyword Diameter2 = At(L"diameter2");
const VoruzoKeyword Height = At(L"height");
}  // namespace ImplantDimensions
namespace Implant {
const VoruzoKeyword ID = At(L"ID");
const VoruzoKeyword Color = At(L"Color");
// Capitalised here and in Measure, but "visibility" in Tools3D and CropTool; the comparison is
// case-sensitive, so these are different keys.
const VoruzoKeyword Visibility = At(L"Visibility");
const VoruzoKeyword Label = At(L"Label");
const VoruzoKeyword Dimensions = At(L"Dimensions");
const VoruzoKeyword Position = At(L"Position");
}  // namespace Implant
namespace WorkingMode { const VoruzoKeyword Specialty = At(L"Specialty"); }
namespace Opacity {
const VoruzoKeyword LevelMin = At(L"LevelMin");
const VoruzoKeyword LevelMax = At(L"LevelMax");
const VoruzoKeyword OpacityMax = At(L"OpacityMax");
}  // namespace Opacity
namespace Levels {
const VoruzoKeyword LevelMin = At(L"LevelMin");
const VoruzoKeyword LevelMax = At(L"LevelMax");
}  // namespace Levels
namespace Scene3D {
const VoruzoKeyword Activate = At(L"Activate");
const VoruzoKeyword Shading = At(L"Shading");
const VoruzoKeyword Quality = At(L"Quality");
}  // namespace Scene3D
namespace Point {
const VoruzoKeyword X = At(L"x");
const VoruzoKeyword Y = At(L"y");
const VoruzoKeyword Z = At(L"z");
}  // namespace Point
}  // namespace Keywords

// Writes short keys only: a setting read as "inch" becomes 2 and is written back as "in".
wxString UnitToKey(int unit) { return KeyOf(kUnitShort, unit, &kUnitUndef); }
wxString UnitToLongLabel(int unit) { return LabelOf(kUnitLong, unit, kUnitUndef); }
int UnitFromKey(const wxString& text) {
  // No unit has the value 3, so it can mark a miss. For "inch" the short table gives 3 and the
  // long one then gives 2; "UnDef" is in neither, so 3 is returned.
  const int value = FindKey(kUnitShort, text, 3);
  return value != 3 ? value : FindKey(kUnitLong, text, 3);
}

wxString DeviceContextToKey(int context) { return KeyOf(kDevices, context, &kDeviceUndef); }
wxString DeviceContextToLabel(int context) { return LabelOf(kDevices, context, kDeviceUndef); }
int DeviceContextFromKey(const wxString& text) { return FindKey(kDevices, text, 0); }

wxString GetViewKindKeyword(int viewKind) { return KeyOf(kViewKinds, viewKind, &kViewKindUndef); }
int ParseViewKindKeyword(const wxString& text) { return FindKey(kViewKinds, text, 0); }

wxString GetSpecialtyKeyword(int specialty) {
  return KeyOf(kSpecialties, specialty, &kSpecialtyUndef);
}
int ParseSpecialtyKeyword(const wxString& text) { return FindKey(kSpecialties, text, 3); }

wxString GetLayoutKeyword(int layout) { return KeyOf(kLayouts, layout, &kLayoutUndef); }
wxString GetLayoutLabel(int layout) { return LabelOf(kLayouts, layout, kLayoutUndef); }
// An unknown number does not survive a round trip: 30 is written as "UnDef", which is read back as
// 22.
int ParseLayoutKeyword(const wxString& text) { return FindKey(kLayouts, text, 22); }

wxString GetMouseActionKeyword(int action) { return KeyOf(kMouseActions, action, nullptr); }
// 4097 is one above the largest action. An unknown action is written as empty text, which matches
// no key and so is read back as 4097.
int ParseMouseActionKeyword(const wxString& text) { return FindKey(kMouseActions, text, 4097); }

wxString GetCutPlaneDisplayKeyword(int mode) {
  return KeyOf(kCutPlaneDisplays, mode, &kCutPlaneUndef);
}
int ParseCutPlaneDisplayKeyword(const wxString& text) {
  return FindKey(kCutPlaneDisplays, text, 3);
}

wxString GetQualityKeyword(int quality) { return KeyOf(kQualities, quality, &kQualityUndef); }
int ParseQualityKeyword(const wxString& text) { return FindKey(kQualities, text, 3); }

wxString GetTemplate3DPositionKeyword(int corner) {
  return KeyOf(kCorners, corner, &kCornerUndef);
}
int ParseTemplate3DPositionKeyword(const wxString& text) { return FindKey(kCorners, text, 4); }

wxString GetMeasureKindKeyword(int kind) {
  return KeyOf(kMeasureKinds, kind, &kMeasureKindUndef);
}
// The fallback is 5 and not 0, because 0 is a real kind, "Angle".
int ParseMeasureKindKeyword(const wxString& text) { return FindKey(kMeasureKinds, text, 5); }

}  // namespace ZenaraDental
