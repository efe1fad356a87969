/*
 * Stores each setting beside a changed flag, which the setters raise and the apply step takes
 * down. The constructor fixes the keys of the per-view and per-family lists, so later calls can
 * only update records that exist. A layout rebuild raises flags again without touching the stored
 * values.
 */
#include "appcore/tracking/CanvasSettings.h"

#include <cstddef>

namespace ZenaraDental {

std::vector<int32_t> CanvasSettings::ViewKinds() {
  // Gives 16 kinds: 0 and the 15 powers of two up to 16384.
  std::vector<int32_t> kinds{0};
  for (int32_t bit = 1; bit <= 16384; bit *= 2) kinds.push_back(bit);
  return kinds;
}

CanvasSettings::CanvasSettings(const std::vector<std::pair<int32_t, bool>>& families) {
  for (int32_t kind : ViewKinds()) {
    m_split.records.push_back(TrackedNumberTriple({kind, 1, 1}, false));
    m_spacing.records.push_back(TrackedNumberPair({kind, 1}, false));
    m_thickness.records.push_back(TrackedNumberPair({kind, 1}, false));
  }
  for (const auto& [family, visible] : families) {
    m_visibility.records.push_back(TrackedNumberAndFlag({family, visible}, false));
    // Kept index for index with m_visibility; ReMarkAfterLayoutRebuild pairs the two by position.
    m_families.push_back(family);
  }
}

void CanvasSettings::SetTransferFunction(double first, double second, double opacity) {
  const TrackedRealTriple::Record next{first, second, opacity};
  if (!m_transferFunction.DiffersFrom(next)) return;
  // The components must be compared before Set overwrites the old values. Going from (-1, -1, -1)
  // to (-1, 0.5, -1) marks the middle one alone.
  m_transferComponentChanged[0] = !(std::get<0>(m_transferFunction.value) == first);
  m_transferComponentChanged[1] = !(std::get<1>(m_transferFunction.value) == second);
  m_transferComponentChanged[2] = !(std::get<2>(m_transferFunction.value) == opacity);
  m_transferFunction.Set(next);
}

bool CanvasSettings::TransferFunctionIsReset() const {
  return m_transferFunction.value == TrackedRealTriple::Record{-1.0, -1.0, -1.0};
}

void CanvasSettings::SetRotation(double x, double y, double z) {
  m_rotation.value = {x, y, z};
  m_rotation.changed = true;
}

void CanvasSettings::SetLayout(int32_t layout, bool sliceMaker, bool force) {
  if (layout == kUndefinedLayout) return;
  const TrackedNumberAndFlag::Record next{layout, sliceMaker};
  // Bypasses Set, which would leave the flag alone for an equal layout.
  if (force) {
    m_layout.value = next;
    m_layout.changed = true;
    return;
  }
  m_layout.Set(next);
}

void CanvasSettings::SetSplit(int32_t viewKind, int32_t first, int32_t second,
                              int32_t spacing) {
  // With counts -1 and 3 and spacing 2, the counts stay and only the spacing is stored.
  if (first != -1 && second != -1) m_split.Set({viewKind, first, second});
  if (spacing != -1) m_spacing.Set({viewKind, spacing});
}

void CanvasSettings::SetVisibility(int32_t family, bool visible) {
  if (family == 0) return;
  m_visibility.Set({family, visible});
}

void CanvasSettings::ReMarkAfterLayoutRebuild() {
  // Each reference reuses the record's own key, so only the settings can differ: (4, 2, 1) is
  // marked, (8, 1, 1) is not. Flags already raised stay raised.
  for (auto& r : m_split.records) r.ReMark({std::get<0>(r.value), 1, 1});
  for (auto& r : m_spacing.records) r.ReMark({std::get<0>(r.value), 1});
  for (auto& r : m_thickness.records) r.ReMark({std::get<0>(r.value), 1});
  // The reference is hidden, not the family's default, so every visible family is sent again.
  for (std::size_t i = 0; i < m_visibility.records.size() && i < m_families.size(); ++i)
    m_visibility.records[i].ReMark({m_families[i], false});
  m_planeVisibility.ReMark({true, true});
  m_cutPlaneMode.ReMark({3});
  m_rotation.ReMark({0.0, 0.0, 0.0});
}

}  // namespace ZenaraDental
