// Common part of the slab ray-cast mappers: projects a thick slab of a one-component volume into
// a ray-cast image of 15-bit RGBA pixels by opacity-weighted averaging along one ray per pixel,
// cast in several threads. The orthogonal and panoramic mappers differ only in where rays start.
#pragma once

#include <vtkVolumeMapper.h>

class vtkFixedPointRayCastImage;
class vtkImageData;
class vtkMultiThreader;
class vtkRenderWindow;

class CSlabRayCastMapper : public vtkVolumeMapper {
 public:
  vtkTypeMacro(CSlabRayCastMapper, vtkVolumeMapper);
  void PrintSelf(ostream& os, vtkIndent indent) override;

  // The toolkit render does nothing: the thick slabs call RenderToImage and read the image.
  void Render(vtkRenderer*, vtkVolume*) override {}

  // Renders the slab into the ray-cast image: width x height pixels (before the image sample
  // distance). With `reinitialise`, the input is updated and the tables rebuilt when needed.
  void RenderToImage(vtkVolume* volume, int width, int height, bool reinitialise);

  virtual void SetSampleDistance(float distance);
  virtual float GetSampleDistance() { return SampleDistance; }
  virtual void SetImageSampleDistance(float distance);  // clamped to [0.1, 100]
  virtual float GetImageSampleDistanceMinValue() { return 0.1f; }
  virtual float GetImageSampleDistanceMaxValue() { return 100.0f; }
  virtual float GetImageSampleDistance() { return ImageSampleDistance; }
  virtual void SetIntermixIntersectingGeometry(int on);  // clamped to [0, 1]
  virtual int GetIntermixIntersectingGeometryMinValue() { return 0; }
  virtual int GetIntermixIntersectingGeometryMaxValue() { return 1; }
  virtual int GetIntermixIntersectingGeometry() { return IntermixIntersectingGeometry; }
  virtual void IntermixIntersectingGeometryOn() { SetIntermixIntersectingGeometry(1); }
  virtual void IntermixIntersectingGeometryOff() { SetIntermixIntersectingGeometry(0); }
  virtual vtkRenderWindow* GetRenderWindow() { return RenderWindow; }
  virtual void GetTableShift(float out[4]);
  virtual float* GetTableShift() { return TableShift; }
  virtual void GetTableScale(float out[4]);
  virtual float* GetTableScale() { return TableScale; }
  virtual int GetShadingRequired() { return ShadingRequired; }
  virtual int GetGradientOpacityRequired() { return GradientOpacityRequired; }
  virtual vtkFixedPointRayCastImage* GetRayCastImage() { return RayCastImage; }

  int GetTableSize() const { return TableSize[0]; }
  unsigned short* GetColorTable() { return ColorTable; }
  unsigned short* GetScalarOpacityTable() { return ScalarOpacityTable; }
  unsigned short* GetGradientOpacityTable() { return GradientOpacityTable; }
  int* GetRowBounds() { return RowBounds; }
  vtkVolume* GetVolume() { return Volume; }
  // True when the volume property interpolates by nearest neighbour (or there is no property).
  bool UsesNearestNeighbor(vtkVolume* volume);

  // The ray of pixel (x, y): fixed-point start, step and step count (0: nothing to sample).
  virtual void ComputeRayInfo(int x, int y, unsigned int pos[3], unsigned int dir[3],
                              unsigned int* numSteps) = 0;

  struct Ray {
    unsigned int pos[3];
    unsigned int dir[3];
    unsigned int numSteps;
  };
  // The rays of pixels first .. first + count - 1 of row y, each as ComputeRayInfo gives it.
  virtual void ComputeRowRays(int y, int first, int count, Ray* rays);

  // Per-thread entry of the cast; calls the mapper's averaging helper.
  virtual void GenerateImageOnThread(int threadID, int threadCount) = 0;
  // The input as image data (null without one).
  vtkImageData* GetImageInput();

  // Thickness of the slab in voxel units; a thickness of 1 casts nothing.
  int SlabThickness = 1;

 protected:
  CSlabRayCastMapper();
  ~CSlabRayCastMapper() override;

  int FillInputPortInformation(int port, vtkInformation* info) override;

  // True when the geometry (matrices, curve) changed and the row bounds must be remade; the
  // subclass then prepares its own ray set-up.
  virtual bool PrepareGeometry(int width, int height) = 0;

  bool UpdateColorTables(vtkVolume* volume);
  bool ComputeRowBounds(int width, int height);
  void ComputeVoxelBounds(bool clampAllPlanes);
  // Clips the segment start..end (voxel units) against VoxelBounds; false when it misses.
  bool ClipToVoxelBounds(double start[3], double end[3]) const;
  // Fixed-point start, step (scaled to SampleDistance world units) and count for a segment.
  void ToFixedPointRay(double start[3], double end[3], unsigned int pos[3], unsigned int dir[3],
                       unsigned int* numSteps) const;
  // The step depends on the segment's direction only: a row of parallel rays keeps the last one
  // and reuses it while the direction is the same to the bit.
  struct StepMemo {
    bool valid = false;
    double d[3] = {0, 0, 0};
    unsigned int dir[3] = {0, 0, 0};
  };
  void ToFixedPointRay(double start[3], double end[3], unsigned int pos[3], unsigned int dir[3],
                       unsigned int* numSteps, StepMemo& memo) const;
  void ReportError(const char* text, int line);

  float SampleDistance = 1.0f;
  float ImageSampleDistance = 1.0f;
  float OldSampleDistance = 1.0f;
  float OldImageSampleDistance = 1.0f;
  vtkMultiThreader* Threader = nullptr;
  vtkFixedPointRayCastImage* RayCastImage = nullptr;
  int* RowBounds = nullptr;
  int* OldRowBounds = nullptr;
  int IntermixIntersectingGeometry = 1;
  float MinimumViewDistance = 0.5f;

  unsigned short ColorTable[32768 * 3];
  unsigned short ScalarOpacityTable[32768];
  unsigned short GradientOpacityTable[256];
  int TableSize[4] = {0, 0, 0, 0};
  float TableScale[4] = {1.f, 1.f, 1.f, 1.f};
  float TableShift[4] = {0.f, 0.f, 0.f, 0.f};

  // What the last table build saw.
  vtkDataObject* SavedInput = nullptr;
  vtkMTimeType SavedInputTime = 0;
  vtkMTimeType SavedPropertyTime = 0;
  vtkObject* SavedProperty = nullptr;
  int SavedBlendMode = -1;
  float SavedSampleDistance = -1.f;
  bool TablesBuilt = false;

  int ShadingRequired = 0;
  int GradientOpacityRequired = 0;
  vtkRenderWindow* RenderWindow = nullptr;
  vtkVolume* Volume = nullptr;
  double VoxelBounds[6] = {0, 0, 0, 0, 0, 0};
  double VoxelSpacing[3] = {1, 1, 1};
  const char* SourceName = "";

 private:
  CSlabRayCastMapper(const CSlabRayCastMapper&) = delete;
  void operator=(const CSlabRayCastMapper&) = delete;
};
