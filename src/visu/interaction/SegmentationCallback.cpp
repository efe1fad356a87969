#include "visu/interaction/SegmentationCallback.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <random>
#include <string>
#include <vector>

#include <vtkDataArray.h>
#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPropPicker.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <vtkReverseSense.h>
#include <vtkSmartPointer.h>
#include <wx/log.h>

#include "image/ZDDebuggerString.h"
#include "image/ZDVolume.h"
#include "processing/surface/Object3DDocument.h"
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

// How the segmentation is shown the volume. It was tuned on unsigned CT samples (HU + 1024 on
// 12 bits) and on series whose axes run to the patient's left, back and head, and it reads the
// seed and the slices in the storage's own order: a volume stored otherwise (signed, or with its
// rows or slices running the other way) is handed over as a copy in that form, so that a tooth
// gives the same surface whichever way its series was written.
struct SegmentationFrame {
  bool flip[3] = {false, false, false};
  bool hounsfield = false;
  double slope = 1.0, intercept = 0.0;
  int32_t size[3] = {0, 0, 0};
  double spacing[3] = {1.0, 1.0, 1.0};

  bool Copies() const { return hounsfield || flip[0] || flip[1] || flip[2]; }
  int Flips() const { return int(flip[0]) + int(flip[1]) + int(flip[2]); }
  // Millimetres from the first voxel, from the volume's frame to the segmentation's or back.
  double Along(int axis, double mm) const {
    return flip[axis] ? (size[axis] - 1) * spacing[axis] - mm : mm;
  }
};

SegmentationFrame FrameOf(CVisuVolume* volume, const ZDVolume& data) {
  SegmentationFrame frame;
  frame.size[0] = data.width;
  frame.size[1] = data.height;
  frame.size[2] = data.depth;
  for (int i = 0; i < 3; ++i) frame.spacing[i] = volume->GetSpacing()[i];
  if (!data.isUnsigned) {
    frame.hounsfield = true;
    volume->GetLutScaleShift(frame.slope, frame.intercept);
    if (!(frame.slope > 0.0)) frame.slope = 1.0;
  }
  // An axis is turned back only where it runs mainly along the same patient axis (an axial
  // series); a series cut in another plane keeps its storage.
  if (volume->IsOrientationSet()) {
    double m[9];
    volume->GetOrientationMatrix(m);
    for (int axis = 0; axis < 3; ++axis) {
      int dominant = 0;
      for (int p = 1; p < 3; ++p)
        if (std::fabs(m[3 * p + axis]) > std::fabs(m[3 * dominant + axis])) dominant = p;
      frame.flip[axis] = dominant == axis && m[3 * axis + axis] < 0;
    }
  }
  return frame;
}

// The voxels as the segmentation reads them (see SegmentationFrame).
bool SegmentationCopy(const ZDVolume& volume, const SegmentationFrame& frame, ZDVolume& copy) {
  const int bytes = volume.GetStorageBytes();
  if (volume.components != 1 || (bytes != 1 && bytes != 2) || (frame.hounsfield && bytes != 2))
    return false;
  if (frame.hounsfield ? !copy.Allocate(volume.width, volume.height, volume.depth, 12, true)
                       : !copy.Allocate(volume.width, volume.height, volume.depth, volume.bits,
                                        volume.isUnsigned))
    return false;
  const auto from = [&](int32_t i, int axis) {
    return frame.flip[axis] ? frame.size[axis] - 1 - i : i;
  };
  for (int32_t z = 0; z < volume.depth; ++z)
    for (int32_t y = 0; y < volume.height; ++y) {
      const uint8_t* in = volume.RowAddress(from(y, 1), from(z, 2));
      uint8_t* out = copy.RowAddress(y, z);
      for (int32_t x = 0; x < volume.width; ++x) {
        const int32_t source = from(x, 0);
        if (frame.hounsfield) {
          int16_t value;
          std::memcpy(&value, in + 2 * source, 2);
          const auto hu1024 = static_cast<uint16_t>(std::clamp(
              std::lround(frame.slope * value + frame.intercept + 1024.0), 0L, 4095L));
          std::memcpy(out + 2 * x, &hu1024, 2);
        } else {
          std::memcpy(out + bytes * x, in + bytes * source, bytes);
        }
      }
    }
  return true;
}

// The surface document of the segmentation's frame in the volume's: points and normals mirrored
// on the turned axes, the faces' order reversed after an odd number of mirrors so that they
// still face outwards, and the matrix moved with them.
bool SurfaceToVolumeFrame(const SegmentationFrame& frame, std::string& surfaceXml) {
  double matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  std::vector<std::string> why;
  if (!object3d::ReadMatrix(surfaceXml, matrix, &why)) return false;
  for (const std::string& reason : why) wxLogMessage("3D surface: %s, left as it was", reason);
  vtkSmartPointer<vtkPolyData> surface;
  surface.TakeReference(toothseg::ReadObject3DPolyData(surfaceXml));
  if (!surface || !surface->GetPoints()) return false;
  double sign[3];
  for (int i = 0; i < 3; ++i) sign[i] = frame.flip[i] ? -1.0 : 1.0;
  vtkPoints* points = surface->GetPoints();
  for (vtkIdType i = 0; i < points->GetNumberOfPoints(); ++i) {
    double p[3];
    points->GetPoint(i, p);
    for (int a = 0; a < 3; ++a) p[a] *= sign[a];
    points->SetPoint(i, p);
  }
  if (vtkDataArray* normals = surface->GetPointData()->GetNormals())
    for (vtkIdType i = 0; i < normals->GetNumberOfTuples(); ++i)
      for (int a = 0; a < 3 && a < normals->GetNumberOfComponents(); ++a)
        normals->SetComponent(i, a, sign[a] * normals->GetComponent(i, a));
  vtkSmartPointer<vtkPolyData> result = surface;
  if (frame.Flips() % 2 == 1) {
    vtkNew<vtkReverseSense> reverse;
    reverse->SetInputData(surface);
    reverse->ReverseCellsOn();
    reverse->ReverseNormalsOff();
    reverse->Update();
    result = reverse->GetOutput();
  }
  // M' = D M D on the rotation, t' = D t + offset, for the mirror D of the turned axes.
  double moved[16];
  std::copy(matrix, matrix + 16, moved);
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) moved[4 * r + c] = sign[r] * matrix[4 * r + c] * sign[c];
    moved[4 * r + 3] = frame.Along(r, matrix[4 * r + 3]);
  }
  const std::string data = toothseg::PolyDataToXmlText(result);
  if (data.empty()) return false;
  surfaceXml = toothseg::WriteObject3DXml(moved, data);
  return !surfaceXml.empty();
}

}  // namespace

bool SegmentToothOfVolume(CVisuVolume* volume, const double seed[3], std::string& surfaceXml,
                          FilterProgress* progress, const uint32_t* randomSeed) {
  surfaceXml.clear();
  ZDVolume* data = volume ? volume->GetVolumeBuffer() : nullptr;
  if (!data || !data->voxels) return false;
  const SegmentationFrame frame = FrameOf(volume, *data);
  ZDVolume copy;
  if (frame.Copies()) {
    if (!SegmentationCopy(*data, frame, copy)) return false;
    data = &copy;
  }
  // The segmentation takes the voxel whose cell, counted up from the voxel's centre, holds the
  // seed: a point just below a voxel's centre would start it a whole slice lower than the slice
  // the user clicked. The seed goes a quarter voxel above the centre of its nearest voxel.
  double voxelSeed[3];
  for (int axis = 0; axis < 3; ++axis) {
    const double s = frame.spacing[axis];
    const double index = std::clamp(std::round(frame.Along(axis, seed[axis]) / s), 0.0,
                                     static_cast<double>(std::max(frame.size[axis] - 1, 0)));
    voxelSeed[axis] = (index + 0.25) * s;
  }
  // The first steps read the seed from an Object3D document.
  const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  const std::string seedXml = toothseg::WriteObject3DXml(
      identity, toothseg::WriteSeedPoint(voxelSeed[0], voxelSeed[1], voxelSeed[2]));
  std::string contourXml;
  if (!toothseg::ComputeInitialToothContour(*data, frame.spacing, seedXml, contourXml, progress))
    return false;
  int minimum = 0, maximum = 0, level = 0;
  bool towardLowerSlices = false;
  std::mt19937 draws(randomSeed ? *randomSeed : 0u);
  if (!toothseg::AnalyzeToothRegion(*data, frame.spacing, seedXml, minimum, maximum,
                                    towardLowerSlices, level, randomSeed ? &draws : nullptr))
    return false;
  if (!toothseg::SegmentTooth(data, frame.spacing, contourXml, towardLowerSlices, minimum, maximum,
                              level, surfaceXml, progress, randomSeed))
    return false;
  if (frame.Flips() > 0 && !SurfaceToVolumeFrame(frame, surfaceXml)) {
    surfaceXml.clear();
    return false;
  }
  return true;
}
