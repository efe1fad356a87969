// The private metadata record that the product family's TIFF images carry in their
// ImageDescription tag: acquisition date, description, sensor and panoramic data, tooth codes.
// Records of every older form are upgraded to the current one before they are read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "datamodel/DateTimeDataType.h"
#include "datamodel/FunctionalGroups.h"
#include "datamodel/SOPClass.h"

namespace ZenaraDental {
namespace DataModule {

class EquipmentDataRow;
class InstanceDataRow;
class PatientDataRow;
class SeriesDataRow;
class StudyDataRow;

namespace DataAdapterModule {
namespace TiffCodecModule {

// The device family (and intra-oral sensor model) of a model value; 0 outside 0 to 39.
std::string GetDeviceModelName(int32_t model);

class MetadataTiffOvisa6 {
 public:
  MetadataTiffOvisa6() = default;
  virtual ~MetadataTiffOvisa6() = default;

  // Reads the record of the TIFF file's first directory; false when there is none usable.
  bool Read(const std::string& path);
  // Decodes raw record bytes of an image of that size and sample layout.
  bool Decode(const std::string& record, int32_t width, int32_t height, int32_t samplesPerPixel,
              int32_t bitsPerSample);

  SOPClass::Enum GetSOPClass() const;
  const std::string& GetModelName() const { return m_modelName; }
  const std::string& GetDescription() const { return m_description; }
  const date_time& GetAcquisitionDate() const { return m_date; }
  const TeethDataType& GetTeeth() const { return m_teeth; }
  bool AreTeethRecognised() const { return m_teethRecognised; }
  bool IsValid() const { return m_valid; }

  bool ApplyToRows(PatientDataRow* patient, StudyDataRow* study, SeriesDataRow* series,
                   EquipmentDataRow* equipment, InstanceDataRow* instance) const;

 private:
  bool DecodeGrey(std::vector<uint8_t> record, int32_t width, int32_t height);
  bool DecodeColour(std::vector<uint8_t> record);
  void ReadDate(const std::vector<uint8_t>& record, std::size_t offset);
  void ReadTeeth(const std::vector<uint8_t>& record, std::size_t offset, int32_t fields);

  date_time m_date;
  bool m_dateValid = false;
  std::string m_description;
  std::string m_modelName;
  TeethDataType m_teeth;
  bool m_teethRecognised = false;
  bool m_valid = false;
};

}  // namespace TiffCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
