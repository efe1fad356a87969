/*
 * Passes every setter through one compare-then-store helper, whose results Reset gathers into a
 * single answer.
 */
#include "appcore/tools/reformat/ReformatData.h"

namespace VoruzoCore {
namespace ReformatTool {

namespace {
template <typename T>
bool Store(T& field, const T& value) {
  if (field == value) return false;
  field = value;
  return true;
}
}  // namespace

bool ReformatData::Reset(bool clearAll) {
  // The results are joined with |=, which does not short-circuit, so each setter runs even after
  // an earlier change.
  bool changed = false;
  if (clearAll) {
    changed |= SetSourceVoxelSize(0.0);
    changed |= SetSourcePath(wxString());
  }
  changed |= SetCropShown(false);
  // Must follow the clearAll block: a full reset copies the cleared 0.0, a partial one restores
  // the source's size, such as 0.2.
  changed |= SetVoxelSize(m_sourceVoxelSize);
  changed |= SetOutputPath(wxString());
  return changed;
}

bool ReformatData::SetCropShown(bool shown) { return Store(m_cropShown, shown); }
bool ReformatData::SetVoxelSize(double size) { return Store(m_voxelSize, size); }
bool ReformatData::SetSourceVoxelSize(double size) { return Store(m_sourceVoxelSize, size); }
bool ReformatData::SetSourcePath(const wxString& path) { return Store(m_sourcePath, path); }
bool ReformatData::SetOutputPath(const wxString& path) { return Store(m_outputPath, path); }

}  // namespace ReformatTool
}  // namespace VoruzoCore
