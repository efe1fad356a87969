// The slicing data of the 2D view kinds, made on first use, and the displayed volume as the views
// see it.
#include <vtkImageData.h>

#include <algorithm>
#include <cmath>

#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/pipelines/PipelineBase2D.h"
#include "visu/pipelines/PipelineCurved.h"
#include "visu/pipelines/PipelineOblique.h"
#include "visu/pipelines/ViewServices.h"

namespace {

// Direction cosines (first image axis, second image axis, slice normal) of the X, Y, Z views.
constexpr double kAxes[3][9] = {{0, 1, 0, 0, 0, 1, 1, 0, 0},
                                {1, 0, 0, 0, 0, 1, 0, -1, 0},
                                {1, 0, 0, 0, 1, 0, 0, 0, 1}};
// First data-kind number of each group; adding an index 0..2 to kRowX, kRowA or kRowO1 gives the
// kinds 3..5, 6..8 and 11..13. The same numbers select the split settings in the manager, so both
// uses must stay in step.
constexpr int kRowX = 3, kRowA = 6, kRowPano = 9, kRowPath = 10, kRowO1 = 11;

}  // namespace

// A slot stays empty until its getter first succeeds, and the getters treat a null slot as "not
// made yet". Array indices follow the rows of kAxes.
struct CVisuVolume::PipelineData {
  std::unique_ptr<CPipelineBase2D> ortho[3];
  std::unique_ptr<CPipelinePano> pano;
  std::unique_ptr<CPipelinePath> path;
  std::unique_ptr<CPipelineOblic> oblique[3];
  std::unique_ptr<CPipelineOriented> oriented[3];
};

// The volume as the views see it.
class CVisuVolume::ViewVolume : public IViewVolume {
 public:
  // Only the back pointer is stored, so this can run while the volume is still being constructed.
  // The volume owns this object.
  explicit ViewVolume(CVisuVolume* volume) : m_volume(volume) {}
  // The image object exists even with no voxels loaded, so an image without scalars is reported as
  // null here.
  vtkImageData* GetImage2D() override {
    return m_volume->HasImage2D() ? m_volume->GetImage2D() : nullptr;
  }
  vtkImageData* GetImage3D() override {
    return vtkImageData::SafeDownCast(m_volume->GetOutputPort(1, 0));
  }
  CPipelineData* GetPipelineData(int type) override {
    return m_volume->GetPipelineDataOfType(type);
  }
  // The matrix is filled in either case: with no orientation set and the default axes it is the
  // identity, and the result is false.
  bool GetOrientation(double* matrix9) const override {
    m_volume->GetOrientationMatrix(matrix9);
    return m_volume->IsOrientationSet();
  }
  bool IsSpacingSet() const override { return m_volume->IsSpacingSet(); }
  CPipeline3DHelper* Create3DHelper(unsigned flags) override {
    return m_volume->Create3DHelper(static_cast<int>(flags));
  }
  // The manager is looked up on each call rather than cached, because Reset replaces it.
  const R3D::IModel* GetRenderingModel() override {
    CVisuManager* manager = m_volume->GetManager();
    return manager ? manager->GetCurrentRenderingModel() : nullptr;
  }
  IViewManager* GetViewManager() override {
    CVisuManager* manager = m_volume->GetManager();
    return manager ? manager->GetViewManager() : nullptr;
  }

 private:
  CVisuVolume* m_volume;
};

// Resetting the slots by hand fixes the order; the implicit destructor would run in reverse
// declaration order and start with oriented[2]. The deleter is defined here because the header
// only forward-declares the struct.
void CVisuVolume::PipelineDataDeleter::operator()(PipelineData* data) const {
  if (!data) return;
  // Deleted in the order Z, Y, X, panoramic, path, C, B, A, O1, O2, O3.
  data->ortho[2].reset();
  data->ortho[1].reset();
  data->ortho[0].reset();
  data->pano.reset();
  data->path.reset();
  data->oblique[2].reset();
  data->oblique[1].reset();
  data->oblique[0].reset();
  data->oriented[0].reset();
  data->oriented[1].reset();
  data->oriented[2].reset();
  delete data;
}

void CVisuVolume::ViewVolumeDeleter::operator()(ViewVolume* view) const { delete view; }

CVisuVolume::PipelineData* CVisuVolume::NewPipelineData() { return new PipelineData; }

CVisuVolume::ViewVolume* CVisuVolume::NewViewVolume() { return new ViewVolume(this); }

// Installs a fresh, empty holder, so m_data can still be dereferenced afterwards. Pointers
// obtained earlier from the getters are dangling after this call.
void CVisuVolume::DeletePipelineData() { m_data.reset(NewPipelineData()); }

IViewVolume* CVisuVolume::GetViewVolume() { return m_viewVolume.get(); }

// Touches only the data already made; a slot filled later receives the image in its getter.
// SetVolumeData calls this after changing the voxel size of the image.
void CVisuVolume::ReattachPipelineData() {
  vtkImageData* image = m_image2D;
  PipelineData& d = *m_data;
  for (auto& p : d.ortho)
    if (p) p->SetInputData(image);
  if (d.pano) d.pano->SetInputData(image);
  if (d.path) d.path->SetInputData(image);
  for (auto& p : d.oblique)
    if (p) p->SetInputData(image);
  for (auto& p : d.oriented)
    if (p) p->SetInputData(image);
}

namespace {
// Shared setup of new slicing data. Without a manager the split settings keep the values the
// object was made with, but the image is still connected.
template <class T>
void Prepare(T& data, CVisuManager* manager, int row, vtkImageData* image) {
  if (manager) {
    data.SetVisuManager(manager->GetViewManager());
    data.SetSplitCount(manager->GetSplitCount(row));
    data.SetSplitSpacing(manager->GetSplitSpacing(row));
  }
  data.SetInputData(image);
}
}  // namespace

// Existing data is returned even when the image has no voxels; new data needs them. The slot is
// filled only after the whole setup, so a failed creation leaves it empty and the next call tries
// again.
CPipelineBase2D* CVisuVolume::OrthoData(int axis) {
  auto& slot = m_data->ortho[axis];
  if (slot || !HasImage2D()) return slot.get();
  std::unique_ptr<CPipelineBase2D> made = CPipelineBase2D::New(25);
  if (!made) return nullptr;
  Prepare(*made, m_manager.get(), kRowX + axis, m_image2D);
  made->SetResliceGeometry(kAxes[axis]);
  slot = std::move(made);
  return slot.get();
}

// Starts on the same axes as the orthogonal view of equal index, then is centred on the volume.
CPipelineOblic* CVisuVolume::ObliqueData(int plane) {
  auto& slot = m_data->oblique[plane];
  if (slot || !HasImage2D()) return slot.get();
  std::unique_ptr<CPipelineOblic> made = CPipelineOblic::New(1);
  if (!made) return nullptr;
  Prepare(*made, m_manager.get(), kRowA + plane, m_image2D);
  made->SetResliceGeometry(kAxes[plane]);
  made->CenterOnVolume();
  slot = std::move(made);
  return slot.get();
}

CPipelineOriented* CVisuVolume::OrientedData(int plane) {
  auto& slot = m_data->oriented[plane];
  if (slot || !HasImage2D()) return slot.get();
  std::unique_ptr<CPipelineOriented> made = CPipelineOriented::New(25);
  if (!made) return nullptr;
  Prepare(*made, m_manager.get(), kRowO1 + plane, m_image2D);
  // Until an oriented cut plane places them, the planes are the orthogonal ones through the
  // volume's centre; without this all three would slice along the identity (three axial views).
  double b[6];
  // Bounds include the voxel size: 101 voxels of 0.5 mm from origin 0 span 0 to 50, which puts the
  // centre at 25.
  m_image2D->GetBounds(b);
  const double centre[3] = {(b[0] + b[1]) / 2, (b[2] + b[3]) / 2, (b[4] + b[5]) / 2};
  made->SetPlaneGeometry(kAxes[plane], centre);
  slot = std::move(made);
  return slot.get();
}

CPipelineBase2D* CVisuVolume::GetOrthoPipelineData3() { return OrthoData(0); }
CPipelineBase2D* CVisuVolume::GetOrthoPipelineData4() { return OrthoData(1); }
CPipelineBase2D* CVisuVolume::GetOrthoPipelineData5() { return OrthoData(2); }
CPipelineOblic* CVisuVolume::GetObliquePipelineData6() { return ObliqueData(0); }
CPipelineOblic* CVisuVolume::GetObliquePipelineData7() { return ObliqueData(1); }
CPipelineOblic* CVisuVolume::GetObliquePipelineData8() { return ObliqueData(2); }
CPipelineOriented* CVisuVolume::GetOrientedPipelineData11() { return OrientedData(0); }
CPipelineOriented* CVisuVolume::GetOrientedPipelineData12() { return OrientedData(1); }
CPipelineOriented* CVisuVolume::GetOrientedPipelineData13() { return OrientedData(2); }

// Prepare is not used here, as this kind takes no split count or spacing; the split setters have
// no branch for it either.
CPipelinePano* CVisuVolume::GetPanoPipelineData() {
  auto& slot = m_data->pano;
  if (slot || !HasImage2D()) return slot.get();
  std::unique_ptr<CPipelinePano> made = CPipelinePano::New();
  if (!made) return nullptr;
  if (m_manager) made->SetVisuManager(m_manager->GetViewManager());
  made->SetInputData(m_image2D);
  slot = std::move(made);
  return slot.get();
}

CPipelinePath* CVisuVolume::GetPathPipelineData() {
  auto& slot = m_data->path;
  if (slot || !HasImage2D()) return slot.get();
  std::unique_ptr<CPipelinePath> made = CPipelinePath::New(25);
  if (!made) return nullptr;
  Prepare(*made, m_manager.get(), kRowPath, m_image2D);
  const double dx = m_dimensions[0], dy = m_dimensions[1], dz = m_dimensions[2];
  // Longest straight line across one slice, in voxels, used as the upper limit of the width: 300
  // by 400 gives 500.
  const double diagonal = std::sqrt(dx * dx + dy * dy);
  double width, height;
  // Millimetres are divided by the voxel size because the sizes are in voxels. For 400 x 400 x 300
  // voxels of 0.2 mm, the width is min(400, 150) = 150 and the height min(300, 200) = 200.
  if (m_spacingSet) {
    // A section of 30 mm by 40 mm, limited by the volume.
    width = std::min(std::min(dx, dy), 30.0 / m_spacing[0]);
    height = std::min(dz, 40.0 / m_spacing[2]);
  } else {
    // With no voxel size known, millimetres cannot be converted, so the section is taken from the
    // voxel counts alone.
    width = dx * 0.5;
    height = dz;
  }
  made->SetWidth(width);
  // The initial width sits at twice the lower limit: 150 may shrink to 75 or grow to the slice
  // diagonal.
  made->SetWidthRange(width * 0.5, diagonal);
  made->SetHeight(height);
  made->SetHeightRange(height * 0.5, dz);
  // Middle of the slice indices 0..dz-1; 300 slices give 149.5.
  made->SetHeightPos((dz - 1) * 0.5);
  slot = std::move(made);
  return slot.get();
}

CPipelineData* CVisuVolume::GetPipelineDataOfType(int type) {
  switch (type) {
    case 3:
      return GetOrthoPipelineData3();
    case 4:
      return GetOrthoPipelineData4();
    case 5:
      return GetOrthoPipelineData5();
    case 6:
      return GetObliquePipelineData6();
    case 7:
      return GetObliquePipelineData7();
    case 8:
      return GetObliquePipelineData8();
    case 9:
      return GetPanoPipelineData();
    case 10:
      return GetPathPipelineData();
    case 11:
      return GetOrientedPipelineData11();
    case 12:
      return GetOrientedPipelineData12();
    case 13:
      return GetOrientedPipelineData13();
    default:
      return nullptr;
  }
}

// Asking for an output can create the slicing data. Update runs before the output is read so that
// it reflects the current settings; the index is passed on unchecked, except for the panoramic
// kind, where it is forced to 0.
vtkDataObject* CVisuVolume::PipelineOutput(int kind, int index) {
  CPipelineData* data = GetPipelineDataOfType(kind);
  if (!data) return nullptr;
  if (kind == kRowPano) index = 0;
  data->Update();
  return data->GetOutput(index);
}

// Changes only data that already exists and never creates it; data made later takes its count from
// the manager in Prepare. The range test comes before the subscript, so type 7 reaches oblique[1]
// and an unknown type does nothing.
void CVisuVolume::SetSplitCount(int type, int count) {
  PipelineData& d = *m_data;
  if (type >= 3 && type <= 5 && d.ortho[type - 3]) d.ortho[type - 3]->SetSplitCount(count);
  if (type >= 6 && type <= 8 && d.oblique[type - 6]) d.oblique[type - 6]->SetSplitCount(count);
  if (type == kRowPath && d.path) d.path->SetSplitCount(count);
  if (type >= 11 && type <= 13 && d.oriented[type - 11]) d.oriented[type - 11]->SetSplitCount(count);
}

// Follows the same rule as the count: slots not yet made are skipped and pick up the manager's
// spacing when created.
void CVisuVolume::SetSplitSpacing(int type, int spacing) {
  PipelineData& d = *m_data;
  if (type >= 3 && type <= 5 && d.ortho[type - 3]) d.ortho[type - 3]->SetSplitSpacing(spacing);
  if (type >= 6 && type <= 8 && d.oblique[type - 6]) d.oblique[type - 6]->SetSplitSpacing(spacing);
  if (type == kRowPath && d.path) d.path->SetSplitSpacing(spacing);
  if (type >= 11 && type <= 13 && d.oriented[type - 11])
    d.oriented[type - 11]->SetSplitSpacing(spacing);
}
