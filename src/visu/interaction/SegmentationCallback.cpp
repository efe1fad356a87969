#include "visu/interaction/SegmentationCallback.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include <vtkMatrix4x4.h>
#include <vtkPropPicker.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>

#include "image/ZDDebuggerString.h"
#include "image/ZDVolume.h"
#include "toothseg/ToothObject3D.h"
#include "toothseg/ToothSeed.h"
#include "toothseg/ToothSegmentation.h"
#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/core/VisuObserver.h"
#include "visu/interaction/SceneFrame.h"
#include "visu/interaction/Transform.h"
#include "visu/objects/GraphicObjectExchange.h"
#include "visu/objects/ObjectContainers.h"
#include "visu/pipelines/Pipeline2D.h"
#include "visu/pipelines/VisuTypes.h"

namespace {

// Progress of the segmentation reported as process 10.
constexpr int kSegmentationProcess = 10;

void ReportUnfinished(int status) {
  CGraphicObjectContainer record;
  record.objectType = e_Segmentation;
  CVisuObserver::GetInstance()->NotifyObjectEvent(2, &record, status);
}

}  // namespace

CSegmentationCallback* CSegmentationCallback::New(CVisuManager* manager) {
  if (!manager) return nullptr;
  auto* callback = new CSegmentationCallback(manager);
  callback->m_picker = vtkPropPicker::New();
  if (!callback->m_picker) {
    callback->Delete();
    return nullptr;
  }
  return callback;
}

CSegmentationCallback::CSegmentationCallback(CVisuManager* manager)
    : CVisuCallback(VisuCallbackKind::Segmentation, manager) {}

CSegmentationCallback::~CSegmentationCallback() {
  if (m_picker) m_picker->Delete();
}

void CSegmentationCallback::HandleEvent(unsigned long eventId, void*) {
  if (eventId == vtkCommand::LeftButtonPressEvent) Segment();
}

void CSegmentationCallback::Segment() {
  if (m_action == e_Inactive || !m_manager ||
      GetGraphicObjectFamily(m_manager->GetMode()) != e_Segmentation)
    return;
  vtkRenderWindowInteractor* interactor = GetInteractor();
  if (!interactor) return;
  const int* pos = interactor->GetEventPosition();
  vtkRenderer* renderer = interactor->FindPokedRenderer(pos[0], pos[1]);
  // A click beside the image is not a seed and is left to the others.
  if (!renderer || !m_picker->Pick(pos[0], pos[1], 0.0, renderer)) return;
  auto* view = dynamic_cast<CPipeline2D*>(ViewOfInteractor(interactor));
  if (!view) return;
  if (m_action != e_Create) {
    SetAbortFlag(1);
    return;
  }
  CVisuVolume* volume = m_manager->GetVolume();
  if (!volume) return;
  double picked[3];
  m_picker->GetPickPosition(picked);
  // The view's point in the volume's millimetres: through the plane's axes in a flat view,
  // along the arch in the panoramic one (whose columns follow the curve, not a plane).
  const double onView[3] = {picked[0], picked[1], 0.0};
  double seed[3];
  CTransform* transform = view->UpdateTransform();
  if (!transform || !transform->ViewToWorld(onView, seed)) return;
  // The segmentation measures from the first voxel.
  double origin[3], unit[3];
  GetVolumeSceneFrame(m_manager, origin, unit);
  for (int i = 0; i < 3; ++i) seed[i] -= origin[i];
  ZDDebuggerString(__FILE__, __LINE__, "Segmentation")("seed %g %g %g mm from view point %g %g",
                                                       seed[0], seed[1], seed[2], picked[0],
                                                       picked[1]);
  ++m_runs;
  SetAbortFlag(1);
  try {
    if (!Run(seed)) ReportUnfinished(kStatusFailed);
  } catch (const std::exception&) {
    ReportUnfinished(kStatusException);
  } catch (...) {
    ReportUnfinished(kStatusException);
  }
}

bool CSegmentationCallback::Run(const double seed[3]) {
  CVisuVolume* volume = m_manager->GetVolume();
  VisuFilterProgress progress(kSegmentationProcess);
  std::string surfaceXml;
  if (!SegmentToothOfVolume(volume, seed, surfaceXml, &progress)) return false;
  // The new object reports its own creation.
  const double red[3] = {1.0, 0.0, 0.0};
  return CreateObject3DFromXml(volume, surfaceXml, e_Segmentation, red);
}

namespace {

// The voxels as unsigned HU + 1024 on 12 bits, the samples the segmentation was tuned on.
bool HounsfieldCopy(const ZDVolume& volume, double slope, double intercept, ZDVolume& copy) {
  if (volume.GetStorageBytes() != 2 || volume.components != 1 ||
      !copy.Allocate(volume.width, volume.height, volume.depth, 12, true))
    return false;
  for (int32_t z = 0; z < volume.depth; ++z)
    for (int32_t y = 0; y < volume.height; ++y) {
      const auto* from = reinterpret_cast<const int16_t*>(volume.RowAddress(y, z));
      auto* to = reinterpret_cast<uint16_t*>(copy.RowAddress(y, z));
      for (int32_t x = 0; x < volume.width; ++x)
        to[x] = static_cast<uint16_t>(
            std::clamp(std::lround(slope * from[x] + intercept + 1024.0), 0L, 4095L));
    }
  return true;
}

}  // namespace

bool SegmentToothOfVolume(CVisuVolume* volume, const double seed[3], std::string& surfaceXml,
                          FilterProgress* progress) {
  surfaceXml.clear();
  ZDVolume* data = volume ? volume->GetVolumeBuffer() : nullptr;
  if (!data || !data->voxels) return false;
  const auto& volumeSpacing = volume->GetSpacing();
  double spacing[3] = {volumeSpacing[0], volumeSpacing[1], volumeSpacing[2]};
  // Signed samples are Hounsfield values around 0: the segmentation's levels expect them
  // counted from air, as unsigned CT samples are.
  ZDVolume hounsfield;
  if (!data->isUnsigned) {
    double slope = 1.0, intercept = 0.0;
    volume->GetLutScaleShift(slope, intercept);
    if (!(slope > 0.0)) slope = 1.0;
    if (!HounsfieldCopy(*data, slope, intercept, hounsfield)) return false;
    data = &hounsfield;
  }
  // The first steps read the seed from an Object3D document.
  const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  const std::string seedXml =
      toothseg::WriteObject3DXml(identity, toothseg::WriteSeedPoint(seed[0], seed[1], seed[2]));
  std::string contourXml;
  if (!toothseg::ComputeInitialToothContour(*data, spacing, seedXml, contourXml, progress))
    return false;
  int minimum = 0, maximum = 0, level = 0;
  bool towardLowerSlices = false;
  if (!toothseg::AnalyzeToothRegion(*data, spacing, seedXml, minimum, maximum, towardLowerSlices,
                                    level))
    return false;
  return toothseg::SegmentTooth(data, spacing, contourXml, towardLowerSlices, minimum, maximum,
                                level, surfaceXml, progress);
}
