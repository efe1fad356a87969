/*
 * Moves codes, anatomic regions, teeth and references between DICOM sequence items and their data
 * types. Tables of attribute mappings name the attributes of an item, and the shared mapping
 * functions apply a table in either direction. Anatomic items build on the code item and add a
 * nested sequence of modifiers; a series reference nests instance references in the same way. The
 * writers of codes, regions and series references first decide whether there is something to
 * write, and treat an empty value as success, so that a caller can chain them with &&. No state is
 * kept here between calls.
 */
#include "dataaccess/modules/CodeItems.h"

#include "dataaccess/modules/AttributeMapping.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {
namespace DicomCodecModule {

namespace {

using namespace ModuleAttribute;

// One table serves both directions, so an entry added without a flag is read and written alike.
const AttributeMapping<CodeSequenceDataType> kCodeItem[] = {
    Map<&CodeSequenceDataType::codeValue>(CodeValue),
    Map<&CodeSequenceDataType::codingSchemeDesignator>(CodingSchemeDesignator),
    Map<&CodeSequenceDataType::codingSchemeVersion>(CodingSchemeVersion, MappingFlag::ReadOnly),
    Map<&CodeSequenceDataType::codeMeaning>(CodeMeaning),
};

// The item functions of the lists of code items of every enumerated kind.
template <class Code>
bool ReadCode(DicomFileDataAdapter& adapter, Code& item, DicomDataElement* parent) {
  // The template gives the callback the exact item type of the list; the call then binds that item
  // to its CodeSequenceDataType base, which a pointer to ReadCodeItem itself would not do.
  return ReadCodeItem(adapter, item, parent);
}

template <class Code>
bool WriteCode(DicomFileDataAdapter& adapter, const Code& item, DicomDataElement* parent) {
  return WriteCodeItem(adapter, item, parent);
}

template <class E>
bool ReadAnatomicItem(DicomFileDataAdapter& adapter, AnatomicElementDataType<E>& element,
                      DicomDataElement* parent) {
  using Modifier = typename AnatomicElementDataType<E>::Modifier;
  // The element is itself a code, so its own attributes and the sequence of its modifiers come
  // from the same item. A code that fails to read ends the item before the modifiers.
  return ReadCodeItem(adapter, element, parent) &&
         adapter.ReadSequence(AnatomicRegionModifierSequence, element.modifiers, parent,
                              &ReadCode<Modifier>);
}

// The code and its modifiers go into the item only when the code value is set or present: a
// region or tooth without them is written as an empty item.
template <class E>
bool WriteAnatomicItem(DicomFileDataAdapter& adapter, const AnatomicElementDataType<E>& element,
                       DicomDataElement* item, bool requireSetCode) {
  // The two rules differ for a code value that is unset but present: with requireSetCode false, as
  // for a tooth, the item still gets its code elements; with true, as for a region, it stays
  // empty.
  const bool write = requireSetCode ? !element.codeValue.IsUnset()
                                    : !element.codeValue.IsUnset() || element.IsCodeValuePresent();
  if (!write) return true;
  using Modifier = typename AnatomicElementDataType<E>::Modifier;
  return WriteCodeItem(adapter, element, item) &&
         adapter.WriteSequence(AnatomicRegionModifierSequence, element.modifiers, item,
                               &WriteCode<Modifier>);
}

bool WriteTooth(DicomFileDataAdapter& adapter,
                const AnatomicElementDataType<ToothNumber::Enum>& tooth, DicomDataElement* item) {
  // Fixes the last argument, which leaves the three-parameter form that the sequence writer calls
  // for an item.
  return WriteAnatomicItem(adapter, tooth, item, false);
}

template <class Item, std::size_t N>
bool WriteCompositeItem(DicomFileDataAdapter& adapter, const Item& item,
                        const AttributeMapping<Item> (&table)[N], DicomDataElement* parent) {
  // Only an item that is both empty and not present is skipped. An empty item that is present
  // still goes through the table.
  if (item.IsEmpty() && !item.IsPresent()) return true;
  return WriteMappings(adapter, item, table, parent);
}

const AttributeMapping<InstanceReferenceDataType> kInstanceReference[] = {
    Map<&InstanceReferenceDataType::referencedSOPClass>(ReferencedSOPClassUID),
    Map<&InstanceReferenceDataType::referencedSOPInstanceUID>(ReferencedSOPInstanceUID),
    Map<&InstanceReferenceDataType::referencedFrameNumbers>(ReferencedFrameNumber),
};

// The two callbacks are defined further down; their declarations in the header let the table name
// them here.
const AttributeMapping<SeriesReferenceDataType> kSeriesReference[] = {
    Map<&SeriesReferenceDataType::seriesInstanceUID>(SeriesInstanceUID),
    MapSequence<&SeriesReferenceDataType::referencedInstances, &ReadInstanceReference,
                &WriteInstanceReference>(ReferencedImageSequence),
};

}  // namespace

bool ReadCodeItem(DicomFileDataAdapter& adapter, CodeSequenceDataType& item,
                  DicomDataElement* parent) {
  return ReadMappings(adapter, item, kCodeItem, parent);
}

bool WriteCodeItem(DicomFileDataAdapter& adapter, const CodeSequenceDataType& item,
                   DicomDataElement* parent) {
  if (item.IsCodeValueUnset() && !item.IsCodeValuePresent()) return true;
  return WriteMappings(adapter, item, kCodeItem, parent);
}

bool ReadAnatomicRegion(DicomFileDataAdapter& adapter, AnatomicRegionDataType& region,
                        DicomDataElement* parent) {
  return adapter.ReadSequenceItem(AnatomicRegionSequence, region, parent,
                                  &ReadAnatomicItem<AnatomicRegion::Enum>);
}

bool WriteAnatomicRegion(DicomFileDataAdapter& adapter, const AnatomicRegionDataType& region,
                         DicomDataElement* parent) {
  // This test has to come before the append: once the item is appended, the data set holds a
  // region sequence even if nothing is put into it.
  if (region.IsCodeValueUnset() && !region.IsCodeValuePresent()) return true;
  const DicomElementPtr item = adapter.AppendSequenceItem(AnatomicRegionSequence, parent);
  if (!item) return false;
  return WriteAnatomicItem(adapter, region, item.get(), true);
}

bool ReadTeeth(DicomFileDataAdapter& adapter, TeethDataType& teeth, DicomDataElement* parent) {
  return adapter.ReadSequence(PrimaryAnatomicStructureSequence, teeth, parent,
                              &ReadAnatomicItem<ToothNumber::Enum>);
}

bool WriteTeeth(DicomFileDataAdapter& adapter, const TeethDataType& teeth,
                DicomDataElement* parent) {
  return adapter.WriteSequence(PrimaryAnatomicStructureSequence, teeth, parent, &WriteTooth);
}

bool ReadInstanceReference(DicomFileDataAdapter& adapter, InstanceReferenceDataType& item,
                           DicomDataElement* parent) {
  return ReadMappings(adapter, item, kInstanceReference, parent);
}

bool WriteInstanceReference(DicomFileDataAdapter& adapter, const InstanceReferenceDataType& item,
                            DicomDataElement* parent) {
  // Writing goes through the adapter's own item writer, so kInstanceReference serves reading
  // alone. An attribute added to that table does not reach this path by itself.
  return adapter.WriteItem(item, parent);
}

bool ReadSeriesReference(DicomFileDataAdapter& adapter, SeriesReferenceDataType& item,
                         DicomDataElement* parent) {
  return ReadMappings(adapter, item, kSeriesReference, parent);
}

bool WriteSeriesReference(DicomFileDataAdapter& adapter, const SeriesReferenceDataType& item,
                          DicomDataElement* parent) {
  return WriteCompositeItem(adapter, item, kSeriesReference, parent);
}

}  // namespace DicomCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
