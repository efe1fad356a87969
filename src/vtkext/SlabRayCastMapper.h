// Common part of the slab ray-cast mappers: projects a thick slab of a one-component volume into
// a ray-cast image of 15-bit RGBA pixels by opacity-weighted averaging along one ray per pixel,
// cast in several threads. The orthogonal and panoramic mappers differ only in where rays start.
#pragma once

#include <vtkVolumeMapper.h>

#include <atomic>
#include <cstdint>
#include <vector>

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
  // The tables as the averaging reads them, one entry a table index: opacity-weighted red,
  // green and blue and the opacity (four values), or, when every colour is a grey, weighted
  // grey and opacity (two values). Remade with the tables.
  const uint32_t* GetWeightedTable() const { return WeightedTable.data(); }
  const uint32_t* GetWeightedGreyTable() const { return WeightedGreyTable.data(); }
  // For a grey table: weighted grey in the low 40 bits and the opacity above, so that one
  // addition a sample keeps both sums exact for up to kPackedSamples samples.
  static constexpr unsigned kPackedSamples = 512;
  static constexpr int kPackedShift = 40;
  const uint64_t* GetPackedGreyTable() const { return PackedGreyTable.data(); }
  bool IsGreyTable() const { return GreyTable; }
  // For 16-bit voxels and a grey table: the packed entry of every raw voxel value (its 16 bits
  // as an unsigned index), so that a sample is one read with no index to work out or clamp.
  // Null when there is none for this frame; made before the render threads start.
  const uint64_t* GetRawPackedGreyTable() const {
    return RawTableReady ? RawPackedGreyTable.data() : nullptr;
  }
  // During a cast, the rows are handed out a few at a time to whichever render thread asks
  // next (-1: no cast under way, each thread then takes the rows modulo the thread count).
  // Neighbouring rows read neighbouring voxels: a thread given several reads them in one run.
  static constexpr int kRowsTaken = 4;
  bool RowsHandedOut() const { return NextRow.load(std::memory_order_relaxed) >= 0; }
  int TakeRows() { return NextRow.fetch_add(kRowsTaken, std::memory_order_relaxed); }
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

  // When every ray of the frame that samples at all steps alike (a slab across a plane of the
  // volume's axes whose pixels do not move along its normal), the element offsets of its steps,
  // common to all: a ray then differs from the others only by the element offset of its start
  // (ComputeRowStarts), and the rays are not set up one by one. Worked out before each cast.
  bool HasCommonSteps() const { return CommonStepsReady; }
  const std::vector<int64_t>& GetCommonSteps() const { return CommonStepOffsets; }
  // Element offsets of the starts of pixels first .. first + count - 1 of row y, -1 for a pixel
  // whose ray samples nothing; the same voxels as ComputeRayInfo's rays. Only while
  // HasCommonSteps.
  virtual void ComputeRowStarts(int /*y*/, int /*first*/, int count, int64_t* starts) {
    for (int i = 0; i < count; ++i) starts[i] = -1;
  }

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
  // The ray set-up that holds for the whole coming cast (CommonStepsReady and CommonStepOffsets
  // among it), worked out once before the render threads start.
  virtual void PrepareCast() { CommonStepsReady = false; }
  // Brings the raw-value table up to date for this frame's voxels and tables.
  void PrepareRawTable();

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
  // The count of steps depends on the fixed-point start and end of the moving axes only: rays
  // that share them with the last one counted reuse its count.
  struct StepMemo {
    bool valid = false;
    bool zeroLength = false;
    double d[3] = {0, 0, 0};
    unsigned int dir[3] = {0, 0, 0};
    bool counted = false;
    unsigned int pos[3] = {0, 0, 0};
    unsigned int end[3] = {0, 0, 0};
    unsigned int count = 0;
  };
  inline void ToFixedPointRay(const double start[3], const double end[3], unsigned int pos[3],
                              unsigned int dir[3], unsigned int* numSteps, StepMemo& memo) const;
  void ComputeStep(const double d[3], StepMemo& memo) const;
  // ClipToVoxelBounds with the common case, a segment wholly inside, answered inline.
  bool ClipToVoxelBoundsQuick(double start[3], double end[3]) const {
    bool inside = true;
    for (int a = 0; a < 3; ++a) {
      inside = inside && start[a] >= VoxelBounds[2 * a] && start[a] <= VoxelBounds[2 * a + 1] &&
               end[a] >= VoxelBounds[2 * a] && end[a] <= VoxelBounds[2 * a + 1];
    }
    return inside || ClipToVoxelBounds(start, end);
  }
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
  std::vector<uint32_t> WeightedTable;
  std::vector<uint32_t> WeightedGreyTable;
  std::vector<uint64_t> PackedGreyTable;
  bool GreyTable = false;
  std::vector<uint64_t> RawPackedGreyTable;
  bool RawTableReady = false;
  int RawTableType = -1;
  uint64_t TableGeneration = 0;
  uint64_t RawTableGeneration = 0;
  std::atomic<int> NextRow{-1};
  bool CommonStepsReady = false;
  std::vector<int64_t> CommonStepOffsets;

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

inline void CSlabRayCastMapper::ToFixedPointRay(const double start[3], const double end[3],
                                                unsigned int pos[3], unsigned int dir[3],
                                                unsigned int* numSteps, StepMemo& memo) const {
  // Positions are kept half a voxel up so that the shifted value is the nearest voxel, which
  // never lies beyond the last voxel of an axis.
  constexpr double scale = 32767.0;
  const double d[3] = {end[0] - start[0], end[1] - start[1], end[2] - start[2]};
  for (int a = 0; a < 3; ++a)
    pos[a] = static_cast<unsigned int>((start[a] + 0.5) * scale + 0.5);
  if (!(memo.valid && d[0] == memo.d[0] && d[1] == memo.d[1] && d[2] == memo.d[2]))
    ComputeStep(d, memo);
  if (memo.zeroLength) {
    // A zero-length segment inside the box is one sample.
    dir[0] = dir[1] = dir[2] = 0x80000000u;
    *numSteps = 1;
    return;
  }
  unsigned int e[3] = {0, 0, 0};
  bool same = memo.counted;
  for (int a = 0; a < 3; ++a) {
    dir[a] = memo.dir[a];
    if ((dir[a] & 0x7fffffffu) == 0) continue;
    e[a] = static_cast<unsigned int>((end[a] + 0.5) * scale + 0.5);
    same = same && e[a] == memo.end[a] && pos[a] == memo.pos[a];
  }
  if (same) {
    *numSteps = memo.count;
    return;
  }
  bool valid = false;
  unsigned int count = 0;
  for (int a = 0; a < 3; ++a) {
    const unsigned int magnitude = dir[a] & 0x7fffffffu;
    if (magnitude == 0) continue;
    unsigned int steps;
    if (dir[a] & 0x80000000u)
      steps = e[a] > pos[a] ? (e[a] - pos[a]) / magnitude + 1 : 0;
    else
      steps = pos[a] > e[a] ? (pos[a] - e[a]) / magnitude + 1 : 0;
    if (!valid || steps < count) {
      count = steps;
      valid = true;
    }
  }
  // A ray whose steps are too small to move a fixed-point unit samples its start once.
  *numSteps = valid ? count : 1;
  memo.counted = true;
  memo.count = *numSteps;
  for (int a = 0; a < 3; ++a) {
    memo.pos[a] = pos[a];
    memo.end[a] = e[a];
  }
}
