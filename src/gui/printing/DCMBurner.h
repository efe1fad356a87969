// The patient disc: a CD or DVD that carries a DICOM volume with a copy of this program, so that
// the disc starts the program on the volume. This class collects what the program needs to run
// from the disc, writes the disc tool's command file (the copy plan and the auto-run entry) and
// hands out the tool's argument vectors; the disc tool builds the image with xorriso and burns it.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace VoruzoCore {

// One entry of the copy plan: a file or folder of this machine and where it goes on the disc
// (from the disc's root, with '/').
struct DiscCopyPath {
  std::string source;
  std::string destination;
};

// A burn ready to run: the disc tool's argument vector, and the temporary folder holding its
// command file, the launcher and the data folder's directory, removed when the burn is dropped.
class DiscBurn {
 public:
  DiscBurn(std::vector<std::string> arguments, std::string temporaryFolder, std::string image);
  ~DiscBurn();
  DiscBurn(const DiscBurn&) = delete;
  DiscBurn& operator=(const DiscBurn&) = delete;

  const std::vector<std::string>& GetArguments() const { return m_arguments; }
  const std::string& GetTemporaryFolder() const { return m_temporaryFolder; }
  // The image file the tool makes when no drive is configured; empty when it burns a drive.
  const std::string& GetImage() const { return m_image; }

 private:
  std::vector<std::string> m_arguments;
  std::string m_temporaryFolder;
  std::string m_image;
};

class DCMBurner {
 public:
  static DCMBurner* GetInstance();
  static void DeleteInstance();
  virtual ~DCMBurner();

  // Fills every source of the copy plan from the running process: the program, the libraries
  // it has loaded, its catalogues and data; once at start-up, with the folder of the rendering
  // configuration the program loaded.
  void Initialize(const std::string& renderingFolder);
  // The same from a given program and memory-map text (a program started elsewhere).
  void Initialize(const std::string& renderingFolder, const std::string& program, const std::string& mapsText);

  // Whether the disc tool and xorriso are both found; looked up anew at every call.
  bool IsInstalled() const;
  // The tool's availability query; empty when the tool is not installed.
  std::vector<std::string> GetQueryCommand() const;
  // The burn of a DICOM volume (a file or a series folder); null on any failure, logged.
  std::unique_ptr<DiscBurn> GetBurnCommand(const std::string& volume) const;

  // The disc tool: the machine configuration's "Target" of "Pelvoreta", else the tool beside
  // the program.
  std::string GetBurnerTool() const;
  // The drive the machine configuration names ("Drive" of "Pelvoreta"); empty for an image.
  std::string GetDrive() const;
  const std::string& GetProgram() const { return m_program; }
  // The loaded libraries that a base Debian system lacks, with the name each goes by.
  const std::vector<std::string>& GetLibraries() const { return m_libraries; }
  const std::string& GetRenderingFolder() const { return m_renderingFolder; }
  const std::string& GetLanguagesFolder() const { return m_languagesFolder; }
  const std::string& GetDataFolder() const { return m_dataFolder; }

  // The copy plan for a prepared data folder and launcher (everything but the data and the
  // launcher comes from Initialize).
  std::vector<DiscCopyPath> CopyPlan(const std::string& launcher, const std::string& dataFolder) const;
  // The command file: the plan and the auto-run entry (the launcher on the disc and its one
  // argument); false when it cannot be written.
  static bool WriteCommandFile(const std::string& commandFile, const std::vector<DiscCopyPath>& plan,
                               const std::string& executable, const std::string& argument);

  static constexpr const char* kProgramDestination = "/Ovisa 3D Module/";
  static constexpr const char* kDataDestination = "/Data/";
  static constexpr const char* kToolName = "morvantis-disc";
  // The folder the base-system package lists are read from (tests point it elsewhere).
  static std::string s_dpkgFolder;

 private:
  DCMBurner() = default;

  std::string m_program;
  std::vector<std::string> m_libraries;
  std::string m_renderingFolder;
  std::string m_languagesFolder;
  std::string m_dataFolder;
};

}  // namespace VoruzoCore
