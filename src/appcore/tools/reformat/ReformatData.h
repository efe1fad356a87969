// The values the user sets in the reformat tool: crop box shown, output voxel size, and where the
// new volume goes. Each setter stores only a different value and says whether it changed.
#pragma once

#include <wx/string.h>

namespace VoruzoCore {
namespace ReformatTool {

class ReformatData {
 public:
  virtual ~ReformatData() = default;

  // Crop hidden, voxel size back to the source's, no output; with `clearAll` the source too.
  // True when any value changed.
  bool Reset(bool clearAll);

  bool SetCropShown(bool shown);
  bool SetVoxelSize(double size);
  bool SetSourceVoxelSize(double size);
  bool SetSourcePath(const wxString& path);
  bool SetOutputPath(const wxString& path);

  bool IsCropShown() const { return m_cropShown; }
  double GetVoxelSize() const { return m_voxelSize; }
  double GetSourceVoxelSize() const { return m_sourceVoxelSize; }
  const wxString& GetSourcePath() const { return m_sourcePath; }
  // The first file of the new volume; empty while no valid name is given.
  const wxString& GetOutputPath() const { return m_outputPath; }

 private:
  bool m_cropShown = false;
  double m_voxelSize = 0.0;        // mm
  double m_sourceVoxelSize = 0.0;  // mm, x of the source volume
  wxString m_sourcePath;
  wxString m_outputPath;
};

}  // namespace ReformatTool
}  // namespace VoruzoCore
