/*
 * Holds the plain 4x4 matrix helpers and the copying and resetting of a print request, which uses
 * them for its own matrix.
 */
#include "appcore/params/VoruzoParamPrint.h"

#include <algorithm>

namespace ZenaraDental {

void CopyMatrix4x4(const double* source, double* target) {
  std::copy(source, source + 16, target);
}

void SetIdentity4x4(double* matrix) {
  // With four values to a row, the diagonal lies at 0, 5, 10 and 15, the multiples of 5.
  for (int i = 0; i < 16; ++i) matrix[i] = (i % 5 == 0) ? 1.0 : 0.0;
}

void ReadMatrix4x4(const Matrix4x4Element& element, double* matrix) {
  SetIdentity4x4(matrix);
  // Any other count leaves the identity. The test must come before the loop, which has no bound of
  // its own on the index.
  if (element.GetCount() != 16) return;
  int i = 0;
  for (const auto& entry : element.GetItems()) matrix[i++] = entry.second.GetValue();
}

bool WriteMatrix4x4(const double* matrix, Matrix4x4Element& element) {
  for (unsigned int i = 0; i < 16; ++i) element[i] = matrix[i];
  return true;
}

VoruzoParamPrint::VoruzoParamPrint() : VoruzoParameter(wxS("Print")) { SetDefaults(); }

VoruzoParamPrint& VoruzoParamPrint::operator=(const VoruzoParamPrint& other) {
  // Self-assignment must stop here, since std::copy does not allow the target to start inside the
  // source range.
  if (this == &other) return *this;
  // The fields are copied by hand, so a new one has to be added here as well as in SetDefaults.
  VoruzoParameter::operator=(other);
  m_volume = other.m_volume;
  m_patientName = other.m_patientName;
  m_date = other.m_date;
  m_thirdText = other.m_thirdText;
  m_tubeVoltage = other.m_tubeVoltage;
  m_tubeCurrent = other.m_tubeCurrent;
  m_exposureTime = other.m_exposureTime;
  m_doseText = other.m_doseText;
  m_dose = other.m_dose;
  m_objectPath = other.m_objectPath;
  m_snapshotFolder = other.m_snapshotFolder;
  CopyMatrix4x4(other.m_matrix, m_matrix);
  m_singleView = other.m_singleView;
  m_viewKind = other.m_viewKind;
  return *this;
}

void VoruzoParamPrint::SetDefaults() {
  m_volume = false;
  m_patientName.clear();
  m_date.clear();
  m_thirdText.clear();
  m_tubeVoltage.clear();
  m_tubeCurrent.clear();
  m_exposureTime.clear();
  m_doseText.clear();
  m_dose = 0.0;
  m_objectPath.clear();
  m_snapshotFolder.clear();
  // The matrix has no initialiser in the class; the constructor relies on this call to fill it.
  SetIdentity4x4(m_matrix);
  m_singleView = false;
  m_viewKind = 0;
}

}  // namespace ZenaraDental
