// Views captured and exported as DICOM screenshots: the images of one view kind (or of every
// view) of a canvas are grouped by view kind, each group written as one DICOM file with its
// overlay side-car file beside it. A view's snapshot button goes through here and the pair
// joins the snapshot register.
#pragma once

#include <map>
#include <string>
#include <utility>

class CVisuImageContainerList;
class VoruzoCanvas3D;

namespace VoruzoCore {

// Written DICOM file -> its side-car file; a DICOM path already there keeps its first entry.
using ScreenshotFileMap = std::map<std::string, std::string>;

class PrintHelper {
 public:
  static PrintHelper* GetInstance();
  virtual ~PrintHelper() = default;

  // The DICOM image type and plane of a view kind's screenshots.
  static void GetDicomImageKind(int viewKind, int& imageType, int& plane);
  // The folder "<folder of path>/<name of path up to its first '_'>/", made when missing (one
  // level).
  static std::string MakeScreenshotFolder(const std::string& path);
  // The first DICOM file of a volume's path: the path itself for a file, the first DICOM file
  // (by name) of a series folder; empty when there is none.
  static std::string SourceDicomFile(const std::string& volumePath);

  // When the user's export settings ask for it, the file is copied (overwriting) into the
  // export folder under its own name; whether a copy was made.
  static bool CopyToExportDirectory(const std::string& file);

  // One view kind of the canvas exported into the output folder; true when exactly one DICOM
  // file (with its side-car) was written, which then joins the snapshot register unannounced.
  bool PrintAnImage(int viewKind, const std::string& sourceFile, const std::string& outputFolder,
                    VoruzoCanvas3D* canvas, const double volumeMatrix[16], double dose,
                    ScreenshotFileMap& results);
  // The images grouped by the view kind of their pipeline type, in list order, each group
  // exported; `wantedKind` (0: none) marks the other kinds' files.
  ScreenshotFileMap Parse(CVisuImageContainerList& images, const std::string& sourceFile,
                          const std::string& outputFolder, VoruzoCanvas3D* canvas,
                          const double volumeMatrix[16], double dose, int wantedKind);
};

}  // namespace VoruzoCore
