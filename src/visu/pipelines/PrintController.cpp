#include "visu/pipelines/PrintController.h"

#include "visu/pipelines/Pipeline2D.h"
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
}  // namespace

std::unique_ptr<CPrintController> CPrintController::New() {
  return std::unique_ptr<CPrintController>(new CPrintController());
}

bool CPrintController::Bind(CVisuLayout* layout) {
  if (!layout) return false;
  m_layout = layout;
  for (CPipelineWnd* view : layout->GetViews())
    if (auto* v2 = dynamic_cast<CPipeline2D*>(view)) v2->SetPrintController(this);
  return true;
}

bool CPrintController::SetSlicedImagesSpacing(CPipeline2D* view, double spacing) {
  if (!view || spacing < 0) return false;
  m_settings[view].spacing = spacing;
  if (!m_layout) return true;
  for (CPipelineWnd* other : m_layout->GetViews()) {
    auto* v2 = dynamic_cast<CPipeline2D*>(other);
    if (!v2 || v2 == view) continue;
    (void)CutLineOf(v2->GetPipelineType(), view->GetPipelineType());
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
  for (CPipelineWnd* other : m_layout->GetViews())
    if (other != view && dynamic_cast<CPipeline2D*>(other)) other->Render(true);
}

bool CPrintController::CreateSlicedImages(CPipeline2D* view, std::vector<vtkImageData*>& out) {
  if (!view || !m_maker) return false;
  const Settings s = GetSettings(view);
  return m_maker->MakeSlicedImages(view, s.spacing, s.slabSpacing, out);
}

CPrintController::Settings CPrintController::GetSettings(CPipeline2D* view) const {
  auto it = m_settings.find(view);
  return it == m_settings.end() ? Settings{} : it->second;
}
