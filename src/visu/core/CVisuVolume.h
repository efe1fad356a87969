// The one volume on display: its voxel buffer (which the application fills), the toolkit image
// laid over it for the 2D views, the builder of the 3D views' image, the slicing data of each 2D
// view kind (made on first use) and the manager of its views.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <vtkSmartPointer.h>

#include "image/ZDVolume.h"
#include "visu/objects/ObjectContainers.h"

class CVisuManager;
class CPipelineBase2D;
class CPipelinePano;
class CPipelinePath;
class CPipelineOblic;
class CPipelineOriented;
class CPipeline3DHelper;
class CPipelineData;
class CVtkExtensionsRef;
class IViewVolume;
class Volume3DCharger;
class vtkDataObject;
class vtkImageData;

class CVisuVolume {
 public:
  CVisuVolume();
  virtual ~CVisuVolume();
  CVisuVolume(const CVisuVolume&) = delete;
  CVisuVolume& operator=(const CVisuVolume&) = delete;

  bool CreateManager();
  // Stops the 3D build, drops the slicing data, puts the geometry back to its defaults and makes
  // a new manager. The voxels and their image stay.
  bool Reset();

  // Data kind = PipelineType row: 1 the 3D image (null until a build ended), 2 the 2D image of
  // the voxels, 3..13 output `index` of that kind's slicing data (9 ignores the index).
  vtkDataObject* GetOutputPort(int kind, int index);

  CPipelineBase2D* GetOrthoPipelineData3();
  CPipelineBase2D* GetOrthoPipelineData4();
  CPipelineBase2D* GetOrthoPipelineData5();
  CPipelineOblic* GetObliquePipelineData6();
  CPipelineOblic* GetObliquePipelineData7();
  CPipelineOblic* GetObliquePipelineData8();
  CPipelinePano* GetPanoPipelineData();
  CPipelinePath* GetPathPipelineData();
  CPipelineOriented* GetOrientedPipelineData11();
  CPipelineOriented* GetOrientedPipelineData12();
  CPipelineOriented* GetOrientedPipelineData13();

  void SetSplitCount(int type, int count);
  void SetSplitSpacing(int type, int spacing);

  bool SetSpacing(const double spacing[3]);
  bool SetOrientation(const double orientation[6]);

  // Geometry, window/level, rendering-parameter text and saved context; starts the 3D build.
  // False only when no voxels were loaded (the geometry is kept all the same).
  bool SetVolumeData(const double spacing[3], const double orientation[6], const double origin[3],
                     double& rescaleSlope, double& rescaleIntercept, double& windowLevel,
                     double& windowWidth, const std::string& modelName,
                     const std::string& contextXml);

  // Loading protocol: ResetVolumeMemory, AllocateVolumeBuffer, CopyVolumeSlice per slice,
  // LoadVolumeBuffer, then SetVolumeData.
  CVolumeBuffer* ResetVolumeMemory();
  bool AllocateVolumeBuffer(CVolumeBuffer* buffer, int32_t x, int32_t y, int32_t z,
                            int bytesPerVoxel, int bitsStored, bool isSigned);
  bool CopyVolumeSlice(CVolumeBuffer* buffer, int32_t sliceIndex, const void* data,
                       int64_t length);
  bool SetVolumeSlice(CVolumeBuffer* buffer, int32_t sliceIndex, const void* data,
                      int64_t length) {
    return CopyVolumeSlice(buffer, sliceIndex, data, length);
  }
  // A registered buffer takes the description and block of `voxels` in one exchange (no copy);
  // `voxels` gets the buffer's former ones. False for an unregistered buffer or empty voxels.
  bool TakeVolumeVoxels(CVolumeBuffer* buffer, ZDVolumeMemory& voxels);
  bool LoadVolumeBuffer(CVolumeBuffer* buffer, const std::string& text = std::string());
  bool ReleaseVolumeBuffer(CVolumeBuffer* buffer);

  bool SaveContext(std::string& text);
  // Reslices the voxels on an isotropic grid of `step` millimetres along the oriented planes (and
  // the crop box when it is on), then resets the volume and loads the new voxels with `text`.
  // The caller's matrix is multiplied by the reformat's; one position and one row/column record
  // per new slice are appended. False (volume unchanged) for a step not above 0 or a grid larger
  // than the volume.
  bool ReformatVolume(double step, const std::string& text, double matrix[16],
                      CVisuPointList& slicePositions,
                      std::vector<std::array<double, 6>>& sliceRecords);
  void GetLutScaleShift(double& scale, double& shift);
  // GUI thread: a 3D build delivered its image.
  int OnVolume3DReady(vtkImageData* image);
  // The volume-mapper strategy of a 3D view (ray casting only once the 3D image is built).
  CPipeline3DHelper* Create3DHelper(int flags);

  // The volume as the view pipelines see it (images, slicing data, orientation).
  IViewVolume* GetViewVolume();
  // The slicing data of a PipelineType row (3..13), made on first use; null otherwise.
  CPipelineData* GetPipelineDataOfType(int type);

  // Read by the views.
  const std::array<int32_t, 3>& GetDimensions() const { return m_dimensions; }
  const std::array<int32_t, 6>& GetExtent() const { return m_extent; }
  const std::array<double, 3>& GetSpacing() const { return m_spacing; }
  bool IsSpacingSet() const { return m_spacingSet; }
  const std::array<double, 3>& GetRowDirection() const { return m_row; }
  const std::array<double, 3>& GetColumnDirection() const { return m_column; }
  const std::array<double, 3>& GetNormal() const { return m_normal; }
  // Row by row: the columns are the row direction, the column direction and the normal.
  void GetOrientationMatrix(double m[9]) const;
  bool IsOrientationSet() const { return m_orientationSet; }
  const std::array<double, 3>& GetOrigin() const { return m_origin; }
  CVisuManager* GetManager() const { return m_manager.get(); }
  CVolumeBuffer* GetVolumeBuffer() { return &m_buffer; }
  // The toolkit image of the voxels; the same object for the volume's whole life, empty while
  // no voxels are loaded.
  vtkImageData* GetImage2D() const;
  bool HasImage2D() const;
  Volume3DCharger* GetLoader() const { return m_loader.get(); }

 private:
  struct PipelineData;
  class ViewVolume;
  struct PipelineDataDeleter {
    void operator()(PipelineData* data) const;
  };
  struct ViewVolumeDeleter {
    void operator()(ViewVolume* view) const;
  };

  void ResetLoader();
  void DetachImage();
  void DeletePipelineData();
  void ReattachPipelineData();
  CPipelineBase2D* OrthoData(int axis);
  CPipelineOblic* ObliqueData(int plane);
  CPipelineOriented* OrientedData(int plane);
  vtkDataObject* PipelineOutput(int kind, int index);
  static PipelineData* NewPipelineData();
  ViewVolume* NewViewVolume();

  std::array<int32_t, 3> m_dimensions{};
  std::array<int32_t, 6> m_extent{};
  std::array<double, 3> m_spacing{1.0, 1.0, 1.0};
  bool m_spacingSet = false;
  std::array<double, 3> m_row{1, 0, 0};
  std::array<double, 3> m_column{0, 1, 0};
  std::array<double, 3> m_normal{0, 0, 1};
  bool m_orientationSet = false;
  std::array<double, 3> m_origin{};
  // Hounsfield units of the samples (slope x sample + intercept), as the files give them.
  double m_rescaleSlope = 1.0;
  double m_rescaleIntercept = 0.0;
  std::unique_ptr<Volume3DCharger> m_loader;
  vtkSmartPointer<vtkImageData> m_image2D;
  std::unique_ptr<CVisuManager> m_manager;
  std::unique_ptr<PipelineData, PipelineDataDeleter> m_data;
  std::unique_ptr<ViewVolume, ViewVolumeDeleter> m_viewVolume;
  // Keeps the toolkit extensions installed while the volume lives.
  std::unique_ptr<CVtkExtensionsRef> m_extensions;
  // The rendering model's filters of the running build (kept alive while it runs).
  struct BuildFilters;
  std::unique_ptr<BuildFilters> m_buildFilters;
  CVolumeBuffer m_buffer;
};

// One displayed volume at a time: null while one exists or when its manager cannot be made.
CVisuVolume* CreateVisuVolume();
// Gives back one creation; the volume is destroyed when the count reaches 0.
void ReleaseVisuVolume(CVisuVolume* volume);
CVisuVolume* GetCurrentVisuVolume();

// Buffers the library handed out or accepted, with their unpadded dimensions.
bool IsVolumeBufferRegistered(const ZDVolumeMemory* buffer);
bool GetRegisteredDimensions(const ZDVolumeMemory* buffer, int32_t dims[3]);
bool RegisterVolumeBuffer(const ZDVolumeMemory* buffer, const int32_t dims[3]);
bool SetRegisteredDimensions(const ZDVolumeMemory* buffer, const int32_t dims[3]);
bool UnregisterVolumeBuffer(const ZDVolumeMemory* buffer);
