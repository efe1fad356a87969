// The items that several modules share: code items (Procedure Code Sequence, the anatomic
// region and its modifiers, the teeth of Primary Anatomic Structure Sequence) and references to
// instances and series.
#pragma once

#include "datamodel/CodeSequence.h"
#include "datamodel/FunctionalGroups.h"
#include "datamodel/References.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {
namespace DicomCodecModule {

class DicomDataElement;
class DicomFileDataAdapter;

// Code Value, Coding Scheme Designator, Coding Scheme Version and Code Meaning; the version is
// read but never written, and an item without a code value that is not present stays empty.
bool ReadCodeItem(DicomFileDataAdapter& adapter, CodeSequenceDataType& item,
                  DicomDataElement* parent);
bool WriteCodeItem(DicomFileDataAdapter& adapter, const CodeSequenceDataType& item,
                   DicomDataElement* parent);

// Anatomic Region Sequence (0008,2218), one region with its modifiers, and Primary Anatomic
// Structure Sequence (0008,2228), one tooth per item.
bool ReadAnatomicRegion(DicomFileDataAdapter& adapter, AnatomicRegionDataType& region,
                        DicomDataElement* parent);
bool WriteAnatomicRegion(DicomFileDataAdapter& adapter, const AnatomicRegionDataType& region,
                         DicomDataElement* parent);
bool ReadTeeth(DicomFileDataAdapter& adapter, TeethDataType& teeth, DicomDataElement* parent);
bool WriteTeeth(DicomFileDataAdapter& adapter, const TeethDataType& teeth,
                DicomDataElement* parent);

// Referenced SOP Class UID, Referenced SOP Instance UID and Referenced Frame Number.
bool ReadInstanceReference(DicomFileDataAdapter& adapter, InstanceReferenceDataType& item,
                           DicomDataElement* parent);
bool WriteInstanceReference(DicomFileDataAdapter& adapter, const InstanceReferenceDataType& item,
                            DicomDataElement* parent);
// Series Instance UID and its Referenced Image Sequence.
bool ReadSeriesReference(DicomFileDataAdapter& adapter, SeriesReferenceDataType& item,
                         DicomDataElement* parent);
bool WriteSeriesReference(DicomFileDataAdapter& adapter, const SeriesReferenceDataType& item,
                          DicomDataElement* parent);

}  // namespace DicomCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
