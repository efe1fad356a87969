// The views' printout through a real print queue: a CUPS daemon of the test's own (its
// configuration, spool and socket in a folder of the test run) with a PDF printer queue whose
// device is a file; the job goes through the toolkit's printer to that queue, and the file the
// queue writes is read back. The process's print system reads the daemon's address once, so
// this test runs in a process of its own (as the test runner starts every test).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <wx/image.h>
#include <wx/print.h>
#include <wx/process.h>
#include <wx/utils.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "PrintDialogDriver.h"
#include "GuiTestSupport.h"
#include "PrintToFile.h"
#include "TestData.h"
#include "gui/printing/PrintJob.h"
#include "gui/printing/PrintingHelper.h"

namespace {

namespace fs = std::filesystem;

const char kCupsDaemon[] = "/usr/sbin/cupsd";
const char kPdfPrinterModel[] = "/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd";

std::string FileText(const std::string& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Runs a program from an argument vector and waits; its exit code (-1 when it did not start).
int RunTool(const std::vector<std::string>& arguments) {
  std::vector<wxString> wide(arguments.begin(), arguments.end());
  std::vector<const wchar_t*> argv;
  for (const wxString& argument : wide) argv.push_back(argument.wc_str());
  argv.push_back(nullptr);
  wxExecuteEnv env;
  wxGetEnvMap(&env.env);
  return static_cast<int>(wxExecute(argv.data(), wxEXEC_SYNC | wxEXEC_NOEVENTS, nullptr, &env));
}

using guitest::PdfPages;

std::string TextOf(const std::string& pdf) {
  const std::string txt = pdf + ".txt";
  if (std::system(("pdftotext '" + pdf + "' '" + txt + "' 2>/dev/null").c_str()) != 0) return {};
  std::string text;
  for (char c : FileText(txt))
    if (!std::isspace(static_cast<unsigned char>(c))) text += c;
  std::remove(txt.c_str());
  return text;
}

// The daemon of one test: started on construction, stopped on destruction.
class TestCupsDaemon {
 public:
  explicit TestCupsDaemon(const std::string& folder) : m_folder(folder) {
    for (const char* sub : {"etc/ppd", "spool", "cache", "state", "tmp", "log", "out"})
      fs::create_directories(folder + "/" + sub);
    // The queue's filters run as the daemon's own user, which must reach the output folder.
    chmod(folder.c_str(), 0755);
    chmod((folder + "/out").c_str(), 01777);
    chmod((folder + "/tmp").c_str(), 01777);
    std::ofstream(folder + "/etc/cupsd.conf")
        << "Listen " << Socket() << "\nLogLevel warn\nWebInterface No\nBrowsing No\n"
        << "DefaultAuthType None\n"
        << "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
        << "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
        << "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n";
    std::ofstream(folder + "/etc/cups-files.conf")
        << "ServerRoot " << folder << "/etc\nRequestRoot " << folder << "/spool\nCacheDir "
        << folder << "/cache\nStateDir " << folder << "/state\nTempDir " << folder
        << "/tmp\nAccessLog " << folder << "/log/access_log\nErrorLog " << folder
        << "/log/error_log\nPageLog " << folder << "/log/page_log\nFileDevice Yes\n"
        << "Sandboxing Relaxed\n";
    const wxString daemon = kCupsDaemon, foreground = "-f", c = "-c", s = "-s";
    const wxString conf = wxString::FromUTF8(folder + "/etc/cupsd.conf");
    const wxString files = wxString::FromUTF8(folder + "/etc/cups-files.conf");
    const wchar_t* argv[] = {daemon.wc_str(), foreground.wc_str(), c.wc_str(), conf.wc_str(),
                             s.wc_str(), files.wc_str(), nullptr};
    m_pid = wxExecute(argv, wxEXEC_ASYNC | wxEXEC_MAKE_GROUP_LEADER);
  }
  ~TestCupsDaemon() {
    if (m_pid > 0) {
      wxProcess::Kill(m_pid, wxSIGTERM, wxKILL_CHILDREN);
      guitest::WaitUntil([this] { return !wxProcess::Exists(m_pid); }, 10);
    }
  }
  std::string Socket() const { return m_folder + "/cups.sock"; }
  bool Started() const {
    return m_pid > 0 && guitest::WaitUntil([this] { return fs::exists(Socket()); }, 15);
  }
  std::string Log() const { return FileText(m_folder + "/log/error_log"); }

 private:
  std::string m_folder;
  long m_pid = 0;
};

// A job of three groups of grey images with a patient name in its header.
std::unique_ptr<VoruzoCore::PrintJobData> SmallJob() {
  auto job = std::make_unique<VoruzoCore::PrintJobData>();
  job->templateName = "print_template_two_slots";
  for (int count : {1, 3, 1}) {
    auto group = std::make_unique<VoruzoCore::PageImageGroup>();
    group->rows = 1;
    group->columns = count;
    group->spacingX = group->spacingY = 0.3;
    for (int i = 0; i < count; ++i) {
      wxImage image(120, 120);
      image.SetRGB(wxRect(0, 0, 120, 120), 40, 40, 40);
      job->bitmaps.push_back(std::make_unique<wxBitmap>(image));
      group->bitmaps.push_back(job->bitmaps.back().get());
      group->captions.emplace_back();
      group->letters.push_back({"", "", "", ""});
    }
    job->groups.push_back(std::move(group));
  }
  job->values["print_patient_name"] = "Patient: QUEUE^TEST";
  // The first picture with a measure's value and the patient directions of its edges.
  job->groups[0]->captions[0] = wxString::FromUTF8(
      "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><Layers><Layer id=\"2\"><GraphicObjects>"
      "<GraphicObject type=\"text\" unit=\"pixel\" color=\"0,255,0\" angle=\"0.00\" "
      "value=\"Q45°\" fontsize=\"8\" fontfamily=\"default\" fontstyle=\"normal\" "
      "fontweight=\"normal\"><Point x=\"30\" y=\"60\" /></GraphicObject></GraphicObjects>"
      "</Layer></Layers>");
  job->groups[0]->letters[0] = {"R", "L", "P", "A"};
  return job;
}

TEST(PrintQueue, TheViewsPrintoutThroughACupsQueueComesOutAsItsPdf) {
  ZD_REQUIRE_DISPLAY();
  for (const char* tool : {kCupsDaemon, "/usr/sbin/lpadmin", kPdfPrinterModel})
    if (!fs::exists(tool)) GTEST_SKIP() << tool << " is not installed";
  if (std::system("command -v pdfinfo >/dev/null && command -v pdftotext >/dev/null && "
                  "command -v ps2pdf >/dev/null") != 0)
    GTEST_SKIP() << "pdfinfo, pdftotext or ps2pdf is not installed";
  const std::string folder = zdtest::MakeTempDir();
  TestCupsDaemon daemon(folder);
  if (!daemon.Started()) GTEST_SKIP() << "the CUPS daemon could not start: " << daemon.Log();
  const std::string output = folder + "/out/job.pdf";
  ASSERT_EQ(RunTool({"/usr/sbin/lpadmin", "-h", daemon.Socket(), "-p", "zdqueue", "-E", "-v",
                 "file://" + output, "-P", kPdfPrinterModel}),
            0)
      << daemon.Log();
  const char* previous = std::getenv("CUPS_SERVER");
  const std::string kept = previous ? previous : "";
  setenv("CUPS_SERVER", daemon.Socket().c_str(), 1);

  const std::unique_ptr<VoruzoCore::PrintJobData> job = SmallJob();
  VoruzoCore::PrintingHelper printout("images");
  printout.SetJob(job.get());
  wxPrintData data;
  data.SetPrinterName("zdqueue");
  data.SetPaperId(wxPAPER_A4);
  wxPrintDialogData dialogData(data);
  wxPrinter printer(&dialogData);
  const bool printed = printer.Print(nullptr, &printout, false);
  const bool written = guitest::WaitUntil([&] { return PdfPages(output) > 0; }, 60);
  if (previous) setenv("CUPS_SERVER", kept.c_str(), 1);
  else unsetenv("CUPS_SERVER");
  ASSERT_TRUE(printed) << "the print system refused the job: " << wxPrinter::GetLastError();
  ASSERT_TRUE(written) << "the queue wrote no PDF: " << daemon.Log();

  // The pages the same job has when drawn on an A4 page here, with its header.
  VoruzoCore::PrintingHelper reference("images");
  reference.SetJob(job.get());
  const int expected = zdtest::PrintToPdf(reference, folder + "/expected.pdf");
  ASSERT_GT(expected, 0);
  EXPECT_EQ(PdfPages(output), expected);
  const std::string text = TextOf(output);
  EXPECT_NE(text.find("Patient:QUEUE^TEST"), std::string::npos) << text;
  EXPECT_NE(text.find("Q45°"), std::string::npos) << text;
  // The directions at the middles of the first picture's edges: left, right, bottom, top.
  std::vector<guitest::PdfWord> words;
  double width = 0, height = 0;
  ASSERT_TRUE(guitest::PdfWords(output, words, width, height));
  const guitest::PdfWord* at[4] = {nullptr, nullptr, nullptr, nullptr};
  const char* letters[4] = {"R", "L", "P", "A"};
  for (const guitest::PdfWord& word : words)
    for (int place = 0; place < 4; ++place)
      if (word.text == letters[place]) at[place] = &word;
  for (int place = 0; place < 4; ++place) ASSERT_NE(at[place], nullptr) << letters[place];
  EXPECT_LT(at[0]->x, at[1]->x);
  EXPECT_NEAR(at[0]->y, at[1]->y, 2);
  EXPECT_LT(at[3]->y, at[2]->y);
  EXPECT_NEAR(at[3]->x, at[2]->x, 2);
#ifdef ZD_SCREENSHOT_DIR
  std::system(("pdftoppm -png -singlefile -r 60 -f 1 -l 1 '" + output + "' '" +
               std::string(ZD_SCREENSHOT_DIR) + "/print-queue-page-1'").c_str());
  std::system(("pdftoppm -png -singlefile -r 60 -f 1 -l 1 '" + folder + "/expected.pdf' '" +
               std::string(ZD_SCREENSHOT_DIR) + "/print-queue-expected-1'").c_str());
#endif
}

}  // namespace
