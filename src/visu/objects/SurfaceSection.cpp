#include "visu/objects/SurfaceSection.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include <vtkCellArray.h>
#include <vtkCellArrayIterator.h>
#include <vtkInformation.h>
#include <vtkInformationVector.h>
#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkObjectFactory.h>
#include <vtkOpenGLPolyDataMapper.h>
#include <vtkOpenGLVertexBufferObject.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataAlgorithm.h>
#include <vtkPolyDataMapper.h>
#include <vtkSmartPointer.h>
#include <vtkTimeStamp.h>
#include <vtkTransform.h>
#include <vtkTransformPolyDataFilter.h>

#include "visu/interaction/Intersector.h"
#include "visu/interaction/IntersectorInfo.h"
#include "visu/interaction/SceneFrame.h"
#include "visu/interaction/Transform.h"
#include "visu/pipelines/Pipeline2D.h"
#include "visu/pipelines/ViewServices.h"

namespace {

// The section of a surface (voxel units) by the slice of a 2D view, as polylines in the view's
// slice frame, where the slice is the plane z = 0. The cut is made again only when the surface
// changed or the slice really moved: the view transform is re-set on every update of the view,
// and the section compares the matrix itself, so a render without a move cuts nothing.
class CSurfaceSectionFilter : public vtkPolyDataAlgorithm {
 public:
  static CSurfaceSectionFilter* New();
  vtkTypeMacro(CSurfaceSectionFilter, vtkPolyDataAlgorithm);

  // `viewTransform` maps the slice frame to millimetres; voxel v lies at origin + v * spacing.
  void SetFrame(vtkTransform* viewTransform, const double origin[3], const double spacing[3]) {
    m_viewTransform = viewTransform;
    std::copy(origin, origin + 3, m_origin);
    std::copy(spacing, spacing + 3, m_spacing);
    m_haveMatrix = false;
    Modified();
  }

  vtkMTimeType GetMTime() override {
    double m[16];
    if (CurrentMatrix(m) && (!m_haveMatrix || !std::equal(m, m + 16, m_matrix))) {
      std::copy(m, m + 16, m_matrix);
      m_haveMatrix = true;
      m_planeTime.Modified();
    }
    return std::max(Superclass::GetMTime(), m_planeTime.GetMTime());
  }

 protected:
  CSurfaceSectionFilter() = default;
  ~CSurfaceSectionFilter() override = default;

  int RequestData(vtkInformation*, vtkInformationVector** inputs,
                  vtkInformationVector* outputs) override {
    vtkPolyData* surface = vtkPolyData::GetData(inputs[0]);
    vtkPolyData* section = vtkPolyData::GetData(outputs);
    if (section == nullptr) return 0;
    section->Initialize();
    double m[16];
    if (surface == nullptr || !CurrentMatrix(m)) return 1;
    Cut(surface, m, section);
    return 1;
  }

 private:
  CSurfaceSectionFilter(const CSurfaceSectionFilter&) = delete;
  void operator=(const CSurfaceSectionFilter&) = delete;

  // Voxels -> millimetres -> the view's slice frame, row by row.
  bool CurrentMatrix(double m[16]) {
    if (!m_viewTransform) return false;
    vtkNew<vtkMatrix4x4> toSlice;
    vtkMatrix4x4::Invert(m_viewTransform->GetMatrix(), toSlice);
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) {
        const double a = toSlice->GetElement(r, c);
        m[4 * r + c] = c < 3 ? a * m_spacing[c] : a;
      }
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 3; ++c) m[4 * r + 3] += toSlice->GetElement(r, c) * m_origin[c];
    return true;
  }

  // The triangles of the surface (polygons as fans, strips as their triangles) crossed by the
  // plane give one segment each; points on a crossed edge are shared by the two triangles of the
  // edge, and the segments are joined into polylines.
  static void Cut(vtkPolyData* surface, const double m[16], vtkPolyData* section) {
    vtkPoints* points = surface->GetPoints();
    const vtkIdType count = points ? points->GetNumberOfPoints() : 0;
    if (count == 0) return;
    // Height of every point above the slice.
    std::vector<double> height(static_cast<size_t>(count));
    for (vtkIdType i = 0; i < count; ++i) {
      double p[3];
      points->GetPoint(i, p);
      height[static_cast<size_t>(i)] = m[8] * p[0] + m[9] * p[1] + m[10] * p[2] + m[11];
    }
    vtkNew<vtkPoints> out;
    out->SetDataTypeToFloat();
    std::unordered_map<uint64_t, vtkIdType> pointOfEdge;
    std::vector<std::array<vtkIdType, 2>> segments;
    // Where the plane crosses edge (a, b), a above and b below (or the other way).
    auto crossing = [&](vtkIdType a, vtkIdType b) {
      const double ha = height[static_cast<size_t>(a)], hb = height[static_cast<size_t>(b)];
      const double t = ha / (ha - hb);
      // A point on the plane is the same point for every edge that ends there.
      vtkIdType from = a, to = b;
      if (t <= 0.0) to = a;
      else if (t >= 1.0) from = b;
      else if (from > to) std::swap(from, to);
      const uint64_t key = static_cast<uint64_t>(from) * static_cast<uint64_t>(count) +
                           static_cast<uint64_t>(to);
      auto found = pointOfEdge.find(key);
      if (found != pointOfEdge.end()) return found->second;
      double pa[3], pb[3], v[3];
      points->GetPoint(a, pa);
      points->GetPoint(b, pb);
      for (int k = 0; k < 3; ++k) v[k] = pa[k] + t * (pb[k] - pa[k]);
      double s[3];
      for (int r = 0; r < 3; ++r) s[r] = m[4 * r] * v[0] + m[4 * r + 1] * v[1] + m[4 * r + 2] * v[2] + m[4 * r + 3];
      const vtkIdType id = out->InsertNextPoint(s);
      pointOfEdge.emplace(key, id);
      return id;
    };
    auto triangle = [&](vtkIdType a, vtkIdType b, vtkIdType c) {
      const bool ua = height[static_cast<size_t>(a)] >= 0.0;
      const bool ub = height[static_cast<size_t>(b)] >= 0.0;
      const bool uc = height[static_cast<size_t>(c)] >= 0.0;
      if (ua == ub && ub == uc) return;
      // The vertex alone on its side and the two edges that leave it.
      vtkIdType lone = a, p = b, q = c;
      if (ua == ub) lone = c, p = a, q = b;
      else if (ua == uc) lone = b, p = c, q = a;
      const vtkIdType s0 = crossing(lone, p), s1 = crossing(lone, q);
      if (s0 != s1) segments.push_back({s0, s1});
    };
    auto valid = [count](vtkIdType id) { return id >= 0 && id < count; };
    // Every cell of three points or more whose points all exist.
    auto eachCell = [&](vtkCellArray* cells, auto&& use) {
      if (cells == nullptr) return;
      auto it = vtk::TakeSmartPointer(cells->NewIterator());
      for (it->GoToFirstCell(); !it->IsDoneWithTraversal(); it->GoToNextCell()) {
        vtkIdType n = 0;
        const vtkIdType* ids = nullptr;
        it->GetCurrentCell(n, ids);
        if (n >= 3 && std::all_of(ids, ids + n, valid)) use(n, ids);
      }
    };
    eachCell(surface->GetPolys(), [&](vtkIdType n, const vtkIdType* ids) {
      for (vtkIdType k = 1; k + 1 < n; ++k) triangle(ids[0], ids[k], ids[k + 1]);
    });
    eachCell(surface->GetStrips(), [&](vtkIdType n, const vtkIdType* ids) {
      for (vtkIdType k = 0; k + 2 < n; ++k) triangle(ids[k], ids[k + 1], ids[k + 2]);
    });
    if (segments.empty()) return;
    section->SetPoints(out);
    section->SetLines(JoinSegments(out->GetNumberOfPoints(), segments));
  }

  // Segments sharing an end become one polyline; a closed outline ends on its first point.
  static vtkSmartPointer<vtkCellArray> JoinSegments(
      vtkIdType pointCount, const std::vector<std::array<vtkIdType, 2>>& segments) {
    std::vector<std::vector<size_t>> at(static_cast<size_t>(pointCount));
    for (size_t s = 0; s < segments.size(); ++s)
      for (vtkIdType end : segments[s]) at[static_cast<size_t>(end)].push_back(s);
    std::vector<char> used(segments.size(), 0);
    auto lines = vtkSmartPointer<vtkCellArray>::New();
    std::vector<vtkIdType> chain;
    auto walk = [&](vtkIdType start) {
      chain.assign(1, start);
      for (vtkIdType here = start;;) {
        size_t next = segments.size();
        for (size_t s : at[static_cast<size_t>(here)])
          if (!used[s]) {
            next = s;
            break;
          }
        if (next == segments.size()) break;
        used[next] = 1;
        here = segments[next][0] == here ? segments[next][1] : segments[next][0];
        chain.push_back(here);
      }
      if (chain.size() > 1) lines->InsertNextCell(static_cast<vtkIdType>(chain.size()), chain.data());
    };
    // Open chains from their ends first, then the closed outlines.
    for (vtkIdType p = 0; p < pointCount; ++p)
      if (at[static_cast<size_t>(p)].size() % 2 == 1) walk(p);
    for (size_t s = 0; s < segments.size(); ++s)
      if (!used[s]) walk(segments[s][0]);
    return lines;
  }

  vtkSmartPointer<vtkTransform> m_viewTransform;
  double m_origin[3] = {0, 0, 0};
  double m_spacing[3] = {1, 1, 1};
  double m_matrix[16] = {};
  bool m_haveMatrix = false;
  vtkTimeStamp m_planeTime;
};

vtkStandardNewMacro(CSurfaceSectionFilter);

}  // namespace

bool CutSurfaceWithView(CPipelineWnd* view, vtkAlgorithmOutput* surface, int,
                        vtkPolyDataMapper* mapper, const double spacing[3]) {
  auto* view2D = dynamic_cast<CPipeline2D*>(view);
  if (view2D == nullptr || surface == nullptr || mapper == nullptr) return false;
  vtkTransform* viewTransform = view2D->GetViewTransform();
  if (viewTransform == nullptr) return false;
  double origin[3], volumeSpacing[3];
  IViewManager* views = view->GetVisuManager();
  GetVolumeSceneFrame(views ? views->GetCoreManager() : nullptr, origin, volumeSpacing);
  vtkNew<CSurfaceSectionFilter> section;
  section->SetFrame(viewTransform, origin, spacing);
  section->SetInputConnection(surface);
  mapper->SetInputConnection(section->GetOutputPort());
  mapper->ScalarVisibilityOff();
  // Slice-frame millimetres need no shift and scale on the way to the graphics card, and
  // working them out costs more than drawing a section.
  if (auto* openGL = vtkOpenGLPolyDataMapper::SafeDownCast(mapper))
    openGL->SetVBOShiftScaleMethod(vtkOpenGLVertexBufferObject::DISABLE_SHIFT_SCALE);
  section->Update();
  return section->GetOutput()->GetNumberOfPoints() > 0;
}

bool CutSurfaceWithPanoramicView(CPipelineWnd* view, vtkTransformPolyDataFilter* world, int key,
                                 vtkPolyDataMapper* mapper, const double spacing[3]) {
  if (view == nullptr || world == nullptr || mapper == nullptr) return false;
  double origin[3], volumeSpacing[3];
  IViewManager* views = view->GetVisuManager();
  GetVolumeSceneFrame(views ? views->GetCoreManager() : nullptr, origin, volumeSpacing);
  vtkNew<vtkMatrix4x4> wanted;
  for (int i = 0; i < 3; ++i) {
    wanted->SetElement(i, i, spacing[i]);
    wanted->SetElement(i, 3, origin[i]);
  }
  auto* current = vtkTransform::SafeDownCast(world->GetTransform());
  bool same = current != nullptr;
  for (int k = 0; same && k < 16; ++k)
    same = current->GetMatrix()->GetElement(k / 4, k % 4) == wanted->GetElement(k / 4, k % 4);
  if (!same) {
    vtkNew<vtkTransform> toWorld;
    toWorld->SetMatrix(wanted);
    world->SetTransform(toWorld);
  }
  if (!IntersectWithCutSurface(view, nullptr, world->GetOutputPort(), key, mapper)) return false;
  mapper->ScalarVisibilityOff();
  mapper->Update();
  return mapper->GetInput() && mapper->GetInput()->GetNumberOfPoints() > 0;
}

bool CutSurfaceWithInfo(CPipelineWnd* view, CIntersectorInfo* info, vtkAlgorithmOutput* surface,
                        int key, vtkPolyDataMapper* mapper, const double spacing[3]) {
  if (view == nullptr || info == nullptr || !info->IsValid() || surface == nullptr ||
      mapper == nullptr)
    return false;
  double origin[3], volumeSpacing[3];
  IViewManager* views = view->GetVisuManager();
  GetVolumeSceneFrame(views ? views->GetCoreManager() : nullptr, origin, volumeSpacing);
  // The surface in millimetres; the mapper's pipeline keeps the filter alive.
  vtkNew<vtkTransform> toWorld;
  toWorld->Translate(origin[0], origin[1], origin[2]);
  toWorld->Scale(spacing[0], spacing[1], spacing[2]);
  vtkNew<vtkTransformPolyDataFilter> world;
  world->SetTransform(toWorld);
  world->SetInputConnection(surface);
  if (!IntersectWithCutSurface(view, info, world->GetOutputPort(), key, mapper)) return false;
  mapper->ScalarVisibilityOff();
  mapper->Update();
  return mapper->GetInput() && mapper->GetInput()->GetNumberOfPoints() > 0;
}
