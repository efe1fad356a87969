// Views captured and exported as DICOM screenshots: the images of one view kind (or of every
// view) of a canvas are grouped by view kind, each group written as one DICOM file with its
// overlay side-car file beside it. A view's snapshot button goes through here and the pair
// joins the snapshot register. Printing the layout hands the files, a print template and the
// snapshot register to the external film composer through an XML command file; the composer's
// location comes from the machine configuration (group "Tavimorandex": "InstallDir", "Target",
// "TemplateDir").
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

class CVisuImageContainerList;
class VoruzoCanvas3D;

namespace VoruzoCore {

// Written DICOM file -> its side-car file; a DICOM path already there keeps its first entry.
using ScreenshotFileMap = std::map<std::string, std::string>;

class PrintHelper {
 public:
  static PrintHelper* GetInstance();
  virtual ~PrintHelper() = default;

  // Whether the film composer was found (decided at start-up).
  bool IsAvailable() const { return m_available; }
  // Looks for the composer again: the configuration's "InstallDir" with its name replaced by
  // "Target", an executable file. Run once when the instance is made.
  void LocateComposer();
  const std::string& GetComposerPath() const { return m_composer; }
  // The composer's template folder (with its separator); empty when not configured.
  static std::string GetTemplateDir();
  // Appends every readable file directly in the template folder; true when the folder was
  // readable and the list is not empty.
  static bool ListTemplates(std::vector<std::string>& files);
  // The file printing hands over for a template name: "<name>.rpt" in the template folder, else
  // "<name>.xml"; empty when neither is a readable file.
  static std::string FindTemplateFile(const std::string& name);
  // The template names (no folder, no extension) that FindTemplateFile finds, sorted, each once.
  static std::vector<std::string> ListTemplateNames();
  // The composer's command file: the template, the screenshots and the snapshot register.
  static bool WriteCommandFile(const std::string& commandFile, const std::string& templatePath,
                               const ScreenshotFileMap& results);

  // The DICOM image type and plane of a view kind's screenshots.
  static void GetDicomImageKind(int viewKind, int& imageType, int& plane);
  // The DICOM file a volume's path takes its patient, study and device from: the path itself for
  // a file, the series' reference file (the one a load starts from) of a series folder or of a
  // DICOMDIR; empty when there is none.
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
  // The views of the canvas (`sliced`: the slice series of each 2D view) exported and handed to
  // the composer with the template; false when the composer is missing, nothing was exported,
  // there is no template or the composer could not be started. The files exported are in
  // `results` even then.
  bool PrintImages(const std::string& sourceFile, const std::string& outputFolder,
                   VoruzoCanvas3D* canvas, const double volumeMatrix[16], double dose,
                   const std::string& templatePath, ScreenshotFileMap& results, bool sliced);
  // The command file written into the temporary folder and the composer started on it without
  // waiting; the file is removed when the composer ends, or at once when it cannot start.
  bool LaunchComposer(const std::string& templatePath, const ScreenshotFileMap& results);
  ScreenshotFileMap CollectImages(const std::string& sourceFile, const std::string& outputFolder,
                                  VoruzoCanvas3D* canvas, const double volumeMatrix[16],
                                  double dose, bool sliced);
  ScreenshotFileMap Parse(CVisuImageContainerList& images, const std::string& sourceFile,
                          const std::string& outputFolder, VoruzoCanvas3D* canvas,
                          const double volumeMatrix[16], double dose, int wantedKind);

 private:
  PrintHelper() { LocateComposer(); }

  std::string m_composer;
  bool m_available = false;
};

}  // namespace VoruzoCore
