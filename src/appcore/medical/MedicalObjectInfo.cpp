/*
 * Turns a medical object's raw numbers and narrow texts into display strings. GetMedicalObjectInfo
 * starts from an empty record, fills the texts that suit any object, then adds voxel size,
 * orientation and loader notes if the object carries volume geometry. Warnings are appended step
 * by step, so the setters expect a fresh record and their order is the order of the warnings.
 * Lengths are converted while a text is built, through a unit source shared under a mutex, so
 * finished texts keep their unit.
 */
#include "appcore/medical/MedicalObjectInfo.h"

#include <wx/datetime.h>
#include <wx/intl.h>

#include <mutex>

#include "appcore/medical/MedicalObject3DInfo.h"
#include "appcore/text/StringHelpers.h"
#include "appcore/text/Units.h"

namespace {

std::mutex g_unitMutex;
LengthUnitSource& UnitSource() {
  static LengthUnitSource source;
  return source;
}

// The ASCII unit separator, which no word of a note holds, on both sides of a marked length.
constexpr char kLengthMark = '\x1F';

// The unit of the installed source, else millimetres.
int LengthUnit() {
  // The source is copied under the lock and called after it is released, so a source that takes
  // time or installs another one does not block on this mutex.
  LengthUnitSource source;
  {
    std::lock_guard<std::mutex> lock(g_unitMutex);
    source = UnitSource();
  }
  return source ? source() : 0;
}

// A narrow text of the object as shown: up to its first NUL, as a value padded with NULs by the
// data layer would otherwise carry them into the display.
wxString Narrow(const std::string& text) { return ZenaraDental::ToWxString(text.c_str()); }

}  // namespace

void SetLengthUnitSource(LengthUnitSource source) {
  std::lock_guard<std::mutex> lock(g_unitMutex);
  UnitSource() = std::move(source);
}

// The millimetres' text stands between two marks; StringToDouble in ShowMarkedLengths has to read
// back what FormatNumberStd writes here.
std::string MarkedLength(double millimetres) {
  return kLengthMark + ZenaraDental::FormatNumberStd(millimetres) + kLengthMark;
}

wxString ShowMarkedLengths(const std::string& text) {
  const int unit = LengthUnit();
  auto length = [unit](double millimetres) {
    return ZenaraDental::FormatNoteLength(unit, ZenaraDental::MillimetresToUnit(unit, millimetres));
  };
  wxString shown;
  size_t at = 0;
  for (;;) {
    const size_t open = text.find(kLengthMark, at);
    const size_t close = open == std::string::npos ? open : text.find(kLengthMark, open + 1);
    // Without a complete pair of marks nothing is left to convert: the rest goes out as it stands,
    // a lone mark included.
    if (close == std::string::npos) return shown + Narrow(text.substr(at));
    double millimetres = 0.0;
    if (ZenaraDental::StringToDouble(text.substr(open + 1, close - open - 1), &millimetres)) {
      shown += Narrow(text.substr(at, open - at)) + length(millimetres);
      at = close + 1;
    } else {
      // No mark of a length: its first character stays, and the next one may begin a mark.
      shown += Narrow(text.substr(at, open + 1 - at));
      // Going on just after the opening mark, not after the closing one, lets the closing mark
      // open the next pair: in mark, x, mark, 3, mark the 3 is still converted.
      at = open + 1;
    }
  }
}

wxString FormatDecimal(double value) {
  wxString text = wxString::Format("%0.2f", value);
  // Zeros are stripped only behind a separator, so 100.00 ends as 100 and not as 1, and 0.50 as
  // 0.5. Both separators are tested because the locale decides which one the format writes.
  if (text.Find('.') != wxNOT_FOUND || text.Find(',') != wxNOT_FOUND) {
    while (text.EndsWith("0")) text.RemoveLast();
    if (text.EndsWith(".") || text.EndsWith(",")) text.RemoveLast();
  }
  return text;
}

void MedicalObjectInfo::SetStudyDateInfo(const std::string& dateTime,
                                         const std::string& description) {
  if (!dateTime.empty()) {
    wxDateTime parsed;
    wxString::const_iterator end;
    const wxString text = Narrow(dateTime);
    // A date that does not parse gives an empty text, whereas a missing one is named as not set;
    // %c writes the date in the locale's form.
    texts[kStudyDate] =
        parsed.ParseFormat(text, "%Y-%m-%d @ %H:%M:%S", &end) ? parsed.Format("%c") : wxString();
  } else {
    texts[kStudyDate] = _("No set");
  }
  texts[kDescription] = description.empty() ? wxString() : Narrow(description);
}

void MedicalObjectInfo::SetDoseInfo(double dose) {
  if (dose > 0) {
    // The dose comes in dGy.cm2 and 1 dGy is 100 mGy; adding 0.5 before the cast rounds to a whole
    // number, so 1.236 gives 123.6 and then 124.
    const long milli = static_cast<long>(dose * 100.0 + 0.5);
    texts[kDose] = FormatDecimal(static_cast<double>(milli)) + wxString::FromUTF8("mGy.cm\xC2\xB2");
  } else {
    texts[kDose] = _("No set");
  }
}

void MedicalObjectInfo::SetExposureInfo(double kvp, double tubeCurrent, double exposureTime) {
  // One value of 0 replaces the whole text. 90 kV, 8000 microamperes and 12000 ms read 90KV 8mA
  // 12s.
  if (kvp != 0 && tubeCurrent != 0 && exposureTime != 0)
    texts[kExposure] = FormatDecimal(kvp) + "KV " + FormatDecimal(tubeCurrent / 1000.0) + "mA " +
                       FormatDecimal(exposureTime / 1000.0) + "s";
  else
    texts[kExposure] = _("No set");
}

void MedicalObjectInfo::SetVoxelSizeInfo(double x, double y, double z) {
  if (x > 0 && y > 0 && z > 0) {
    const int unit = LengthUnit();
    auto length = [unit](double millimetres) {
      return ZenaraDental::FormatLength(unit, ZenaraDental::MillimetresToUnit(unit, millimetres));
    };
    wxString text = length(x) + "x" + length(y) + "x" + length(z);
    text.Replace(" ", "");
    texts[kVoxelSize] = text;
  } else {
    texts[kWarnings] += _("Invalid voxel size") + "\n";
    texts[kVoxelSize] = _("No set");
  }
}

void MedicalObjectInfo::SetOrientationInfo(bool valid) {
  if (valid) {
    texts[kOrientation].clear();
  } else {
    texts[kOrientation] = _("Invalid patient orientation");
    // Added without a line break, which is why GetMedicalObjectInfo puts one in before the
    // loader's notes.
    texts[kWarnings] += texts[kOrientation];
  }
}

MedicalObjectInfo GetMedicalObjectInfo(const VoruzoMedicalObject& object) {
  MedicalObjectInfo info;
  auto orDefault = [](const std::string& text, const wxString& fallback) {
    return text.empty() ? fallback : Narrow(text);
  };
  info.texts[MedicalObjectInfo::kPatient] = orDefault(object.m_patientName, _("Unknown"));
  info.texts[MedicalObjectInfo::kIdentifier] = orDefault(object.m_patientId, _("No Id"));
  info.texts[MedicalObjectInfo::kPhysician] = orDefault(object.m_referringPhysician, _("No set"));
  info.SetStudyDateInfo(object.m_studyDateTime, object.m_studyDescription);
  info.SetDoseInfo(object.GetDose());
  info.SetExposureInfo(object.GetKvp(), object.GetTubeCurrent(), object.GetExposureTime());
  if (const auto* volume = dynamic_cast<const VoruzoMedicalObject3DInfo*>(&object)) {
    double x, y, z;
    volume->GetVoxelSize(x, y, z);
    info.SetVoxelSizeInfo(x, y, z);
    info.SetOrientationInfo(volume->IsOrientationValid());
    // What the loader changed to give the volume a regular geometry.
    if (!volume->GetGeometryNotes().empty()) {
      if (!info.texts[MedicalObjectInfo::kWarnings].empty() &&
          !info.texts[MedicalObjectInfo::kWarnings].EndsWith("\n"))
        info.texts[MedicalObjectInfo::kWarnings] += "\n";
      wxString notes = ShowMarkedLengths(volume->GetGeometryNotes());
      if (notes.EndsWith("\n")) notes.RemoveLast();
      info.texts[MedicalObjectInfo::kWarnings] += notes;
    }
  }
  return info;
}

// Each text is overwritten, so a record already in use can be passed. The orientation reads as
// invalid here without a matching warning.
void FillDefaultMedicalObjectInfo(MedicalObjectInfo& info) {
  info.texts[MedicalObjectInfo::kPatient] = _("Unknown");
  info.texts[MedicalObjectInfo::kIdentifier] = _("No Id");
  info.texts[MedicalObjectInfo::kPhysician] = _("No set");
  info.texts[MedicalObjectInfo::kStudyDate] = _("No set");
  info.texts[MedicalObjectInfo::kDescription].clear();
  info.texts[MedicalObjectInfo::kDose] = _("No set");
  info.texts[MedicalObjectInfo::kExposure] = _("No set");
  info.texts[MedicalObjectInfo::kVoxelSize] = _("No set");
  info.texts[MedicalObjectInfo::kOrientation] = _("Invalid patient orientation");
  info.texts[MedicalObjectInfo::kWarnings].clear();
}
