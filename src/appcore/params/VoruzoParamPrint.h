// A print or snapshot request with the identification and acquisition texts printed beside the
// images (volatile), and the 4x4 matrix helpers shared with the volume reading and writing.
#pragma once

#include "appcore/params/VoruzoParameter.h"
#include "datamodel/CoreDataType.h"
#include "datamodel/MultiDataType.h"

#include <string>

namespace ZenaraDental {

using Matrix4x4Element =
    DataModule::MatrixDataType<DataModule::NumberDataType<double>, 4, 4>;

// A matrix is 16 doubles in row order.
void CopyMatrix4x4(const double* source, double* target);
void SetIdentity4x4(double* matrix);
// Identity, then the 16 values when the element holds exactly 16.
void ReadMatrix4x4(const Matrix4x4Element& element, double* matrix);
// Stores the values as the element's values 0 to 15 (each marked set); true.
bool WriteMatrix4x4(const double* matrix, Matrix4x4Element& element);

class VoruzoParamPrint : public VoruzoParameter {
 public:
  VoruzoParamPrint();
  VoruzoParamPrint(const VoruzoParamPrint& other) = default;
  VoruzoParamPrint& operator=(const VoruzoParamPrint& other);
  void SetDefaults() override;

  bool m_volume = false;
  std::string m_patientName;
  std::string m_date;
  std::string m_thirdText;
  std::string m_tubeVoltage;
  std::string m_tubeCurrent;
  std::string m_exposureTime;
  std::string m_doseText;
  double m_dose = 0.0;
  std::string m_objectPath;
  std::string m_snapshotFolder;
  double m_matrix[16];
  bool m_singleView = false;
  int m_viewKind = 0;
};

}  // namespace ZenaraDental
