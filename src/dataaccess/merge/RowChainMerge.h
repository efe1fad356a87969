// The last step of every adapter that reads one image instance: the five rows it built for the
// instance are merged into the patient data set, level by level, so that a file of a patient,
// study or series already held lands under the rows that are there.
#pragma once

#include <cstdint>

#include "datamodel/DataCollection.h"

namespace ZenaraDental {
namespace DataModule {

class CorePatientDataSet;
class DataRow;
class EquipmentDataRow;
class InstanceDataRow;
class PatientDataRow;
class SeriesDataRow;
class StudyDataRow;

namespace DataAdapterModule {

// Fill-option bits that decide what an instance already held may still take from a new read.
namespace MergeFillOption {
enum : int32_t {
  IconRawData = 0x01,
  MainImageRawFrame = 0x02,
  IconOrSelectedFrame = 0x10,
};
}  // namespace MergeFillOption

// The rows are new rows of `dataSet`, filled by the caller. Each level takes the held row the
// data set's comparer finds equal, or adds the new row under the level above. An instance
// already held only takes what it lacks: the main pixel buffer (option 0x02) and the icon
// (0x01 or 0x10); it is refused when it already holds what the options ask for, or when they
// ask for neither. The instance that ends in the data set goes into `instances`.
//
// New rows a match made unnecessary stay with their table (freed with the data set). Rows
// added before a failure stay added. `fillOptions` may be null (no option bits).
bool MergeRowChain(CorePatientDataSet& dataSet, DataCollection<DataRow*>& instances,
                   PatientDataRow* patient, StudyDataRow* study, SeriesDataRow* series,
                   EquipmentDataRow* equipment, InstanceDataRow* instance,
                   const int32_t* fillOptions);

}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
