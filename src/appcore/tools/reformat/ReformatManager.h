// The reformat tool's logic: binds to the volume just opened, offers the output voxel sizes,
// turns the user's name into the new volume's folder beside the source's, checks and prepares
// that folder, and has the tool's 3D view reslice and write the volume. The tool's views show
// the volume through the manager's own graphical object, and every request goes out through
// the manager's handler.
#pragma once

#include <wx/string.h>

#include <memory>
#include <string>
#include <vector>

#include "appcore/tools/reformat/ReformatData.h"

namespace ZenaraDental {
class VoruzoGraphicalObject;
class VoruzoNotificationHandlerDefault;
class VoruzoParamMedicalObject;
class VoruzoParameter;
}  // namespace ZenaraDental

namespace VoruzoCore {
namespace ReformatTool {

class IReformatView;

// Why an output was refused.
enum ReformatOutputCode : int {
  kOutputOk = 0,
  kOutputNoName = 1,
  kOutputCannotCreate = 2,
  kOutputExists = 3,
};

class ReformatManager {
 public:
  // The layout of the tool's views: the three oriented slices.
  static constexpr int kToolLayout = 6;

  ReformatManager();
  ReformatManager(const ReformatManager&) = delete;
  ReformatManager& operator=(const ReformatManager&) = delete;
  virtual ~ReformatManager();

  // Binds the tool to the opened volume; false (nothing sent) when the object is no volume.
  bool Init(const ZenaraDental::VoruzoParamMedicalObject& object);
  // Back to the state after Init (crop hidden, source voxel size, no name), views reset; true
  // when the data changed.
  bool Reset();
  void SetShowCropTool(bool shown);
  // The source voxel size, then each coarser size of the fixed list; empty without source.
  std::vector<double> GetVoxelSizeChoices() const;
  // Stores only one of the choices exactly; true when it changed.
  bool SetVoxelSize(double size);
  // The name typed by the user; true when the output path changed.
  bool SetVolumeName(const wxString& name);
  // The name as the user sees it (the output folder without its "VOL_").
  wxString GetVolumeName() const;
  // The output folder exists and is empty afterwards on success; otherwise the code says why.
  bool ValidateOutput(int& code);
  // Reslices and writes the new volume; on success `name` is the source object's name. On
  // failure nothing of the new volume stays behind.
  bool Apply(std::string& name);

  ZenaraDental::VoruzoGraphicalObject* GetGraphicalObject(int layout) const;
  // Registers a view once (not owned); false for null or a view already there.
  bool AddView(IReformatView* view);
  void RemoveView(IReformatView* view);

  bool IsCropShown() const { return m_data.IsCropShown(); }
  double GetVoxelSize() const { return m_data.GetVoxelSize(); }
  const wxString& GetOutputPath() const { return m_data.GetOutputPath(); }
  const std::string& GetSourceObjectName() const { return m_sourceObjectName; }

  // The name without the characters a file name cannot hold (\ / : * ? " < > |).
  static wxString FilterName(const wxString& name);
  // The output file for a source file and a name as the tool makes it: the name's folder
  // ("VOL_" in front) in place of the source's folder, file "3DSlice.dcm"; empty for a blank
  // name.
  static wxString MakeOutputPath(const wxString& sourcePath, const wxString& name);

 private:
  void ResetViews();
  void UpdateViews();
  void Send(int code, const ZenaraDental::VoruzoParameter* parameter);
  // Removes what a failed reformat left in the output folder, then the folder.
  void RemoveOutput();

  std::vector<IReformatView*> m_views;
  ReformatData m_data;
  std::string m_sourceObjectName;
  std::unique_ptr<ZenaraDental::VoruzoGraphicalObject> m_graphicalObject;
  std::unique_ptr<ZenaraDental::VoruzoNotificationHandlerDefault> m_handler;
};

}  // namespace ReformatTool
}  // namespace VoruzoCore
