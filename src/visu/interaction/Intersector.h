// Sections of solid graphic objects (implants, root canals, 3D objects) with the cut surface of a
// 2D view: a plane in the straight views (outline in world coordinates), the vertical surface on
// the panoramic offset curve in the panoramic view (outline in panoramic image coordinates: x
// along the curve in samples, y the height). One intersector per process; the panoramic answers
// come from a cache that a background worker fills around the current offset.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

class CIntersectorInfo;
class CPipelineWnd;
class PanoWorker;
class vtkAlgorithmOutput;
class vtkDoubleArray;
class vtkPlane;
class vtkPoints;
class vtkPolyData;
class vtkPolyDataMapper;

class IntersectorBase {
 public:
  virtual ~IntersectorBase() = default;
  virtual void Notify(int /*code*/) {}
  // The section of the positioned geometry `input` (object serial `key`) with the view's cut
  // surface, or with `info` when it is valid, becomes the mapper's input. False on a null
  // argument or an empty section; the mapper then keeps its input.
  virtual bool Intersect(CPipelineWnd* view, CIntersectorInfo* info, vtkAlgorithmOutput* input,
                         int key, vtkPolyDataMapper* mapper) = 0;
  virtual bool IntersectPlane(vtkPlane* plane, vtkAlgorithmOutput* input, int key,
                              vtkPolyDataMapper* mapper) = 0;
  // Section with the vertical surface through `points` (normals one per point), mapped into
  // panoramic coordinates, written into `output`.
  virtual bool IntersectCurve(vtkPoints* points, vtkDoubleArray* normals,
                              vtkAlgorithmOutput* input, int key, vtkPolyData* output) = 0;
};

class OriginalIntersector : public IntersectorBase {
 public:
  bool Intersect(CPipelineWnd* view, CIntersectorInfo* info, vtkAlgorithmOutput* input, int key,
                 vtkPolyDataMapper* mapper) override;
  bool IntersectPlane(vtkPlane* plane, vtkAlgorithmOutput* input, int key,
                      vtkPolyDataMapper* mapper) override;
  bool IntersectCurve(vtkPoints* points, vtkDoubleArray* normals, vtkAlgorithmOutput* input,
                      int key, vtkPolyData* output) override;
};

// Answers panoramic requests from the worker's cache; safe to call DoIntersectCurve from the
// worker thread (it touches only its arguments and objects it makes).
class OptimizedIntersector : public OriginalIntersector {
 public:
  OptimizedIntersector();
  ~OptimizedIntersector() override;

  bool Intersect(CPipelineWnd* view, CIntersectorInfo* info, vtkAlgorithmOutput* input, int key,
                 vtkPolyDataMapper* mapper) override;
  bool IntersectPlane(vtkPlane* plane, vtkAlgorithmOutput* input, int key,
                      vtkPolyDataMapper* mapper) override;
  bool IntersectCurve(vtkPoints* points, vtkDoubleArray* normals, vtkAlgorithmOutput* input,
                      int key, vtkPolyData* output) override;

  bool IntersectCached(CPipelineWnd* view, CIntersectorInfo* info, vtkAlgorithmOutput* input,
                       int key, vtkPolyDataMapper* mapper);
  bool DoIntersectPlane(vtkPlane* plane, vtkAlgorithmOutput* input, int key,
                        vtkPolyDataMapper* mapper);
  bool DoIntersectCurve(vtkPoints* points, vtkDoubleArray* normals, vtkAlgorithmOutput* input,
                        int key, vtkPolyData* output);

  // The worker serving the current panoramic curve (null before the first panoramic request).
  std::shared_ptr<PanoWorker> GetWorker() const { return m_worker; }
  // Stops and drops the worker; its cache goes with it.
  void StopWorker();
  // Period of the worker passes of workers made from now on (milliseconds).
  void SetWorkerPeriod(int milliseconds) { m_workerPeriodMs = milliseconds; }
  // Longest wait for the worker when it is computing the requested section right now.
  void SetWorkerWait(int milliseconds) { m_workerWaitMs = milliseconds; }

 private:
  int64_t m_curveSignature = 0;
  bool m_haveSignature = false;
  std::shared_ptr<PanoWorker> m_worker;
  std::map<int, uint64_t> m_objectTimes;  // key -> geometry time of its last job
  int m_workerPeriodMs = 200;
  int m_workerWaitMs = 500;
};

// The process-wide intersector (an OptimizedIntersector made on first use; its worker is stopped
// when the toolkit extensions shut down).
OptimizedIntersector* GetIntersector();
bool IntersectWithCutSurface(CPipelineWnd* view, CIntersectorInfo* info,
                             vtkAlgorithmOutput* input, int key, vtkPolyDataMapper* mapper);
// Tells the intersector, when there is one, of a change of the cut surfaces (1: a panoramic
// geometry went).
void NotifyIntersector(int code);
// Stops the worker and drops the process-wide intersector.
void ReleaseIntersector();

// Change detector of a curve over its point count and every coordinate; -1 below 2 points.
int64_t CurveSignature(vtkPoints* points);
