// Timing program of the internal print job: six axial slices of the demo head (512 x 512) put
// into a 2 x 3 print grid, the page built (bitmaps, header and footer values) and printed into a
// PDF through the printout; the build, the drawing and the PDF conversion are timed apart. Run
// under a virtual display (bitmaps belong to the display):
//   xvfb-run -a -s "-screen 0 1280x1024x24" bench_gui_print [DEMO_HEAD_DIR]
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcxfer.h>
#include <dcmtk/dcmjpeg/djdecode.h>

#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../../tests/gui/PrintToFile.h"
#include "appcore/params/VoruzoParamPrint.h"
#include "gui/printing/PrintJob.h"
#include "gui/printing/PrintingHelper.h"
#include "gui/views/ViewKinds.h"
#include "image/ZDBuffer.h"
#include "visu/context/LayoutImages.h"
#include "../support/BenchOutput.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// The earlier time goes first; the result keeps fractions of a millisecond, and swapped arguments
// would give a negative figure.
double Ms(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// One slice as 8-bit grey in a bone window, with its pixel spacing.
bool ReadSlice(const std::string& file, CVisuImageContainer& record) {
  DcmFileFormat format;
  if (format.loadFile(file.c_str()).bad()) return false;
  // The dataset stays the property of the file object, so the pixel pointer fetched from it below
  // is valid only inside this function; the loop copies the values out.
  DcmDataset* data = format.getDataset();
  // The demo head is stored JPEG-lossless.
  if (data->chooseRepresentation(EXS_LittleEndianExplicit, nullptr).bad()) return false;
  Uint16 rows = 0, columns = 0;
  const Uint16* pixels = nullptr;
  Float64 spacing = 1.0;
  if (data->findAndGetUint16(DCM_Rows, rows).bad() ||
      data->findAndGetUint16(DCM_Columns, columns).bad() ||
      data->findAndGetUint16Array(DCM_PixelData, pixels).bad() || !pixels)
    return false;
  data->findAndGetFloat64(DCM_PixelSpacing, spacing, 0);
  Uint16 signedPixels = 0;
  data->findAndGetUint16(DCM_PixelRepresentation, signedPixels);
  Float64 slope = 1.0, intercept = 0.0;
  data->findAndGetFloat64(DCM_RescaleSlope, slope);
  data->findAndGetFloat64(DCM_RescaleIntercept, intercept);
  // Allocated only after the checks that can return false, so a failed read leaves the record
  // untouched.
  auto* image = new ZDImage();
  image->AllocateImage(columns, rows, 1, 8, 1);
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < columns; ++x) {
      const Uint16 stored = pixels[y * columns + x];
      // The same 16 bits are read by the file's pixel representation: stored 65535 becomes -1 when
      // signed and stays 65535 when not.
      const double value = signedPixels ? static_cast<Sint16>(stored) : stored;
      const double hu = value * slope + intercept;
      // Maps -1000..2000 onto 0..255: 500 gives 1500 / 3000 * 255 = 127.5, cut to 127. The clamp
      // must come before the cast, since converting an out-of-range double to uint8_t is
      // undefined. Source rows lie `columns` apart, while the target row start is asked of the
      // image.
      image->planes[0][image->RowOffset(y) + x] =
          static_cast<uint8_t>(std::clamp((hu + 1000.0) / 3000.0 * 255.0, 0.0, 255.0));
    }
  record.image = image;
  record.pixelSpacingX = record.pixelSpacingY = spacing;
  record.pipelineType = GetViewKindPipeline(kViewKindAxial);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  benchsupport::PrintFiguresAsTheyCome();
  const char* home = std::getenv("HOME");
  const std::string folder =
      argc > 1 ? argv[1] : std::string(home ? home : "") + "/.cache/morvantis/demo/cranium-ct";
  // Set before wxEntryStart, which then uses this application object instead of making its own.
  wxApp::SetInstance(new wxApp());
  // The toolkit gets the program name alone, so the folder argument is not parsed as one of its
  // options.
  int wxArgc = 1;
  char* wxArgv[] = {argv[0], nullptr};
  if (!wxEntryStart(wxArgc, wxArgv)) {
    std::fprintf(stderr, "no display: run under xvfb-run\n");
    return 1;
  }
  wxInitAllImageHandlers();
  DJDecoderRegistration::registerCodecs();
  std::vector<std::string> files;
  std::error_code error;
  // With the error code a missing folder gives an empty listing instead of an exception, and the
  // count check below reports it.
  for (const auto& entry : fs::directory_iterator(folder, error))
    if (entry.path().extension() == ".dcm") files.push_back(entry.path().string());
  // Directory order is unspecified; sorting makes repeated runs time the same slices.
  std::sort(files.begin(), files.end());
  if (files.size() < 6) {
    std::fprintf(stderr, "the demo head is not in %s (scripts/run.sh makes it)\n", folder.c_str());
    return 1;
  }
  CVisuImageContainerList images;
  // Spreads the six picks inside the series: 28 files give a step of 4 and indices 4, 8 to 24. The
  // highest index, 6 * step, stays below the file count.
  const size_t step = files.size() / 7;
  for (int i = 0; i < 6; ++i) {
    CVisuImageContainer record;
    if (!ReadSlice(files[(i + 1) * step], record)) {
      std::fprintf(stderr, "cannot read %s\n", files[(i + 1) * step].c_str());
      return 1;
    }
    // Runs from -3 to 2, a different offset for each of the six images.
    record.slotOffset = i - 3;
    images.push_back(record);
  }
  const std::string pdf = (fs::temp_directory_path() / "bench_gui_print.pdf").string();
  const int runs = 5;
  std::vector<double> build, print;
  for (int run = 0; run < runs; ++run) {
    const Clock::time_point t0 = Clock::now();
    // A new job and new settings in each run, made inside the timed part, so no run starts from a
    // page already built.
    VoruzoCore::PrintJobData job;
    VoruzoCore::PrintLayoutSettings settings;
    settings.rows[kViewKindAxial] = 2;
    settings.columns[kViewKindAxial] = 3;
    std::vector<wxString> lines;
    VoruzoCore::PrintJob::BuildPageImages(images, settings, 0, job, lines, 0.5, 0.5, 0.5);
    ZenaraDental::VoruzoParamPrint request;
    request.m_patientName = "DEMO^HEAD";
    // Must follow BuildPageImages, which is handed the same `lines` while it is still empty.
    VoruzoCore::PrintJob::FillValues(request, lines, 0, job);
    const Clock::time_point t1 = Clock::now();
    VoruzoCore::PrintingHelper printout("images");
    // The printout is given the job's address; the job is declared first and so outlives it.
    printout.SetJob(&job);
    if (zdtest::PrintToPdf(printout, pdf) != 1) {
      std::fprintf(stderr, "printing to %s failed\n", pdf.c_str());
      return 1;
    }
    const Clock::time_point t2 = Clock::now();
    build.push_back(Ms(t0, t1));
    print.push_back(Ms(t1, t2));
  }
  // Each list is sorted by itself, so the two medians may come from different runs and the total
  // printed is their sum, not the median of whole runs. With 5 runs the median is element 2.
  std::sort(build.begin(), build.end());
  std::sort(print.begin(), print.end());
  std::printf("6-image print page of the demo head (median of %d)\n", runs);
  std::printf("  page build (bitmaps, values): %8.1f ms\n", build[runs / 2]);
  std::printf("  drawn and made a PDF:         %8.1f ms\n", print[runs / 2]);
  std::printf("  total:                        %8.1f ms (target under 2000 ms)\n",
              build[runs / 2] + print[runs / 2]);
  // The size has to be read before the file is removed.
  std::printf("  PDF size: %ju bytes\n", static_cast<uintmax_t>(fs::file_size(pdf, error)));
  fs::remove(pdf, error);
  DJDecoderRegistration::cleanup();
  wxEntryCleanup();
  return 0;
}
