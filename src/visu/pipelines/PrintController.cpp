#include "visu/pipelines/PrintController.h"

#include <vtkRenderWindowInteractor.h>

#include "processing/FilterProgress.h"
#include "visu/core/CVisuManager.h"
#include "visu/context/LayoutImages.h"
#include "visu/core/VisuObserver.h"
#include "visu/interaction/CutPlanesSlicer.h"
#include "visu/interaction/CutPlanesSlicerCallback2D.h"
#include "visu/interaction/SlicedImageSeries.h"
#include "visu/pipelines/Pipeline2D.h"
#include "visu/pipelines/ViewServices.h"
#include "visu/pipelines/VisuLayout.h"
#include "visu/pipelines/VisuTypes.h"

namespace {
// Which cut line (0, 1) of a view of kind `view` shows the plane of kind `kind`; -1 for none.
int CutLineOf(int view, int kind) {
  static const int kLines[PL_COUNT][2] = {
      {0, 0}, {0, 0}, {0, 0}, {PL_Y, PL_Z}, {PL_X, PL_Z}, {PL_X, PL_Y}, {0, 0}, {0, 0}, {0, 0},
      {PL_PATH, PL_Z}, {PL_PANO, PL_Z}, {PL_O2, PL_O3}, {PL_O1, PL_O3}, {PL_O1, PL_O2}};
  if (view < 0 || view >= PL_COUNT || kind == 0) return -1;
  for (int i = 0; i < 2; ++i)
    if (kLines[view][i] == kind) return i;
  return -1;
}

// Passes progress on to `target` as offset + factor x value.
class ScaledProgress : public FilterProgress {
 public:
  ScaledProgress(FilterProgress* target, double offset, double factor)
      : m_target(target), m_offset(offset), m_factor(factor) {}
  void Notify(double* fraction, bool* cancel) override {
    if (!fraction || !m_target) return;
    double value = m_offset + m_factor * *fraction;
    m_target->Notify(&value, cancel);
  }

 private:
  FilterProgress* m_target;
  double m_offset, m_factor;
};

void Report(FilterProgress* progress, double value) {
  bool cancel = false;
  if (progress) progress->Notify(&value, &cancel);
}
}  // namespace

std::unique_ptr<CPrintController> CPrintController::New() {
  std::unique_ptr<CPrintController> controller(new CPrintController());
  controller->m_callback = CCutPlanesSlicerCallback2D::CreateSlicerCallback(controller.get());
  controller->m_slicer = CCutPlanesSlicer::Create(controller.get());
  if (!controller->m_callback || !controller->m_slicer) return nullptr;
  controller->m_ownMaker = std::make_unique<CSlicedImageSeries>(controller.get());
  controller->m_maker = controller->m_ownMaker.get();
  return controller;
}

CPrintController::~CPrintController() {
  if (m_callback) {
    if (m_layout)
      for (CPipelineWnd* view : m_layout->GetViews())
        if (dynamic_cast<CPipeline2D*>(view)) m_callback->RemoveObservers(view->GetInteractor());
    m_callback->Delete();
  }
  m_slicer.reset();
}

bool CPrintController::Bind(CVisuLayout* layout) {
  if (!layout) return false;
  m_layout = layout;
  for (CPipelineWnd* view : layout->GetViews()) {
    auto* v2 = dynamic_cast<CPipeline2D*>(view);
    if (!v2) continue;
    if (m_callback) m_callback->AddObservers(v2->GetInteractor());
    v2->SetPrintController(this);
  }
  return true;
}

CVisuManager* CPrintController::GetVisuManager() const {
  IViewManager* views = m_layout ? m_layout->GetVisuManager() : nullptr;
  return views ? views->GetCoreManager() : nullptr;
}

bool CPrintController::SetSlicedImagesSpacing(CPipeline2D* view, double spacing) {
  if (!view || spacing < 0) return false;
  m_settings[view].spacing = spacing;
  if (!m_layout) return true;
  for (CPipelineWnd* other : m_layout->GetViews()) {
    auto* v2 = dynamic_cast<CPipeline2D*>(other);
    if (!v2 || v2 == view) continue;
    const int line = CutLineOf(v2->GetPipelineType(), view->GetPipelineType());
    if (line >= 0) v2->ShowSlicingLines(line, spacing > 0);
  }
  return true;
}

bool CPrintController::SetSlabSpacing(CPipeline2D* view, double value) {
  if (!view || value < 0) return false;
  m_settings[view].slabSpacing = value;
  return true;
}

void CPrintController::RefreshOtherViews(CPipeline2D* view) {
  if (!m_layout) return;
  for (CPipelineWnd* other : m_layout->GetViews()) {
    auto* v2 = dynamic_cast<CPipeline2D*>(other);
    if (!v2 || v2 == view) continue;
    v2->PlaceSlicingLines(0);
    v2->Render(true);
  }
}

void CPrintController::NotifySlicerChanged(int /*line*/, CPipeline2D* view) {
  RefreshOtherViews(view);
}

void CPrintController::SetSlicedImageMaker(ISlicedImageMaker* maker) {
  m_maker = maker ? maker : m_ownMaker.get();
}

bool CPrintController::CreateSlicedImages(CPipeline2D* view, CVisuImageContainerList& out,
                                          FilterProgress* progress) {
  if (!view || !m_maker || !m_slicer) return false;
  VisuFilterProgress applicationProgress(12);
  FilterProgress* sink = progress ? progress : &applicationProgress;
  Report(sink, 0.0);
  ScaledProgress slicing(sink, 0.0, 0.92);
  CVisuPositions positions[2];
  const int type = view->GetPipelineType();
  const bool ok =
      (type == PL_PANO || type == PL_PATH)
          ? m_slicer->GetRangeInt(view, &positions[0].position, &positions[1].position)
          : m_slicer->GetRange(view, positions[0].point, positions[1].point);
  if (!ok) return false;
  const Settings s = GetSettings(view);
  if (!m_maker->MakeSlicedImages(view, positions, s.spacing, s.slabSpacing, out, &slicing))
    return false;
  const bool equal = m_maker->EqualiseSliceImages(out);
  Report(sink, 0.98);
  Report(sink, 1.0);
  return equal;
}

CPrintController::Settings CPrintController::GetSettings(CPipeline2D* view) const {
  auto it = m_settings.find(view);
  return it == m_settings.end() ? Settings{} : it->second;
}
