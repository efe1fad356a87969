// A visualisation library for the canvas that records every call it gets as a line of text and
// answers with values the test sets, so tests see what a canvas sends and in which order.
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "gui/views/CanvasVisuLibrary.h"
#include "gui/views/ViewKinds.h"

namespace {

using Calls = std::vector<std::string>;

std::string Num(double v) {
  char text[32];
  snprintf(text, sizeof text, "%g", v);
  return text;
}

// Commands go through Add, which writes the line and supplies the answer. The pure questions
// (HasHandle, HasLayout, GetBrightnessContrast, GetGOFlag, HasView) leave no line, so a canvas may
// ask them any number of times without changing the recorded order.
class RecordingLibrary : public CanvasVisuLibrary {
 public:
  // The list belongs to the test and is held by reference, so it must outlive this object. Several
  // libraries given the same list would interleave their lines in call order.
  explicit RecordingLibrary(Calls& calls) : m_calls(calls) {}
  bool handle = true, layout = true;
  // Setting it to false does not stop the recording: a refused call still leaves its line.
  // AbandonCreation, GetBrightnessContrast, GetGOFlag and HasView answer without it.
  bool result = true;        // what the calls that answer return
  std::map<int, bool> goFlags;  // the layout's own family flags
  std::vector<int> views = {kViewKind3D, kViewKindAxial, kViewKindCoronal, kViewKindSagittal};

  bool HasHandle() const override { return handle; }
  bool HasLayout() const override { return layout; }
  void SetBrightness(double v) override { Add("SetBrightness " + Num(v)); }
  void SetContrast(double v) override { Add("SetContrast " + Num(v)); }
  // Answers the same fixed pair whatever SetBrightness and SetContrast were given before.
  bool GetBrightnessContrast(double& width, double& level) override {
    width = 0.25;
    level = 0.75;
    return true;
  }
  bool SetAction(int a) override { return Add("SetAction " + std::to_string(a)); }
  bool SetMode(int r) override { return Add("SetMode " + std::to_string(r)); }
  // No creation is under way in a recording.
  bool AbandonCreation() override {
    Add("AbandonCreation");
    return false;
  }
  bool ResetRendering3DValues() override { return Add("ResetRendering3DValues"); }
  bool SetFirstTFpoint(double v) override { return Add("SetFirstTFpoint " + Num(v)); }
  bool SetSecondTFpoint(double v) override { return Add("SetSecondTFpoint " + Num(v)); }
  bool SetOpacity(double v) override { return Add("SetOpacity " + Num(v)); }
  // The two flags stand side by side without a space: true and false give "SetPlanesVisibility
  // 10".
  void SetPlanesVisibility(bool a, bool b) override {
    Add(std::string("SetPlanesVisibility ") + (a ? "1" : "0") + (b ? "1" : "0"));
  }
  bool EnableCropTool(bool e) override { return Add(std::string("EnableCropTool ") + (e ? "1" : "0")); }
  bool SetCutPlaneMode(int m) override { return Add("SetCutPlaneMode " + std::to_string(m)); }
  bool DeleteGraphicObject(int id, int row) override {
    return Add("DeleteGraphicObject " + std::to_string(id) + " " + std::to_string(row));
  }
  bool DeleteAllMeasures() override { return Add("DeleteAllMeasures"); }
  bool DeleteAllImplants() override { return Add("DeleteAllImplants"); }
  bool DeleteAllCanals() override { return Add("DeleteAllCanals"); }
  bool DeleteAllSegmentations() override { return Add("DeleteAllSegmentations"); }
  void StartInteraction() override { Add("StartInteraction"); }
  void EndInteraction() override { Add("EndInteraction"); }
  bool ResetCropTool() override { return Add("ResetCropTool"); }
  bool ResetZoom2D() override { return Add("ResetZoom2D"); }
  bool ResetCutPlanes() override { return Add("ResetCutPlanes"); }
  void SetGraphicObjectsVisibility(int row, bool v) override {
    Add("SetGraphicObjectsVisibility " + std::to_string(row) + (v ? " 1" : " 0"));
  }
  // The flag stands between the id and the row: object 7 shown in row 3 is
  // "SetGraphicObjectVisibility 7 1 3", while DeleteGraphicObject writes the id and the row next
  // to each other.
  void SetGraphicObjectVisibility(int id, bool v, int row) override {
    Add("SetGraphicObjectVisibility " + std::to_string(id) + (v ? " 1 " : " 0 ") + std::to_string(row));
  }
  void SetGraphicObjectColor(int id, double r, double g, double b, int row) override {
    Add("SetGraphicObjectColor " + std::to_string(id) + " " + Num(r) + " " + Num(g) + " " + Num(b) +
        " " + std::to_string(row));
  }
  void SetObjectRadius(int id, double r) override { Add("SetObjectRadius " + std::to_string(id) + " " + Num(r)); }
  void CenterAtObject(int id) override { Add("CenterAtObject " + std::to_string(id)); }
  bool AutoCreatePanoramicLine() override { return Add("AutoCreatePanoramicLine"); }
  bool SetMouseWheel2DToSlice() override { return Add("SetMouseWheel2DToSlice"); }
  bool SetMouseWheel2DToZoom() override { return Add("SetMouseWheel2DToZoom"); }
  bool SetMouseLeftToLut(bool l) override { return Add(std::string("SetMouseLeftToLut ") + (l ? "1" : "0")); }
  void SetUnit() override { Add("SetUnit"); }
  void UpdateBackgroundColor() override { Add("UpdateBackgroundColor"); }
  void UpdateCutPlanesColor() override { Add("UpdateCutPlanesColor"); }
  void UpdateVolumeRendering() override { Add("UpdateVolumeRendering"); }
  void UpdateDisplayOrientation() override { Add("UpdateDisplayOrientation"); }
  // Only the limits flag reaches the line; the rendering passed in is ignored, so two different
  // renderings leave the same text.
  bool SetRendering(const R3D::Container::Rendering&, bool limits) override {
    return Add(limits ? "SetRendering limits" : "SetRendering");
  }
  void RefreshExtensions() override { Add("RefreshExtensions"); }
  void SetRotationXYZ_3D(double x, double y, double z) override {
    Add("SetRotationXYZ_3D " + Num(x) + " " + Num(y) + " " + Num(z));
  }
  void Draw() override { Add("Draw"); }
  // Stores the flag as well as recording it, so that a later GetGOFlag of the same row answers
  // what the canvas set.
  void SetGOFlag(int row, bool shown) override {
    goFlags[row] = shown;
    Add("SetGOFlag " + std::to_string(row) + (shown ? " 1" : " 0"));
  }
  // A row that was never set reads as hidden, and the lookup adds it to goFlags as false. A test
  // that compares the whole map sees such rows too.
  bool GetGOFlag(int row) override { return goFlags[row]; }
  bool HasView(int kind) override {
    for (int v : views)
      if (v == kind) return true;
    return false;
  }
  bool SplitView(int kind, int format, bool render) override {
    return Add("SplitView " + std::to_string(kind) + " " + std::to_string(format) + (render ? " render" : ""));
  }
  // The last argument is left out of the line, here and in IntegrateView, whereas SplitView shows
  // it as a trailing " render".
  bool SetSplitSpacing(int kind, int step, bool) override {
    return Add("SetSplitSpacing " + std::to_string(kind) + " " + std::to_string(step));
  }
  bool IntegrateView(int kind, int thickness, bool) override {
    return Add("IntegrateView " + std::to_string(kind) + " " + std::to_string(thickness));
  }
  bool SetSlicedImagesSpacing(int kind, double spacing) override {
    return Add("SetSlicedImagesSpacing " + std::to_string(kind) + " " + Num(spacing));
  }
  // Reads three values from colour, so the pointer must not be null. Reference "X", length 10, top
  // 4, bottom 3 and colour 1, 0, 0.5 with render give "ImportImplant X 10 4 3 1 0 0.5 render".
  bool ImportImplant(const std::string& reference, double length, double top, double bottom,
                     const double colour[3], bool render) override {
    return Add("ImportImplant " + reference + " " + Num(length) + " " + Num(top) + " " + Num(bottom) +
               " " + Num(colour[0]) + " " + Num(colour[1]) + " " + Num(colour[2]) +
               (render ? " render" : ""));
  }
  // The list is left as it came, here and in the two calls below, even when the answer is true: a
  // caller gets success with no images added.
  bool CreateSlicedImages(int kind, CVisuImageContainerList&) override {
    return Add("CreateSlicedImages " + std::to_string(kind));
  }
  bool GetLayoutImages(CVisuImageContainerList&, int) override { return Add("GetLayoutImages"); }
  bool GetLayoutImage(int pipelineType, CVisuImageContainerList&) override {
    return Add("GetLayoutImage " + std::to_string(pipelineType));
  }

 private:
  // Records first and answers afterwards, so the line is there whatever result holds.
  bool Add(const std::string& call) {
    m_calls.push_back(call);
    return result;
  }
  Calls& m_calls;
};

}  // namespace
