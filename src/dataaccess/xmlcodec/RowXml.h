// Data rows of a patient data set (patient, study, series, equipment, instance with its image
// part) and of the transfer queue (a transfer request with its destination) written as XML
// elements under any parent element and read back from them: one child element per set field,
// whose name tells the value type, whose "key" names the field and whose further attributes
// carry the value.
#pragma once

#include "datamodel/DataCollection.h"
#include "datamodel/SOPClass.h"

namespace ZenaraDental {
namespace DataModule {

class CorePatientDataSet;
class DataRow;
class DestinationDataRow;
class EquipmentDataRow;
class ImageDataRow;
class InstanceDataRow;
class PatientDataRow;
class SeriesDataRow;
class StudyDataRow;
class TransferDataRow;
class TransferDataSet;

namespace DataAdapterModule {
namespace XmlCodecModule {

class IXmlElement;

// By the row's family: patient, study, series, equipment, instance or image (full form), a
// destination (DICOM server or file repository) or a transfer. Any other family writes nothing
// and gives false.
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
bool WriteTransferXml(const TransferDataRow& row, IXmlElement* parent);

// Keys that name no field of the row are passed over; fields missing stay cleared.
bool ReadPatientXml(IXmlElement* element, PatientDataRow& row);
bool ReadStudyXml(IXmlElement* element, StudyDataRow& row);
bool ReadSeriesXml(IXmlElement* element, SeriesDataRow& row);
bool ReadEquipmentXml(IXmlElement* element, EquipmentDataRow& row);
// An "image" child fails the read of a row that is no image row.
bool ReadInstanceXml(IXmlElement* element, InstanceDataRow& row);
bool ReadImageXml(IXmlElement* element, ImageDataRow& row);
bool ReadTransferXml(IXmlElement* element, TransferDataRow& row);

// An "instances" element appended to the parent, holding each instance in its short reference
// form: transfer status, SOP instance UID, SOP class, transfer syntax and source file.
bool WriteInstanceReferencesXml(InstanceDataRow* instance, IXmlElement* parent);
bool WriteInstanceReferencesXml(const DataCollection<InstanceDataRow*>& instances,
                                IXmlElement* parent);
// Empties the collection, then reads each "instance" child into a new instance row of the data
// set (only the first with `firstOnly`). False when a row cannot be made or read.
bool ReadInstancesXml(IXmlElement* element, CorePatientDataSet& dataSet,
                      DataCollection<InstanceDataRow*>& instances, bool firstOnly);

// One transfer request under the target: the transfer, its patient, study, series, equipment,
// the instances it sends (every instance of the series for a series transfer) and the
// destination. With `update`, only the target's existing "transfer" element is replaced by the
// row's current values; a target without one is left unchanged and the call fails.
bool WriteTransferEntryXml(TransferDataRow* transfer, DestinationDataRow* destination,
                           IXmlElement* target, bool update);
// Reads a request into new rows of the data set, the given transfer row and the given
// destination row (whose kind must be that of the destination element), then finds or adds
// them in the data set and links them.
bool ReadTransferEntryXml(IXmlElement* entry, TransferDataSet& dataSet, TransferDataRow* transfer,
                          DestinationDataRow* destination, bool firstOnly);

// The SOP class of the first "class" entry of an instance element (image part aside); Unknown
// when there is none.
SOPClass::Enum GetInstanceXmlSopClass(IXmlElement* element);

}  // namespace XmlCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
