// A tooth segmented from a click: in segmentation mode a left press on the image of a 2D view
// is the seed; the tooth segmentation runs on the displayed volume and its surface joins the
// volume's objects. A failed or broken run is reported as a creation that did not finish.
#pragma once

#include "visu/interaction/VisuCallback.h"

#include <cstdint>
#include <string>

class CVisuVolume;
class FilterProgress;
class vtkPropPicker;

// The tooth segmentation from a seed (millimetres from the volume's first voxel) on the
// displayed volume: the tooth's closed surface as an Object3D document. Signed volumes are
// segmented on their Hounsfield values counted from air (HU + 1024), as unsigned CT samples are,
// and an axial series stored turned (rows to the patient's right, slices stepping down) as the
// same head stored upright: the surface does not depend on how the series was written.
// The segmentation samples the volume at random; `randomSeed` fixes its draws (the time
// otherwise).
bool SegmentToothOfVolume(CVisuVolume* volume, const double seed[3], std::string& surfaceXml,
                          FilterProgress* progress, const uint32_t* randomSeed = nullptr);

class CSegmentationCallback : public CVisuCallback {
 public:
  vtkAbstractTypeMacro(CSegmentationCallback, CVisuCallback);
  // Null without a manager or when the picker cannot be made.
  static CSegmentationCallback* New(CVisuManager* manager);

  void SetAction(int action) override { m_action = action; }
  int GetAction() const { return m_action; }
  // Seeds run so far (failed ones included).
  int GetRunCount() const { return m_runs; }

  // Report statuses of a creation that did not finish.
  static constexpr int kStatusFailed = 5;
  static constexpr int kStatusException = 6;

 protected:
  explicit CSegmentationCallback(CVisuManager* manager);
  ~CSegmentationCallback() override;
  void HandleEvent(unsigned long eventId, void* callData) override;

 private:
  void Segment();
  // The segmentation steps from the seed (millimetres); false when one fails.
  bool Run(const double seed[3]);

  vtkPropPicker* m_picker = nullptr;
  int m_action = 0;
  int m_runs = 0;
};
