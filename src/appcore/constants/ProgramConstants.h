// The program's fixed names, held once: folder and file names, configuration paths and keys,
// XML element and attribute names, text separators and a few colours, grouped by the part of
// the program that owns them. Narrow texts belong to the data layer (8-bit, UTF-8), wide ones
// to the GUI toolkit's strings.
#pragma once

#include <string>

namespace ZenaraDental {
namespace Constants {

struct Rgb {
  unsigned char red, green, blue;
};

// Data layer and DICOM.
namespace Data {
inline constexpr char kValueDelimiter[] = "\\";  // between the values of a multi-valued item
inline constexpr char kLogFieldSeparator[] = "\t";
inline constexpr char kLogLineEnd[] = "\n";
inline constexpr char kEmptyText[] = "";
}  // namespace Data

// Application identity.
namespace Application {
inline constexpr wchar_t kTitle[] = L"Ovisa 3D module";
inline constexpr wchar_t kStartDialogGroup[] = L"/Application";
inline constexpr wchar_t kStartDialogFolderKey[] = L"DirCtrlDefault";
}  // namespace Application

namespace Colours {
inline constexpr Rgb kDarkPanelBackground = {32, 32, 32};
inline constexpr Rgb kNewImplant = {200, 200, 255};
}  // namespace Colours

// Implant library names.
namespace ImplantLibrary {
inline constexpr char kCatalogueExtension[] = "xml";
inline constexpr char kModelFileExtension[] = "impl";
inline constexpr char kArchiveExtension[] = "zip";
inline constexpr char kLibraryFolder[] = "Implant Library";
inline constexpr char kTemplateFolder[] = "Implant Template";
inline constexpr char kHeadPart[] = "Head";
inline constexpr char kBodyPart[] = "Body";
inline constexpr char kPersonalCatalogue[] = "userCatalog.xml";
inline constexpr char kDatabaseFile[] = "implantLibrary.db";
inline constexpr char kUpdateConfiguration[] = ".config";
inline constexpr char kPendingUpdate[] = "updateLibrary.tmp";
inline constexpr char kPendingRemoval[] = "deleteLibrary.tmp";
// The small generic catalogue of the program's data folder that the demo set-up installs, and
// that a rebuilt data base takes in again.
inline constexpr char kStarterCatalogue[] = "implants/GenericStarterCatalogue.xml";
inline constexpr char kDatabaseUser[] = "anonymous";
inline constexpr char kDatabaseVersion[] = "1.0.1";
inline constexpr char kPreviousDatabaseVersion[] = "1.0.0";
inline constexpr char kBeginTransaction[] = "BEGIN;";
inline constexpr char kCommitTransaction[] = "COMMIT;";
inline constexpr wchar_t kCatalogueListSeparator[] = L",";
// The fixed key of the catalogue archives, the database password and the database key. It is
// installation data, not program text: read from the machine-wide setting "Key" of the group
// "Morvantis/Implant Library" (see MachineSettings.h), empty when the installation gives none.
// Never log or show it.
std::string BuiltInKey();
}  // namespace ImplantLibrary

// Labels of the implant filter panel's switch button, translated when first asked for.
namespace ImplantFilter {
const wchar_t* ExtendedFilterLabel();
const wchar_t* ShortFilterLabel();
}  // namespace ImplantFilter

// Rendering presets.
namespace Presets {
inline constexpr const char* kColorSetXmlNames[] = {
    "ColorSet", "ClassColor", "LightParameters", "Opacity", "Gradient", "Value", "name",
    "version", "Name", "Version", "Id", "Ambient", "Specular", "Diffu", "SuperSpecular", "H",
    "S", "V", "A", "Model", "ClassesLimits", "min", "max"};
inline constexpr char kColorSetVersion[] = "1.0";
inline constexpr char kModelVersion[] = "2.0";
inline constexpr char kClassLimitsVersion[] = "1.0";
inline constexpr char kRenderingParametersVersion[] = "3.0";
inline constexpr char kEncoding[] = "UTF-8";
inline constexpr const char* kRenderingGroupElements[] = {
    "RenderingParameters", "Directories", "Filters", "ManufacturerAkas", "Manufacturers",
    "ColorSets", "Associations", "Defaults"};
inline constexpr const char* kRenderingItemElements[] = {
    "Directory", "Filter", "ManufacturerAka", "Manufacturer", "ColorSet", "Association",
    "Default"};
inline constexpr const char* kRenderingAttributes[] = {
    "key", "name", "filename", "value", "idManufacturer", "issystem", "label", "keyColorSet",
    "default", "favorite", "keyManufacturer", "version"};
inline constexpr char kManufacturersFolder[] = "Manufacturers";
inline constexpr char kPalettesFolder[] = "Palettes";
inline constexpr char kManufacturersFolderSlash[] = "Manufacturers/";
inline constexpr char kPalettesFolderSlash[] = "Palettes/";
inline constexpr char kAllFiles[] = "*.*";
inline constexpr char kTrue[] = "1";
inline constexpr char kFalse[] = "0";
inline constexpr char kEmptyDefault[] = "";
inline constexpr char kDefaultConstructorFile[] = "constructor_default.xml";
inline constexpr char kDefaultColorSetFile[] = "ColorSet_default.xml";
inline constexpr char kUserColorSetPrefix[] = "user_colorset_";
inline constexpr char kUserColorSetExtension[] = "xml";
}  // namespace Presets

// Option names of the ray-casting extension, in order.
namespace VolumeRendering {
inline constexpr const char* kRayCastOptions[] = {"Global", "ComputeRayInfo",
                                                  "FixedPointIncrement", "CheckMinMaxVolumeFlag",
                                                  "ShiftVectorDown", "DataAccess"};
}

// Parameters.
namespace Parameters {
inline constexpr wchar_t kTrueText[] = L"true";
inline constexpr wchar_t kFalseText[] = L"false";
inline constexpr wchar_t kLabelSeparator[] = L" : ";
inline constexpr wchar_t kLineEnd[] = L"\n";
inline constexpr wchar_t kParameterSetElement[] = L"Parameters";
inline constexpr wchar_t kImplantDimensionsElement[] = L"Dimensions";
inline constexpr wchar_t kPointElement[] = L"Point";
inline constexpr wchar_t kGaussFilterGroup[] = L"/3DFilter/Gauss";
}  // namespace Parameters

// Screen-shot list document.
namespace ScreenShots {
inline constexpr wchar_t kListElement[] = L"ScreenShots";
inline constexpr wchar_t kEntryElement[] = L"ScreenShot";
inline constexpr wchar_t kDicomFileAttribute[] = L"dcmfile";
inline constexpr wchar_t kOverlayFileAttribute[] = L"overlayfile";
}  // namespace ScreenShots

namespace Reformat {
inline constexpr wchar_t kVolumePrefix[] = L"VOL_";
}

// Printing.
namespace Printing {
inline constexpr const wchar_t* kTextKeys[] = {
    L"print_patient_name",      L"print_ref_phy_name",      L"print_perf_phy_name",
    L"print_img_creation_date", L"print_img_creation_time", L"print_soft_version",
    L"print_exposure_dose",     L"print_exposure_current",  L"print_exposure_duration",
    L"print_exposure_strength", L"print_image_scale",       L"print_image_properties"};
inline constexpr const char* kTemplateNames[] = {
    "print_template_one_slot", "print_template_two_slots", "print_template_three_slots",
    "print_template_four_slots"};
inline constexpr wchar_t kPlaceholderDelimiter[] = L"@";
}  // namespace Printing

}  // namespace Constants
}  // namespace ZenaraDental
