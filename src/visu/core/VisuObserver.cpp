/*
 * Passes reports and questions from the visualisation code to one registered handler, and drops
 * them while none is set. VTK volume-mapper events arrive through Execute and become progress
 * values; other callers use the Notify methods, which forward their arguments on the calling
 * thread before returning. The observer object is created on first use and can be released and
 * created again, while the handler is kept separately.
 */
#include "visu/core/VisuObserver.h"

#include <atomic>

namespace {

CVisuObserver* g_instance = nullptr;
// Separate from the instance, so a registered handler stays in force across Release and serves the
// next instance. It is not owned: nothing here deletes it.
std::atomic<CVisuInterfaceNotification*> g_handler{nullptr};

}  // namespace

CVisuObserver* CVisuObserver::GetInstance() {
  if (!g_instance) g_instance = new CVisuObserver;
  return g_instance;
}

void CVisuObserver::Release() {
  CVisuObserver* instance = g_instance;
  // Cleared before Delete, so the global never points at an object under destruction; a later
  // GetInstance makes a new one.
  g_instance = nullptr;
  if (instance) instance->Delete();
}

bool CVisuObserver::Exists() { return g_instance != nullptr; }

CVisuObserver::~CVisuObserver() {
  // The comparison matters when an older instance is destroyed after a new one was made: the new
  // one must stay registered.
  if (g_instance == this) g_instance = nullptr;
}

void CVisuObserver::SetNotificationHandler(CVisuInterfaceNotification* handler) {
  g_handler.store(handler);
}

void CVisuObserver::Execute(vtkObject*, unsigned long eventId, void* callData) {
  CVisuInterfaceNotification* h = g_handler.load();
  if (!h) return;
  // Read before the event is known, so with a handler set, callData must be null or point to a
  // double for every event sent here, including those that ignore the value.
  const double value = callData ? *static_cast<const double*>(callData) : 0.0;
  switch (eventId) {
    case vtkCommand::VolumeMapperRenderEndEvent:
      // Start and end report fixed fractions, 0.0 and 1.0, so the range is closed whatever the
      // last progress event carried.
      h->OnProgress(1.0, kVisuProcessRendering3D);
      break;
    case vtkCommand::VolumeMapperRenderProgressEvent:
      h->OnProgress(value, kVisuProcessRendering3D);
      break;
    case vtkCommand::VolumeMapperRenderStartEvent:
      h->OnProgress(0.0, kVisuProcessRendering3D);
      break;
    case vtkCommand::VolumeMapperComputeGradientsEndEvent:
      h->OnProgress(1.0, kVisuProcessGradients);
      break;
    case vtkCommand::VolumeMapperComputeGradientsProgressEvent:
      h->OnProgress(value, kVisuProcessGradients);
      break;
    case vtkCommand::VolumeMapperComputeGradientsStartEvent:
      h->OnProgress(0.0, kVisuProcessGradients);
      break;
    default:
      break;
  }
}

// Loads the handler once, so the pointer tested is the pointer called. The arguments are evaluated
// only when a handler is set, and none may be named h, since it would then mean the macro's own
// pointer. The do-while makes the expansion a single statement.
#define ZD_FORWARD(call)                                        \
  do {                                                          \
    if (CVisuInterfaceNotification* h = g_handler.load()) h->call; \
  } while (0)

// The handler takes the fraction first and the kind second, the reverse of the order here; a null
// value is reported as 0.0.
void CVisuObserver::OnProgress(int processKind, const double* value) {
  ZD_FORWARD(OnProgress(value ? *value : 0.0, processKind));
}
void CVisuObserver::NotifyObjectEvent(int event, CGraphicObjectContainer* record, int status) {
  // Only the three VisuObjectEvent values, 0 to 2, reach the handler.
  if (event < 0 || event > 2) return;
  ZD_FORWARD(OnObjectCreation(event, record, status));
}
void CVisuObserver::NotifySplitView(CPipelineWnd* view, int split) {
  ZD_FORWARD(OnSplitView(view, split));
}
void CVisuObserver::NotifyMeasure(int row, int id, double value) {
  ZD_FORWARD(OnMeasure(row, id, value));
}
void CVisuObserver::NotifyThickness(CPipelineWnd* view, int factor) {
  ZD_FORWARD(OnThickness(view, factor));
}
void CVisuObserver::NotifyPipelineViewStep(int row, int step) {
  ZD_FORWARD(OnPipelineViewStep(row, step));
}
void CVisuObserver::NotifyImplant(CImplantObjectContainer* record) { ZD_FORWARD(OnImplant(record)); }
void CVisuObserver::NotifyLut2D(double brightness, double contrast) {
  // The handler gets a pointer to this local pair, valid only during the call; changes it makes
  // there are not read back.
  double values[2] = {brightness, contrast};
  ZD_FORWARD(OnLut2D(values));
}
void CVisuObserver::Notify3DPlanesVisibility(int visible) {
  ZD_FORWARD(On3DPlanesVisibility(visible));
}
void CVisuObserver::NotifyCropToolState(int enabled) { ZD_FORWARD(OnCropToolState(enabled)); }
void CVisuObserver::NotifyCropToolVisibility(int visible) {
  ZD_FORWARD(OnCropToolVisibility(visible));
}
void CVisuObserver::Notify3DPlanesMode(int mode) { ZD_FORWARD(On3DPlanesMode(mode)); }
void CVisuObserver::NotifyGraphicObjectsVisibility(int row, int visible) {
  ZD_FORWARD(OnGraphicObjectsVisibility(row, visible));
}
void CVisuObserver::NotifyRendering3D(R3D::Container::Rendering* rendering) {
  ZD_FORWARD(On3DAdjustment(rendering));
}
// Calls the handler's operation of the same name, not itself. With no handler, or one that keeps
// the default body, outName stays as it was, so callers should set it beforehand to recognise no
// answer; LoadObject3D and GetImplantModelFile work alike.
void CVisuObserver::StoreObject3D(std::string* xml, std::string* outName) {
  ZD_FORWARD(StoreObject3D(xml, outName));
}
void CVisuObserver::LoadObject3D(std::string* name, std::string* outXml) {
  ZD_FORWARD(LoadObject3D(name, outXml));
}
void CVisuObserver::GetImplantModelFile(std::string* reference, double height, double top,
                                        double bottom, std::string* outModel) {
  ZD_FORWARD(GetImplantModelFile(reference, height, top, bottom, outModel));
}
void CVisuObserver::NotifyObjectSelection(bool selected, int id) {
  ZD_FORWARD(OnObjectSelection(selected, id));
}
void CVisuObserver::NotifyPointValue(double* value, bool* valid) {
  ZD_FORWARD(OnPointValue(value, valid));
}

void CVisuObserver::NotifyPanoramicOffsetBound(int offset) {
  ZD_FORWARD(OnPanoramicOffsetBound(offset));
}

void CVisuObserver::NotifyVolume3DRefused(int bitsPerVoxel) {
  ZD_FORWARD(OnVolume3DRefused(bitsPerVoxel));
}

#undef ZD_FORWARD

void VisuFilterProgress::Notify(double* fraction, bool*) {
  if (!fraction) return;
  // Maps a filter's own 0 to 1 onto its share of a longer process: with factor 0.5 and offset 0.5,
  // a fraction of 0.4 is reported as 0.7.
  const double value = m_scaling ? m_factor * *fraction + m_offset : *fraction;
  CVisuObserver::GetInstance()->OnProgress(m_processId, &value);
}
