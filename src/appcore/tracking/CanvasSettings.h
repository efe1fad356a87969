// The display settings the 3D canvas keeps as change-tracked values: it is told of every
// setting its view receives and hands one on to the visualisation library only when asked to
// apply and only when it changed since it was last handed on.
#pragma once

#include "appcore/tracking/TrackedValue.h"

#include <vector>

namespace ZenaraDental {

class CanvasSettings {
 public:
  // The view kinds of the per-view lists: 0, then each bit from 1 to 16384.
  static std::vector<int32_t> ViewKinds();
  static constexpr int32_t kUndefinedLayout = 22;

  // `families`: the graphic-object families in the order the visualisation library visits
  // them, each with its default visibility.
  explicit CanvasSettings(const std::vector<std::pair<int32_t, bool>>& families = {});

  void SetBrightness(double value) { m_brightness.Set({value}); }
  void SetContrast(double value) { m_contrast.Set({value}); }
  void SetInteraction(int32_t mode, int32_t action) { m_interaction.Set({mode, action}); }
  // Marks, on a change, each component whose own value changed.
  void SetTransferFunction(double first, double second, double opacity);
  // Stored and marked without a test.
  void SetRotation(double x, double y, double z);
  void SetPlaneVisibility(bool planes2D, bool planes3D) {
    m_planeVisibility.Set({planes2D, planes3D});
  }
  void SetCropTool(bool enabled) { m_cropTool.Set({enabled}); }
  // Never stores the undefined layout (22); `force` stores an equal layout again.
  void SetLayout(int32_t layout, bool sliceMaker, bool force);
  void SetCutPlaneMode(int32_t mode) { m_cutPlaneMode.Set({mode}); }
  // -1 keeps: the counts only when neither is -1, the spacing only when it is not -1.
  void SetSplit(int32_t viewKind, int32_t first, int32_t second, int32_t spacing);
  void SetThickness(int32_t viewKind, int32_t thickness) { m_thickness.Set({viewKind, thickness}); }
  // Family 0 and families without a record change nothing.
  void SetVisibility(int32_t family, bool visible);
  void SetLevels(double lower, double upper) { m_levels.Set({lower, upper}); }

  // After the library's layout was destroyed and before the next is built.
  void ReMarkAfterLayoutRebuild();

  // Whether the stored transfer function asks for a reset of the library's 3D values.
  bool TransferFunctionIsReset() const;

  TrackedReal m_brightness{{0.5}, false};
  TrackedReal m_contrast{{0.5}, false};
  TrackedNumberPair m_interaction{{0, 2}, true};
  TrackedRealTriple m_transferFunction{{-1.0, -1.0, -1.0}, true};
  bool m_transferComponentChanged[3] = {true, true, true};
  TrackedRealTriple m_rotation{{0.0, 0.0, 0.0}, false};
  TrackedFlagPair m_planeVisibility{{true, true}, false};
  TrackedFlag m_cropTool{{false}, false};
  TrackedNumberAndFlag m_layout{{0, false}, true};
  TrackedNumber m_cutPlaneMode{{3}, false};
  TrackedList<TrackedNumberTriple> m_split;
  TrackedList<TrackedNumberPair> m_spacing;
  TrackedList<TrackedNumberPair> m_thickness;
  TrackedList<TrackedNumberAndFlag> m_visibility;
  TrackedRealPair m_levels{{0.0, 1.0}, true};

 private:
  std::vector<int32_t> m_families;
};

}  // namespace ZenaraDental
