/*
 * Turns a canvas's captured images into a print job and prints it. The constructor calls Build,
 * which captures the images, has BuildPageImages sort them into groups and then FillValues make
 * the page texts. Each image passes through PlaceImage, which brings 16-bit grey samples to 8
 * bits, frames the picture together with its overlay and assigns it a slot. The groups hold plain
 * pointers into the job's own bitmap list, so they are valid only as long as the job. One length
 * unit is read at the start and handed down, so the texts of a job agree.
 */
#include "gui/printing/PrintJob.h"

#include <algorithm>
#include <cstring>

#include <tinyxml.h>
#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/datetime.h>
#include <wx/intl.h>
#include <wx/log.h>

#include "appcore/medical/MedicalObject.h"
#include "appcore/params/VoruzoParamPrint.h"
#include "appcore/params/VoruzoParamUnits.h"
#include "appcore/text/Units.h"
#include "common/XmlText.h"
#include "gui/printing/PrintingHelper.h"
#include "gui/views/Canvas3D.h"
#include "gui/views/ViewKinds.h"
#include "image/ZDBuffer.h"
#include "image/gui/ZDImageToWx.h"
#include "visu/annotations/AnnotationXml.h"
#include "visu/context/LayoutImages.h"
#include "visu/pipelines/OverlayExport.h"

namespace VoruzoCore {

namespace {

wxString FromUtf8(const std::string& text) { return wxString::FromUTF8(text.c_str()); }

// A kind missing from the table counts as 0 and is not inserted. A missing row or column count
// therefore gives a group without slots, and PlaceImage then finds no slot for its images.
int CountOf(const std::map<int, int>& table, int kind) {
  const auto found = table.find(kind);
  return found == table.end() ? 0 : found->second;
}

int CurrentUnit() {
  ZenaraDental::VoruzoParamUnits units;
  units.Load(wxString());
  return units.GetUnit();
}

// The 2D views hand over their slices' own samples (the DICOM export wants them): on paper they
// show as the views show them, through the views' grey table (its window on the stored samples
// and its black and white). Colour and 8-bit pictures are already as shown.
std::unique_ptr<ZDImage> Windowed(const CVisuImageContainer& record) {
  const ZDImage& in = *record.image;
  const double low = record.lutRange[0], high = record.lutRange[1];
  // Null tells PlaceImage to convert the record's own image instead. Writing the test as !(high >
  // low) also turns away an empty range and NaN, which would spoil the division in the factor
  // below.
  if (in.components != 1 || in.GetStorageBytes() != 2 || !(high > low)) return nullptr;
  auto out = std::make_unique<ZDImage>();
  if (!out->AllocateImage(in.width, in.height, 1, 8, 1)) return nullptr;
  // The grey range holds fractions of full brightness. With a window of 0 to 1000 and greys 0 to 1
  // the factor is 0.255, so a sample of 500 gives 127.5 and is stored as 128. With greys 1 to 0
  // the factor turns negative and the picture is inverted.
  const double black = 255.0 * record.greyRange[0];
  const double factor = 255.0 * (record.greyRange[1] - record.greyRange[0]) / (high - low);
  for (int y = 0; y < in.height; ++y) {
    const uint8_t* row = in.planes[0] + in.RowOffset(y);
    uint8_t* target = out->planes[0] + out->RowOffset(y);
    for (int x = 0; x < in.width; ++x) {
      // The row is addressed in bytes; copying the two bytes avoids reading a 16-bit value through
      // a pointer that may not be aligned for it.
      uint16_t stored = 0;
      std::memcpy(&stored, row + 2 * x, 2);
      // The same bits mean different values: 0xFFFF is 65535 in an unsigned image and -1 in a
      // signed one.
      const double value = in.isUnsigned ? stored : static_cast<int16_t>(stored);
      const double grey = black + (std::clamp(value, low, high) - low) * factor;
      // Adding 0.5 makes the cast round to nearest, and the clamp keeps it within a byte even if
      // the grey range leaves 0 to 1.
      target[x] = static_cast<uint8_t>(std::clamp(grey + 0.5, 0.0, 255.0));
    }
  }
  return out;
}

// The points of the printed overlays per image pixel: outlines and curves keep the views'
// precision (a sixty-fourth of a pixel) on a page where one pixel of a slice may be millimetres
// wide, instead of following the slice's pixels in steps.
constexpr int kPrintOverlayScale = 64;

// x / k rounded towards minus infinity.
int FloorDiv(int x, int k) { return x >= 0 ? x / k : -((-x + k - 1) / k); }

// The box of the overlay's own drawings (graphic objects and marks, not the scale of layer 0)
// placed in the image's pixels (the overlay having `scale` points a pixel); false when it has
// none.
bool DrawingsBox(const std::string& xml, int scale, int box[4]) {
  TiXmlDocument document;
  ZenaraDental::ParseXmlText(document, xml, TIXML_ENCODING_UTF8);
  // Text that does not parse, or has no Layers element, leaves this null; the loop is then skipped
  // and the result is false.
  const TiXmlElement* all = document.Error() ? nullptr : document.FirstChildElement("Layers");
  bool found = false;
  for (const TiXmlElement* layer = all ? all->FirstChildElement("Layer") : nullptr; layer;
       layer = layer->NextSiblingElement("Layer")) {
    const char* id = layer->Attribute("id");
    if (!id || std::string(id) == "0") continue;
    const TiXmlElement* objects = layer->FirstChildElement("GraphicObjects");
    for (const TiXmlElement* object = objects ? objects->FirstChildElement("GraphicObject") : nullptr;
         object; object = object->NextSiblingElement("GraphicObject")) {
      const char* unit = object->Attribute("unit");
      // Objects in display units are left out, since dividing by the overlay scale only suits
      // points that follow the image.
      if (unit && ParseUnit(unit) == kAnnotationDisplay) continue;
      for (const TiXmlElement* point = object->FirstChildElement("Point"); point;
           point = point->NextSiblingElement("Point")) {
        int x = 0, y = 0;
        if (point->QueryIntAttribute("x", &x) != TIXML_SUCCESS ||
            point->QueryIntAttribute("y", &y) != TIXML_SUCCESS)
          continue;
        // Rounding down matters left of and above the image: at 64 points a pixel, x = -1 becomes
        // pixel -1. Plain division would give 0 and the point would pass as lying inside.
        x = FloorDiv(x, scale);
        y = FloorDiv(y, scale);
        // The first point sets all four sides; starting from zeros would stretch the box to the
        // image's corner.
        if (!found) {
          box[0] = box[2] = x;
          box[1] = box[3] = y;
          found = true;
        }
        box[0] = std::min(box[0], x);
        box[1] = std::min(box[1], y);
        box[2] = std::max(box[2], x);
        box[3] = std::max(box[3], y);
      }
    }
  }
  return found;
}

// The picture of a slice as its view framed it: a narrow band of the black the view shows
// around the slice (so that the head keeps its distance from the picture's edges and the
// letters at the edges stay off it), and as much of that black as holds the drawings made over
// it, with room for their labels, so that a measure prints whole; never more than the view
// showed. The overlay moves with the slice.
void FrameAsShown(const CVisuImageContainer& record, wxBitmap& bitmap, std::string& overlay) {
  const int w = bitmap.GetWidth(), h = bitmap.GetHeight();
  const int scale = std::max(record.overlayScale, 1);
  // Left, top, right and bottom of the page picture in image pixels. It starts as the image
  // itself, and every step below can only move a side outwards, so the slice is never cropped.
  int grown[4] = {0, 0, w, h};
  int box[4] = {0, 0, 0, 0};
  // Right and bottom are exclusive, the last pixel column being w - 1, hence >= there.
  if (!overlay.empty() && DrawingsBox(overlay, scale, box) &&
      (box[0] < 0 || box[1] < 0 || box[2] >= w || box[3] >= h)) {
    // Once a drawing leaves the image, room is added on every side that needs it. For a 480 pixel
    // image the room is 40: a box starting at -10 moves the left side to -50, and one starting at
    // 100 leaves it at 0.
    const int room = std::max(w, h) / 12;
    grown[0] = std::min(0, box[0] - room);
    grown[1] = std::min(0, box[1] - room);
    grown[2] = std::max(w, box[2] + room);
    grown[3] = std::max(h, box[3] + room);
  }
  const int* seen = record.visibleRegion;
  // An empty visible region adds no band and sets no limit, so the growth for the drawings stands
  // as it is.
  if (seen[2] > seen[0] && seen[3] > seen[1]) {
    const int band = std::max(w, h) / 24;
    // The inner min asks for at least the band, the max stops at what the view showed, the outer
    // min keeps the whole slice. With a band of 20, a left side of -50 and a view starting at -30
    // the result is -30; a view zoomed in to start at 15 gives 0.
    grown[0] = std::min(0, std::max(std::min(grown[0], -band), seen[0]));
    grown[1] = std::min(0, std::max(std::min(grown[1], -band), seen[1]));
    grown[2] = std::max(w, std::min(std::max(grown[2], w + band), seen[2]));
    grown[3] = std::max(h, std::min(std::max(grown[3], h + band), seen[3]));
  }
  if (grown[0] == 0 && grown[1] == 0 && grown[2] == w && grown[3] == h) return;
  // The true argument clears the new picture to zero, which is what makes the added border black.
  wxImage picture(grown[2] - grown[0], grown[3] - grown[1], true);
  if (!picture.IsOk()) return;
  picture.Paste(bitmap.ConvertToImage(), -grown[0], -grown[1]);
  wxBitmap framed(picture);
  if (!framed.IsOk()) return;
  // The shift is in overlay points: 30 pixels added on the left at 64 points a pixel move the
  // drawings by 1920.
  const int offset[2] = {-grown[0] * scale, -grown[1] * scale};
  // The bitmap is replaced only after the overlay has moved; if that fails, the unframed picture
  // stays, so it is not shifted away from its drawings.
  if (!overlay.empty() && !OffsetOverlayXml(overlay, offset)) return;
  bitmap = framed;
}

}  // namespace

const wxBitmap* PageImageGroup::LastBitmap() const {
  for (auto it = bitmaps.rbegin(); it != bitmaps.rend(); ++it)
    if (*it && (*it)->IsOk()) return *it;
  return nullptr;
}

PrintJob::PrintJob(wxWindow* parent, const ZenaraDental::VoruzoParamPrint& request,
                   VoruzoCanvas3D* canvas, double voxelSize1, double voxelSize2,
                   double voxelSize3, const wxString& printTemplate) {
  // The printout works on a plain pointer to the job. Declared first, the job is destroyed after
  // the printout.
  const std::unique_ptr<PrintJobData> job =
      Build(request, canvas, voxelSize1, voxelSize2, voxelSize3);
  PrintingHelper printout(_("images"));
  printout.SetPageTemplate(printTemplate);
  printout.Print(parent, job.get());
}

void PrintJob::SetAcquisitionTexts(const VoruzoMedicalObject& object,
                                   ZenaraDental::VoruzoParamPrint& request) {
  // Zero and negative values give an empty text, which AddDoseAndExposure and AddDose test for.
  auto text = [](double value) {
    return value > 0 ? std::string(wxString::FromCDouble(value, 2).utf8_str()) : std::string();
  };
  request.m_tubeVoltage = text(object.GetKvp());
  // Only the texts are scaled: a stored current of 8000 reads "8.00", and a dose of 0.5 reads
  // "50.00" below. m_dose keeps the object's own number.
  request.m_tubeCurrent = text(object.GetTubeCurrent() / 1000.0);
  request.m_exposureTime = text(object.GetExposureTime() / 1000.0);
  request.m_doseText = text(object.GetDose() * 100.0);
  request.m_dose = object.GetDose();
}

std::unique_ptr<PrintJobData> PrintJob::Build(const ZenaraDental::VoruzoParamPrint& request,
                                              VoruzoCanvas3D* canvas, double voxelSize1,
                                              double voxelSize2, double voxelSize3) {
  auto job = std::make_unique<PrintJobData>();
  std::vector<wxString> lines;
  const int unit = CurrentUnit();
  CVisuImageContainerList images;
  PrintLayoutSettings settings;
  if (canvas && canvas->GetLayoutImagesWithSettings(images, settings.rows, settings.columns,
                                                    settings.spacings, settings.slabs,
                                                    kPrintOverlayScale))
    BuildPageImages(images, settings, unit, *job, lines, voxelSize1, voxelSize2, voxelSize3);
  // This has to follow BuildPageImages, because it counts the groups for the template name and
  // joins the thickness lines. Without a canvas or images it still runs, giving a job with texts
  // and no groups.
  FillValues(request, lines, unit, *job);
  return job;
}

void PrintJob::BuildPageImages(const CVisuImageContainerList& images,
                               const PrintLayoutSettings& settings, int unit, PrintJobData& job,
                               std::vector<wxString>& lines, double voxelSize1,
                               double voxelSize2, double voxelSize3) {
  PageImageGroup* current = nullptr;
  int currentKind = 0;
  for (const CVisuImageContainer& record : images) {
    const int kind = GetPipelineViewKind(record.pipelineType);
    // A group opens whenever the kind changes, so the list must keep a kind's images together:
    // kinds A, A, B, A would give three groups and repeat the thickness line of a 2D kind A.
    if (kind != currentKind) {
      auto group = std::make_unique<PageImageGroup>();
      group->viewKind = kind;
      group->rows = CountOf(settings.rows, kind);
      group->columns = CountOf(settings.columns, kind);
      const int slots = std::max(0, group->rows * group->columns);
      group->bitmaps.assign(slots, nullptr);
      group->captions.assign(slots, wxString());
      group->letters.assign(slots, {});
      group->spacingX = record.pixelSpacingX;
      group->spacingY = record.pixelSpacingY;
      group->overlayScale = std::max(record.overlayScale, 1);
      // The pointer is taken before the group moves into the job; the group itself stays where it
      // is on the heap, even when the vector grows.
      current = group.get();
      currentKind = kind;
      job.groups.push_back(std::move(group));
      AddThicknessLine(lines, unit, kind, CountOf(settings.slabs, kind),
                       CountOf(settings.spacings, kind), voxelSize1, voxelSize2, voxelSize3, slots);
    }
    // Images of no view kind before the first group have nowhere to go.
    if (current) PlaceImage(record, *current, job.bitmaps);
  }
}

void PrintJob::FillValues(const ZenaraDental::VoruzoParamPrint& request,
                          const std::vector<wxString>& lines, int unit, PrintJobData& job) {
  AddPatientName(request, job.values);
  AddStudyDateTime(request, job.values);
  AddDoseAndExposure(request, job.values);
  AddDose(request, job.values);
  AddImageScale(unit, job.values);
  AddImageProperties(lines, job.values);
  AddSoftwareVersion(job.values);
  job.templateName = GetPrintTemplateName(static_cast<int>(job.groups.size()), request.m_volume);
}

void PrintJob::AddThicknessLine(std::vector<wxString>& lines, int unit, int viewKind,
                                int slabCount, int spacingCount, double voxelSize1,
                                double voxelSize2, double voxelSize3, int slotCount) {
  // The 3D kinds form a bit mask; a view in it gets no line, having no slab to describe.
  if (viewKind & ViewKinds3D) return;
  // The voxel size across the slices depends on the view: the third for axial, the second for
  // sagittal, the first for the other 2D kinds. An axial slab of 5 voxels of 0.2 mm is 1 mm thick.
  double voxel = voxelSize1;
  if (viewKind == kViewKindAxial) voxel = voxelSize3;
  else if (viewKind == kViewKindSagittal) voxel = voxelSize2;
  const auto length = [unit](double millimetres) {
    return ZenaraDental::FormatLength(unit, ZenaraDental::MillimetresToUnit(unit, millimetres));
  };
  wxString line = FromUtf8(GetViewKindKeyword(viewKind)) + ": " + _("thickness") + " = " +
                  length(voxel * slabCount);
  // Spacing is given only when the grid has more than one slot, as a single slice has no
  // neighbour.
  if (slotCount > 1) line += " " + _("spacing") + " = " + length(voxel * spacingCount);
  lines.push_back(line);
}

void PrintJob::PlaceImage(const CVisuImageContainer& record, PageImageGroup& group,
                          std::vector<std::unique_ptr<wxBitmap>>& bitmaps) {
  if (!record.image) return;
  auto bitmap = std::make_unique<wxBitmap>();
  const std::unique_ptr<ZDImage> windowed = Windowed(record);
  if (!ConvertBufferToBitmap(*bitmap, windowed ? *windowed : *record.image) || !bitmap->IsOk())
    return;
  // The record is constant, so the framing shifts a copy of its overlay.
  std::string overlay = record.overlayXml;
  FrameAsShown(record, *bitmap, overlay);
  const wxBitmap* placed = bitmap.get();
  // The job takes the bitmap before the slot is checked, so an image without a valid slot is still
  // kept in the list, though no group points to it.
  bitmaps.push_back(std::move(bitmap));
  // Offsets count from the middle: with 5 slots the middle is 2 and offsets -2 to 2 fit; with 4
  // slots it is also 2, so only -2 to 1 fit. A later image with the same offset replaces the
  // earlier one in the slot.
  const int slot = group.SlotCount() / 2 + record.slotOffset;
  if (slot < 0 || slot >= group.SlotCount()) {
    wxLogMessage("Invalid index for image");
    return;
  }
  group.bitmaps[slot] = placed;
  group.captions[slot] = FromUtf8(overlay);
  // A group made without letters, or with another number of them, is left alone rather than
  // indexed out of range.
  if (group.letters.size() == group.bitmaps.size())
    for (int place = 0; place < 4; ++place)
      group.letters[slot][place] = FromUtf8(record.orientationLetters[place]);
}

void PrintJob::AddPatientName(const ZenaraDental::VoruzoParamPrint& request,
                              std::map<wxString, wxString>& values) {
  values.emplace("print_patient_name", _("Patient") + ": " + FromUtf8(request.m_patientName));
}

void PrintJob::AddStudyDateTime(const ZenaraDental::VoruzoParamPrint& request,
                                std::map<wxString, wxString>& values) {
  if (request.m_date.empty()) return;
  const wxString text = FromUtf8(request.m_date);
  wxDateTime when;
  wxString::const_iterator end;
  const wxString label = _("Study Date Time") + ": ";
  // The end position is compared only after a successful parse, and it must be the end of the
  // text, so trailing characters send the date to the branch below. The date and time are then
  // written in the locale's own form.
  if (when.ParseFormat(text, "%Y-%m-%d @ %H:%M:%S", &end) && end == text.end()) {
    values.emplace("print_img_creation_date", label + when.Format("%x"));
    values.emplace("print_img_creation_time", when.Format("%X"));
  } else {
    // A date in another form is printed as it stands rather than left out.
    values.emplace("print_img_creation_date", label + text);
  }
}

void PrintJob::AddDoseAndExposure(const ZenaraDental::VoruzoParamPrint& request,
                                  std::map<wxString, wxString>& values) {
  // The three exposure texts are entered together or not at all; the dose has its own test in
  // AddDose.
  if (request.m_tubeVoltage.empty() || request.m_tubeCurrent.empty() ||
      request.m_exposureTime.empty())
    return;
  values.emplace("print_exposure_strength",
                 _("Dose and exposure") + ": " + FromUtf8(request.m_tubeVoltage));
  values.emplace("print_exposure_current", FromUtf8(request.m_tubeCurrent));
  values.emplace("print_exposure_duration", FromUtf8(request.m_exposureTime));
}

void PrintJob::AddDose(const ZenaraDental::VoruzoParamPrint& request,
                       std::map<wxString, wxString>& values) {
  if (!request.m_doseText.empty()) values.emplace("print_exposure_dose", FromUtf8(request.m_doseText));
}

void PrintJob::AddImageScale(int unit, std::map<wxString, wxString>& values) {
  // The key is entered for every unit; one without a scale text keeps the dashes.
  wxString scale = "--";
  if (unit == 0) scale = "10mm";
  else if (unit == 1 || unit == 2) scale = "1in";
  values.emplace("print_image_scale", _("Scale") + ": " + scale);
}

void PrintJob::AddImageProperties(const std::vector<wxString>& lines,
                                  std::map<wxString, wxString>& values) {
  values.emplace("print_image_properties", PrintingHelper::JoinLines(lines));
}

void PrintJob::AddSoftwareVersion(std::map<wxString, wxString>& values) {
  // The version printed is fixed text here and does not follow the build.
  values.emplace("print_soft_version", wxString("Ovisa 3D module") + " v " + "2.4");
}

}  // namespace VoruzoCore
