// The application's record of one opened acquisition: the descriptive texts of its patient,
// study, series and equipment, exposure and dose, and the display defaults.
#pragma once

#include <string>

class VoruzoMedicalObject {
 public:
  VoruzoMedicalObject();
  virtual ~VoruzoMedicalObject();

  // Empties the texts and sets every number and flag to its reset value.
  void ResetInformation();

  const std::string& GetStudyDateTime() const { return m_studyDateTime; }
  double GetKvp() const { return m_kvp; }
  double GetTubeCurrent() const { return m_tubeCurrent; }
  double GetExposureTime() const { return m_exposureTime; }
  double GetDose() const { return m_dose; }
  double GetWindowCenter() const { return m_windowCenter; }
  double GetWindowWidth() const { return m_windowWidth; }
  double GetRescaleSlope() const { return m_rescaleSlope; }
  double GetRescaleIntercept() const { return m_rescaleIntercept; }
  bool IsNativeDevice() const { return m_nativeDevice; }

  // Narrow (UTF-8) texts as the data model delivers them; read directly.
  std::string m_patientName;
  std::string m_patientId;
  std::string m_referringPhysician;
  std::string m_studyDateTime;  // "%Y-%m-%d @ %H:%M:%S"
  std::string m_studyId;
  std::string m_studyDescription;
  std::string m_seriesInstanceUid;
  std::string m_manufacturer;
  std::string m_modelName;

 protected:
  double m_kvp = 0.0;
  double m_tubeCurrent = 0.0;   // microamperes
  double m_exposureTime = 0.0;  // milliseconds
  double m_dose = 0.0;          // dGy.cm2
  double m_windowCenter = 0.0;
  double m_windowWidth = 1.0;
  double m_rescaleIntercept = 0.0;
  double m_rescaleSlope = 1.0;
  bool m_nativeDevice = false;
};
