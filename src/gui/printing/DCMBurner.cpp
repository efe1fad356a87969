#include "gui/printing/DCMBurner.h"

#include <wx/datetime.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/sstream.h>
#include <wx/xml/xml.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "appcore/config/MachineSettings.h"
#include "appcore/medical/context/ContextIO.h"
#include "common/ProgramPaths.h"
#include "common/WxXmlText.h"
#include "dataaccess/vendor/DcmAccess.h"
#include "gui/printing/LoadedLibraries.h"
#include "gui/printing/OutputFolder.h"
#include "gui/shell/VolumeFiles.h"

namespace fs = std::filesystem;
namespace DcmAcc = ZenaraDental::DataModule::DataAdapterModule::DicomCodecModule::DcmAcc;

namespace VoruzoCore {

std::string DCMBurner::s_dpkgFolder = "/var/lib/dpkg";

namespace {

DCMBurner*& Instance() {
  static DCMBurner* instance = nullptr;
  return instance;
}

bool IsFolder(const std::string& path) {
  std::error_code error;
  return !path.empty() && fs::is_directory(path, error);
}

bool Exists(const std::string& path) {
  std::error_code error;
  return !path.empty() && fs::exists(path, error);
}

bool IsExecutableFile(const std::string& path) {
  std::error_code error;
  return !path.empty() && fs::is_regular_file(path, error) && ::access(path.c_str(), X_OK) == 0;
}

// An executable found through PATH, as the disc tool will find it.
bool FoundInPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path ? path : "/usr/bin:/bin");
  for (std::string folder; std::getline(folders, folder, ':');)
    if (!folder.empty() && IsExecutableFile(folder + "/" + name)) return true;
  return false;
}

std::string Canonical(const std::string& path) {
  std::error_code error;
  const fs::path resolved = fs::canonical(path, error);
  return error ? path : resolved.string();
}

std::string FileName(const std::string& path) { return fs::path(path).filename().string(); }

std::string MachineBurnerSetting(const char* key) {
  wxString value;
  if (!ZenaraDental::ReadMachineSetting("Pelvoreta", key, &value)) return {};
  return std::string(value.Trim().Trim(false).utf8_str());
}

// Text between single quotes for the POSIX shell: nothing inside is interpreted.
std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

bool WriteExecutable(const std::string& path, const std::string& text) {
  return ZenaraDental::ReplaceFileContent(path, text) && ::chmod(path.c_str(), 0755) == 0;
}

// The Transfer Syntax UID of a file's meta header (always explicit VR little endian after the
// preamble); "" when the file has none.
std::string MetaTransferSyntax(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  char preamble[132];
  if (!in.read(preamble, sizeof preamble) || std::memcmp(preamble + 128, "DICM", 4) != 0) return {};
  for (int element = 0; element < 64; ++element) {
    unsigned char head[8];
    if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return {};
    if ((head[0] | head[1] << 8) != 0x0002) return {};
    const std::string vr(reinterpret_cast<const char*>(head + 4), 2);
    uint32_t length = head[6] | head[7] << 8;
    if (vr == "OB" || vr == "OW" || vr == "OF" || vr == "SQ" || vr == "UT" || vr == "UN") {
      unsigned char wide[4];
      if (!in.read(reinterpret_cast<char*>(wide), sizeof wide)) return {};
      length = wide[0] | wide[1] << 8 | wide[2] << 16 | static_cast<uint32_t>(wide[3]) << 24;
    }
    if (length > 65536) return {};
    std::string value(length, '\0');
    if (!in.read(value.data(), length)) return {};
    if ((head[2] | head[3] << 8) == 0x0010) {
      while (!value.empty() && (value.back() == '\0' || value.back() == ' ')) value.pop_back();
      return value;
    }
  }
  return {};
}

// The directory profile whose transfer syntaxes hold every one of the files': the CD's for
// uncompressed files, the DVD's when JPEG ones are among them; null when neither fits.
const char* DirectoryProfile(const std::set<std::string>& syntaxes) {
  static const char* const kExplicitLittle = "1.2.840.10008.1.2.1";
  static const std::set<std::string> kDvd = {kExplicitLittle, "1.2.840.10008.1.2.4.50",
                                             "1.2.840.10008.1.2.4.51", "1.2.840.10008.1.2.4.57",
                                             "1.2.840.10008.1.2.4.70"};
  if (syntaxes.size() == 1 && *syntaxes.begin() == kExplicitLittle) return "STD-GEN-CD";
  for (const std::string& syntax : syntaxes)
    if (kDvd.count(syntax) == 0) return nullptr;
  return "STD-GEN-DVD-RAM";
}

bool EqualsNoCase(const std::string& a, const char* b) {
  return a.size() == std::strlen(b) &&
         std::equal(a.begin(), a.end(), b, [](char x, char y) { return std::toupper(x) == std::toupper(y); });
}

// The disc's data folder: the volume's folder seen through links, every DICOM file under a name
// a DICOMDIR may reference ("IM000001", ISO 9660 level 1), the other files and folders under
// their own names, the volume's analyses from where the program keeps them under the names an
// open of the disc's volume looks for, and a DICOMDIR over them. The patient's folder is only
// read. `volumeName` becomes the volume file's name in the folder (empty for a series folder).
bool StageDataFolder(const std::string& volume, const std::string& stage, std::string& volumeName) {
  const bool isFolder = IsFolder(volume);
  const fs::path folder = isFolder ? fs::path(volume) : fs::path(volume).parent_path();
  const std::string volumeFile = isFolder ? std::string() : Canonical(volume);
  volumeName.clear();
  std::error_code error;
  if (!fs::create_directory(stage, error)) return false;
  std::vector<fs::path> entries;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    entries.push_back(it->path());
  if (error) return false;
  std::sort(entries.begin(), entries.end());
  // A volume opened through its DICOMDIR starts from the disc's own.
  if (!isFolder && EqualsNoCase(fs::path(volume).filename().string(), "DICOMDIR")) volumeName = "DICOMDIR";
  std::string oldDicomDir;
  int dicomFiles = 0;
  std::set<std::string> syntaxes;
  std::vector<std::pair<std::string, std::string>> links;  // the disc's name of each source
  for (const fs::path& entry : entries) {
    const std::string name = entry.filename().string();
    // The lock the programs writing the folder's analyses take turns by: theirs, not the
    // patient's, and of no use on a disc nobody writes.
    if (name == kAnalysesLockName) continue;
    // A directory already there names the files as the folder has them: the disc gets its own.
    if (EqualsNoCase(name, "DICOMDIR")) {
      oldDicomDir = Canonical(entry.string());
      continue;
    }
    std::string target = name;
    const bool regular = fs::is_regular_file(entry, error);
    if (regular && DcmAcc::dcIsDicomFile(entry.string().c_str()) != 0) {
      char id[16];
      std::snprintf(id, sizeof(id), "IM%06d", ++dicomFiles);
      target = id;
      syntaxes.insert(MetaTransferSyntax(entry.string()));
    }
    if (!regular && !fs::is_directory(entry, error)) continue;
    const std::string source = Canonical(entry.string());
    if (!volumeFile.empty() && source == volumeFile) volumeName = target;
    links.emplace_back(source, target);
  }
  // The folder is copied as it is, but for the volume's analyses. A folder the program cannot
  // write (a received disc, a read-only share) has them in the user's cache, where the plan on
  // screen was just saved, and the folder's own are the ones it came with: the disc carries the
  // cache's in place of the folder's, which a plain copy of the folder would leave the plan off.
  // And they go under the names an open of the disc's volume looks for: the disc renames the
  // volume's files, and analyses named after a file would be left behind under the old name.
  // They are found as every open finds them, from the file that stands for the volume however
  // it was opened (a series folder's reference file, the chosen file, its DICOMDIR), which the
  // disc carries under the name `analysesName`.
  const wxFileName analysesVolume = Voruzo::AnalysesVolumeOf(
      isFolder ? wxFileName::DirName(wxString::FromUTF8(volume)) : wxFileName(wxString::FromUTF8(volume)));
  std::string analysesName = volumeName;
  if (isFolder) {
    const std::string source = Canonical(analysesVolume.GetFullPath().utf8_string());
    for (const auto& link : links)
      if (link.first == source) analysesName = link.second;
  }
  if (!analysesName.empty()) {
    std::vector<std::pair<wxFileName, wxString>> analyses;
    std::vector<wxFileName> replacedAnalyses;
    ContextIO::AnalysesForCopy(analysesVolume, wxString::FromUTF8(analysesName), analyses, replacedAnalyses);
    std::set<std::string> replaced;
    for (const wxFileName& file : replacedAnalyses) replaced.insert(file.GetFullName().utf8_string());
    for (const auto& analysis : analyses) replaced.insert(analysis.second.utf8_string());
    links.erase(std::remove_if(links.begin(), links.end(),
                               [&](const auto& link) { return replaced.count(link.second) != 0; }),
                links.end());
    for (const auto& analysis : analyses)
      links.emplace_back(Canonical(analysis.first.GetFullPath().utf8_string()), analysis.second.utf8_string());
  }
  for (const auto& link : links)
    if (::symlink(link.first.c_str(), (stage + "/" + link.second).c_str()) != 0) return false;
  if (dicomFiles == 0 && !oldDicomDir.empty()) {
    // Its files lie in sub-folders, which travel as they are: so does the directory.
    return ::symlink(oldDicomDir.c_str(), (stage + "/DICOMDIR").c_str()) == 0;
  }
  if (dicomFiles == 0) {
    wxLogMessage("DCMBurner: no DICOM file in %s, the disc has no DICOMDIR", wxString::FromUTF8(folder.string()));
    return isFolder || !volumeName.empty();
  }
  // The profile is chosen by the files' transfer syntaxes, so that no file is offered to a
  // profile that refuses it. A study time or series number the files leave empty is made up:
  // the disc's directory needs one.
  const std::string dicomDir = stage + "/DICOMDIR";
  if (const char* profile = DirectoryProfile(syntaxes)) {
    if (DcmAcc::dcCreateDicomdir(dicomDir.c_str(), profile, DcmAcc::kDicomDirInventMissing) == dicomFiles) return isFolder || !volumeName.empty();
    fs::remove(dicomDir, error);
  }
  wxLogMessage("DCMBurner: the DICOM files of %s do not fit a CD or DVD directory", wxString::FromUTF8(folder.string()));
  return false;
}

std::string Launcher(const std::string& programName, const std::string& volumeName) {
  return "#!/bin/sh\n"
         "# Starts the program of this disc on the patient data beside it, with the libraries it\n"
         "# brought.\n"
         "here=$(CDPATH= cd -- \"$(dirname -- \"$0\")\" && pwd) || exit 1\n"
         "LD_LIBRARY_PATH=\"$here/lib${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}\"\n"
         "export LD_LIBRARY_PATH\n"
         "if [ \"$#\" -eq 0 ]; then set -- \"$here/../Data/\"" +
         ShellQuoted(volumeName) +
         "; fi\n"
         "exec \"$here/\"" +
         ShellQuoted(programName) + " \"$@\"\n";
}

// Where an image goes when no drive is named: the user's output folder (the export folder when
// the settings use it); a name no file has yet. "" when there is no such folder.
std::string ImagePath() {
  const std::string folder = UserOutputFolder();
  if (folder.empty()) return std::string();
  return UnusedFileName(folder, "PatientDisc-" + std::string(wxDateTime::Now().Format("%Y%m%d-%H%M%S").utf8_str()), ".iso");
}

}  // namespace

DiscBurn::DiscBurn(std::vector<std::string> arguments, std::string temporaryFolder, std::string image)
    : m_arguments(std::move(arguments)), m_temporaryFolder(std::move(temporaryFolder)), m_image(std::move(image)) {}

DiscBurn::~DiscBurn() {
  // Only links, the launcher, the directory and the command file live here: removing the
  // folder never follows a link into the patient's files.
  std::error_code error;
  if (!m_temporaryFolder.empty()) fs::remove_all(m_temporaryFolder, error);
}

DCMBurner* DCMBurner::GetInstance() {
  DCMBurner*& instance = Instance();
  if (!instance) instance = new DCMBurner();
  return instance;
}

void DCMBurner::DeleteInstance() {
  delete Instance();
  Instance() = nullptr;
}

DCMBurner::~DCMBurner() = default;

void DCMBurner::Initialize(const std::string& renderingFolder) {
  std::ifstream maps("/proc/self/maps");
  std::stringstream text;
  text << maps.rdbuf();
  std::error_code error;
  const std::string program = fs::read_symlink("/proc/self/exe", error).string();
  Initialize(renderingFolder, program, text.str());
}

void DCMBurner::Initialize(const std::string& renderingFolder, const std::string& program,
                           const std::string& mapsText) {
  m_renderingFolder = renderingFolder;
  m_program = program;
  m_libraries = MappedSharedObjects(mapsText, program);
  const std::string programFolder = fs::path(program).parent_path().string();
  const std::string data = ZenaraDental::ProgramDataDirectory();
  m_languagesFolder.clear();
  for (const std::string& base : {programFolder, data})
    if (!base.empty() && IsFolder(base + "/languages")) {
      m_languagesFolder = Canonical(base + "/languages");
      break;
    }
  m_dataFolder = data.empty() ? std::string() : Canonical(data);
}

std::string DCMBurner::GetBurnerTool() const {
  const std::string configured = MachineBurnerSetting("Target");
  if (!configured.empty()) return configured;
  const std::string folder = m_program.empty() ? ZenaraDental::ProgramDirectory()
                                               : fs::path(m_program).parent_path().string();
  return folder + "/" + kToolName;
}

std::string DCMBurner::GetDrive() const { return MachineBurnerSetting("Drive"); }

bool DCMBurner::IsInstalled() const { return IsExecutableFile(GetBurnerTool()) && FoundInPath("xorriso"); }

std::vector<std::string> DCMBurner::GetQueryCommand() const {
  if (!IsInstalled()) return {};
  std::vector<std::string> command = {GetBurnerTool(), "-QueryAvailable"};
  const std::string drive = GetDrive();
  if (!drive.empty()) command.insert(command.end(), {"--drive", drive});
  return command;
}

std::vector<DiscCopyPath> DCMBurner::CopyPlan(const std::string& launcher, const std::string& dataFolder) const {
  const std::string destination = kProgramDestination;
  const std::string programName = FileName(m_program);
  std::vector<DiscCopyPath> plan;
  plan.push_back({m_program, destination + programName});
  const std::set<std::string> base = BaseSystemLibraryNames(s_dpkgFolder);
  std::set<std::string> names;
  for (const std::string& library : m_libraries) {
    if (!DiscCarriesLibrary(library, base)) continue;
    // The loader asks for a library by the name it was linked against, not by its file's.
    const std::string name = SharedObjectName(library);
    if (names.insert(name).second) plan.push_back({library, destination + "lib/" + name});
  }
  plan.push_back({launcher, destination + programName + ".sh"});
  if (!m_languagesFolder.empty()) plan.push_back({m_languagesFolder + "/", destination + "languages"});
  plan.push_back({Canonical(m_renderingFolder), destination + "RenderingParameters"});
  if (!m_dataFolder.empty()) plan.push_back({m_dataFolder, destination + "data"});
  plan.push_back({dataFolder, kDataDestination});
  return plan;
}

bool DCMBurner::WriteCommandFile(const std::string& commandFile, const std::vector<DiscCopyPath>& plan,
                                 const std::string& executable, const std::string& argument) {
  wxXmlDocument document;
  document.SetVersion("1.0");
  document.SetFileEncoding("UTF-8");
  auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, "zedidu");
  root->AddAttribute("type", "FileCopier");
  root->AddAttribute("version", "1.0");
  document.SetRoot(root);
  auto* command = new wxXmlNode(root, wxXML_ELEMENT_NODE, "FileCopierCommand");
  command->AddAttribute("Version", "1.0");
  command->AddAttribute("CopyType", "CDRom");
  auto* paths = new wxXmlNode(wxXML_ELEMENT_NODE, "CopyPathes");
  command->AddChild(paths);
  for (const DiscCopyPath& entry : plan) {
    auto* path = new wxXmlNode(wxXML_ELEMENT_NODE, "CopyPath");
    path->AddAttribute("Source", wxString::FromUTF8(entry.source));
    path->AddAttribute("Destination", wxString::FromUTF8(entry.destination));
    paths->AddChild(path);
  }
  auto* autoRun = new wxXmlNode(wxXML_ELEMENT_NODE, "AutoRun");
  autoRun->AddAttribute("Executable", wxString::FromUTF8(executable));
  autoRun->AddAttribute("Arguments", wxString::FromUTF8(argument));
  command->AddChild(autoRun);

  wxStringOutputStream text;
  if (document.Save(text, 1)) wxLogMessage("DCMBurner command file: %s", text.GetString());
  return ZenaraDental::SaveWxXmlFile(document, wxString::FromUTF8(commandFile));
}

std::unique_ptr<DiscBurn> DCMBurner::GetBurnCommand(const std::string& volume) const {
  if (!IsInstalled()) {
    wxLogMessage("DCMBurner: Burning application is not availlable");
    return nullptr;
  }
  bool ok = true;
  auto check = [&ok](bool exists, const char* format, const std::string& path) {
    if (exists) return;
    wxLogMessage(format, wxString::FromUTF8(path));
    ok = false;
  };
  check(IsFolder(m_renderingFolder), "DCMBurner: invalid path Rendering=%s\r", m_renderingFolder);
  check(Exists(volume), "DCMBurner: invalid path Volume=%s\r", volume);
  check(IsExecutableFile(m_program), "DCMBurner: invalid path AppName80=%s\r", m_program);
  for (const std::string& library : m_libraries) check(Exists(library), "DCMBurner: invalid path Library=%s\r", library);
  if (!ok) {
    wxLogMessage("DCMBurner: Some path are not properly define. DCMBurner::Initialize must be called before.");
    return nullptr;
  }

  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/morvantis-disc-XXXXXX";
  if (!::mkdtemp(pattern.data())) {
    wxLogMessage("DCMBurner: Can't create xml config file");
    return nullptr;
  }
  const std::string folder = pattern;
  const std::string drive = GetDrive();
  const std::string image = drive.empty() ? ImagePath() : std::string();
  if (drive.empty() && image.empty()) {
    wxLogMessage("DCMBurner: no folder for the disc image (no export folder, no home folder)");
    std::error_code error;
    fs::remove_all(folder, error);
    return nullptr;
  }
  const std::string commandFile = folder + "/DiscCommand.xml";
  std::vector<std::string> arguments = {GetBurnerTool(), "-CopyFileCommand:" + commandFile};
  if (drive.empty()) arguments.insert(arguments.end(), {"--image", image});
  else arguments.insert(arguments.end(), {"--drive", drive});
  // Owns the folder from here: every failure below leaves nothing behind.
  auto burn = std::make_unique<DiscBurn>(std::move(arguments), folder, image);

  std::string volumeName;
  const std::string data = folder + "/Data";
  if (!StageDataFolder(volume, data, volumeName)) {
    wxLogMessage("DCMBurner: invalid path Volume=%s\r", wxString::FromUTF8(volume));
    return nullptr;
  }
  const std::string programName = FileName(m_program);
  const std::string launcher = folder + "/" + programName + ".sh";
  if (!WriteExecutable(launcher, Launcher(programName, volumeName)) ||
      !WriteCommandFile(commandFile, CopyPlan(launcher, data),
                        std::string(kProgramDestination) + programName + ".sh",
                        std::string(kDataDestination) + volumeName)) {
    wxLogMessage("DCMBurner: Can't create xml config file");
    return nullptr;
  }
  return burn;
}

}  // namespace VoruzoCore
