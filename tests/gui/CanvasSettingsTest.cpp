// What a 3D canvas sends to the visualisation library, against a library that records its calls:
// pending settings stored only when they change and forwarded when asked, the fixed order of a
// full application, what each call writes to the log, and the operations that need the volume or
// the layout doing nothing without them.
#include <gtest/gtest.h>

#include <wx/log.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "appcore/config/VoruzoConfig.h"
#include "appcore/messages/MessageBoxHook.h"
#include "appcore/params/VoruzoParam3DScene.h"
#include "gui/views/Canvas3DSettings.h"
#include "appcore/bridge/VisuConversions.h"
#include "RecordingVisuLibrary.h"
#include "visu/core/CVisuInterface.h"
#include "gui/views/ViewKinds.h"
#include "presets/Containers.h"
#include "visu/context/LayoutImages.h"
#include "visu/pipelines/PipelineWnd.h"
#include "visu/pipelines/PrintController.h"
#include "visu/core/Volume3DCharger.h"
#include "vtkext/ExtensionParameters.h"

namespace {

// The window's side: which containers were asked to repaint or show what.
class RecordingCanvas : public Canvas3DSettings {
 public:
  Calls window;

 protected:
  void Refresh2D() override { window.push_back("Refresh2D"); }
  void Repaint3DContainers() override { window.push_back("Repaint3D"); }
  void ContainersShowSplit(int kind, int first, int second, int spacing) override {
    window.push_back("ShowSplit " + std::to_string(kind) + " " + std::to_string(first) + "x" +
                     std::to_string(second) + " " + std::to_string(spacing));
  }
  void ContainersShowIntegration(int kind, int thickness) override {
    window.push_back("ShowIntegration " + std::to_string(kind) + " " + std::to_string(thickness));
  }
  void ContainersShowSliceOffset(int kind, double spacing) override {
    window.push_back("ShowSliceOffset " + std::to_string(kind) + " " + Num(spacing));
  }
  void ContainersUpdateColours() override { window.push_back("UpdateColours"); }
  void DestroyLayoutViews() override { window.push_back("DestroyViews"); }
  bool CreateLayout() override {
    window.push_back("CreateLayout " + std::to_string(GetLayoutKind()) +
                     (IsSliceMakerMode() ? " slices" : ""));
    if (whileBuilding) whileBuilding();
    return built;
  }

 public:
  bool built = true;  // what building the layout answers
  std::function<void()> whileBuilding;  // what reaches the canvas while its layout is built
};

// A view kind's stored split as "first x second spacing", and its slab thickness.
std::string StoredSplit(const Canvas3DSettings& canvas, int kind) {
  const auto& settings = canvas.GetSettings();
  const auto* split = settings.m_split.FindKey(kind);
  const auto* spacing = settings.m_spacing.FindKey(kind);
  if (!split || !spacing) return "none";
  return std::to_string(std::get<1>(split->value)) + "x" + std::to_string(std::get<2>(split->value)) +
         " " + std::to_string(std::get<1>(spacing->value));
}
int StoredSlab(const Canvas3DSettings& canvas, int kind) {
  const auto* slab = canvas.GetSettings().m_thickness.FindKey(kind);
  return slab ? std::get<1>(slab->value) : -1;
}

class LogCapture : public wxLog {
 public:
  Calls lines;

 protected:
  void DoLogRecord(wxLogLevel, const wxString& text, const wxLogRecordInfo&) override {
    lines.push_back(std::string(text.utf8_str()));
  }
};

class CanvasSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    auto library = std::make_unique<RecordingLibrary>(calls);
    lib = library.get();
    canvas.SetVisuLibrary(std::move(library));
    m_previous = wxLog::SetActiveTarget(&log);
    m_wasEnabled = wxLog::EnableLogging(true);
    m_boxes = ZenaraDental::SetMessageBoxHook([this](const wxString& text, const wxString& caption, long) {
      boxes.push_back(std::string((caption + ": " + text).utf8_str()));
      return wxOK;
    });
  }
  void TearDown() override {
    ZenaraDental::SetMessageBoxHook(m_boxes);
    wxLog::SetActiveTarget(m_previous);
    wxLog::EnableLogging(m_wasEnabled);
  }
  // Calls and log lines since the last look.
  Calls TakeCalls() {
    Calls out;
    out.swap(calls);
    return out;
  }
  Calls TakeLog() {
    Calls out;
    out.swap(log.lines);
    return out;
  }
  Calls TakeWindow() {
    Calls out;
    out.swap(canvas.window);
    return out;
  }

  Calls calls;
  RecordingLibrary* lib = nullptr;
  RecordingCanvas canvas;
  LogCapture log;
  Calls boxes;

 private:
  wxLog* m_previous = nullptr;
  bool m_wasEnabled = true;
  ZenaraDental::MessageBoxHook m_boxes;
};

TEST_F(CanvasSettings, PendingValuesWaitForTheApplicationAndGoOnlyWhenChanged) {
  canvas.SetBrightnessContrast(0.7, 0.5, false);
  EXPECT_TRUE(TakeCalls().empty());
  canvas.SetBrightnessContrast(0.7, 0.4, true);
  EXPECT_EQ(TakeCalls(), (Calls{"SetBrightness 0.7", "SetContrast 0.4"}));
  EXPECT_EQ(TakeLog(), (Calls{"CVisuInterface::SetBrightness 0.700000", "CVisuInterface::SetContrast 0.400000"}));
  EXPECT_EQ(TakeWindow(), (Calls{"Refresh2D"}));
  canvas.SetBrightnessContrast(0.7, 0.4, true);  // the same values: nothing goes
  EXPECT_TRUE(TakeCalls().empty());

  // Without the volume nothing is sent and the value stays pending for later.
  lib->handle = false;
  EXPECT_FALSE(canvas.SetBrightnessContrast(0.2, 0.4, true));
  EXPECT_TRUE(TakeCalls().empty());
  EXPECT_TRUE(TakeLog().empty());
  lib->handle = true;
  canvas.ApplyBrightnessContrast(true);
  EXPECT_EQ(TakeCalls(), (Calls{"SetBrightness 0.2"}));
}

TEST_F(CanvasSettings, TransferFunctionSendsOnlyWhatChangedOrResetsWhenAllAreUnset) {
  // At start every value is unset and pending: the first application resets the rendering.
  canvas.ApplyTransferFunction(true);
  EXPECT_EQ(TakeCalls(), (Calls{"ResetRendering3DValues", "RefreshExtensions"}));
  canvas.SetTransferFunction(10, 20, 0.5, true);
  EXPECT_EQ(TakeCalls(), (Calls{"SetFirstTFpoint 10", "SetSecondTFpoint 20", "SetOpacity 0.5", "RefreshExtensions"}));
  canvas.SetTransferFunction(10, 20, 0.8, true);
  EXPECT_EQ(TakeCalls(), (Calls{"SetOpacity 0.8", "RefreshExtensions"}));
  TakeLog();
  canvas.SetTransferFunction(-1, -1, -1, true);
  EXPECT_EQ(TakeCalls(), (Calls{"ResetRendering3DValues", "RefreshExtensions"}));
  EXPECT_EQ(TakeLog(), (Calls{"CVisuInterface::ResetRendering3DValues", "VoruzoCanvas3D::Refresh3D"}));
  EXPECT_FALSE(canvas.ApplyTransferFunction(true)) << "nothing pending any more";
}

TEST_F(CanvasSettings, EditingSelectsAmongAllKindsAndARefusalStaysPending) {
  canvas.SetInteractionMode(12, 1, true);  // e_Edit on implants
  EXPECT_EQ(TakeCalls(), (Calls{"AbandonCreation", "SetAction 1", "SetMode 0"}));
  EXPECT_EQ(TakeLog(), (Calls{"CVisuInterface::SetAction e_Edit returns true",
                              "CVisuInterface::SetMode e_Implant returns true"}));
  lib->result = false;
  canvas.SetInteractionMode(12, 2, true);
  EXPECT_EQ(TakeCalls(), (Calls{"AbandonCreation", "SetAction 2", "SetMode 12"}));
  EXPECT_EQ(TakeLog().back(), "CVisuInterface::SetMode e_Implant returns false");
  lib->result = true;
  EXPECT_TRUE(canvas.ApplyInteractionMode(true));
  EXPECT_EQ(TakeCalls(), (Calls{"AbandonCreation", "SetAction 2", "SetMode 12"}));
  EXPECT_FALSE(canvas.ApplyInteractionMode(true));
  TakeLog();

  // A refused cut-plane mode likewise; the library gets 2, 1 or 0.
  lib->result = false;
  canvas.SetCutPlaneMode(2, true);
  EXPECT_EQ(TakeCalls(), (Calls{"SetCutPlaneMode 2", "RefreshExtensions"}));
  EXPECT_EQ(TakeLog().front(), "CVisuInterface::SetCutPlaneMode with 3DMPR mode ");
  lib->result = true;
  canvas.ApplyCutPlaneMode(true);
  canvas.SetCutPlaneMode(7, true);
  EXPECT_EQ(TakeCalls(), (Calls{"SetCutPlaneMode 2", "RefreshExtensions", "SetCutPlaneMode 0", "RefreshExtensions"}));
  EXPECT_EQ(TakeLog()[2], "CVisuInterface::SetCutPlaneMode with UnDef mode ");
}

TEST_F(CanvasSettings, SplitsAndSlabsGoToTheirViewsAndShowInTheToolbars) {
  // 3 x 3 with spacing 2: the split renders nothing, the spacing renders.
  canvas.SetSplit(kViewKindAxial, 3, 3, 2, true);
  EXPECT_EQ(TakeCalls(), (Calls{"SplitView 4 " + std::to_string(SplitToLayoutFormat(3, 3)),
                                "SetSplitSpacing 4 2"}));
  EXPECT_EQ(TakeLog(), (Calls{"CVisuLayout::SplitView (bRender=false)", "Change view 4 to 3x3",
                              "CVisuLayout::SetSplitSpacing (bRender=true)",
                              "Change Spacing of view4 to 2"}));
  EXPECT_EQ(TakeWindow(), (Calls{"ShowSplit 4 3x3 2", "Refresh2D"}));
  // A first count of -1 changes only the spacing.
  canvas.SetSplit(kViewKindAxial, -1, 5, 4, true);
  EXPECT_EQ(TakeCalls(), (Calls{"SetSplitSpacing 4 4"}));
  EXPECT_EQ(StoredSplit(canvas, kViewKindAxial), "3x3 4");

  // Slabs only for views shown 1 x 1; a split view keeps its thickness pending.
  canvas.SetSplit(kViewKindCoronal, 3, 1, -1, true);
  TakeCalls();
  TakeWindow();
  canvas.SetSlabThickness(kViewKindCoronal, 5, true);
  canvas.SetSlabThickness(kViewKindSagittal, 7, true);
  EXPECT_EQ(TakeCalls(), (Calls{"IntegrateView 16 7"}));
  EXPECT_EQ(TakeWindow(), (Calls{"ShowIntegration 16 7", "Refresh2D"}));
  canvas.SetSplit(kViewKindCoronal, 1, 1, -1, true);
  TakeCalls();
  canvas.ApplyIntegrations(true);
  EXPECT_EQ(TakeCalls(), (Calls{"IntegrateView 8 5"}));

  // Slab thicknesses in millimetres: the axial one along z, the sagittal one along y.
  canvas.SetVoxelSpacing(0.2, 0.3, 0.5);
  std::map<int, double> mm;
  canvas.GetSlabThicknesses(mm);
  EXPECT_DOUBLE_EQ(mm[kViewKindSagittal], 7 * 0.3);
  EXPECT_DOUBLE_EQ(mm[kViewKindCoronal], 5 * 0.2);
  EXPECT_DOUBLE_EQ(mm[kViewKindAxial], 1 * 0.5);
}

TEST_F(CanvasSettings, SlicedImageSpacingGoesOncePerChangeToEveryViewThatExists) {
  canvas.SetSlicedImagesSpacing(kViewKindAxial, 1.5);
  canvas.SetSlicedImagesSpacing(kViewKindAxial, 1.5);
  EXPECT_EQ(TakeCalls(), (Calls{"SetSlicedImagesSpacing 4 1.5"}));
  EXPECT_EQ(TakeWindow(), (Calls{"ShowSliceOffset 4 1.5"}));
  canvas.SetSlicedImagesSpacing(0, 2.0);
  EXPECT_EQ(TakeCalls(), (Calls{"SetSlicedImagesSpacing 1 2", "SetSlicedImagesSpacing 4 2",
                                "SetSlicedImagesSpacing 8 2", "SetSlicedImagesSpacing 16 2"}));
  EXPECT_EQ(canvas.GetSlicedImagesSpacing(kViewKindOblique), 0.0) << "no such view in the layout";
}

TEST_F(CanvasSettings, FamilyFlagsFollowTheLayoutEvenWhenNotApplied) {
  canvas.SetGraphicObjectFlag(12, true, false);
  canvas.SetGraphicObjectFlag(0, true, false);  // not a family
  lib->goFlags[14] = true;                       // the layout shows canals, nobody asked for them
  canvas.ApplyGraphicObjectFlags(false);
  EXPECT_EQ(TakeCalls(), (Calls{"SetGOFlag 14 0"}));
  EXPECT_EQ(TakeLog(), (Calls{"CVisuLayout::SetGOFlag e_RootCanal false"}));
  EXPECT_EQ(TakeWindow(), (Calls{"Refresh2D"}));
  canvas.ApplyGraphicObjectFlags(true);
  EXPECT_EQ(TakeCalls(), (Calls{"SetGOFlag 12 1"}));
  EXPECT_EQ(TakeLog(), (Calls{"CVisuLayout::SetGOFlag e_Implant true"}));
}

TEST_F(CanvasSettings, FullApplicationRunsInItsOrderAndARebuiltLayoutGetsTheSettingsAgain) {
  canvas.SetSplit(kViewKindSagittal, 2, 2, -1, false);
  canvas.SetGraphicObjectFlag(1, true, false);
  canvas.SetPlanesVisibility(false, true, false);
  canvas.SetBrightnessContrast(0.6, 0.5, false);
  canvas.SetCropTool(true, false);
  canvas.SetRotation3D(0, 90, 0, false);
  canvas.ApplyPendingSettings();
  EXPECT_EQ(TakeCalls(), (Calls{"SplitView 16 " + std::to_string(SplitToLayoutFormat(2, 2)) + " render",
                                "SetGOFlag 1 1", "SetPlanesVisibility 01", "RefreshExtensions",
                                "SetBrightness 0.6", "AbandonCreation", "SetAction 2", "SetMode 0",
                                "EnableCropTool 1", "RefreshExtensions",
                                "SetRotationXYZ_3D 0 90 0", "RefreshExtensions", "Draw"}));
  canvas.ApplyPendingSettings();
  EXPECT_EQ(TakeCalls(), (Calls{"Draw"})) << "nothing is pending any more";

  // A new library layout starts from its defaults: the settings that differ go again.
  lib->goFlags.clear();
  canvas.MarkNonDefaultSettingsChanged();
  canvas.ApplyPendingSettings();
  EXPECT_EQ(TakeCalls(), (Calls{"SplitView 16 " + std::to_string(SplitToLayoutFormat(2, 2)) + " render",
                                "SetGOFlag 1 1", "SetPlanesVisibility 01", "RefreshExtensions",
                                "SetRotationXYZ_3D 0 90 0", "RefreshExtensions", "Draw"}));
}

TEST_F(CanvasSettings, TheLayoutIsStoredWhenItDiffersAndBuiltOnlyAtAnApplication) {
  // The starting layout is pending: the first application builds it, once.
  canvas.ApplyPendingSettings();
  canvas.ApplyPendingSettings();
  EXPECT_EQ(TakeWindow(), (Calls{"DestroyViews", "CreateLayout 0"}));
  EXPECT_EQ(TakeLog().front(), "CVisuLayout::DestroyLayout");

  struct Step {
    int kind;
    bool sliceMaker, applyNow, force;
    Calls window;  // the rebuild the step causes, if any
  };
  const Step steps[] = {
      {kLayout4Views, false, true, false, {}},                       // the same pair
      {kLayout4Views, false, true, true, {"DestroyViews", "CreateLayout 0"}},  // forced
      {kLayout4Views, true, true, false, {"DestroyViews", "CreateLayout 0 slices"}},
      {kLayoutOrient, true, false, false, {}},                       // stored, not applied
      {kLayoutNone, false, true, true, {"DestroyViews", "CreateLayout 5 slices"}},  // never stored
      {kLayoutNone, false, true, true, {}},
  };
  for (const Step& step : steps) {
    canvas.SetLayout(step.kind, step.sliceMaker, step.applyNow, step.force);
    EXPECT_EQ(TakeWindow(), step.window) << "kind " << step.kind << " forced " << step.force;
  }
  EXPECT_EQ(canvas.GetLayoutKind(), kLayoutOrient);

  // Without the volume the layout waits; a failed building still clears the mark.
  lib->handle = false;
  canvas.SetLayout(kLayoutSingle3D, false, true, false);
  EXPECT_TRUE(TakeWindow().empty());
  EXPECT_TRUE(canvas.IsLayoutChanged());
  lib->handle = true;
  canvas.built = false;
  EXPECT_FALSE(canvas.DestroyLayout(true));
  EXPECT_EQ(TakeWindow(), (Calls{"DestroyViews", "CreateLayout 7"}));
  EXPECT_FALSE(canvas.IsLayoutChanged());
}

TEST_F(CanvasSettings, ARebuiltLayoutGetsItsSplitsAgainUnlessAStoredContextRestoresThem) {
  canvas.ApplyPendingSettings();
  canvas.SetSplit(kViewKindSagittal, 3, 1, -1, true);
  canvas.SetGraphicObjectFlag(12, true, true);
  TakeCalls();
  canvas.SetLayout(kLayout3Views, false, true, false);
  EXPECT_EQ(TakeCalls(), (Calls{"SplitView 16 " + std::to_string(SplitToLayoutFormat(3, 1)) + " render",
                                "SetGOFlag 12 1", "Draw"}))
      << "the views left 1 x 1 cause no call";

  // With a stored context only the object families go; the rest waits for an application
  // without it.
  TakeWindow();
  canvas.SetContextXml("<LayoutContext version=\"1.01\"/>");
  canvas.SetBrightnessContrast(0.8, 0.5, false);
  canvas.SetSplit(kViewKindAxial, 2, 2, -1, false);
  canvas.SetLayout(kLayout4Views, false, true, false);
  EXPECT_EQ(TakeCalls(), (Calls{"SetGOFlag 12 1", "Draw"}));
  EXPECT_EQ(TakeWindow(), (Calls{"DestroyViews", "CreateLayout 0", "Refresh2D"}));
  canvas.SetUseContext(false);
  canvas.ApplyPendingSettings();
  // (A layout built from a stored context leaves the splits asked for pending: they go here.)
  EXPECT_EQ(TakeCalls(), (Calls{"SplitView 4 " + std::to_string(SplitToLayoutFormat(2, 2)) + " render",
                                "SplitView 16 " + std::to_string(SplitToLayoutFormat(3, 1)) + " render",
                                "SetBrightness 0.8", "Draw"}));
}

// A new library layout tells the volume its views' starting split spacing and slab, and the
// volume tells every view of it, this canvas's included, while the layout is being built: the
// splits, spacings and slabs stored before still go to the new layout's views.
TEST_F(CanvasSettings, WhatTheNewLayoutReportsWhileBuiltLeavesTheStoredSplitsToGo) {
  canvas.ApplyPendingSettings();
  canvas.SetSplit(kViewKindAxial, 3, 3, 2, true);
  canvas.SetSlabThickness(kViewKindCoronal, 5, true);
  TakeCalls();
  canvas.whileBuilding = [this] {
    canvas.SetSplit(kViewKindAxial, -1, -1, 1, false);
    canvas.SetSplit(kViewKindCoronal, 1, 1, 1, false);
    canvas.SetSlabThickness(kViewKindCoronal, 1, false);
  };
  canvas.SetLayout(kLayout3Views, false, true, false);
  EXPECT_EQ(TakeCalls(), (Calls{"SplitView 4 " + std::to_string(SplitToLayoutFormat(3, 3)),
                                "SetSplitSpacing 4 2", "IntegrateView 8 5", "Draw"}));
  EXPECT_EQ(StoredSplit(canvas, kViewKindAxial), "3x3 2");
  EXPECT_EQ(StoredSlab(canvas, kViewKindCoronal), 5);
}

// A layout the library builds from a stored context (as the case opens again) is split as the
// context says: the settings and the toolbars take that, so that choosing 1 x 1 there goes to
// the library instead of being taken for no change.
TEST_F(CanvasSettings, AContextsSplitsAndSlabsBecomeTheSettingsAndTheToolbars) {
  canvas.SetContextXml(
      "<LayoutContext version=\"1.01\"><LayoutType type=\"LYT_3DACS\"/><PipelineLayoutInfo>"
      "<PLInfo pipeline=\"PL_Z\" format=\"LYT_FMT_3x3\" step=\"2\" thickness=\"1\"/>"
      "<PLInfo pipeline=\"PL_X\" format=\"LYT_FMT_1x1\" step=\"1\" thickness=\"5\"/>"
      "</PipelineLayoutInfo></LayoutContext>");
  canvas.SetSplit(kViewKindCoronal, 3, 1, -1, false);
  canvas.SetLayout(kLayout4Views, false, true, false);
  EXPECT_EQ(StoredSplit(canvas, kViewKindAxial), "3x3 2");
  const Calls window = TakeWindow();
  EXPECT_NE(std::find(window.begin(), window.end(), "ShowSplit 4 3x3 2"), window.end());
  EXPECT_EQ(StoredSlab(canvas, GetPipelineViewKind(PL_X)), 5);
  // A kind the context does not name keeps what was asked for it.
  EXPECT_EQ(StoredSplit(canvas, kViewKindCoronal), "3x1 1");
  TakeCalls();
  canvas.SetSplit(kViewKindAxial, 1, 1, -1, true);
  EXPECT_EQ(TakeCalls(), (Calls{"SplitView 4 " + std::to_string(SplitToLayoutFormat(1, 1)) + " render",
                                "SplitView 8 " + std::to_string(SplitToLayoutFormat(3, 1)) + " render"}));
}

TEST_F(CanvasSettings, DirectOperationsNameTheirCallsAndNeedTheVolume) {
  canvas.DeleteGraphicObject(12, 7, true);
  canvas.DeleteGraphicObject(3, -1, true);   // a 2D measure: every measure
  canvas.DeleteGraphicObject(13, -1, true);  // the cylinder implant belongs to the implants
  canvas.DeleteGraphicObject(11, -1, true);  // resamples: nothing
  canvas.DeleteGraphicObject(14, -1, false);  // not applied
  canvas.SetGraphicObjectColor(12, 7, 255, 0, 51, true);
  canvas.SetGraphicObjectVisibility(12, -1, false, true);
  canvas.SetInteraction(false, true);
  EXPECT_EQ(TakeCalls(), (Calls{"DeleteGraphicObject 7 12", "DeleteAllMeasures", "DeleteAllImplants",
                                "SetGraphicObjectColor 7 1 0 0.2 12",
                                "SetGraphicObjectsVisibility 12 0", "EndInteraction", "Draw"}));
  EXPECT_EQ(TakeLog(), (Calls{"CVisuInterface::DeleteGraphicObject ID=7", "CVisuInterface::DeleteAllMeasures",
                              "CVisuInterface::DeleteAllImplants",
                              "CVisuInterface::SetGraphicObjectColor ID=7 RGB=(255,0,51)",
                              "CVisuInterface::SetGraphicObjectsVisibility visible=false",
                              "CVisuInterface::EndInteraction", "CVisuLayout::Draw"}));

  EXPECT_TRUE(canvas.SetMouseLeftToLut(true));
  EXPECT_EQ(TakeLog(), (Calls{"CVisuInterface::SetMouseLeftToLut to Lut returns=true"}));
  lib->result = false;
  EXPECT_FALSE(canvas.SetMouseWheelMode(false));
  EXPECT_EQ(TakeLog(), (Calls{"CVisuInterface::SetMouseWheel2DToZoom returns=false"}));
  EXPECT_FALSE(canvas.AutoCreatePanoramicLine(true));
  EXPECT_EQ(boxes, (Calls{"AutoArch: Unable to create arch automatically"}));
  TakeCalls();
  TakeLog();

  double brightness = 0, contrast = 0;
  canvas.GetBrightnessContrast(brightness, contrast);
  EXPECT_EQ(brightness, 0.75);  // the library's level
  EXPECT_EQ(contrast, 0.25);    // and its width

  lib->handle = false;
  lib->layout = false;
  EXPECT_FALSE(canvas.DeleteGraphicObject(12, 7, true));
  EXPECT_FALSE(canvas.ResetZoom2D(true));
  EXPECT_FALSE(canvas.SetInteraction(true, true));
  EXPECT_FALSE(canvas.ApplyGraphicObjectFlags(true));
  canvas.CenterAtObject(3);
  EXPECT_TRUE(TakeCalls().empty());
  EXPECT_TRUE(TakeLog().empty());
}

// The view-orientation choice goes into the library's preferences whether or not it is
// forwarded, so that views made later show it; only with the volume and when asked are the views
// that exist refreshed.
TEST_F(CanvasSettings, DisplayOrientationIsAlwaysStoredAndForwardedWhenAsked) {
  struct Case {
    bool frontToBack, headToFeet, apply, handle;
  } cases[] = {{false, true, false, true}, {true, true, true, false}, {false, false, true, true},
               {true, false, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.frontToBack << c.headToFeet << c.apply << c.handle);
    lib->handle = c.handle;
    const bool forwarded = c.apply && c.handle;
    EXPECT_EQ(canvas.UpdateDisplayOrientation(c.frontToBack, c.headToFeet, c.apply), forwarded);
    EXPECT_EQ(ViewDisplaySettings::Get().displayHorizontal, c.frontToBack);
    EXPECT_EQ(ViewDisplaySettings::Get().displayVertical, c.headToFeet);
    EXPECT_EQ(TakeCalls(), forwarded ? Calls{"UpdateDisplayOrientation"} : Calls{});
    EXPECT_EQ(TakeLog(), forwarded ? Calls{"CVisuPreferences::UpdateDisplayOrientation"} : Calls{});
  }
}

// The library tells the views of new plane and crop-box visibility from inside the call that
// changed it, and the views hand that notice back to the canvas (the 2D planes always shown).
class EchoingLibrary : public RecordingLibrary {
 public:
  EchoingLibrary(Calls& calls, Canvas3DSettings& canvas) : RecordingLibrary(calls), m_canvas(canvas) {}
  void SetPlanesVisibility(bool planes2D, bool planes3D) override {
    RecordingLibrary::SetPlanesVisibility(planes2D, planes3D);
    if (++m_depth < 5) m_canvas.SetPlanesVisibility(true, planes3D, true);
    --m_depth;
  }
  bool EnableCropTool(bool enabled) override {
    const bool done = RecordingLibrary::EnableCropTool(enabled);
    if (++m_depth < 5) m_canvas.SetCropTool(enabled, true);
    --m_depth;
    return done;
  }

 private:
  Canvas3DSettings& m_canvas;
  int m_depth = 0;
};

TEST_F(CanvasSettings, TheLibrarysOwnNoticeOfPlanesOrCropBoxEndsTheExchange) {
  canvas.SetVisuLibrary(std::make_unique<EchoingLibrary>(calls, canvas));
  canvas.SetPlanesVisibility(true, false, true);
  EXPECT_EQ(TakeCalls(), (Calls{"SetPlanesVisibility 10", "RefreshExtensions"}));
  // Hidden 2D planes come back shown, once.
  canvas.SetPlanesVisibility(false, true, true);
  EXPECT_EQ(TakeCalls(), (Calls{"SetPlanesVisibility 01", "SetPlanesVisibility 11", "RefreshExtensions",
                                "RefreshExtensions"}));
  canvas.SetCropTool(true, true);
  EXPECT_EQ(TakeCalls(), (Calls{"EnableCropTool 1", "RefreshExtensions"}));
}

TEST_F(CanvasSettings, ImagesSlicedSeriesAndImplantsGoToTheLayoutTheyNeed) {
  CVisuImageContainerList series;
  // No sliced-image spacing yet for the axial view: no series is asked for.
  EXPECT_FALSE(canvas.CreateSlicedImages(kViewKindAxial, series));
  canvas.SetSlicedImagesSpacing(kViewKindAxial, 2.5);
  TakeCalls();
  TakeLog();
  EXPECT_TRUE(canvas.CreateSlicedImages(kViewKindAxial, series));
  EXPECT_EQ(TakeCalls(), (Calls{"CreateSlicedImages " + std::to_string(kViewKindAxial)}));
  EXPECT_EQ(TakeLog(), (Calls{"CVisuLayout::CreateSlicedImages(" + GetViewKindKeyword(kViewKindAxial) +
                              ") returns=true"}));

  CVisuImageContainerList images;
  EXPECT_FALSE(canvas.GetLayoutImage(0, images));
  EXPECT_TRUE(canvas.GetLayoutImage(kViewKindCoronal, images));
  std::map<int, int> first, second, spacing, thickness;
  canvas.SetSplit(kViewKindSagittal, 3, 1, 2, false);
  canvas.SetSlabThickness(kViewKindAxial, 5, false);
  EXPECT_TRUE(canvas.GetLayoutImagesWithSettings(images, first, second, spacing, thickness));
  EXPECT_EQ(first[kViewKindSagittal], 3);
  EXPECT_EQ(second[kViewKindSagittal], 1);
  EXPECT_EQ(spacing[kViewKindSagittal], 2);
  EXPECT_EQ(thickness[kViewKindAxial], 5);
  EXPECT_EQ(first[kViewKindCoronal], 1);
  EXPECT_EQ(TakeCalls(), (Calls{"GetLayoutImage " + std::to_string(GetViewKindPipeline(kViewKindCoronal)),
                                "GetLayoutImages"}));
  EXPECT_EQ(TakeLog(), (Calls{"CVisuInterface::GetLayoutImage returns=true",
                              "CVisuInterface::GetLayoutImages returns=true"}));

  // The implant's arguments go unchanged; the library's refusal comes back.
  const double colour[3] = {1.0, 0.5, 0.0};
  lib->result = false;
  EXPECT_FALSE(canvas.ImportImplant("C-4510", 10, 2.25, 1.75, colour, true));
  EXPECT_EQ(TakeCalls(), (Calls{"ImportImplant C-4510 10 2.25 1.75 1 0.5 0 render"}));
  EXPECT_EQ(TakeLog(), (Calls{"CGraphicObjectSerializer::ImportImplant : returned false"}));

  lib->handle = false;
  lib->layout = false;
  EXPECT_FALSE(canvas.ImportImplant("C-4510", 10, 2.25, 1.75, colour, true));
  EXPECT_FALSE(canvas.GetLayoutImagesWithSettings(images, first, second, spacing, thickness));
  EXPECT_FALSE(canvas.CreateSlicedImages(kViewKindAxial, series));
  EXPECT_TRUE(TakeCalls().empty());
  EXPECT_TRUE(TakeLog().empty());
}

TEST_F(CanvasSettings, UserSettingsApplyOnceAndAlwaysLogTheirName) {
  EXPECT_TRUE(canvas.UpdateColors(true));
  EXPECT_EQ(TakeCalls(), (Calls{"UpdateBackgroundColor", "UpdateCutPlanesColor"}));
  EXPECT_EQ(TakeWindow(), (Calls{"UpdateColours"}));
  TakeLog();
  EXPECT_FALSE(canvas.UpdateColors(true)) << "the same colours again";
  EXPECT_TRUE(TakeCalls().empty());
  EXPECT_EQ(TakeLog(), (Calls{"VoruzoCanvas3D::UpdateColors"}));

  lib->handle = false;
  EXPECT_FALSE(canvas.UpdateUnits(true));
  EXPECT_FALSE(canvas.Update3DRendering(true));
  EXPECT_EQ(TakeLog(), (Calls{"VoruzoCanvas3D::UpdateUnits", "VoruzoCanvas3D::Update3DRendering"}));
  lib->handle = true;
  EXPECT_TRUE(canvas.UpdateUnits(true));
  const unsigned keptFlags[2] = {InteractiveQualityFlags, StillQualityFlags};
  const int keptRendering = VolumeRenderingFlags;
  EXPECT_TRUE(canvas.Update3DRendering(true));
  EXPECT_EQ(TakeCalls(), (Calls{"SetUnit", "UpdateVolumeRendering"}));
  // The library's 3D levels are built from the values the settings chose.
  EXPECT_EQ(InteractiveQualityFlags, static_cast<unsigned>(canvas.GetRenderingValues()[0]));
  EXPECT_EQ(StillQualityFlags, static_cast<unsigned>(canvas.GetRenderingValues()[1]));
  EXPECT_EQ(VolumeRenderingFlags, canvas.GetRenderingValues()[2]);
  InteractiveQualityFlags = keptFlags[0];
  StillQualityFlags = keptFlags[1];
  VolumeRenderingFlags = keptRendering;
}

// Before a layout is made, new views start from the configuration's 3D quality and the
// starting turn of the 3D views.
TEST_F(CanvasSettings, LayoutPreferencesWrittenBeforeTheViewsAreMade) {
  const unsigned keptFlags[2] = {InteractiveQualityFlags, StillQualityFlags};
  const int keptRendering = VolumeRenderingFlags;
  const Default3DRotation keptRotation = DefaultRotation3D;
  Canvas3DSettings::WriteLayoutPreferences();
  ZenaraDental::VoruzoParam3DScene scene;
  scene.Load(wxString());
  int interactive = 0, still = 0;
  QualityToRenderingValues(scene.m_quality, interactive, still);
  EXPECT_EQ(InteractiveQualityFlags, static_cast<unsigned>(interactive));
  EXPECT_EQ(StillQualityFlags, static_cast<unsigned>(still));
  EXPECT_EQ(VolumeRenderingFlags, RenderingFlags(scene.m_quality, scene.m_shading));
  EXPECT_TRUE(DefaultRotation3D.set);
  EXPECT_DOUBLE_EQ(DefaultRotation3D.xyz[0], -40.0);
  EXPECT_DOUBLE_EQ(DefaultRotation3D.xyz[1], 60.0);
  EXPECT_DOUBLE_EQ(DefaultRotation3D.xyz[2], 290.0);
  InteractiveQualityFlags = keptFlags[0];
  StillQualityFlags = keptFlags[1];
  VolumeRenderingFlags = keptRendering;
  DefaultRotation3D = keptRotation;
}

// The user's background colour reaches the library's 3D background and 3D frame, and the other
// views get black frames: before a layout is made, and again when the colours change.
TEST_F(CanvasSettings, TheBackgroundColourGoesToThe3DViewsAndTheOtherFramesAreBlack) {
  ZenaraDental::VoruzoConfig* config = ZenaraDental::VoruzoConfig::GetInstance();
  const ViewDisplaySettings kept = ViewDisplaySettings::Get();
  wxString keptColour = "rgb(32, 32, 32)";
  config->ReadString("/Colors/Background3D", &keptColour);
  auto expectColour = [](const double* rgb, int r, int g, int b, const char* what) {
    EXPECT_NEAR(rgb[0], r / 255.0, 1e-9) << what;
    EXPECT_NEAR(rgb[1], g / 255.0, 1e-9) << what;
    EXPECT_NEAR(rgb[2], b / 255.0, 1e-9) << what;
  };
  const ViewDisplaySettings& shown = ViewDisplaySettings::Get();
  config->WriteString("/Colors/Background3D", "rgb(200, 100, 50)");
  Canvas3DSettings::WriteLayoutPreferences();
  expectColour(shown.background3D, 200, 100, 50, "3D background at the layout");
  expectColour(shown.frameColor3D, 200, 100, 50, "3D frame at the layout");
  expectColour(shown.frameColor2D, 0, 0, 0, "frame of the other views");

  ViewDisplaySettings::Get().frameColor2D[0] = 0.4;
  config->WriteString("/Colors/Background3D", "rgb(10, 240, 90)");
  EXPECT_TRUE(canvas.UpdateColors(true));
  expectColour(shown.background3D, 10, 240, 90, "3D background after the change");
  expectColour(shown.frameColor3D, 10, 240, 90, "3D frame after the change");
  expectColour(shown.frameColor2D, 0, 0, 0, "frame of the other views after the change");
  EXPECT_EQ(TakeCalls(), (Calls{"UpdateBackgroundColor", "UpdateCutPlanesColor"}));

  config->WriteString("/Colors/Background3D", keptColour);
  ViewDisplaySettings::Get() = kept;
}

// Each refresh of the 3D views reads the stored extension settings and the draft mode of the
// advanced settings into the core: the switches reach the ray caster, and the draft mode the
// next 3D build, which then keeps a quarter of the voxels along each axis.
TEST_F(CanvasSettings, EachRefreshOfThe3DViewsAppliesTheStoredExtensionSettings) {
  using ZenaraDental::VoruzoConfig;
  VoruzoConfig* config = VoruzoConfig::GetInstance();
  wxString draftBefore = "0";
  config->ReadString("/Advance/Draft Mode", &draftBefore);
  config->WriteString("/VisuExtensions/Sample Distance Factor", "0,5");
  config->WriteString("/VisuExtensions/Cache RayCast", "0");
  const struct {
    const char* draft;
    double used;
  } cases[] = {{"1", 0.125}, {"0", 0.5}};
  for (const auto& c : cases) {
    config->WriteString("/Advance/Draft Mode", c.draft);
    canvas.Refresh3D();
    EXPECT_EQ(TakeCalls(), Calls{"RefreshExtensions"});
    const VtkExtensionsAPI::VtkExtensionsParameters& record =
        VtkExtensionsAPI::CurrentVtkExtensionsParameters();
    EXPECT_DOUBLE_EQ(record.SampleDistanceFactor, 0.5) << c.draft;
    EXPECT_FALSE(record.CacheRayCast) << c.draft;
    EXPECT_TRUE(record.OptimMinMax) << "a value not stored keeps its default";
    EXPECT_EQ(record.DraftMode, c.draft[0] == '1');
    EXPECT_DOUBLE_EQ(PlanVolume3DBuild(512, 512, 400, false).used, c.used) << c.draft;
  }
  config->DeleteGroup("/VisuExtensions");
  config->WriteString("/Advance/Draft Mode", draftBefore);
  VisuExtensionsParameters defaults;
  ResetVisuExtensionsParameters(defaults);
}

}  // namespace
