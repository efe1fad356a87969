// The rules the DICOM data controllers apply to single values. Every finding is reported with
// severity Error through the controller; a value is null while it holds nothing, and marking it
// present makes the writer write it, empty if need be.
#pragma once

#include <cstdint>
#include <ios>
#include <string>
#include <type_traits>

#include "dataaccess/controllers/DataController.h"
#include "datamodel/BooleanDataType.h"
#include "datamodel/CodeSequence.h"
#include "datamodel/CodedDataType.h"
#include "datamodel/CoreDataType.h"
#include "datamodel/DataError.h"
#include "datamodel/ImageDisplay.h"
#include "datamodel/ImageType.h"
#include "datamodel/Modality.h"
#include "datamodel/MultiDataType.h"
#include "datamodel/PersonNameDataType.h"
#include "datamodel/RescaleDataType.h"
#include "datamodel/SOPClass.h"
#include "datamodel/UIDGenerator.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {
namespace DicomCodecModule {
namespace ControllerRules {

// Null, present and the text a report shows, per kind of value.
template <class T>
bool IsNull(const CoreDataType<T>& value) {
  return value.IsUnset();
}
inline bool IsNull(const PersonNameDataType& value) {
  return value.IsEmpty();
}
template <class Item, class Key>
bool IsNull(const CoreMultiDataType<Item, Key>& value) {
  return value.IsNull();
}
inline bool IsNull(const CodeSequenceDataType& value) {
  return value.IsCodeValueUnset();
}

template <class V>
bool IsPresent(const V& value) {
  if constexpr (std::is_base_of<CodeSequenceDataType, V>::value)
    return value.IsCodeValuePresent();
  else
    return value.IsPresent();
}

template <class V>
void MarkPresent(V& value) {
  value.SetPresent(true);
}

template <class T>
std::string TextOf(const CoreDataType<T>& value) {
  return value.ToString();
}
template <class T>
std::string TextOf(const NumberDataType<T>& value) {
  return value.ToString(std::ios_base::fmtflags());
}
inline std::string TextOf(const CodeSequenceDataType& value) {
  return value.GetCodeValue();
}
template <class Item, class Key>
std::string TextOf(const CoreMultiCodedStringDataType<Item, Key>& value) {
  return value.ToString("\\");
}

// The value takes the other's value and flags; a text value takes nothing from a null one.
template <class V>
void CopyValue(V& member, const V& other) {
  if constexpr (std::is_base_of<StringDataType, V>::value)
    member.AssignIfSet(other);
  else
    member = other;
}

// The same value (for codes the enumeration value and the code written); callers test null.
template <class E>
bool SameValue(const CodedStringDataType<E>& a, const CodedStringDataType<E>& b) {
  return a.GetValue() == b.GetValue() && a.ToString() == b.ToString();
}
template <class T>
bool SameValue(const CoreDataType<T>& a, const CoreDataType<T>& b) {
  return a.GetValue() == b.GetValue();
}
inline bool SameValue(const StringDataType& a, const StringDataType& b) {
  return a.Equals(b);
}

// Whether a set code value stands for the given code text.
template <class E>
bool HasCode(const CodedStringDataType<E>& value, const char* code) {
  return !value.IsUnset() && value.GetValue() == CodedStringDataType<E>(code).GetValue();
}

inline bool ReportEmptyUsed(DataController& reporter, int32_t attributeId) {
  return reporter.AddError(DataErrorSeverity::Error, DataErrorCode::AttributeMissingEmptyUsed,
                           attributeId, std::string());
}
inline bool ReportDefaultUsed(DataController& reporter, int32_t attributeId,
                              const std::string& text) {
  return reporter.AddError(DataErrorSeverity::Error, DataErrorCode::AttributeMissingDefaultUsed,
                           attributeId, text);
}
inline bool ReportWrongValue(DataController& reporter, int32_t attributeId,
                             const std::string& text) {
  return reporter.AddError(DataErrorSeverity::Error, DataErrorCode::WrongValue, attributeId, text);
}

// A value that may be absent is written, empty if need be; nothing is reported.
template <class V>
void KeepPresent(V& member) {
  if (IsNull(member) && !IsPresent(member)) MarkPresent(member);
}

// A required value that may be empty: a null one is reported and written empty.
template <class V>
void CheckPresent(DataController& reporter, V& member, int32_t attributeId) {
  if (!IsNull(member)) return;
  ReportEmptyUsed(reporter, attributeId);
  MarkPresent(member);
}

// A required value: a null one takes the default (reported with the default's text) or,
// without the switch, is reported and written empty.
template <class V>
void CheckMandatory(DataController& reporter, V& member, int32_t attributeId, const V& fallback,
                    bool useDefault) {
  if (!IsNull(member)) return;
  if (useDefault) {
    ReportDefaultUsed(reporter, attributeId, TextOf(fallback));
    CopyValue(member, fallback);
  } else {
    ReportEmptyUsed(reporter, attributeId);
    MarkPresent(member);
  }
}

// A required unique identifier: a null one is filled with a newly generated UID of the kind
// (2 instance, 3 series, 4 study), so that the identifier the report names is the one written.
void CheckMandatoryUID(DataController& reporter, UIDDataType& member, int32_t attributeId,
                       int32_t uidKind, bool useDefault);

// A value that must equal another: missing, it is handled as required with the expected value
// as default; otherwise any other value (or a null expected value) is reported with the
// member's text and replaced by the expected value.
template <class V>
void CheckEqual(DataController& reporter, V& member, int32_t attributeId, const V& expected,
                bool useDefault) {
  if (IsNull(member)) {
    CheckMandatory(reporter, member, attributeId, expected, useDefault);
    return;
  }
  if (!IsNull(expected) && SameValue(member, expected)) return;
  ReportWrongValue(reporter, attributeId, TextOf(member));
  CopyValue(member, expected);
}

// The modality a series of the SOP class may have: any of the DX family for DX images, the
// default itself for intra-oral and CT images; another is reported and replaced.
void CheckModality(DataController& reporter, CodedStringDataType<Modality::Enum>& member,
                   int32_t attributeId, const CodedStringDataType<Modality::Enum>& fallback,
                   bool useDefault, SOPClass::Enum sopClass);

// X-ray and CT images are monochrome; another interpretation is reported, not changed.
void CheckPhotometricInterpretation(DataController& reporter, ImagePixelDataType& pixel,
                                    SOPClass::Enum sopClass);

// Bits Allocated is one of two values, Bits Stored lies within a range; a value outside is
// reported and kept.
void CheckBitsAllocated(DataController& reporter, NumberDataType<int>& member, int32_t first,
                        int32_t second);
void CheckBitsStored(DataController& reporter, NumberDataType<int>& member, int32_t lowest,
                     int32_t highest);
// High Bit is Bits Stored - 1. Without Bits Stored there is nothing to compare with: a
// missing High Bit is still reported, a set one is left as it is.
void CheckHighBit(DataController& reporter, ImagePixelDataType& pixel);

// A missing rescale takes the default; CT images are in Hounsfield units.
void CheckRescale(DataController& reporter, RescaleDataType& rescale,
                  const RescaleDataType& fallback, SOPClass::Enum sopClass);

// Image Type of DX, intra-oral and CT images: at least the first two values, and for CT a
// third (AXIAL or LOCALIZER) and no more.
void CheckImageType(DataController& reporter, ImageTypeDataType& imageType,
                    const ImageTypeDataType& fallback, SOPClass::Enum sopClass);

// Every element of the rows x columns matrix is set.
bool IsMatrixValid(const MatrixDataType<NumberDataType<double>, 4, 4>& matrix);
// A matrix that is set but incomplete is reported and removed.
void CheckMappingMatrix(DataController& reporter,
                        MatrixDataType<NumberDataType<double>, 4, 4>& matrix);

// Whether the pixel description can be written: the image must have pixel data (an icon
// without any is simply left out), a known photometric interpretation and, with several
// samples, RGB. Sets what follows from the description (planar configuration, 16-bit
// buffers). Reports nothing.
bool CheckPixelDescription(ImagePixelDataType& pixel);

}  // namespace ControllerRules
}  // namespace DicomCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
