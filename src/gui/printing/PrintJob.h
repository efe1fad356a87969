// The views of a canvas printed on the system printer, without the film composer: the layout's
// images sorted into one page group per view kind, each with the print grid of its kind, and the
// texts of the page header and footer (patient, study date, exposure, scale, slab thickness per
// view), handed to the printout, which shows the print dialog and draws the pages.
#pragma once

#include <wx/string.h>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CVisuImageContainer;
class CVisuImageContainerList;
class VoruzoCanvas3D;
class VoruzoMedicalObject;
class wxBitmap;
class wxWindow;
namespace ZenaraDental {
class VoruzoParamPrint;
}

namespace VoruzoCore {

// One run of images of one view kind: one entry per slot of its rows x columns grid.
struct PageImageGroup {
  std::vector<const wxBitmap*> bitmaps;  // null where no image was placed; owned by the job
  std::vector<wxString> captions;        // the placed image's annotation XML
  // The patient directions the placed image's view showed at its left, right, bottom and top.
  std::vector<std::array<wxString, 4>> letters;
  int rows = 0;
  int columns = 0;
  double spacingX = 1.0;  // millimetres per pixel of the group's first image
  double spacingY = 1.0;
  int overlayScale = 1;   // points of the captions per image pixel
  int viewKind = 0;

  int SlotCount() const { return static_cast<int>(bitmaps.size()); }
  // The last slot holding a bitmap; null when none does.
  const wxBitmap* LastBitmap() const;
};

// What the printout prints.
struct PrintJobData {
  std::string templateName;
  std::vector<std::unique_ptr<PageImageGroup>> groups;  // creation order
  std::map<wxString, wxString> values;                  // placeholder key -> value; first wins
  std::vector<std::unique_ptr<wxBitmap>> bitmaps;       // every converted image
};

// The layout's print grid per view kind, as the canvas gives it.
struct PrintLayoutSettings {
  std::map<int, int> rows;       // split n
  std::map<int, int> columns;    // split m
  std::map<int, int> spacings;   // split spacing, in slices
  std::map<int, int> slabs;      // slab thickness, in voxels
};

class PrintJob {
 public:
  // Builds the job from the canvas and the request and prints it through the print dialog,
  // modal on the parent, on the paper the print template's name gives (PrintingHelper).
  PrintJob(wxWindow* parent, const ZenaraDental::VoruzoParamPrint& request, VoruzoCanvas3D* canvas,
           double voxelSize1, double voxelSize2, double voxelSize3,
           const wxString& printTemplate = wxString());

  // The acquisition texts of a print request from the series: tube voltage (kV), current (mA),
  // exposure time (s) and dose (mGy.cm2), two decimals with a '.' whatever the locale. A value
  // the series does not hold (stored as 0) gives an empty text, which the page leaves out.
  static void SetAcquisitionTexts(const VoruzoMedicalObject& object,
                                  ZenaraDental::VoruzoParamPrint& request);

  // The job without printing it (what the constructor prints).
  static std::unique_ptr<PrintJobData> Build(const ZenaraDental::VoruzoParamPrint& request,
                                             VoruzoCanvas3D* canvas, double voxelSize1,
                                             double voxelSize2, double voxelSize3);
  // Groups, annotation lines and bitmaps from images already captured, in the given unit.
  static void BuildPageImages(const CVisuImageContainerList& images,
                              const PrintLayoutSettings& settings, int unit, PrintJobData& job,
                              std::vector<wxString>& lines, double voxelSize1, double voxelSize2,
                              double voxelSize3);
  // The fields of the request and the lines as placeholder values (every key of the header and
  // footer that has a value), in the given unit; the template by the number of groups.
  static void FillValues(const ZenaraDental::VoruzoParamPrint& request,
                         const std::vector<wxString>& lines, int unit, PrintJobData& job);

  static void AddThicknessLine(std::vector<wxString>& lines, int unit, int viewKind, int slabCount,
                               int spacingCount, double voxelSize1, double voxelSize2,
                               double voxelSize3, int slotCount);
  // The image converted and put into its slot (the middle slot plus the record's offset).
  static void PlaceImage(const CVisuImageContainer& record, PageImageGroup& group,
                         std::vector<std::unique_ptr<wxBitmap>>& bitmaps);

  static void AddPatientName(const ZenaraDental::VoruzoParamPrint& request,
                             std::map<wxString, wxString>& values);
  static void AddStudyDateTime(const ZenaraDental::VoruzoParamPrint& request,
                               std::map<wxString, wxString>& values);
  static void AddDoseAndExposure(const ZenaraDental::VoruzoParamPrint& request,
                                 std::map<wxString, wxString>& values);
  static void AddDose(const ZenaraDental::VoruzoParamPrint& request,
                      std::map<wxString, wxString>& values);
  static void AddImageScale(int unit, std::map<wxString, wxString>& values);
  static void AddImageProperties(const std::vector<wxString>& lines,
                                 std::map<wxString, wxString>& values);
  static void AddSoftwareVersion(std::map<wxString, wxString>& values);
};

}  // namespace VoruzoCore
