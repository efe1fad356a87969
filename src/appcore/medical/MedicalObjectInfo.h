// The ten ready-made texts the information panel and the file preview show of an acquisition:
// patient, identifier, physician, study date, description, dose, exposure, voxel size,
// orientation and warnings.
#pragma once

#include <wx/string.h>

#include <functional>
#include <string>

class VoruzoMedicalObject;

struct MedicalObjectInfo {
  enum Index {
    kPatient = 0,
    kIdentifier,
    kPhysician,
    kStudyDate,
    kDescription,
    kDose,
    kExposure,
    kVoxelSize,
    kOrientation,
    kWarnings,
    kCount
  };
  wxString texts[kCount];

  void SetStudyDateInfo(const std::string& dateTime, const std::string& description);
  void SetDoseInfo(double dose);
  void SetExposureInfo(double kvp, double tubeCurrent, double exposureTime);
  void SetVoxelSizeInfo(double x, double y, double z);
  void SetOrientationInfo(bool valid);
};

MedicalObjectInfo GetMedicalObjectInfo(const VoruzoMedicalObject& object);
void FillDefaultMedicalObjectInfo(MedicalObjectInfo& info);
// "%0.2f", then trailing zeros and a trailing separator removed.
wxString FormatDecimal(double value);

// The length unit of the user's settings (as FormatLength takes it), which the settings layer
// installs; without one, millimetres. A voxel's length is shown in that unit's display form
// (FormatLength), a length in the loader's notes in its note form (FormatNoteLength).
using LengthUnitSource = std::function<int()>;
void SetLengthUnitSource(LengthUnitSource source);

// The loader writes its notes on its own thread, away from the user's settings: a length in a
// note is a mark holding the millimetres, which the place that shows the note writes in the
// user's unit, so that the note speaks the unit the views speak.
std::string MarkedLength(double millimetres);
// The text with each marked length written out (a mark that holds no number stays as it is).
wxString ShowMarkedLengths(const std::string& text);
