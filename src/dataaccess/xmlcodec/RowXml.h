// Data rows of a patient data set (patient, study, series, equipment, instance with its image
// part) written as XML elements under any parent element and read back from them: one child
// element per set field, whose name tells the value type, whose "key" names the field and whose
// further attributes carry the value.
#pragma once

#include "datamodel/SOPClass.h"

namespace ZenaraDental {
namespace DataModule {

class DataRow;
class EquipmentDataRow;
class ImageDataRow;
class InstanceDataRow;
class PatientDataRow;
class SeriesDataRow;
class StudyDataRow;

namespace DataAdapterModule {
namespace XmlCodecModule {

class IXmlElement;

// By the row's family: patient, study, series, equipment, instance or image (full form). Any
// other family writes nothing and gives false.
bool WriteRowXml(DataRow* row, IXmlElement* parent);
// The reader of the row's family; every value of the row is reset first.
bool ReadRowXml(IXmlElement* element, DataRow* row);

// Each writer appends the row element to the parent at once, then its fields in order; false
// only when an element cannot be created.
bool WritePatientXml(const PatientDataRow& row, IXmlElement* parent);
bool WriteStudyXml(const StudyDataRow& row, IXmlElement* parent);
bool WriteSeriesXml(const SeriesDataRow& row, IXmlElement* parent);
bool WriteEquipmentXml(const EquipmentDataRow& row, IXmlElement* parent);
// With the image part nested inside for an image row.
bool WriteInstanceXml(const InstanceDataRow& row, IXmlElement* parent);
bool WriteImageXml(const ImageDataRow& row, IXmlElement* parent);

// Keys that name no field of the row are passed over; fields missing stay cleared.
bool ReadPatientXml(IXmlElement* element, PatientDataRow& row);
bool ReadStudyXml(IXmlElement* element, StudyDataRow& row);
bool ReadSeriesXml(IXmlElement* element, SeriesDataRow& row);
bool ReadEquipmentXml(IXmlElement* element, EquipmentDataRow& row);
// An "image" child fails the read of a row that is no image row.
bool ReadInstanceXml(IXmlElement* element, InstanceDataRow& row);
bool ReadImageXml(IXmlElement* element, ImageDataRow& row);

// The SOP class of the first "class" entry of an instance element (image part aside); Unknown
// when there is none.
SOPClass::Enum GetInstanceXmlSopClass(IXmlElement* element);

}  // namespace XmlCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
