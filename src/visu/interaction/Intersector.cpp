#include "visu/interaction/Intersector.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <vtkAlgorithm.h>
#include <vtkAlgorithmOutput.h>
#include <vtkAppendPolyData.h>
#include <vtkClipPolyData.h>
#include <vtkCutter.h>
#include <vtkDataSet.h>
#include <vtkDoubleArray.h>
#include <vtkImplicitBoolean.h>
#include <vtkImplicitFunctionCollection.h>
#include <vtkNew.h>
#include <vtkPlane.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkSmartPointer.h>
#include <vtkStripper.h>

#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/interaction/GeometryHelpers.h"
#include "visu/interaction/IntersectorInfo.h"
#include "visu/interaction/PanoWorker.h"
#include "visu/interaction/Transform.h"
#include "visu/pipelines/Pipeline2D.h"
#include "visu/pipelines/PipelineCurved.h"
#include "visu/pipelines/ViewServices.h"
#include "visu/pipelines/VisuTypes.h"
#include "vtkext/ExtensionParameters.h"

CIntersectorInfo_Plane::~CIntersectorInfo_Plane() {
  if (owned && plane) plane->Delete();
}

namespace {

constexpr double kHalfPi = 1.5707963267948966;

CVisuManager* ManagerOf(CPipelineWnd* view) {
  IViewManager* views = view ? view->GetVisuManager() : nullptr;
  return views ? views->GetCoreManager() : nullptr;
}

CPipelinePano* PanoOf(CPipelineWnd* view) {
  CVisuManager* manager = ManagerOf(view);
  CVisuVolume* volume = manager ? manager->GetVolume() : nullptr;
  return volume ? volume->GetPanoPipelineData() : nullptr;
}

// Z x v for a vector of the horizontal plane.
void ZCross(const double v[3], double out[3]) {
  out[0] = -v[1];
  out[1] = v[0];
  out[2] = 0.0;
}

void AddPlane(vtkImplicitBoolean* function, const double origin[3], const double normal[3],
              bool negate) {
  vtkNew<vtkPlane> plane;
  plane->SetOrigin(origin[0], origin[1], origin[2]);
  if (negate)
    plane->SetNormal(-normal[0], -normal[1], -normal[2]);
  else
    plane->SetNormal(normal[0], normal[1], normal[2]);
  function->AddFunction(plane);
}

bool CutWithPlane(vtkPlane* plane, vtkAlgorithmOutput* input, vtkPolyDataMapper* mapper) {
  if (plane == nullptr || input == nullptr || mapper == nullptr) return false;
  vtkNew<vtkCutter> cutter;
  cutter->SetInputConnection(input);
  cutter->SetCutFunction(plane);
  cutter->Update();
  if (cutter->GetOutput()->GetNumberOfCells() == 0) return false;
  vtkNew<vtkStripper> stripper;
  stripper->SetInputConnection(cutter->GetOutputPort());
  stripper->Update();
  mapper->SetInputConnection(stripper->GetOutputPort());
  return true;
}

// The vertical surface on the curve is cut piecewise: each piece is a run of points whose
// normals turn one way by less than a quarter turn from the piece's first normal, so that the
// maximum of the half-spaces behind their planes is a convex region whose boundary follows the
// curve. Each piece's section is clipped between its start and end planes; the pieces' outlines
// are joined and mapped to (position along the curve, height).
bool CutWithCurve(vtkPoints* points, vtkDoubleArray* normals, vtkAlgorithmOutput* input,
                  vtkPolyData* output) {
  if (points == nullptr || normals == nullptr || input == nullptr || output == nullptr)
    return false;
  output->Initialize();
  const vtkIdType n = points->GetNumberOfPoints();
  if (n < 1 || normals->GetNumberOfTuples() != n || normals->GetNumberOfComponents() != 3 ||
      normals->GetNumberOfValues() == 0)
    return false;

  // The object's footprint: a piece whose points all stay clear of it cannot cut it, which
  // spares the cutter for most pieces of a long curve.
  double footprint[6] = {0, -1, 0, -1, 0, -1};
  if (vtkAlgorithm* producer = input->GetProducer()) {
    producer->Update(input->GetIndex());
    if (auto* data = vtkDataSet::SafeDownCast(producer->GetOutputDataObject(input->GetIndex())))
      data->GetBounds(footprint);
  }
  const bool haveFootprint = footprint[0] <= footprint[1] && footprint[2] <= footprint[3];
  auto pieceMayCut = [&](vtkIdType first, vtkIdType last) {
    if (!haveFootprint) return true;
    const double margin = 1e-6 * (1.0 + std::fabs(footprint[1] - footprint[0]) +
                                  std::fabs(footprint[3] - footprint[2]));
    for (vtkIdType k = std::max<vtkIdType>(first, 0); k < last && k + 1 < n; ++k) {
      double a[3], b[3];
      points->GetPoint(k, a);
      points->GetPoint(k + 1, b);
      if (std::max(a[0], b[0]) >= footprint[0] - margin &&
          std::min(a[0], b[0]) <= footprint[1] + margin &&
          std::max(a[1], b[1]) >= footprint[2] - margin &&
          std::min(a[1], b[1]) <= footprint[3] + margin)
        return true;
    }
    return false;
  };
  vtkIdType pieceStart = 0;

  vtkNew<vtkImplicitBoolean> cutFunction;
  cutFunction->SetOperationTypeToIntersection();
  vtkNew<vtkCutter> cutter;
  cutter->SetInputConnection(input);
  cutter->SetCutFunction(cutFunction);
  vtkNew<vtkPlane> startPlane, endPlane;
  vtkNew<vtkImplicitBoolean> clipFunction;
  clipFunction->SetOperationTypeToIntersection();
  clipFunction->AddFunction(startPlane);
  clipFunction->AddFunction(endPlane);
  vtkNew<vtkClipPolyData> clipper;
  clipper->InsideOutOn();
  clipper->SetInputConnection(cutter->GetOutputPort());
  clipper->SetClipFunction(clipFunction);
  vtkNew<vtkAppendPolyData> append;
  int pieces = 0;

  double S[3], P[3], R[3], T[3] = {0, 0, 0};
  points->GetPoint(0, S);
  normals->GetTuple(0, P);
  std::memcpy(R, P, sizeof R);
  bool startPending = true, firstTurnPending = true;
  double lastAngle = 0.0;
  bool D = true, C = true, O = true;

  for (vtkIdType i = 1; i < n; ++i) {
    double X[3], N[3];
    points->GetPoint(i, X);
    normals->GetTuple(i, N);
    const double a = VisuGeometry::SignedAngle2D(R, N);
    const double m = std::fabs(a);
    if (startPending) {
      if (m >= kHalfPi) {
        std::memcpy(S, X, sizeof S);
        std::memcpy(P, N, sizeof P);
        std::memcpy(R, N, sizeof R);
        continue;
      }
      ZCross(R, T);
      startPlane->SetOrigin(S);
      startPlane->SetNormal(T);
      cutFunction->GetFunction()->RemoveAllItems();
      cutFunction->Modified();
      startPending = false;
      pieceStart = i - 1;
    }
    if (a != 0.0) {
      C = a > 0.0;
      O = VisuGeometry::SignedAngle2D(T, R) > 0.0;
      if (firstTurnPending) {
        D = C;
        firstTurnPending = false;
      }
    }
    if (lastAngle <= m && C == D && m < kHalfPi) {
      lastAngle = m;
      AddPlane(cutFunction, X, N, C != O);
      if (i != n - 1) {
        std::memcpy(S, X, sizeof S);
        std::memcpy(P, N, sizeof P);
        continue;
      }
      AddPlane(cutFunction, startPlane->GetOrigin(), R, D != O);
    } else {
      AddPlane(cutFunction, startPlane->GetOrigin(), R, D != O);
      lastAngle = 0.0;
      D = C;
      std::memcpy(R, P, sizeof R);
      startPending = true;
      firstTurnPending = true;
    }
    // Process the piece.
    const bool mayCut = pieceMayCut(pieceStart, i);
    if (mayCut) cutter->Update();
    if (mayCut && cutter->GetOutput()->GetNumberOfCells() > 0) {
      double endTangent[3];
      if (i == n - 1) {
        ZCross(N, endTangent);
        endPlane->SetOrigin(X);
      } else {
        ZCross(P, endTangent);
        endPlane->SetOrigin(S);
      }
      if (endTangent[0] * T[0] + endTangent[1] * T[1] + endTangent[2] * T[2] > 0.0)
        for (double& c : endTangent) c = -c;
      endPlane->SetNormal(endTangent);
      clipper->Update();
      vtkNew<vtkPolyData> piece;
      piece->DeepCopy(clipper->GetOutput());
      append->AddInputData(piece);
      ++pieces;
      C = true;
      D = true;
    }
    if (i < n - 1) --i;  // the point opens the next piece
  }

  if (pieces == 0) return false;
  append->Update();
  if (append->GetOutput()->GetNumberOfCells() == 0) return false;
  vtkNew<vtkStripper> stripper;
  stripper->SetInputConnection(append->GetOutputPort());
  stripper->Update();
  vtkPolyData* lines = stripper->GetOutput();
  vtkPoints* linePoints = lines->GetPoints();
  if (linePoints == nullptr) return false;
  vtkNew<vtkPoints> mapped;
  mapped->SetNumberOfPoints(linePoints->GetNumberOfPoints());
  for (vtkIdType k = 0; k < linePoints->GetNumberOfPoints(); ++k) {
    double x[3];
    linePoints->GetPoint(k, x);
    const double flat[3] = {x[0], x[1], 0.0};
    double t = 0.0;
    const int s = FindClosestSegment(points, flat, t);
    mapped->SetPoint(k, s + t, x[2], 0.0);
  }
  output->DeepCopy(lines);
  output->SetPoints(mapped);
  return true;
}

}  // namespace

// --- OriginalIntersector ------------------------------------------------------------------

bool OriginalIntersector::Intersect(CPipelineWnd* view, CIntersectorInfo* info,
                                    vtkAlgorithmOutput* input, int key,
                                    vtkPolyDataMapper* mapper) {
  if (view == nullptr || input == nullptr || mapper == nullptr || ManagerOf(view) == nullptr)
    return false;
  if (view->GetPipelineType() != PL_PANO) {
    if (info != nullptr) {
      auto* planeInfo = dynamic_cast<CIntersectorInfo_Plane*>(info);
      if (planeInfo == nullptr) return false;
      return IntersectPlane(planeInfo->plane, input, key, mapper);
    }
    auto* view2D = dynamic_cast<CPipeline2D*>(view);
    CTransform* transform = view2D ? view2D->UpdateTransform() : nullptr;
    if (transform == nullptr) return false;
    vtkNew<vtkPlane> plane;
    double origin[3], normal[3];
    transform->GetPosition(origin);
    transform->GetNormal(normal);
    plane->SetOrigin(origin);
    plane->SetNormal(normal);
    return IntersectPlane(plane, input, key, mapper);
  }
  vtkPoints* points = nullptr;
  vtkDoubleArray* normals = nullptr;
  if (info != nullptr) {
    auto* pointsInfo = dynamic_cast<CIntersectorInfo_Points*>(info);
    if (pointsInfo == nullptr) return false;
    points = pointsInfo->points;
    normals = pointsInfo->normals;
  } else {
    CPipelinePano* pano = PanoOf(view);
    if (pano == nullptr) return false;
    points = pano->GetOffsetCurve();
    normals = pano->GetOffsetNormals();
  }
  vtkNew<vtkPolyData> section;
  if (!IntersectCurve(points, normals, input, key, section)) return false;
  mapper->SetInputData(section);
  return true;
}

bool OriginalIntersector::IntersectPlane(vtkPlane* plane, vtkAlgorithmOutput* input, int,
                                         vtkPolyDataMapper* mapper) {
  return CutWithPlane(plane, input, mapper);
}

bool OriginalIntersector::IntersectCurve(vtkPoints* points, vtkDoubleArray* normals,
                                         vtkAlgorithmOutput* input, int, vtkPolyData* output) {
  return CutWithCurve(points, normals, input, output);
}

// --- OptimizedIntersector -----------------------------------------------------------------

OptimizedIntersector::OptimizedIntersector() = default;

OptimizedIntersector::~OptimizedIntersector() { StopWorker(); }

void OptimizedIntersector::StopWorker() {
  if (m_worker) m_worker->Stop();
  m_worker.reset();
  m_objectTimes.clear();
  m_haveSignature = false;
}

bool OptimizedIntersector::Intersect(CPipelineWnd* view, CIntersectorInfo* info,
                                     vtkAlgorithmOutput* input, int key,
                                     vtkPolyDataMapper* mapper) {
  if (view == nullptr || input == nullptr || mapper == nullptr || ManagerOf(view) == nullptr)
    return false;
  static CIntersectorInfo none;
  return IntersectCached(view, info ? info : &none, input, key, mapper);
}

bool OptimizedIntersector::IntersectPlane(vtkPlane* plane, vtkAlgorithmOutput* input, int key,
                                          vtkPolyDataMapper* mapper) {
  if (plane == nullptr || input == nullptr || mapper == nullptr) return false;
  return DoIntersectPlane(plane, input, key, mapper);
}

bool OptimizedIntersector::IntersectCurve(vtkPoints* points, vtkDoubleArray* normals,
                                          vtkAlgorithmOutput* input, int key,
                                          vtkPolyData* output) {
  if (points == nullptr || normals == nullptr || input == nullptr || output == nullptr)
    return false;
  return DoIntersectCurve(points, normals, input, key, output);
}

bool OptimizedIntersector::DoIntersectPlane(vtkPlane* plane, vtkAlgorithmOutput* input, int,
                                            vtkPolyDataMapper* mapper) {
  return CutWithPlane(plane, input, mapper);
}

bool OptimizedIntersector::DoIntersectCurve(vtkPoints* points, vtkDoubleArray* normals,
                                            vtkAlgorithmOutput* input, int,
                                            vtkPolyData* output) {
  return CutWithCurve(points, normals, input, output);
}

bool OptimizedIntersector::IntersectCached(CPipelineWnd* view, CIntersectorInfo* info,
                                           vtkAlgorithmOutput* input, int key,
                                           vtkPolyDataMapper* mapper) {
  if (view == nullptr || input == nullptr || mapper == nullptr) return false;
  CIntersectorInfo* valid = (info && info->IsValid()) ? info : nullptr;
  if (view->GetPipelineType() != PL_PANO)
    return OriginalIntersector::Intersect(view, valid, input, key, mapper);
  if (valid != nullptr) {
    auto* pointsInfo = dynamic_cast<CIntersectorInfo_Points*>(valid);
    if (pointsInfo == nullptr) return false;
    vtkNew<vtkPolyData> section;
    if (!DoIntersectCurve(pointsInfo->points, pointsInfo->normals, input, key, section))
      return false;
    mapper->SetInputData(section);
    return true;
  }

  CPipelinePano* pano = PanoOf(view);
  if (pano == nullptr || pano->GetCurve() == nullptr) return false;
  const int64_t signature = CurveSignature(pano->GetCurve());
  if (!m_haveSignature || signature != m_curveSignature || !m_worker) {
    if (m_worker) m_worker->Stop();
    m_curveSignature = signature;
    m_haveSignature = true;
    m_worker = std::make_shared<PanoWorker>(m_workerPeriodMs);
    m_worker->Start();
    m_objectTimes.clear();
  }

  // The geometry's time: the producer's own and its output's, which moves whenever anything
  // upstream made it execute again.
  vtkAlgorithm* producer = input->GetProducer();
  if (producer == nullptr) return false;
  producer->Update(input->GetIndex());
  vtkDataObject* geometry = producer->GetOutputDataObject(input->GetIndex());
  uint64_t mtime = producer->GetMTime();
  if (geometry && geometry->GetMTime() > mtime) mtime = geometry->GetMTime();
  uint64_t& known = m_objectTimes[key];
  const int offset = pano->GetCurveOffset();

  if (!m_worker->HasJob(key) || mtime > known) {
    known = mtime;
    m_worker->InvalidateObject(key);
    std::shared_ptr<PanoJob> job = MakePanoJob(this, pano, m_worker.get(), input, key, offset);
    if (job) m_worker->AddJob(std::move(job));
  } else {
    m_worker->SetCentre(offset);
  }

  if (!m_worker->IsCached(key, offset)) {
    // The worker may be on this very section: give it a moment, then compute it here.
    if (m_worker->GetIndexInProgress() != offset ||
        !m_worker->WaitForResult(key, offset, m_workerWaitMs)) {
      vtkNew<vtkPolyData> section;
      const uint64_t generation = m_worker->GetGeneration(key);
      if (CutWithCurve(pano->GetOffsetCurve(), pano->GetOffsetNormals(), input, section))
        m_worker->Store(key, offset, section, generation);
      else
        m_worker->StoreEmpty(key, offset, generation);
    }
  }
  vtkPolyData* result = m_worker->GetResult(key, offset);
  if (result == nullptr) return false;
  mapper->SetInputData(result);
  return true;
}

// --- process-wide -------------------------------------------------------------------------

namespace {
std::unique_ptr<OptimizedIntersector>& IntersectorSlot() {
  static std::unique_ptr<OptimizedIntersector> slot;
  return slot;
}
}  // namespace

OptimizedIntersector* GetIntersector() {
  auto& slot = IntersectorSlot();
  if (!slot) {
    slot.reset(new OptimizedIntersector());
    VtkExtensionsAPI::RegisterExitCallback(&ReleaseIntersector);
  }
  return slot.get();
}

void ReleaseIntersector() { IntersectorSlot().reset(); }

bool IntersectWithCutSurface(CPipelineWnd* view, CIntersectorInfo* info,
                             vtkAlgorithmOutput* input, int key, vtkPolyDataMapper* mapper) {
  return GetIntersector()->Intersect(view, info, input, key, mapper);
}

void NotifyIntersector(int code) {
  // Sent while views and volumes are taken down: an intersector is told, none is made for it.
  if (auto& slot = IntersectorSlot()) slot->Notify(code);
}

int64_t CurveSignature(vtkPoints* points) {
  const vtkIdType n = points ? points->GetNumberOfPoints() : 0;
  if (n < 2) return -1;
  // FNV-1a over the count and the bits of every coordinate: an edit anywhere on the curve
  // changes it.
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t k = 0; k < size; ++k) {
      h ^= bytes[k];
      h *= 1099511628211ull;
    }
  };
  const int64_t count = n;
  mix(&count, sizeof count);
  for (vtkIdType i = 0; i < n; ++i) {
    double p[3];
    points->GetPoint(i, p);
    mix(p, sizeof p);
  }
  return static_cast<int64_t>(h & 0x7fffffffffffffffull);
}
