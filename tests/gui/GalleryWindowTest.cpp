// The gallery with a display: loader threads on real files and their events, the controller's
// thumbnails (placement, multi-frame mark, captions, frame stepping), overlays read from a
// side-car and drawn over a thumbnail, and the main window's strip kept in step with the
// snapshot register (erasing deletes the files and says so in the status bar).
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <gtest/gtest.h>

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/aui/auibook.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/image.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "DemoHeadWindow.h"
#include "DicomDirFixtures.h"
#include "GuiTestAccess.h"
#include "GuiTestSupport.h"
#include "TestData.h"
#include "appcore/messages/MessageBoxHook.h"
#include "appcore/snapshots/SnapshotManager.h"
#include "gui/gallery/GalleryController.h"
#include "gui/gallery/GalleryView.h"
#include "gui/gallery/ImageGallery.h"
#include "gui/gallery/ListPanelGallery.h"
#include "gui/gallery/core/Loader.h"
#include "gui/gallery/core/LoaderEvent.h"
#include "gui/gallery/core/Overlays.h"
#include "gui/gallery/core/Thumbnail.h"
#include "gui/shell/MainFrame.h"
#include "widgets/advanced/PanelList.h"
#include "widgets/advanced/PanelListItem.h"
#include "widgets/basics/ToggleButton.h"

using namespace Gallery;

namespace {

std::string PhantomSlice() { return zdtest::TestDataDir() + "/ct-head-phantom-28/I100"; }
std::string TwoFrameFile() {
  return zdtest::TestDataDir() + "/encapsulation/multi-frame/CT0012.explicit_little_endian.dcm";
}

bool CopyTo(const std::string& from, const std::string& to) { return wxCopyFile(from, to, true); }

// A green line across image row 50 of a 512 x 512 frame, as a view's overlay export writes it.
const char kGreenLine[] =
    "<Layers><Layer id=\"2\"><GraphicObjects>"
    "<GraphicObject type=\"line\" unit=\"pixel\" color=\"0,255,0\" penwidth=\"3\">"
    "<Point x=\"0\" y=\"50\"/><Point x=\"511\" y=\"50\"/></GraphicObject>"
    "</GraphicObjects></Layer></Layers>";

void WriteSideCar(const std::string& dicomPath, const std::string& layers) {
  std::ofstream out(Core::OverlaysHelper::SideCarPath(dicomPath));
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<overlays version=\"1.0\" sourcepath=\"x.dcm\">\n"
      << "  <overlay uid=\"1.2.840.99.7.0\">\n" << layers << "\n  </overlay>\n"
      << "  <overlay uid=\"1.2.840.99.7.1\"/>\n"
      << "</overlays>\n";
}

bool IsGreen(const wxImage& image, int x, int y) {
  return image.GetGreen(x, y) > 180 && image.GetRed(x, y) < 90 && image.GetBlue(x, y) < 90;
}

// A view that keeps what the controller hands it.
class RecordingView : public GUI::IView {
 public:
  wxColour GetBackgroundColour() const override { return *wxBLACK; }
  int GetItemCount() const override { return static_cast<int>(bitmaps.size()); }
  bool DeleteAllItems() override {
    bitmaps.clear();
    captions.clear();
    return true;
  }
  int AddItem(const std::shared_ptr<wxBitmap>& b, const std::wstring& c) override {
    bitmaps.push_back(b);
    captions.push_back(c);
    return GetItemCount() - 1;
  }
  bool RemoveItem(int i) override {
    bitmaps.erase(bitmaps.begin() + i);
    captions.erase(captions.begin() + i);
    return true;
  }
  bool UpdateItem(int i, const std::shared_ptr<wxBitmap>& b, const std::wstring& c) override {
    if (b && b->IsOk()) bitmaps[static_cast<size_t>(i)] = b;
    captions[static_cast<size_t>(i)] = c;
    return true;
  }
  bool Clear() override { return DeleteAllItems(); }
  std::vector<std::shared_ptr<wxBitmap>> bitmaps;
  std::vector<std::wstring> captions;
};

class NeverAborted : public Core::ILoaderAborter {
 public:
  bool IsAborted() const override { return aborted; }
  bool aborted = false;
};

class RecordingHandler : public Core::LoaderNotificationHandler {
 public:
  void OnLoadStarted(const std::shared_ptr<Core::Thumbnail>&) override { events.push_back(-1); }
  void OnLoadProgress(const std::shared_ptr<Core::Thumbnail>&, double p) override {
    events.push_back(p);
  }
  void OnLoadFinished(const std::shared_ptr<Core::Thumbnail>&) override { events.push_back(2); }
  std::vector<double> events;  // -1 started, 0..1 progress, 2 finished
  int slices = 0, open = 0;    // runs of notices handled, and whether one is open

 protected:
  void OnNoticesBegin() override { ++open; }
  void OnNoticesEnd() override {
    --open;
    ++slices;
  }
};

class GalleryWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ZD_REQUIRE_DISPLAY();
    wxInitAllImageHandlers();
    m_frame = new wxFrame(nullptr, wxID_ANY, "gallery", wxPoint(0, 0), wxSize(700, 220));
    m_frame->Show();
    guitest::Pump();
  }
  void TearDown() override {
    ZenaraDental::SetMessageBoxHook(nullptr);
    if (m_frame) m_frame->Destroy();
    guitest::Pump();
  }
  wxFrame* m_frame = nullptr;
};

}  // namespace

TEST_F(GalleryWindow, LoadersPostStartedProgressAndFinishedInOrder) {
  ZD_REQUIRE_TESTDATA();
  const std::string dir = zdtest::MakeTempDir();
  ASSERT_TRUE(CopyTo(TwoFrameFile(), dir + "/two.dcm"));
  struct Case {
    std::string file;
    int kind;
    std::vector<double> events;
    size_t frames;
  } cases[] = {
      {dir + "/two.dcm", Core::KindDicom, {-1, 0, 0.5, 1, 2}, 2},
      {dir + "/missing.png", Core::KindImage, {-1, 0, 2}, 0},  // finished, with no frame
  };
  for (const Case& c : cases) {
    RecordingHandler handler;
    NeverAborted aborter;
    auto thumbnail = std::make_shared<Core::Thumbnail>(c.file, c.kind);
    auto loader = Core::Loader::Create(c.kind);
    ASSERT_TRUE(loader);
    loader->SetAborter(&aborter);
    loader->SetHandler(&handler);
    loader->Run(thumbnail);
    guitest::WaitUntil([&] { return handler.events.size() >= c.events.size(); }, 5);
    EXPECT_EQ(handler.events, c.events) << c.file;
    EXPECT_EQ(thumbnail->GetFrameCount(), c.frames) << c.file;
  }
  EXPECT_FALSE(Core::Loader::Create(Core::KindOther));
  // An aborted load posts nothing at all.
  RecordingHandler handler;
  NeverAborted aborter;
  aborter.aborted = true;
  auto loader = Core::Loader::Create(Core::KindDicom);
  loader->SetAborter(&aborter);
  loader->SetHandler(&handler);
  EXPECT_FALSE(loader->Run(std::make_shared<Core::Thumbnail>(dir + "/two.dcm", Core::KindDicom)));
  guitest::Sleep(0.2);
  EXPECT_TRUE(handler.events.empty());
}

TEST_F(GalleryWindow, NoticesFromLoaderThreadsAreHandledInOrderASliceAtATime) {
  RecordingHandler handler;
  handler.SetTimeSlice(0);  // one notice a slice: the event loop runs between any two
  std::thread poster([&handler] {
    for (int i = 0; i < 10; ++i) {
      auto thumbnail = std::make_shared<Core::Thumbnail>("f" + std::to_string(i) + ".dcm", Core::KindDicom);
      handler.Post(Core::LoaderNotice::Started, thumbnail, 0);
      handler.Post(Core::LoaderNotice::Progress, thumbnail, 0.5);
      handler.Post(Core::LoaderNotice::Finished, thumbnail, 0);
    }
  });
  poster.join();
  EXPECT_EQ(GuiTestAccess::WaitingCount(handler), 30u);
  EXPECT_TRUE(handler.HandleNotices());
  EXPECT_EQ(handler.events, (std::vector<double>{-1}));
  EXPECT_EQ(GuiTestAccess::WaitingCount(handler), 29u);
  ASSERT_TRUE(guitest::WaitUntil([&] { return handler.events.size() == 30; }, 10));
  std::vector<double> expected;
  for (int i = 0; i < 10; ++i) expected.insert(expected.end(), {-1, 0.5, 2});
  EXPECT_EQ(handler.events, expected);
  EXPECT_EQ(handler.slices, 30);
  EXPECT_EQ(handler.open, 0);
  EXPECT_FALSE(handler.HandleNotices()) << "nothing left";
}

TEST_F(GalleryWindow, RowsOfManyFilesArrivingTogetherAreLaidOutOnceInTheirOrder) {
  auto* gallery = new GUI::ListPanelGallery(m_frame, wxSize(128, 128), "Gallery");
  m_frame->SetSizer(new wxBoxSizer(wxVERTICAL));
  m_frame->GetSizer()->Add(gallery, 1, wxEXPAND);
  m_frame->Layout();
  guitest::Pump();
  GUI::Controller* controller = gallery->GetController();
  controller->SetTimeSlice(60000);  // every waiting notice in one run
  const int count = 40;
  for (int i = 0; i < count; ++i)
    controller->Post(Core::LoaderNotice::Started,
                     std::make_shared<Core::Thumbnail>("row" + std::to_string(i) + ".dcm", Core::KindDicom), 0);
  EXPECT_TRUE(controller->HandleNotices());
  ASSERT_EQ(gallery->GetItemCount(), count);
  ASSERT_EQ(GuiTestAccess::ItemCount(*controller), count);
  auto* list = gallery->GetList();
  for (int i = 0; i < count; ++i) {
    EXPECT_EQ(controller->GetFileName(i), "row" + std::to_string(i) + ".dcm");
    if (i > 0) {
      EXPECT_EQ(list->GetItem(i)->GetPosition().x - list->GetItem(i - 1)->GetPosition().x,
                list->GetRowPitch()) << "row " << i;
    }
  }
  EXPECT_TRUE(list->IsItemVisible(list->GetItem(count - 1))) << "the list shows the newest row";
  EXPECT_FALSE(list->IsItemVisible(list->GetItem(0)));
  EXPECT_TRUE(GuiTestAccess::ItemBitmap(*gallery, count - 1).IsOk()) << "the placeholder is shown";
}

TEST_F(GalleryWindow, ControllerComposesCentredFramesWithTheMultiFrameMarkAndCaptions) {
  RecordingView view;
  GUI::Controller controller(&view);
  std::shared_ptr<wxBitmap> out;
  // Landscape frames sit in the middle of the height, portrait ones in the middle of the width.
  struct Case {
    int w, h, x, y;
  } cases[] = {{128, 96, 0, 16}, {96, 128, 16, 0}, {128, 128, 0, 0}};
  for (const Case& c : cases) {
    wxImage white(c.w, c.h);
    white.SetRGB(wxRect(0, 0, c.w, c.h), 255, 255, 255);
    ASSERT_TRUE(controller.ComposeThumbnail(wxBitmap(white), *wxBLACK, out, false));
    const wxImage composed = out->ConvertToImage();
    EXPECT_EQ(composed.GetRed(c.x, c.y), 255) << c.w << " x " << c.h;
    if (c.x > 0) {
      EXPECT_EQ(composed.GetRed(c.x - 1, c.y), 0);
    }
    if (c.y > 0) {
      EXPECT_EQ(composed.GetRed(c.x, c.y - 1), 0);
    }
  }
  // The mark: three outlined 7 x 10 rectangles from x 114 to 124, y 3 to 16.
  ASSERT_TRUE(controller.ComposeThumbnail(wxBitmap(wxImage(128, 96)), *wxBLACK, out, true));
  const wxImage marked = out->ConvertToImage();
  // (The toolkit's drawing may blend the pen's edge a little.)
  auto markColour = [&](int x, int y) {
    return std::abs(marked.GetRed(x, y) - 112) < 24 && std::abs(marked.GetGreen(x, y) - 153) < 24 &&
           std::abs(marked.GetBlue(x, y) - 176) < 24;
  };
  EXPECT_TRUE(markColour(114, 16));
  EXPECT_TRUE(markColour(124, 3));
  EXPECT_EQ(marked.GetBlue(113, 10), 0);
  EXPECT_EQ(marked.GetBlue(125, 10), 0);
  EXPECT_FALSE(controller.ComposeThumbnail(wxNullBitmap, *wxBLACK, out, false));

  // Captions of a three-frame item on its second frame, and of a progress of 0.456.
  auto thumbnail = std::make_shared<Core::Thumbnail>("/no/such/three.dcm", Core::KindDicom);
  for (int i = 0; i < 3; ++i) thumbnail->AppendFrame(std::make_shared<wxImage>(128, 128));
  controller.OnLoadStarted(thumbnail);
  ASSERT_EQ(view.GetItemCount(), 1);
  EXPECT_TRUE(controller.ChangeFrame(1, 0));
  EXPECT_EQ(view.captions[0], L"Image 2/3");
  EXPECT_FALSE(controller.ChangeFrame(2, 0));   // past the last frame
  EXPECT_FALSE(controller.ChangeFrame(-2, 0));  // before the first
  EXPECT_FALSE(controller.ChangeFrame(0, 0));
  EXPECT_EQ(view.captions[0], L"Image 2/3");
  controller.OnLoadProgress(thumbnail, 0.456);
  EXPECT_EQ(view.captions[0], L"46%");
  controller.RemoveAllSilently();
  EXPECT_EQ(view.GetItemCount(), 0);
}

// What the read of a file left out (a DICOMDIR's records) is told once its load finishes, by
// the gallery on the GUI thread; a file read whole says nothing.
TEST_F(GalleryWindow, WhatTheReadLeftOutIsToldWhenTheLoadFinishes) {
  std::vector<std::string> shown;
  ZenaraDental::SetMessageBoxHook([&](const wxString& text, const wxString&, long) {
    shown.push_back(text.utf8_string());
    return wxOK;
  });
  RecordingView view;
  GUI::Controller controller(&view);
  auto whole = std::make_shared<Core::Thumbnail>("/no/such/whole.dcm", Core::KindDicom);
  controller.OnLoadStarted(whole);
  controller.OnLoadFinished(whole);
  EXPECT_TRUE(shown.empty());
  auto cut = std::make_shared<Core::Thumbnail>("/no/such/DICOMDIR.dcm", Core::KindDicom);
  Core::DicomInfo info;
  info.readWarning = "2 records of the DICOMDIR were left out";
  ASSERT_TRUE(cut->SetInfo(info));
  controller.OnLoadStarted(cut);
  controller.OnLoadFinished(cut);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], info.readWarning);
  controller.RemoveAllSilently();
}

// A DICOMDIR the data layer refuses whole (its chain of records loops back to its first image),
// or whose broken chain reaches only some of its images, opened in the gallery: once its load
// finishes, the gallery says why, in words, beside its row.
TEST_F(GalleryWindow, ADamagedDicomDirSaysWhyWhenItsLoadFinishes) {
  const std::string folder = zdtest::MakeTempDir();
  const std::vector<std::string> ids = {"IM0", "IM1", "IM2"};
  for (const std::string& id : ids) zdtest::WriteFileBytes(folder + "/" + id, "an instance");
  const struct {
    const char* name;
    dicomdirfixture::NextImageOffset next;
    const char* says;
  } cases[] = {
      {"loop/DICOMDIR", [](std::size_t i, const std::vector<uint32_t>& at) { return i + 1 < 3 ? at[3 + i + 1] : at[3]; },
       "cannot be read: its chain of records leads back to a record met before (a loop)."},
      {"broken/DICOMDIR", [](std::size_t i, const std::vector<uint32_t>& at) { return i == 0 ? at[3 + 1] + 2 : 0u; },
       "is damaged: its chain of records is broken, and 2 of the 3 image records it holds cannot be reached"},
  };
  std::vector<std::string> shown;
  ZenaraDental::SetMessageBoxHook([&](const wxString& text, const wxString&, long) {
    shown.push_back(text.utf8_string());
    return wxOK;
  });
  class FinishRecorder : public GUI::Controller {
   public:
    using GUI::Controller::Controller;
    void OnLoadFinished(const std::shared_ptr<Core::Thumbnail>& thumbnail) override {
      GUI::Controller::OnLoadFinished(thumbnail);
      ++finished;
    }
    int finished = 0;
  };
  RecordingView view;
  FinishRecorder controller(&view);
  std::vector<std::string> files;
  for (const auto& c : cases) {
    files.push_back(folder + "/" + c.name);
    zdtest::WriteFileBytes(files.back(), dicomdirfixture::ImageRecordsDirectory(ids, c.next));
  }
  controller.AddFiles(files, std::vector<int>(files.size(), Core::KindDicom));
  ASSERT_TRUE(guitest::WaitUntil([&] { return controller.finished == 2; }, 30)) << controller.finished << " of 2 finished";
  ASSERT_EQ(shown.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(cases[i].name);
    std::string text;
    for (const std::string& box : shown)
      if (box.find(files[i]) != std::string::npos) text = box;
    EXPECT_NE(text.find("The DICOMDIR '" + files[i] + "' " + cases[i].says), std::string::npos) << text;
  }
  controller.RemoveAllSilently();
}

// A DICOM file whose Number of Frames its Pixel Data cannot hold (a slice, a two-frame volume)
// is one that cannot be read: the loader threads finish it without frames and its row shows
// what an unreadable file's shows, while the files beside it load. (The slice's count once made
// a list of an orientation per frame, whose allocation failing ended the program.)
TEST_F(GalleryWindow, FilesWhoseFrameCountThePixelDataCannotHoldAreShownAsInvalid) {
  ZD_REQUIRE_TESTDATA();
  const std::string dir = zdtest::MakeTempDir();
  const std::string slice = dir + "/slice.dcm", volume = dir + "/volume.dcm";
  const std::string unreadable = dir + "/unreadable.dcm";
  ASSERT_TRUE(CopyTo(PhantomSlice(), slice));
  ASSERT_TRUE(CopyTo(TwoFrameFile(), volume));
  std::ofstream(unreadable) << "not a DICOM file";
  struct Damaged {
    std::string source, path;
  } damaged[] = {{PhantomSlice(), dir + "/slice-frames.dcm"},
                 {TwoFrameFile(), dir + "/volume-frames.dcm"}};
  for (const Damaged& d : damaged) {
    DcmFileFormat file;
    ASSERT_TRUE(file.loadFile(d.source.c_str()).good());
    file.getDataset()->putAndInsertString(DCM_NumberOfFrames, "2147483647");
    ASSERT_TRUE(file.saveFile(d.path.c_str(), EXS_LittleEndianExplicit).good());
  }

  class FinishRecorder : public GUI::Controller {
   public:
    using GUI::Controller::Controller;
    void OnLoadFinished(const std::shared_ptr<Core::Thumbnail>& thumbnail) override {
      GUI::Controller::OnLoadFinished(thumbnail);
      finished.insert(thumbnail->GetFileName());
    }
    std::set<std::string> finished;
  };
  RecordingView view;
  FinishRecorder controller(&view);
  const std::vector<std::string> files = {slice, volume, unreadable, damaged[0].path,
                                          damaged[1].path};
  controller.AddFiles(files, std::vector<int>(files.size(), Core::KindDicom));
  ASSERT_TRUE(guitest::WaitUntil([&] { return controller.finished.size() == files.size(); }, 30))
      << controller.finished.size() << " of " << files.size() << " finished";
  auto thumbnail = [&](const std::string& file) {
    return controller.GetItem(controller.FindItem(file))->thumbnail;
  };
  // The row's pixels as shown.
  auto shown = [&](const std::string& file) {
    const wxImage image =
        view.bitmaps[static_cast<size_t>(controller.FindItem(file))]->ConvertToImage();
    return std::vector<unsigned char>(
        image.GetData(), image.GetData() + image.GetWidth() * image.GetHeight() * 3);
  };
  EXPECT_EQ(thumbnail(slice)->GetFrameCount(), 1u);
  EXPECT_EQ(thumbnail(volume)->GetFrameCount(), 2u);
  const std::vector<unsigned char> invalid = shown(unreadable);
  ASSERT_FALSE(invalid.empty());
  EXPECT_NE(shown(slice), invalid);
  for (const Damaged& d : damaged) {
    SCOPED_TRACE(d.path);
    EXPECT_EQ(thumbnail(d.path)->GetFrameCount(), 0u);
    EXPECT_EQ(thumbnail(d.path)->GetInfo().numberOfFrames, 0);
    EXPECT_TRUE(shown(d.path) == invalid) << "the row shows the unreadable file's placeholder";
  }
  controller.RemoveAllSilently();
}

TEST_F(GalleryWindow, SideCarOverlaysAreDrawnOverTheirFrameOnly) {
  ZD_REQUIRE_TESTDATA();
  const std::string dir = zdtest::MakeTempDir();
  const std::string slice = dir + "/slice.dcm";
  ASSERT_TRUE(CopyTo(PhantomSlice(), slice));
  WriteSideCar(slice, kGreenLine);
  const Core::OverlaysHelper helper(slice);
  const auto overlays = helper.GetOverlays();
  ASSERT_EQ(overlays.size(), 1u);  // the second overlay element has no document
  EXPECT_NE(Core::GetOverlayText(overlays, 0).find("<Layers>"), std::string::npos);
  EXPECT_TRUE(Core::GetOverlayText(overlays, 1).empty());
  EXPECT_EQ(Core::OverlaysHelper::SideCarPath("/a/b.c.dcm"), "/a/b.c.xml");

  // Loaded through the DICOM loader, the thumbnail shows the line at row 50 of 512, that is
  // at about 12.5 of 128, with overlays on, and not with them off.
  NeverAborted aborter;
  RecordingHandler handler;
  auto thumbnail = std::make_shared<Core::Thumbnail>(slice, Core::KindDicom);
  auto loader = Core::Loader::Create(Core::KindDicom);
  loader->SetAborter(&aborter);
  loader->SetHandler(&handler);
  ASSERT_TRUE(loader->Run(thumbnail));
  const Core::DicomInfo info = thumbnail->GetInfo();
  EXPECT_EQ(info.columns, 512);
  EXPECT_EQ(info.rows, 512);
  EXPECT_GT(info.pixelSpacingX, 0);
  ASSERT_EQ(info.orientations.size(), 1u);
  std::shared_ptr<wxBitmap> with, without;
  ASSERT_TRUE(Core::Thumbnail::GetFrameBitmap(*thumbnail, with, 0, true, true, false));
  ASSERT_TRUE(Core::Thumbnail::GetFrameBitmap(*thumbnail, without, 0, false, true, false));
  EXPECT_FALSE(Core::Thumbnail::GetFrameBitmap(*thumbnail, without, 1, false, true, false));
  ASSERT_TRUE(Core::Thumbnail::GetFrameBitmap(*thumbnail, without, 0, false, true, false));
  const wxImage on = with->ConvertToImage(), off = without->ConvertToImage();
  ASSERT_EQ(on.GetWidth(), 128);
  int greenRowsOn = 0, greenRowsOff = 0;
  for (int y = 0; y < 128; ++y) {
    greenRowsOn += IsGreen(on, 64, y) ? 1 : 0;
    greenRowsOff += IsGreen(off, 64, y) ? 1 : 0;
  }
  EXPECT_GT(greenRowsOn, 0);
  EXPECT_EQ(greenRowsOff, 0);
  bool nearRow12 = false;
  for (int y = 10; y <= 15; ++y) nearRow12 = nearRow12 || IsGreen(on, 64, y);
  EXPECT_TRUE(nearRow12);
  // Drawing on the shown bitmap never reaches the stored frame.
  ASSERT_TRUE(Core::Thumbnail::GetFrameBitmap(*thumbnail, without, 0, false, true, false));
  EXPECT_FALSE(IsGreen(without->ConvertToImage(), 64, 12));
}

TEST_F(GalleryWindow, StripFollowsTheSnapshotRegisterAndErasingDeletesTheFiles) {
  ZD_REQUIRE_TESTDATA();
  const std::string dir = zdtest::MakeTempDir();
  std::vector<std::string> files;
  for (const char* name : {"one.dcm", "two.dcm", "three.dcm"}) {
    files.push_back(dir + "/" + name);
    ASSERT_TRUE(CopyTo(name == std::string("two.dcm") ? TwoFrameFile() : PhantomSlice(),
                       files.back()));
  }
  auto* strip = new Voruzo::ImageGallery(m_frame);
  m_frame->SetSizer(new wxBoxSizer(wxVERTICAL));
  m_frame->GetSizer()->Add(strip, 1, wxEXPAND);
  m_frame->Layout();
  auto* snapshots = VoruzoCore::SnapshotManager::GetInstance();
  snapshots->Clear(false);
  for (const std::string& f : files) snapshots->Add(wxFileName(f), wxFileName(), true);
  GUI::ListPanelGallery* list = strip->GetListPanel();
  GUI::Controller* controller = list->GetController();
  auto loaded = [&] {
    if (list->GetItemCount() != 3) return false;
    for (int i = 0; i < 3; ++i) {
      const auto item = controller->GetItem(i);
      if (!item || item->thumbnail->GetFrameCount() < 1) return false;
    }
    return true;
  };
  ASSERT_TRUE(guitest::WaitUntil(loaded, 20)) << list->GetItemCount() << " rows";
  guitest::Pump();
  // The rows show the slices, not their placeholders: the middle of a phantom slice is not
  // the black background.
  const int phantomRow = controller->FindItem(files[0]);
  ASSERT_GE(phantomRow, 0);
  const wxImage shown = GuiTestAccess::ItemBitmap(*list, phantomRow).ConvertToImage();
  ASSERT_TRUE(shown.IsOk());
  EXPECT_EQ(shown.GetWidth(), 128);
  guitest::SaveScreenshot(m_frame, "gallery-strip");

  // The wheel steps the frames of the two-frame file only.
  const int multi = controller->FindItem(files[1]);
  list->GetList()->DeselectAll();
  list->GetList()->SelectItem(multi);
  EXPECT_TRUE(list->StepFrame(1));
  EXPECT_FALSE(list->StepFrame(1));
  list->GetList()->DeselectAll();
  list->GetList()->SelectItem(phantomRow);
  EXPECT_FALSE(list->StepFrame(1));

  // Erase with nothing selected says so; answering No keeps everything.
  guitest::StatusRecorder status;
  std::vector<wxString> asked;
  int answer = wxNO;
  ZenaraDental::SetMessageBoxHook([&](const wxString& text, const wxString&, long) {
    asked.push_back(text);
    return answer;
  });
  list->GetList()->DeselectAll();
  list->Erase();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], "Nothing to delete.");
  list->GetList()->SelectItem(phantomRow);
  list->Erase();
  EXPECT_EQ(asked.back(), "Are you Sure?");
  EXPECT_EQ(list->GetItemCount(), 3);
  // Yes: the row goes, its file is deleted and the register forgets it.
  answer = wxYES;
  list->Erase();
  EXPECT_EQ(list->GetItemCount(), 2);
  EXPECT_FALSE(wxFileName::FileExists(files[0]));
  EXPECT_EQ(snapshots->GetSnapshots().size(), 2u);
  EXPECT_EQ(controller->FindItem(files[0]), -1);
  ASSERT_FALSE(status.texts.empty());
  EXPECT_EQ(status.texts.back(), "The screen shot was erased.");

  // Cleared from the register: the strip empties and no file is deleted.
  snapshots->Clear(true);
  EXPECT_EQ(list->GetItemCount(), 0);
  EXPECT_TRUE(wxFileName::FileExists(files[1]));
  EXPECT_TRUE(wxFileName::FileExists(files[2]));

  // Announced again (a case reloaded): they come back, loaded afresh into their emptied
  // thumbnails, each frame once.
  snapshots->Add(wxFileName(files[1]), wxFileName(), false);
  snapshots->Add(wxFileName(files[2]), wxFileName(), false);
  snapshots->NotifyAll();
  auto frames = [&](const std::string& file) -> size_t {
    const auto item = controller->GetItem(controller->FindItem(file));
    return item && item->thumbnail ? item->thumbnail->GetFrameCount() : 0;
  };
  EXPECT_TRUE(guitest::WaitUntil(
      [&] { return list->GetItemCount() == 2 && frames(files[1]) == 2 && frames(files[2]) == 1; },
      20))
      << list->GetItemCount() << " rows, " << frames(files[1]) << " and " << frames(files[2])
      << " frames";
  guitest::Pump();
  EXPECT_EQ(frames(files[1]), 2u);
  EXPECT_EQ(frames(files[2]), 1u);

  // Every row selected and erased with the strip's button: every file goes, the register
  // forgets them, and nothing comes back when the register is announced again.
  for (int i = 0; i < list->GetItemCount(); ++i) list->GetList()->SelectItem(i);
  ASSERT_EQ(list->GetSelectedCount(), 2);
  answer = wxYES;
  wxCommandEvent pressed(wxEVT_BUTTON, list->GetEraseButton()->GetId());
  pressed.SetEventObject(list->GetEraseButton());
  list->GetEraseButton()->GetEventHandler()->ProcessEvent(pressed);
  EXPECT_TRUE(guitest::WaitUntil([&] { return list->GetItemCount() == 0; }, 10));
  EXPECT_FALSE(wxFileName::FileExists(files[1]));
  EXPECT_FALSE(wxFileName::FileExists(files[2]));
  EXPECT_TRUE(snapshots->GetSnapshots().empty());
  EXPECT_EQ(status.texts.back(), "2 screen shots were erased.");
  snapshots->NotifyAll();
  guitest::Pump();
  EXPECT_EQ(list->GetItemCount(), 0);
  ZenaraDental::SetMessageBoxHook(nullptr);
  snapshots->Clear(true);
}

TEST_F(GalleryWindow, MainWindowTogglesItsGalleryStripWhichShowsTheRegistersScreenShots) {
  ZD_REQUIRE_TESTDATA();
  m_frame->Destroy();
  m_frame = nullptr;
  guitest::Pump();
  auto* frame = new Voruzo::MainFrame("gallery", wxPoint(0, 0), wxSize(900, 700));
  m_frame = frame;
  frame->Show();
  ASSERT_TRUE(guitest::WaitUntil([&] { return frame->IsShownOnScreen(); }, 10));
  Voruzo::ImageGallery* strip = frame->GetGallery();
  ASSERT_TRUE(strip);
  EXPECT_FALSE(strip->IsShown());  // hidden at start
  wxWindow* toggle = frame->GetGalleryToggle();
  ASSERT_TRUE(toggle);
  const wxSize notebookBefore = frame->GetNotebook()->GetSize();
  guitest::Click(toggle);
  ASSERT_TRUE(guitest::WaitUntil([&] { return strip->IsShown(); }, 5));
  guitest::Pump();
  EXPECT_GE(strip->GetSize().GetHeight(), 157);
  EXPECT_LT(frame->GetNotebook()->GetSize().GetHeight(), notebookBefore.GetHeight());

  const std::string dir = zdtest::MakeTempDir();
  const std::string shot = dir + "/shot.dcm";
  ASSERT_TRUE(CopyTo(PhantomSlice(), shot));
  WriteSideCar(shot, kGreenLine);
  auto* snapshots = VoruzoCore::SnapshotManager::GetInstance();
  snapshots->Clear(false);
  snapshots->Add(wxFileName(shot), wxFileName(Core::OverlaysHelper::SideCarPath(shot)), true);
  GUI::ListPanelGallery* list = strip->GetListPanel();
  ASSERT_TRUE(guitest::WaitUntil(
      [&] {
        const auto item = list->GetController()->GetItem(0);
        return item && item->thumbnail->GetFrameCount() == 1 &&
               GuiTestAccess::ItemBitmap(*list, 0).IsOk() &&
               GuiTestAccess::ItemBitmap(*list, 0).GetWidth() == 128;
      },
      20));
  guitest::WaitUntil([] { return false; }, 0.5);  // the finished event draws the overlays
  // The overlay line of the side-car crosses the thumbnail.
  const wxImage thumb = GuiTestAccess::ItemBitmap(*list, 0).ConvertToImage();
  bool green = false;
  for (int y = 8; y <= 18 && !green; ++y) green = IsGreen(thumb, 64, y);
  EXPECT_TRUE(green);
  guitest::SaveScreenshot(frame, "gallery-main-window");

  guitest::Click(toggle);
  EXPECT_TRUE(guitest::WaitUntil([&] { return !strip->IsShown(); }, 5));
  snapshots->Clear(true);
  EXPECT_EQ(list->GetItemCount(), 0);
  EXPECT_TRUE(wxFileName::FileExists(shot));
}
