// The patient disc: which libraries travel with the program, the disc tool's command file and
// data folder, the tool's refusals, and the image of the demo head started from its own launcher.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/xml/xml.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "GuiTestSupport.h"
#include "ProgramUnderTest.h"
#include "appcore/access/AccessController.h"
#include "appcore/medical/MedicalObject3D.h"
#include "appcore/medical/MedicalObjectRegistry.h"
#include "appcore/medical/context/ContextIO.h"
#include "appcore/medical/context/VoruzoContext.h"
#include "appcore/params/ValueParams.h"
#include "common/ProgramPaths.h"
#include "gui/printing/DCMBurner.h"
#include "gui/printing/LoadedLibraries.h"
#include "gui/shell/AppManager.h"
#include "gui/tools/ToolExport.h"
#include "appcore/messages/MessageBoxHook.h"
#include "appcore/snapshots/SnapshotManager.h"
#include "appcore/messages/VoruzoMessage.h"
#include "appcore/messages/VoruzoMessageDispatcher.h"
#include "widgets/advanced/ToggleButtonMultiMode.h"
#include "widgets/basics/Button.h"
#include "ScopedEnv.h"
#include "TestData.h"
#include "WithoutWriteOverride.h"
#include "gui/shell/VolumeFiles.h"

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcdicdir.h>

namespace {

namespace fs = std::filesystem;
using VoruzoCore::DCMBurner;

#if defined(ZD_PROGRAM) && defined(ZD_DEMO_TOOL)
// The demo head as a CT series folder, made once for the test program.
const std::string& DemoHead() {
  static const std::string folder = [] {
    if (!fs::exists(ZD_DEMO_VOLUME)) return std::string();
    const std::string out = zdtest::MakeTempDir() + "/cranium-ct";
    return guitest::RunProcess({ZD_DEMO_TOOL, ZD_DEMO_VOLUME, out}) == 0 ? out : std::string();
  }();
  return folder;
}

// What the dynamic loader loads for the program, written as a memory map: the libraries the
// running program has mapped, without starting it.
std::string ProgramLibrariesAsMaps() {
  std::string listing;
  guitest::RunProcess({"ldd", ZD_PROGRAM}, &listing);
  std::istringstream lines(listing);
  std::string maps;
  for (std::string line; std::getline(lines, line);) {
    const size_t arrow = line.find("=> /");
    if (arrow == std::string::npos) continue;
    std::string path = line.substr(arrow + 3);
    path = path.substr(0, path.find(" ("));
    maps += "7f0000000000-7f0000001000 r-xp 00000000 08:01 1 " + fs::canonical(path).string() + "\n";
  }
  return maps;
}

std::string RenderingFolder() { return ZenaraDental::ProgramDataFile("RenderingParameters"); }

// Temporary files of the code under test go to a folder of the test's own.
struct ScopedTmp {
  std::string previous;
  bool had = false;
  explicit ScopedTmp(const std::string& folder) {
    if (const char* p = std::getenv("TMPDIR")) {
      previous = p;
      had = true;
    }
    setenv("TMPDIR", folder.c_str(), 1);
  }
  ~ScopedTmp() {
    if (had) setenv("TMPDIR", previous.c_str(), 1);
    else unsetenv("TMPDIR");
  }
};

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The share of a window's view area (right of the tools column, between the tabs and the status
// bar) in light greys: CT slices fill much of it, while empty views, the start dialog and the
// window's own frame are dark.
double LightGreyShare(const std::string& rgb, const int rect[4]) {
  const int x0 = rect[2] * 3 / 10, y0 = rect[3] / 10, y1 = rect[3] * 95 / 100;
  long light = 0, all = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < rect[2]; ++x) {
      const size_t i = (static_cast<size_t>(y) * rect[2] + x) * 3;
      if (i + 2 >= rgb.size()) continue;
      const int r = static_cast<unsigned char>(rgb[i]), g = static_cast<unsigned char>(rgb[i + 1]),
                b = static_cast<unsigned char>(rgb[i + 2]);
      ++all;
      if (std::abs(r - g) <= 6 && std::abs(g - b) <= 6 && g >= 70) ++light;
    }
  return all ? static_cast<double>(light) / all : 0.0;
}

// The disc burner set up to carry the program and its libraries, or null when the data folder,
// xorriso or the disc tool is missing.
DCMBurner* InstalledBurner() {
  if (RenderingFolder().empty()) return nullptr;
  DCMBurner* burner = DCMBurner::GetInstance();
  burner->Initialize(RenderingFolder(), ZD_PROGRAM, ProgramLibrariesAsMaps());
  return burner->IsInstalled() ? burner : nullptr;
}

// Copies the phantom series into `media`; its slice "I10", which stands for the volume.
wxFileName CopyPhantom(const std::string& media) {
  for (const auto& entry : fs::directory_iterator(zdtest::TestDataDir() + "/ct-head-phantom-28"))
    fs::copy_file(entry.path(), media + "/" + entry.path().filename().string());
  return wxFileName(wxString::FromUTF8(media + "/I10"));
}

// Runs the prepared burn `args` (the disc tool's command, which leaves the image at args[3]) and
// extracts the disc's data folder into `disc`; the image is removed.
void BurnAndExtractData(const std::vector<std::string>& args, const std::string& disc) {
  ASSERT_EQ(args.size(), 4u);
  std::string output;
  ASSERT_EQ(guitest::RunProcess(args, &output), 1) << output;
  ASSERT_EQ(guitest::RunProcess({"xorriso", "-no_rc", "-osirrox", "on", "-indev", args[3], "-extract", "/Data", disc}), 0);
  fs::remove(args[3]);
}

// The analyses an open of `volume` lists, each read as the program reads it.
struct ListedAnalyses {
  std::set<std::string> names;
  size_t count = 0;
  int highest = -1;
};

void ListAnalyses(const wxFileName& volume, ListedAnalyses& listed) {
  std::vector<wxFileName> analyses;
  ContextIO::ListContexts(analyses, volume, listed.highest);
  listed.count = analyses.size();
  wxString name, comment;
  wxDateTime created;
  for (const wxFileName& analysis : analyses) {
    ASSERT_TRUE(ContextIO::ReadContextInfo(analysis, name, comment, created)) << analysis.GetFullPath();
    listed.names.insert(name.utf8_string());
  }
}
#endif

}  // namespace

TEST(PatientDiscLibraries, TheMemoryMapGivesEachLoadedLibraryOnce) {
  const std::string maps =
      "55d0-55d1 r-xp 00000000 08:01 10 /opt/app/morvantis\n"
      "7f00-7f01 r--p 00000000 08:01 11 /usr/lib/x86_64-linux-gnu/libwx_baseu-3.2.so.0.2.0\n"
      "7f01-7f02 r-xp 00001000 08:01 11 /usr/lib/x86_64-linux-gnu/libwx_baseu-3.2.so.0.2.0\n"
      "7f02-7f03 r-xp 00000000 08:01 12 /opt/my libs/libodd name.so.1\n"
      "7f03-7f04 r--p 00000000 08:01 13 /usr/lib/locale/locale-archive\n"
      "7f04-7f05 r-xp 00000000 08:01 14 /tmp/libgone.so (deleted)\n"
      "7f05-7f06 rw-p 00000000 00:00 0 [heap]\n"
      "7f06-7f07 r-xp 00000000 08:01 15 /usr/lib/x86_64-linux-gnu/libc.so.6\n"
      "7f07-7f08 r-xp 00000000 08:01 16 /usr/lib/x86_64-linux-gnu/gconv/libsomething.sox\n";
  EXPECT_EQ(VoruzoCore::MappedSharedObjects(maps, "/opt/app/morvantis"),
            (std::vector<std::string>{"/usr/lib/x86_64-linux-gnu/libwx_baseu-3.2.so.0.2.0",
                                      "/opt/my libs/libodd name.so.1", "/usr/lib/x86_64-linux-gnu/libc.so.6"}));
}

TEST(PatientDiscLibraries, BaseSystemAndGraphicsStackStayPluginsStayTheRestTravels) {
  const std::set<std::string> base = VoruzoCore::BaseSystemLibraryNames("/var/lib/dpkg");
  if (base.empty()) GTEST_SKIP() << "no dpkg database on this machine";
  EXPECT_TRUE(base.count("libc.so.6"));
  EXPECT_TRUE(base.count("libstdc++.so.6"));
  EXPECT_FALSE(base.count("libwx_baseu-3.2.so.0"));
  const struct {
    const char* file;
    bool travels;
  } cases[] = {
      {"/usr/lib/x86_64-linux-gnu/libc.so.6", false},
      {"/usr/lib/x86_64-linux-gnu/libstdc++.so.6.0.30", false},
      {"/usr/lib/x86_64-linux-gnu/libwx_baseu-3.2.so.0.2.0", true},
      {"/usr/lib/x86_64-linux-gnu/libvtkCommonCore-9.1.so.9.1.0", true},
      {"/usr/lib/x86_64-linux-gnu/libGLX_mesa.so.0.0.0", false},
      {"/usr/lib/x86_64-linux-gnu/libGL.so.1.7.0", false},
      {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", false},
      {"/usr/lib/x86_64-linux-gnu/gdk-pixbuf-2.0/2.10.0/loaders/libpixbufloader-png.so", false},
      {"/usr/lib/libfoo.so.1", true},
      {"/opt/vendor/lib/libbar.so.2", true},
  };
  for (const auto& c : cases) EXPECT_EQ(VoruzoCore::DiscCarriesLibrary(c.file, base), c.travels) << c.file;
}

TEST(PatientDiscLibraries, ALibraryGoesByTheNameItWasLinkedAgainst) {
  std::ifstream maps("/proc/self/maps");
  std::stringstream text;
  text << maps.rdbuf();
  bool checked = false;
  for (const std::string& file : VoruzoCore::MappedSharedObjects(text.str(), "")) {
    const std::string name = fs::path(file).filename().string();
    if (name.rfind("libwx_baseu-3.2.so.", 0) != 0) continue;
    EXPECT_EQ(VoruzoCore::SharedObjectName(file), "libwx_baseu-3.2.so.0") << file;
    checked = true;
  }
  EXPECT_TRUE(checked) << "the toolkit's base library is not mapped";
  // A file that is no ELF object keeps its own name.
  const std::string plain = zdtest::MakeTempDir() + "/libplain.so.3";
  zdtest::WriteFileBytes(plain, "not an ELF file");
  EXPECT_EQ(VoruzoCore::SharedObjectName(plain), "libplain.so.3");
}

#if defined(ZD_PROGRAM) && defined(ZD_DEMO_TOOL)

TEST(PatientDisc, CommandFileCarriesTheProgramItsLibrariesTheLauncherAndTheIndexedData) {
  if (DemoHead().empty()) GTEST_SKIP() << "demo head CT not available (invesalius-examples)";
  if (RenderingFolder().empty()) GTEST_SKIP() << "no data folder";
  const std::string maps = ProgramLibrariesAsMaps();
  const std::string errors = zdtest::MakeTempDir() + "/stderr.txt";
  const std::string home = zdtest::MakeTempDir();
  const std::string tmp = zdtest::MakeTempDir();
  ScopedTmp scopedTmp(tmp);
  DCMBurner* burner = DCMBurner::GetInstance();
  burner->Initialize(RenderingFolder(), ZD_PROGRAM, maps);
  if (!burner->IsInstalled()) GTEST_SKIP() << "xorriso or the disc tool not found";
  ASSERT_EQ(burner->GetQueryCommand(), (std::vector<std::string>{burner->GetBurnerTool(), "-QueryAvailable"}));

  // A fresh user: no export folder, a documents folder named by xdg-user-dirs.
  zdtest::WriteFileBytes(home + "/config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n");
  zdtest::ScopedEnv homeEnv("HOME", home.c_str());
  zdtest::ScopedEnv configEnv("XDG_CONFIG_HOME", (home + "/config").c_str());
  const std::set<fs::path> before{fs::directory_iterator(DemoHead()), fs::directory_iterator()};
  std::string commandFile, data;
  {
    // The directory is written with a profile the JPEG-lossless files fit: nothing on stderr.
    fflush(stderr);
    const int savedError = dup(2);
    const int errorFile = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(errorFile, 2);
    std::unique_ptr<VoruzoCore::DiscBurn> burn = burner->GetBurnCommand(DemoHead());
    fflush(stderr);
    dup2(savedError, 2);
    ::close(savedError);
    ::close(errorFile);
    EXPECT_EQ(zdtest::ReadFileBytes(errors), "");
    ASSERT_TRUE(burn);
    const std::vector<std::string>& args = burn->GetArguments();
    ASSERT_EQ(args.size(), 4u);
    EXPECT_EQ(args[0], fs::path(ZD_PROGRAM).parent_path().string() + "/morvantis-disc");
    ASSERT_EQ(args[1].rfind("-CopyFileCommand:", 0), 0u);
    commandFile = args[1].substr(17);
    EXPECT_EQ(args[2], "--image");
    EXPECT_EQ(args[3], burn->GetImage());
    // Not beside the patient's folder nor in the working folder: the documents folder's own.
    EXPECT_EQ(fs::path(burn->GetImage()).parent_path(), fs::path(home + "/Papers/Morvantis"));
    EXPECT_FALSE(fs::exists(burn->GetImage()));

    wxXmlDocument document;
    ASSERT_TRUE(document.Load(wxString::FromUTF8(commandFile)));
    wxXmlNode* root = document.GetRoot();
    EXPECT_EQ(root->GetName(), "zedidu");
    EXPECT_EQ(root->GetAttribute("type"), "FileCopier");
    EXPECT_EQ(root->GetAttribute("version"), "1.0");
    wxXmlNode* command = root->GetChildren();
    ASSERT_EQ(command->GetName(), "FileCopierCommand");
    EXPECT_EQ(command->GetAttribute("CopyType"), "CDRom");
    wxXmlNode* paths = command->GetChildren();
    ASSERT_EQ(paths->GetName(), "CopyPathes");
    wxXmlNode* autoRun = paths->GetNext();
    ASSERT_TRUE(autoRun);
    EXPECT_EQ(autoRun->GetName(), "AutoRun");
    EXPECT_EQ(autoRun->GetAttribute("Executable"), "/Ovisa 3D Module/morvantis.sh");
    EXPECT_EQ(autoRun->GetAttribute("Arguments"), "/Data/");

    std::vector<std::pair<std::string, std::string>> plan;
    for (wxXmlNode* p = paths->GetChildren(); p; p = p->GetNext())
      plan.emplace_back(p->GetAttribute("Source").utf8_string(), p->GetAttribute("Destination").utf8_string());
    ASSERT_GE(plan.size(), 6u);
    EXPECT_EQ(plan.front(), std::make_pair(std::string(ZD_PROGRAM), std::string("/Ovisa 3D Module/morvantis")));
    EXPECT_EQ(plan.back().second, "/Data/");
    data = plan.back().first;
    std::set<std::string> destinations;
    for (const auto& entry : plan) destinations.insert(entry.second);
    for (const char* wanted : {"/Ovisa 3D Module/morvantis.sh", "/Ovisa 3D Module/RenderingParameters",
                               "/Ovisa 3D Module/data", "/Ovisa 3D Module/lib/libwx_baseu-3.2.so.0",
                               "/Ovisa 3D Module/lib/libvtkCommonCore-9.1.so.1"})
      EXPECT_TRUE(destinations.count(wanted)) << wanted;
    for (const char* absent : {"/Ovisa 3D Module/lib/libc.so.6", "/Ovisa 3D Module/lib/libstdc++.so.6",
                               "/Ovisa 3D Module/lib/libGL.so.1"})
      EXPECT_FALSE(destinations.count(absent)) << absent;

    // The data folder: the series under DICOMDIR names, the other files under their own, and a
    // directory whose every file is on the disc.
    EXPECT_TRUE(fs::exists(data + "/IM000001"));
    EXPECT_TRUE(fs::exists(data + "/IM000108"));
    EXPECT_FALSE(fs::exists(data + "/IM000109"));
    DcmDicomDir dicomDir((data + "/DICOMDIR").c_str());
    ASSERT_TRUE(dicomDir.error().good());
    int images = 0;
    DcmDirectoryRecord& rootRecord = dicomDir.getRootRecord();
    for (DcmDirectoryRecord* patient = rootRecord.nextSub(nullptr); patient; patient = rootRecord.nextSub(patient))
      for (DcmDirectoryRecord* study = patient->nextSub(nullptr); study; study = patient->nextSub(study))
        for (DcmDirectoryRecord* series = study->nextSub(nullptr); series; series = study->nextSub(series))
          for (DcmDirectoryRecord* image = series->nextSub(nullptr); image; image = series->nextSub(image)) {
            OFString file;
            image->findAndGetOFStringArray(DCM_ReferencedFileID, file);
            EXPECT_TRUE(fs::exists(data + "/" + file.c_str())) << file;
            ++images;
          }
    EXPECT_EQ(images, 108);
    // Other programs read the directory without an error.
    std::string dump;
    if (guitest::RunProcess({"dcmdump", data + "/DICOMDIR"}, &dump) >= 0) {
      EXPECT_FALSE(Contains(dump, "E: ")) << dump.substr(0, 2000);
      EXPECT_TRUE(Contains(dump, "IM000108")) << dump.substr(0, 2000);
    }
    std::string verdict;
    if (guitest::RunProcess({"dciodvfy", data + "/DICOMDIR"}, &verdict) >= 0) {
      EXPECT_FALSE(Contains(verdict, "Error")) << verdict;
    }
    std::string launcher = zdtest::ReadFileBytes(fs::path(commandFile).parent_path().string() + "/morvantis.sh");
    EXPECT_TRUE(Contains(launcher, "LD_LIBRARY_PATH=\"$here/lib")) << launcher;
    EXPECT_TRUE(Contains(launcher, "exec \"$here/\"'morvantis' \"$@\"")) << launcher;
  }
  // Dropping the burn removes its folder; the patient's folder is as it was.
  EXPECT_FALSE(fs::exists(commandFile));
  EXPECT_FALSE(fs::exists(data));
  EXPECT_TRUE(fs::is_empty(tmp));
  const std::set<fs::path> after{fs::directory_iterator(DemoHead()), fs::directory_iterator()};
  EXPECT_EQ(after, before);
}

// A disc made again from a folder the program cannot write (a received disc, a read-only share),
// the volume opened as a user opens it: by one of its files, by its folder (as the run command
// takes it) or by its DICOMDIR. The plan on screen went into the user's cache, as every save
// there does, and the disc carries that plan where an open of the disc finds it, not the
// analyses the folder came with. The preparation runs in a child without the super-user's right
// to write through permissions, to which the folder is read-only whoever runs the tests; the
// image is then made and read by the test itself.
TEST(PatientDisc, AReadOnlyFoldersDiscCarriesThePlanTheUsersCacheKeeps) {
  ZD_REQUIRE_TESTDATA();
  DCMBurner* burner = InstalledBurner();
  if (!burner) GTEST_SKIP() << "no data folder, or xorriso or the disc tool not found";
  enum class Opened { File, Folder, DicomDir };
  for (const Opened opened : {Opened::File, Opened::Folder, Opened::DicomDir}) {
    SCOPED_TRACE(opened == Opened::File ? "opened by a file" : opened == Opened::Folder ? "opened by the folder"
                                                                                        : "opened by its DICOMDIR");
    const std::string root = zdtest::MakeTempDir();
    const std::string media = root + "/media", cache = root + "/cache", tmp = root + "/tmp", home = root + "/home";
    for (const std::string& folder : {media, cache, tmp, home}) fs::create_directories(folder);
    const wxFileName file = CopyPhantom(media);
    if (opened == Opened::DicomDir) {
      std::vector<std::string> command = {"dcmmkdir", "-q", "+I", "+id", media, "+D", media + "/DICOMDIR"};
      for (const auto& entry : fs::directory_iterator(media))
        if (entry.path().filename().string().rfind("I", 0) == 0) command.push_back(entry.path().filename().string());
      std::string output;
      ASSERT_EQ(guitest::RunProcess(command, &output), 0) << output;
    }
    // The volume as the program holds it once opened, and the file its analyses go by.
    const wxFileName volume = opened == Opened::File     ? file
                              : opened == Opened::Folder ? wxFileName::DirName(wxString::FromUTF8(media))
                                                         : wxFileName(wxString::FromUTF8(media + "/DICOMDIR"));
    const wxFileName analyses = Voruzo::AnalysesVolumeOf(volume);
    // The analysis the folder came with, and the folder made read-only.
    const wxFileName received = ContextIO::GetDefaultContext(analyses);
    ASSERT_TRUE(ContextIO::UpdateContext(received, "As received", "", analyses));
    for (const auto& entry : fs::directory_iterator(media)) fs::permissions(entry.path(), fs::perms(0444));
    fs::permissions(media, fs::perms(0555));
    ScopedTmp scopedTmp(tmp);
    zdtest::ScopedEnv cacheEnv("XDG_CACHE_HOME", cache.c_str());
    zdtest::ScopedEnv homeEnv("HOME", home.c_str());

    // Opened, planned (the received analysis renamed, a new plan made the default) and the disc
    // prepared, all where the folder cannot be written. The prepared burn is left for the test
    // to run.
    const std::string arguments = tmp + "/arguments";
    const int status = zdtest::RunWithoutWriteOverride([&] {
      const wxFileName seen = ContextIO::GetDefaultContext(analyses);
      wxFileName plan;
      if (seen.GetPath() == analyses.GetPath() || !ContextIO::UpdateContext(seen, "As received, seen", "", analyses) ||
          !ContextIO::CreateContext(plan, analyses, 1, "Plan", "new arch") ||
          !ContextIO::setDefaultContext(analyses, plan))
        return 4;
      // Kept, with the folder it would remove: the test runs the burn from it.
      VoruzoCore::DiscBurn* burn = burner->GetBurnCommand(volume.GetFullPath().utf8_string()).release();
      if (!burn) return 5;
      std::ofstream out(arguments);
      for (const std::string& argument : burn->GetArguments()) out << argument << '\n';
      out.close();
      return out ? 0 : 6;
    });
    fs::permissions(media, fs::perms(0755));
    ASSERT_EQ(status, 0);
    std::vector<std::string> args;
    std::ifstream in(arguments);
    for (std::string line; std::getline(in, line);) args.push_back(line);
    ASSERT_EQ(args.size(), 4u);
    // What the disc's launcher opens: the folder, the volume's file or the DICOMDIR, as it was
    // opened here.
    wxXmlDocument command;
    ASSERT_TRUE(command.Load(wxString::FromUTF8(args[1].substr(std::strlen("-CopyFileCommand:")))));
    wxXmlNode* autoRun = command.GetRoot()->GetChildren()->GetChildren()->GetNext();
    ASSERT_TRUE(autoRun && autoRun->GetName() == "AutoRun");
    const std::string launched = autoRun->GetAttribute("Arguments").utf8_string();
    ASSERT_EQ(launched.rfind("/Data/", 0), 0u) << launched;
    const std::string disc = root + "/disc";
    ASSERT_NO_FATAL_FAILURE(BurnAndExtractData(args, disc));
    EXPECT_EQ(launched, opened == Opened::File     ? "/Data/IM000001"
                        : opened == Opened::Folder ? "/Data/"
                                                   : "/Data/DICOMDIR");

    // The disc opens with the plan, beside the renamed analysis, each once.
    const std::string onDiscPath = disc + launched.substr(std::strlen("/Data"));
    const wxFileName onDisc = Voruzo::AnalysesVolumeOf(opened == Opened::Folder
                                                          ? wxFileName::DirName(wxString::FromUTF8(onDiscPath))
                                                          : wxFileName(wxString::FromUTF8(onDiscPath)));
    wxString name, comment;
    wxDateTime created;
    const wxFileName shown = ContextIO::GetDefaultContext(onDisc);
    ASSERT_TRUE(ContextIO::ReadContextInfo(shown, name, comment, created)) << shown.GetFullPath();
    EXPECT_EQ(name.utf8_string(), "Plan");
    EXPECT_EQ(comment.utf8_string(), "new arch");
    ListedAnalyses listed;
    ASSERT_NO_FATAL_FAILURE(ListAnalyses(onDisc, listed));
    EXPECT_EQ(listed.names, (std::set<std::string>{"As received, seen", "Plan"}));
    EXPECT_EQ(listed.count, 2u);
  }
}

// A series whose files have no ".dcm" suffix, with analyses named after the volume's file as an
// earlier version named them ("I10.xml", "I10_02.xml" and the record of the default one): the
// disc names the file "IM000001", and an open of the disc finds them all the same, the default
// one with its measure.
TEST(PatientDisc, AnalysesNamedAfterTheVolumesFileAreFoundByTheDiscsRenamedVolume) {
  ZD_REQUIRE_TESTDATA();
  DCMBurner* burner = InstalledBurner();
  if (!burner) GTEST_SKIP() << "no data folder, or xorriso or the disc tool not found";
  const std::string root = zdtest::MakeTempDir();
  const std::string media = root + "/media", home = root + "/home", tmp = root + "/tmp";
  for (const std::string& folder : {media, home, tmp}) fs::create_directories(folder);
  ScopedTmp scopedTmp(tmp);
  zdtest::ScopedEnv homeEnv("HOME", home.c_str());
  zdtest::ScopedEnv cacheEnv("XDG_CACHE_HOME", (home + "/cache").c_str());
  const wxFileName volume = CopyPhantom(media);
  // Made as today, then given the file's name, as the earlier version had them.
  const std::string uid = GetReferenceFromDicom(volume).utf8_string();
  ASSERT_FALSE(uid.empty());
  ASSERT_EQ(ContextIO::GetDefaultContext(volume).GetName().utf8_string(), uid);
  fs::rename(media + "/" + uid + ".xml", media + "/I10.xml");
  fs::rename(media + "/ctxtmng" + uid + ".xml", media + "/ctxtmngI10.xml");
  ASSERT_EQ(ContextBaseName(volume), "I10");
  const wxFileName first = MakeContextFileName(volume);
  ASSERT_TRUE(ContextIO::UpdateContext(first, "First", "", volume));
  wxFileName plan;
  ASSERT_TRUE(ContextIO::CreateContext(plan, volume, 2, "Plan", "with a measure"));
  ASSERT_EQ(plan.GetFullName(), "I10_02.xml");
  const std::string measure =
      "<Measure id=\"7\" objecttype=\"e_Measure2D_Segment\" pipelinetype=\"PL_Z\">"
      "<Point x=\"1\" y=\"2\" z=\"3\"/><Point x=\"40\" y=\"2\" z=\"3\"/></Measure>";
  {
    VoruzoContext context;
    ASSERT_TRUE(context.Load(plan, volume));
    context.SetPart(wxString::FromUTF8("<VolumeContext version=\"1.1\"><GraphicObjects version=\"1\">"
                                       "<Measures version=\"1.1\">" + measure +
                                       "</Measures></GraphicObjects></VolumeContext>"),
                    "VisuVolume", "", "");
    ASSERT_TRUE(context.Save());
  }
  ASSERT_TRUE(ContextIO::setDefaultContext(volume, plan));
  // The plan's snapshots, in the folder named after it.
  fs::create_directories(media + "/I10_02_ScreenShots");
  zdtest::WriteFileBytes(media + "/I10_02_ScreenShots/shot.txt", "snapshot");
  const std::set<fs::path> before{fs::directory_iterator(media), fs::directory_iterator()};

  std::unique_ptr<VoruzoCore::DiscBurn> burn = burner->GetBurnCommand(volume.GetFullPath().utf8_string());
  ASSERT_TRUE(burn);
  const std::string disc = root + "/disc";
  ASSERT_NO_FATAL_FAILURE(BurnAndExtractData(burn->GetArguments(), disc));
  const std::set<fs::path> after{fs::directory_iterator(media), fs::directory_iterator()};
  EXPECT_EQ(after, before);
  // The lock the analyses' writes took stays with the folder.
  ASSERT_TRUE(fs::exists(media + "/" + kAnalysesLockName));
  EXPECT_FALSE(fs::exists(disc + "/" + kAnalysesLockName)) << "the analyses' lock went onto the disc";

  // Opened as the program opens the disc's volume: the default analysis is the plan, whose
  // volume part holds the measure, beside the first one.
  const wxFileName onDisc(wxString::FromUTF8(disc + "/IM000001"));
  const wxFileName opened = ContextIO::GetDefaultContext(onDisc);
  wxString name, comment;
  wxDateTime created;
  ASSERT_TRUE(ContextIO::ReadContextInfo(opened, name, comment, created)) << opened.GetFullPath();
  EXPECT_EQ(name.utf8_string(), "Plan");
  {
    VoruzoContext context;
    ASSERT_TRUE(context.Load(opened, onDisc));
    std::string part;
    ASSERT_TRUE(context.GetPartText(part, "VisuVolume", "", ""));
    EXPECT_NE(part.find("e_Measure2D_Segment"), std::string::npos) << part;
    EXPECT_NE(part.find("x=\"40\""), std::string::npos) << part;
  }
  ListedAnalyses listed;
  ASSERT_NO_FATAL_FAILURE(ListAnalyses(onDisc, listed));
  EXPECT_EQ(listed.names, (std::set<std::string>{"First", "Plan"}));
  EXPECT_EQ(listed.highest, 2);
  EXPECT_FALSE(fs::exists(disc + "/I10.xml"));
  EXPECT_EQ(zdtest::ReadFileBytes(MakeSnapshotFolder(disc + "/" + uid + "_02.xml") + "/shot.txt"), "snapshot");
  EXPECT_FALSE(fs::exists(disc + "/I10_02_ScreenShots"));
}

TEST(PatientDisc, NoVolumeGivesNoBurnAndLeavesNothingBehind) {
  if (RenderingFolder().empty()) GTEST_SKIP() << "no data folder";
  const std::string& head = DemoHead();
  const std::string maps = ProgramLibrariesAsMaps();
  const std::string tmp = zdtest::MakeTempDir();
  ScopedTmp scopedTmp(tmp);
  DCMBurner* burner = DCMBurner::GetInstance();
  burner->Initialize(RenderingFolder(), ZD_PROGRAM, maps);
  if (!burner->IsInstalled()) GTEST_SKIP() << "xorriso or the disc tool not found";
  EXPECT_FALSE(burner->GetBurnCommand(tmp + "/missing/CT1.dcm"));
  EXPECT_FALSE(burner->GetBurnCommand(""));
  EXPECT_TRUE(fs::is_empty(tmp));
  burner->Initialize(RenderingFolder(), tmp + "/not-a-program", "");
  EXPECT_FALSE(burner->IsInstalled());
  EXPECT_TRUE(burner->GetQueryCommand().empty());
  if (!head.empty()) {
    EXPECT_FALSE(burner->GetBurnCommand(head));
  }
  EXPECT_TRUE(fs::is_empty(tmp));
}

// What the disc tool prints (xorriso's hundreds of progress lines) is not the program's output:
// it goes to the debug channel, and only a failure's reason reaches the user, in the status bar
// and a message box.
TEST(PatientDisc, TheToolsOutputStaysOffStandardErrorAndAFailuresReasonReachesTheUser) {
  if (RenderingFolder().empty()) GTEST_SKIP() << "no data folder";
  if (DemoHead().empty()) GTEST_SKIP() << "demo head CT not available (invesalius-examples)";
  const std::string work = zdtest::MakeTempDir();
  ScopedTmp scopedTmp(work);
  fs::create_directories(work + "/home");
  zdtest::ScopedEnv homeEnv("HOME", (work + "/home").c_str());
  // A disc tool as talkative as xorriso, on both streams; it fails when asked to.
  const std::string tool = work + "/disc-tool";
  {
    std::ofstream script(tool);
    script << "#!/bin/sh\n"
              "i=0\n"
              "while [ $i -lt 400 ]; do echo \"xorriso : UPDATE : $i files added\"; "
              "echo \"xorriso : UPDATE : $i MB written\" >&2; i=$((i+1)); done\n"
              "[ \"$1\" = -QueryAvailable ] && exit 1\n"
              "if [ -n \"$ZD_TEST_DISC_FAILS\" ]; then\n"
              "  echo \"morvantis-disc: cannot create the image $4: Permission denied\" >&2; exit 0\n"
              "fi\n"
              ": > \"$4\"; echo \"Disc image left at $4\"; exit 1\n";
  }
  fs::permissions(tool, fs::perms::owner_all);
  guitest::ScopedMachineConfig machine("[Pelvoreta]\nTarget=" + tool + "\n");
  DCMBurner* burner = DCMBurner::GetInstance();
  burner->Initialize(RenderingFolder(), ZD_PROGRAM, ProgramLibrariesAsMaps());
  if (!burner->IsInstalled()) GTEST_SKIP() << "xorriso not found";

  struct StatusRecorder : ZenaraDental::VoruzoMessageHandler {
    void OnMessage(ZenaraDental::VoruzoMessage* message) override { last = message->GetText().utf8_string(); }
    std::string last;
  } status;
  ZenaraDental::VoruzoMessageDispatcher::GetInstance()->Register(&status, 1);
  std::vector<std::string> boxes;
  const ZenaraDental::MessageBoxHook previous =
      ZenaraDental::SetMessageBoxHook([&boxes](const wxString& text, const wxString&, long) {
        boxes.push_back(text.utf8_string());
        return wxOK;
      });
  for (const bool fails : {false, true}) {
    SCOPED_TRACE(fails ? "a failing tool" : "a tool that makes the image");
    zdtest::ScopedEnv failing("ZD_TEST_DISC_FAILS", fails ? "1" : nullptr);
    boxes.clear();
    guitest::StandardErrorCapture capture;
    const bool made = Voruzo::AppManager::Get()->BurnPatientCD(wxFileName::DirName(wxString::FromUTF8(DemoHead())));
    const std::string standardError = capture.Stop();
    EXPECT_EQ(guitest::LinesBesidesTheMessageBus(standardError), "");
    EXPECT_EQ(made, !fails);
    if (fails) {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_TRUE(Contains(boxes.front(), "cannot create the image")) << boxes.front();
      EXPECT_TRUE(Contains(status.last, "could not be made")) << status.last;
      EXPECT_TRUE(Contains(status.last, "cannot create the image")) << status.last;
      EXPECT_FALSE(Contains(status.last, "UPDATE")) << status.last;
    } else {
      EXPECT_TRUE(boxes.empty()) << boxes.front();
      EXPECT_TRUE(Contains(status.last, "Patient disc image left at")) << status.last;
    }
  }
  ZenaraDental::SetMessageBoxHook(previous);
  ZenaraDental::VoruzoMessageDispatcher::GetInstance()->Unregister(&status);
  Voruzo::AppManager::DeleteInstance();
}

TEST(PatientDiscTool, RefusesPathsLeavingTheDiscImagesAlreadyThereAndLeavesNoImageOnFailure) {
  const std::string tool = fs::path(ZD_PROGRAM).parent_path().string() + "/morvantis-disc";
  if (guitest::RunProcess({tool, "-QueryAvailable"}) != 1) GTEST_SKIP() << "xorriso not found";
  const std::string dir = zdtest::MakeTempDir();
  zdtest::WriteFileBytes(dir + "/src/a.txt", "a");
  auto command = [&](const std::string& destination) {
    const std::string file = dir + "/command.xml";
    zdtest::WriteFileBytes(file, "<?xml version=\"1.0\"?><zedidu type=\"FileCopier\" version=\"1.0\">"
                                 "<FileCopierCommand Version=\"1.0\" CopyType=\"CDRom\"><CopyPathes>"
                                 "<CopyPath Source=\"" + dir + "/src\" Destination=\"" + destination +
                                 "\"/></CopyPathes></FileCopierCommand></zedidu>");
    return "-CopyFileCommand:" + file;
  };
  EXPECT_EQ(guitest::RunProcess({tool, command("/../../x"), "--image", dir + "/a.iso"}), 0);
  EXPECT_EQ(guitest::RunProcess({tool, command("relative"), "--image", dir + "/a.iso"}), 0);
  EXPECT_FALSE(fs::exists(dir + "/a.iso"));
  zdtest::WriteFileBytes(dir + "/old.iso", "keep");
  EXPECT_EQ(guitest::RunProcess({tool, command("/Data"), "--image", dir + "/old.iso"}), 0);
  EXPECT_EQ(zdtest::ReadFileBytes(dir + "/old.iso"), "keep");
  EXPECT_EQ(guitest::RunProcess({tool, command("/Data"), "--drive", dir + "/a.txt"}), 0);
  EXPECT_EQ(guitest::RunProcess({tool, "-QueryAvailable", "--drive", dir + "/no-drive"}), 0);
  // A source that vanished: xorriso is never asked, no image is left.
  EXPECT_EQ(guitest::RunProcess({tool, command("/Data"), "--image", dir + "/b.iso"}), 1);
  EXPECT_TRUE(fs::exists(dir + "/b.iso"));
  fs::remove_all(dir + "/src");
  EXPECT_EQ(guitest::RunProcess({tool, command("/Data"), "--image", dir + "/c.iso"}), 0);
  EXPECT_FALSE(fs::exists(dir + "/c.iso"));
}

#endif

TEST(PatientDiscPanel, TheBurnButtonIsThereExactlyWhenTheDiscToolIsAndOnWithAnyVolume) {
  ZD_REQUIRE_DISPLAY();
  VoruzoCore::AccessController::GetInstance()->SetMode(VoruzoCore::kAccessAdvanced);
  auto* frame = new wxFrame(nullptr, wxID_ANY, "export");
  Voruzo::ExportPrograms programs;
  programs.burner = true;
  auto* with = new Voruzo::ToolExport(frame, programs);
  ASSERT_TRUE(with->GetBurnButton());
  // Without a loaded volume there is no patient to put on a disc, and the button says so.
  EXPECT_FALSE(with->GetBurnButton()->IsEnabled());
  EXPECT_EQ(with->GetBurnButton()->GetToolTipText(), "Burn a CD with the current patient file\nOpen a volume first.");
  // A raw volume file gives no voxel size: printing waits for one, the screen shot and the disc
  // do not.
  const std::string name = "/nowhere/head.vol";
  ASSERT_NE(GetOrCreateMedicalObject(name), nullptr);
  ASSERT_FALSE(GetOrCreateMedicalObject(name)->IsVoxelSizeValid());
  const ZenaraDental::VoruzoParamMedicalObject loaded(wxFileName(wxString::FromUTF8(name)), name);
  with->OnMedicalObject(&loaded, false);
  EXPECT_TRUE(with->GetBurnButton()->IsEnabled());
  EXPECT_EQ(with->GetBurnButton()->GetToolTipText(), "Burn a CD with the current patient file");
  ASSERT_NE(with->GetScreenShotButton(), nullptr);
  EXPECT_TRUE(with->GetScreenShotButton()->IsEnabled());
  EXPECT_FALSE(with->IsVolumeReady());
  if (with->GetPrintToggle()) {
    EXPECT_FALSE(with->GetPrintToggle()->IsEnabled());
  }
  RemoveMedicalObject(name);
  with->OnMedicalObject(&loaded, false);
  EXPECT_FALSE(with->GetBurnButton()->IsEnabled());
  EXPECT_FALSE(with->GetScreenShotButton()->IsEnabled());
  programs.burner = false;
  auto* without = new Voruzo::ToolExport(frame, programs);
  EXPECT_FALSE(without->GetBurnButton());
  EXPECT_EQ(Voruzo::ExportPrograms::Installed().burner, VoruzoCore::DCMBurner::GetInstance()->IsInstalled());
  frame->Destroy();
  guitest::Pump();
}

#if defined(ZD_PROGRAM) && defined(ZD_DEMO_TOOL)

TEST(PatientDiscWindow, TheDemoHeadImageStartsTheProgramFromItsLauncherOnTheDiscsData) {
  ZD_REQUIRE_DISPLAY();
  if (DemoHead().empty()) GTEST_SKIP() << "demo head CT not available (invesalius-examples)";
  if (RenderingFolder().empty()) GTEST_SKIP() << "no data folder";
  DCMBurner* burner = DCMBurner::GetInstance();
  burner->Initialize(RenderingFolder(), ZD_PROGRAM, ProgramLibrariesAsMaps());
  if (!burner->IsInstalled()) GTEST_SKIP() << "xorriso or the disc tool not found";
  if (guitest::RunProcess({"dciodvfy", "-help"}) < 0) GTEST_SKIP() << "dciodvfy not found (dicom3tools)";

  // The image goes to the documents folder of a home of the test's own.
  const std::string imageHome = zdtest::MakeTempDir();
  zdtest::ScopedEnv homeEnv("HOME", imageHome.c_str());
  std::string image;
  {
    std::unique_ptr<VoruzoCore::DiscBurn> burn = burner->GetBurnCommand(DemoHead());
    ASSERT_TRUE(burn);
    image = burn->GetImage();
    std::string output;
    ASSERT_EQ(guitest::RunProcess(burn->GetArguments(), &output), 1) << output;
    EXPECT_TRUE(Contains(output, "Disc image left at " + image)) << output;
  }
  ASSERT_TRUE(fs::exists(image));
  const std::string work = zdtest::MakeTempDir();

  std::string listing;
  ASSERT_EQ(guitest::RunProcess({"xorriso", "-no_rc", "-indev", image, "-find", "/", "-type", "f", "--"}, &listing), 0);
  for (const char* wanted : {"'/Ovisa 3D Module/morvantis'", "'/Ovisa 3D Module/morvantis.sh'", "'/autorun.sh'",
                             "'/Data/DICOMDIR'", "'/Data/IM000001'", "'/Data/IM000108'",
                             "'/Ovisa 3D Module/RenderingParameters/RenderingConfigParameters.xml'",
                             "'/Ovisa 3D Module/data/VisualizationLights.xml'",
                             "'/Ovisa 3D Module/lib/libwx_baseu-3.2.so.0'"})
    EXPECT_TRUE(Contains(listing, wanted)) << wanted;

  const std::string disc = work + "/disc";
  ASSERT_EQ(guitest::RunProcess({"xorriso", "-no_rc", "-osirrox", "on", "-indev", image, "-extract", "/", disc}), 0);
  const std::string module = disc + "/Ovisa 3D Module";

  // The disc's directory passes the standard's checker.
  std::string verdict;
  guitest::RunProcess({"dciodvfy", disc + "/Data/DICOMDIR"}, &verdict);
  EXPECT_FALSE(Contains(verdict, "Error")) << verdict;

  // Every library the program needs comes from the disc, or is one every Debian system has
  // (or the machine's graphics stack).
  const std::set<std::string> base = VoruzoCore::BaseSystemLibraryNames("/var/lib/dpkg");
  std::string needed;
  guitest::RunProcess({"ldd", module + "/morvantis"}, &needed, {"LD_LIBRARY_PATH=" + module + "/lib"});
  EXPECT_FALSE(Contains(needed, "not found")) << needed;
  std::istringstream lines(needed);
  for (std::string line; std::getline(lines, line);) {
    const size_t arrow = line.find("=> /");
    if (arrow == std::string::npos) continue;
    std::string path = line.substr(arrow + 3);
    path = path.substr(0, path.find(" ("));
    if (path.rfind(module + "/lib/", 0) == 0) continue;
    EXPECT_FALSE(VoruzoCore::DiscCarriesLibrary(fs::canonical(path).string(), base)) << path << " is not on the disc";
  }

  // The program started from the disc's launcher, with the patient's own folder gone: what it
  // shows can only come from the disc.
  const std::string aside = DemoHead() + ".aside";
  fs::rename(DemoHead(), aside);
  const std::string home = zdtest::MakeTempDir();
  const pid_t pid = guitest::StartProcess({module + "/morvantis.sh"}, work + "/program.txt",
                                 {"HOME=" + home, "XDG_CONFIG_HOME=" + home + "/config",
                                  "XDG_RUNTIME_DIR=" + home, "GDK_BACKEND=x11",
                                  "ASAN_OPTIONS=detect_leaks=0"});
  ASSERT_GT(pid, 0);
  // The wait ends when the views show slices, or at once when the program has ended (a crash,
  // a display that refused it): a program that is gone never shows them, however long one
  // waits. Its window comes within seconds and the load of 108 slices within a minute even on a
  // loaded machine; the bounds leave room for several times that.
  int rect[4] = {0, 0, 0, 0};
  double share = 0;
  std::string shot;
  int status = 0;
  bool ended = false;
  const auto started = std::chrono::steady_clock::now();
  const auto seconds = [&started] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  };
  double windowAt = -1;
  while (share < 0.03 && seconds() < (windowAt < 0 ? 60 : windowAt + 150)) {
    guitest::Sleep(1);
    if (waitpid(pid, &status, WNOHANG) == pid) {
      ended = true;
      break;
    }
    if (guitest::FindWindowByTitle("Ovisa 3D module", rect)) {
      if (windowAt < 0) windowAt = seconds();
      shot = guitest::GrabScreen(rect, "");
      share = LightGreyShare(shot, rect);
    }
  }
  const double waited = seconds();
  if (!ended) {
    guitest::Sleep(2);
    if (rect[2] > 0) shot = guitest::GrabScreen(rect, "patient_disc_program");
    kill(pid, SIGTERM);
    for (int i = 0; i < 50 && waitpid(pid, &status, WNOHANG) == 0; ++i) guitest::Sleep(0.2);
    if (waitpid(pid, &status, WNOHANG) == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
    }
  }
  fs::rename(aside, DemoHead());
  const std::string output = zdtest::ReadFileBytes(work + "/program.txt");
  EXPECT_FALSE(ended) << "the program ended after " << waited << " s with status " << status << ":\n"
                      << output;
  EXPECT_GT(rect[2], 0) << "no window after " << waited << " s\n" << output;
  EXPECT_GE(LightGreyShare(shot, rect), 0.03)
      << "the views show no CT slices " << waited - windowAt << " s after the window came";
  // The extracted tree is read-only as on the disc.
  for (auto& entry : fs::recursive_directory_iterator(disc))
    if (entry.is_directory()) fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add);
  fs::permissions(disc, fs::perms::owner_all, fs::perm_options::add);
}

#endif
