/*
 * Turns data rows into XML elements and back. A row becomes one element holding value elements,
 * each of which names its field in a key attribute; RowWriter builds them, and ReadFields with
 * ValueElement takes them apart. WriteRowXml and ReadRowXml pick the function for a row by its
 * family. The transfer entry functions at the end use them to gather a transfer, its patient,
 * study, series, equipment, instances and destination under one element, or to rebuild those rows
 * and add them to the data set as one request.
 */
#include "dataaccess/xmlcodec/RowXml.h"

#include <charconv>
#include <cstdlib>
#include <string>

#include "dataaccess/xmlcodec/DestinationListXml.h"
#include "dataaccess/xmlcodec/IXmlElement.h"
#include "dataaccess/xmlcodec/XmlNames.h"
#include "dataaccess/xmlcodec/ZediduTiXmlElement.h"
#include "datamodel/AnatomicCodes.h"
#include "datamodel/DataRow.h"
#include "datamodel/DicomEnumerations.h"
#include "datamodel/EquipmentRows.h"
#include "datamodel/FunctionalGroups.h"
#include "datamodel/InstanceRows.h"
#include "datamodel/ModalityImageRows.h"
#include "datamodel/PatientRows.h"
#include "datamodel/PatientDataSet.h"
#include "datamodel/SeriesRows.h"
#include "datamodel/TransferDataSet.h"
#include "datamodel/TransferRecords.h"
#include "datamodel/TransferSyntax.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {
namespace XmlCodecModule {

namespace {

// Attribute ids of the vocabulary.
enum Attribute : int32_t {
  // Attr uses these numbers as indexes into its table, so a new id must have an entry there.
  kKey = 3, kValue = 4, kMeaning = 5, kStatus = 6, kDay = 7, kMonth = 8, kYear = 9, kHour = 10,
  kMinute = 11, kSecond = 12, kFamily = 13, kGiven = 14, kMiddle = 15, kSuffix = 16,
  kPrefix = 17, kIso = 18, kUs = 19,
};

// Field ids of the vocabulary.
enum Field : int32_t {
  // The numbers go to XmlFieldName when writing and are compared with what XmlFieldFromName
  // returns when reading, so they must agree with that vocabulary. Renumbering one here alone
  // would store or look up another field.
  kGuid = 1, kTransferStatus = 2, kResultCode = 3, kMessage = 4, kSubmissionDate = 5,
  kLastAttemptDate = 6, kUserId = 7, kHostName = 8, kTransferDescription = 9, kCount = 10,
  kSuccess = 11, kWarning = 12, kError = 13,
  kPatientName = 40, kPatientId = 41, kBirthDate = 42, kSex = 43, kOtherId = 44,
  kStudyUid = 45, kStudyDate = 46, kStudyId = 47, kAccessionNumber = 48, kStudyDescription = 49,
  kPhysician = 50,
  kModality = 51, kSeriesUid = 52, kSeriesNumber = 53, kSeriesDate = 54, kSeriesDescription = 55,
  kManufacturer = 56, kInstitutionName = 57, kInstitutionAddress = 58, kStationName = 59,
  kDepartmentName = 60, kModelName = 61, kDeviceSerialNumber = 62,
  kClass = 63, kInstanceUid = 64, kInstanceDate = 65, kInstanceNumber = 66, kTransferSyntax = 67,
  kSyntax = 68, kFile = 70,
  kComments = 71, kNumberOfFrames = 72, kSamplesPerPixel = 73, kPhotometric = 74, kRows = 75,
  kColumns = 76, kBitsStored = 77, kBitsAllocated = 78, kPatientOrientation = 79, kKvp = 80,
  kTubeCurrent = 81, kExposureTime = 82, kRelativeExposure = 83, kAreaDoseProduct = 84,
  kImageDate = 85,
};

// The table is built once, on the first call, and the returned reference stays valid from then on.
// The index is not checked: id must be 0 to 19.
const std::string& Attr(int32_t id) {
  static const std::string names[] = {
      XmlAttributeName(0),  XmlAttributeName(1),  XmlAttributeName(2),  XmlAttributeName(3),
      XmlAttributeName(4),  XmlAttributeName(5),  XmlAttributeName(6),  XmlAttributeName(7),
      XmlAttributeName(8),  XmlAttributeName(9),  XmlAttributeName(10), XmlAttributeName(11),
      XmlAttributeName(12), XmlAttributeName(13), XmlAttributeName(14), XmlAttributeName(15),
      XmlAttributeName(16), XmlAttributeName(17), XmlAttributeName(18), XmlAttributeName(19)};
  return names[id];
}

// The row element being written: every value element goes under it.
class RowWriter {
 public:
  // The row element is linked before it has any values, so a value that fails later leaves a
  // part-filled element under the parent. With a null parent, or when creating or linking fails,
  // m_row stays null; the value methods use it unchecked, so callers must test Ok() first.
  RowWriter(IXmlElement* parent, int32_t tag) {
    if (!parent) return;
    m_row = parent->CreateElement(XmlTagName(tag));
    if (m_row && !parent->LinkEndChild(m_row)) m_row = nullptr;
  }
  IXmlElement* Element() const { return m_row; }
  bool Ok() const { return m_row != nullptr; }

  bool Text(int32_t field, const std::string& value, const std::string& meaning = std::string()) {
    return Value(XmlTag::String, field, value, meaning);
  }
  // An unset value writes no element and still counts as success, which lets callers chain fields
  // with && and stop only at a real failure.
  bool Text(int32_t field, const WStringDataType& value) {
    return value.IsUnset() || Text(field, value.GetEncodedValue(TextEncoding::Utf8));
  }
  bool Text(int32_t field, const StringDataType& value) {
    return value.IsUnset() || Text(field, value.GetValue());
  }
  // The meaning is an explanation for people: ValueElement::Code takes only the value attribute,
  // so leaving the meaning out loses nothing on reading.
  template <class E>
  bool Code(int32_t field, const CodedStringDataType<E>& value, bool withMeaning) {
    if (value.IsUnset()) return true;
    return Text(field, value.ToString(), withMeaning ? ToDescriptionOf(value) : std::string());
  }
  bool Integer(int32_t field, const NumberDataType<int>& value,
               const std::string& meaning = std::string()) {
    return value.IsUnset() ||
           Value(XmlTag::Number, field, std::to_string(value.GetValue()), meaning);
  }
  // The C library's scientific form with eight decimals and an upper-case exponent mark,
  // whatever the locale.
  bool Real(int32_t field, double value, const std::string& meaning) {
    // The longest result, such as -1.23456789e+308, has 16 characters, so the buffer cannot run
    // out. For example, 70 becomes 7.00000000E+01.
    char text[64];
    const auto result =
        std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 8);
    // to_chars adds no terminating zero, so the end has to come from result.ptr.
    std::string written(text, result.ptr);
    for (char& c : written)
      if (c == 'e') c = 'E';
    return Value(XmlTag::Number, field, written, meaning);
  }
  // This overload leaves out an unset value; the one taking a plain double has no such test and
  // writes an element each time.
  bool Real(int32_t field, const NumberDataType<double>& value, const std::string& meaning) {
    return value.IsUnset() || Real(field, value.GetValue(), meaning);
  }
  bool Date(int32_t field, const DateTimeDataType& value) {
    if (value.IsUnset()) return true;
    const std::string text = value.Format(DateTimeKind::DateTime);
    IXmlElement* element = New(XmlTag::DateTime, field);
    if (!element) return false;
    // The three tables run in step: entry i gives the attribute, its first character and its
    // length in a text of four year digits followed by two each for month, day, hour, minute and
    // second. Month, for instance, is the two characters from position 4.
    static const int32_t kParts[] = {kYear, kMonth, kDay, kHour, kMinute, kSecond};
    static const int kStarts[] = {0, 4, 6, 8, 10, 12};
    static const int kLengths[] = {4, 2, 2, 2, 2, 2};
    // The size test is needed because substr throws when the start lies past the end. A text of
    // eight digits fills year, month and day; hour starts exactly at the end and comes out empty,
    // and minute and second fail the test and are empty too.
    for (int i = 0; i < 6; ++i)
      element->SetAttribute(Attr(kParts[i]), text.size() >= static_cast<std::size_t>(kStarts[i])
                                                 ? text.substr(kStarts[i], kLengths[i])
                                                 : std::string());
    return m_row->LinkEndChild(element);
  }
  // Only one of the three groups is stored. Group 1 wins when it is filled; group 2 is taken only
  // when both others are null, and group 0 in the remaining cases. ValueElement::Name puts the
  // text back into groups 0 and 1 alike.
  bool Name(int32_t field, const PersonNameDataType& value) {
    if (value.IsEmpty()) return true;
    int32_t group = 0;  // ideographic, else alphabetic, else phonetic
    if (!value.GetGroup(1).IsNull())
      group = 1;
    else if (value.GetGroup(0).IsNull() && !value.GetGroup(2).IsNull())
      group = 2;
    const PersonNameDataType::Group& components = value.GetGroup(group);
    IXmlElement* element = New(XmlTag::Name, field);
    if (!element) return false;
    static const std::pair<int32_t, PersonNameComponent::Enum> kComponents[] = {
        {kFamily, PersonNameComponent::FamilyName}, {kGiven, PersonNameComponent::GivenName},
        {kMiddle, PersonNameComponent::MiddleName}, {kPrefix, PersonNameComponent::NamePrefix},
        {kSuffix, PersonNameComponent::NameSuffix}};
    // All five attributes are written, an unset component as empty text, which the reader skips.
    for (const auto& component : kComponents) {
      const WStringDataType& text = components.Get(component.second);
      element->SetAttribute(Attr(component.first),
                            text.IsUnset() ? std::string() : text.GetEncodedValue(TextEncoding::Utf8));
    }
    return m_row->LinkEndChild(element);
  }
  // Teeth go into a list element of their own, without a key attribute, and the list is linked to
  // the row only after its last tooth. A row without teeth still gets an empty list.
  bool Teeth(const TeethDataType& teeth) {
    IXmlElement* list = m_row->CreateElement(XmlTagName(XmlTag::Teeth));
    if (!list) return false;
    for (const auto& entry : teeth.GetItems()) {
      const ToothNumber::Enum tooth = entry.second.GetValue();
      IXmlElement* element = list->CreateElement(XmlTagName(XmlTag::Tooth));
      if (!element) return false;
      // The same tooth is written as a code, in FDI and in universal numbering, and as a
      // description, so whoever reads the file can use the form they know.
      element->SetAttribute(Attr(kKey), ToothNumber::ToCode(tooth));
      element->SetAttribute(Attr(kIso), ToothNumber::ToFdiText(tooth));
      element->SetAttribute(Attr(kUs), ToothNumber::ToUniversalText(tooth));
      element->SetAttribute(Attr(kMeaning), ToothNumber::ToMeaning(tooth));
      if (!list->LinkEndChild(element)) return false;
    }
    return m_row->LinkEndChild(list);
  }

 private:
  // The type of the enumeration picks the ToDescriptionText overload below. A coded type without
  // one does not compile when passed to Code.
  template <class E>
  static std::string ToDescriptionOf(const CodedStringDataType<E>& value) {
    return ToDescriptionText(value.GetValue());
  }
  static std::string ToDescriptionText(Sex::Enum value) {
    // A value outside Male to Other gets a fixed text and never reaches Sex::ToDescription.
    return value >= Sex::Male && value <= Sex::Other ? Sex::ToDescription(value) : "Unknown";
  }
  static std::string ToDescriptionText(Modality::Enum value) { return Modality::ToDescription(value); }
  static std::string ToDescriptionText(SOPClass::Enum value) { return SOPClass::ToDescription(value); }
  static std::string ToDescriptionText(TransferSyntax::Enum value) {
    return TransferSyntax::ToDescription(value);
  }
  static std::string ToDescriptionText(PhotometricInterpretation::Enum value) {
    return PhotometricInterpretation::ToDescription(value);
  }

  // The element is created but not yet linked: the caller adds its attributes and then links it to
  // the row. Null means it could not be created.
  IXmlElement* New(int32_t tag, int32_t field) {
    IXmlElement* element = m_row->CreateElement(XmlTagName(tag));
    if (element) element->SetAttribute(Attr(kKey), XmlFieldName(field));
    return element;
  }
  bool Value(int32_t tag, int32_t field, const std::string& value, const std::string& meaning) {
    IXmlElement* element = New(tag, field);
    if (!element) return false;
    element->SetAttribute(Attr(kValue), value);
    // With no meaning the attribute is left out altogether, not written empty.
    if (!meaning.empty()) element->SetAttribute(Attr(kMeaning), meaning);
    return m_row->LinkEndChild(element);
  }

  // Points into the tree the parent belongs to; the writer does not delete it, so it must not be
  // used after that tree is gone.
  IXmlElement* m_row = nullptr;
};

// One value element being read.
struct ValueElement {
  // Not checked for null by the methods; ReadFields fills it only with children it has just found.
  IXmlElement* element;

  // Returns the text alone, without the answer of GetAttribute, so callers do not tell a missing
  // attribute from an empty one.
  std::string Get(int32_t attribute) const {
    std::string value;
    element->GetAttribute(Attr(attribute), value);
    return value;
  }
  void Text(WStringDataType& target) const { target.SetValue(Get(kValue)); }
  void Text(StringDataType& target) const { target.Assign(Get(kValue)); }
  template <class E>
  void Code(CodedStringDataType<E>& target) const {
    target.Reset();
    target.SetCode(Get(kValue));
  }
  // Leading blanks skipped, read up to the first character that is no part of the number.
  void Integer(NumberDataType<int>& target) const {
    target.Reset();
    // Text that does not begin with a number gives 0 and does not fail the read; "12.7" gives 12.
    target = static_cast<int>(std::strtol(Get(kValue).c_str(), nullptr, 10));
  }
  void Date(DateTimeDataType& target) const {
    target.Reset();
    const std::string name = element->GetName();
    // The element's own tag decides which parts count: a date element gives eight digits, a time
    // element six, and a date-time element all fourteen. With another tag the text stays empty.
    const int32_t tag = XmlTagFromName(name);
    std::string text;
    // The parts are joined as they stand, without padding, so each must already have its full
    // width, as RowWriter::Date writes it.
    if (tag == XmlTag::Date || tag == XmlTag::DateTime)
      text += Get(kYear) + Get(kMonth) + Get(kDay);
    if (tag == XmlTag::Time || tag == XmlTag::DateTime)
      text += Get(kHour) + Get(kMinute) + Get(kSecond);
    target.SetDateTimeText(text);
  }
  void Name(PersonNameDataType& target) const {
    target.Clear();
    static const std::pair<int32_t, PersonNameComponent::Enum> kComponents[] = {
        {kFamily, PersonNameComponent::FamilyName}, {kGiven, PersonNameComponent::GivenName},
        {kMiddle, PersonNameComponent::MiddleName}, {kPrefix, PersonNameComponent::NamePrefix},
        {kSuffix, PersonNameComponent::NameSuffix}};
    for (const auto& component : kComponents) {
      const std::string text = Get(component.first);
      if (text.empty()) continue;
      // Both groups get the same text. RowWriter::Name looks at group 1 first, so a name read here
      // is written out again unchanged, and code that looks only at group 0 finds it too.
      target.GetGroup(0)[component.second].SetValue(text);
      target.GetGroup(1)[component.second].SetValue(text);
    }
  }
};

// Walks the value elements of a row element: `read` receives the field id of each key that
// names a field of the row kind, and answers false to fail the read.
template <class Read>
bool ReadFields(IXmlElement* element, int32_t rowTag, Read read) {
  if (!element) return false;
  // Children come in document order, so when a key is repeated the later value replaces the
  // earlier one, unless the reader collects them as ReadPatientXml does.
  for (IXmlElement* child = element->IterateChildren(nullptr); child;
       child = element->IterateChildren(child)) {
    std::string key;
    child->GetAttribute(Attr(kKey), key);
    // The same key is looked up per row kind, which is why the row's tag goes along. read is
    // called whatever the lookup gives, so the default branch of each reader is what passes over
    // keys it does not handle.
    const int32_t field = XmlFieldFromName(rowTag, key);
    if (!read(field, ValueElement{child})) return false;
  }
  return true;
}

// Tells the nested image element from the value elements beside it; an instance element can hold
// both.
bool IsImageChild(IXmlElement* child) {
  return XmlTagFromName(child->GetName()) == XmlTag::Image;
}

}  // namespace

bool WritePatientXml(const PatientDataRow& row, IXmlElement* parent) {
  RowWriter w(parent, XmlTag::Patient);
  if (!w.Ok()) return false;
  bool ok = w.Name(kPatientName, row.patientName) && w.Text(kPatientId, row.patientID) &&
            w.Date(kBirthDate, row.patientBirthDate) && w.Code(kSex, row.patientSex, true);
  // Each further id becomes a value element with the same key, and its index is not stored: ids
  // kept under 2 and 5 come back under 0 and 1. Once ok is false the loop runs on without writing.
  for (const auto& entry : row.otherPatientIDs.GetItems())
    ok = ok && w.Text(kOtherId, entry.second);
  return ok;
}

// The && chain fixes the order of the elements and stops at the first failure. Ok() must stay in
// front, as the other calls need the row element.
bool WriteStudyXml(const StudyDataRow& row, IXmlElement* parent) {
  RowWriter w(parent, XmlTag::Study);
  return w.Ok() && w.Text(kStudyUid, row.studyInstanceUID) && w.Date(kStudyDate, row.studyDate) &&
         w.Text(kStudyId, row.studyID) && w.Text(kAccessionNumber, row.accessionNumber) &&
         w.Text(kStudyDescription, row.studyDescription) &&
         w.Name(kPhysician, row.referringPhysicianName);
}

bool WriteSeriesXml(const SeriesDataRow& row, IXmlElement* parent) {
  RowWriter w(parent, XmlTag::Series);
  return w.Ok() && w.Code(kModality, row.modality, true) && w.Text(kSeriesUid, row.seriesInstanceUID) &&
         w.Integer(kSeriesNumber, row.seriesNumber) && w.Date(kSeriesDate, row.seriesDate) &&
         w.Text(kSeriesDescription, row.seriesDescription);
}

bool WriteEquipmentXml(const EquipmentDataRow& row, IXmlElement* parent) {
  RowWriter w(parent, XmlTag::Equipment);
  // The overload of Text follows from each member's type; missing details of the equipment simply
  // give no element.
  return w.Ok() && w.Text(kManufacturer, row.manufacturer) &&
         w.Text(kInstitutionName, row.institutionName) &&
         w.Text(kInstitutionAddress, row.institutionAddress) &&
         w.Text(kStationName, row.stationName) &&
         w.Text(kDepartmentName, row.institutionalDepartmentName) &&
         w.Text(kModelName, row.manufacturerModelName) &&
         w.Text(kDeviceSerialNumber, row.deviceSerialNumber);
}

bool WriteInstanceXml(const InstanceDataRow& row, IXmlElement* parent) {
  RowWriter w(parent, XmlTag::Instance);
  if (!w.Ok() || !w.Text(kInstanceUid, row.sopInstanceUID) || !w.Code(kClass, row.sopClass, true) ||
      !w.Code(kTransferSyntax, row.fileMetaInformation.transferSyntax, true) ||
      !w.Date(kInstanceDate, row.instanceCreationDate) ||
      !w.Integer(kInstanceNumber, row.instanceNumber))
    return false;
  // The image part goes inside the instance element, not next to it, and ReadInstanceXml looks for
  // it there. The family test also makes the cast below valid.
  if (!row.IsOfFamily(DataRowFamily::Image)) return true;
  return WriteImageXml(static_cast<const ImageDataRow&>(row), w.Element());
}

// First come the values shared by all images, then those that depend on the row kind. The parent
// is the instance element that WriteInstanceXml has just filled.
bool WriteImageXml(const ImageDataRow& row, IXmlElement* parent) {
  RowWriter w(parent, XmlTag::Image);
  const ImagePixelDataType& pixel = row.imagePixel;
  if (!w.Ok() || !w.Text(kComments, row.imageComments) || !w.Integer(kColumns, pixel.columns) ||
      !w.Integer(kRows, pixel.rows) || !w.Integer(kBitsStored, pixel.bitsStored) ||
      !w.Integer(kBitsAllocated, pixel.bitsAllocated) ||
      !w.Integer(kSamplesPerPixel, pixel.samplesPerPixel) ||
      !w.Code(kPhotometric, pixel.photometricInterpretation, true) ||
      !w.Integer(kNumberOfFrames, row.numberOfFrames))
    return false;
  // The parts are joined with a backslash, the DICOM separator for multiple values, and
  // ReadImageXml passes the joined text on as one code.
  if (!row.patientOrientation.IsNull() &&
      !w.Text(kPatientOrientation, row.patientOrientation.ToString("\\")))
    return false;
  // The acquisition date is preferred, with the content date as substitute; when both are unset,
  // Date writes nothing.
  if (!w.Date(kImageDate, row.acquisitionDate.IsUnset() ? row.contentDate : row.acquisitionDate))
    return false;

  static const std::string kKvpMeaning = "Peak kilo voltage output of the x-ray generator used";
  static const std::string kCurrentMeaning = "X-Ray Tube Current in microamperes (uA)";
  static const std::string kTimeMeaning = "Time of X-Ray exposure in milliseconds (ms)";
  static const std::string kRelativeMeaning =
      "Indication of the applied dose, in manufacturer specific units";
  static const std::string kDoseMeaning =
      "X-Ray dose in decigray times square centimeters (dGy*cm*cm)";
  // The kind, not only the family, decides which class the row is cast to below, so a new kind
  // needs its own case before its members can be used.
  const int32_t kind = row.GetRowKind();
  switch (kind) {
    case DataRowKind::CtImage: {
      const auto& ct = static_cast<const CtImageDataRow&>(row);
      // exposureTime is handed over as a plain number, so its element is written in every case,
      // unlike the others here, which are left out when unset.
      return w.Teeth(ct.teeth) && w.Real(kKvp, ct.kvp, kKvpMeaning) &&
             w.Real(kTubeCurrent, ct.xRayTubeCurrentInuA, kCurrentMeaning) &&
             w.Real(kExposureTime, ct.exposureTime.GetValue(), kTimeMeaning) &&
             w.Real(kAreaDoseProduct, ct.imageAreaDoseProduct, kDoseMeaning);
    }
    case DataRowKind::CrImage: {
      const auto& cr = static_cast<const CrImageDataRow&>(row);
      return w.Teeth(cr.teeth) && w.Real(kKvp, cr.kvp, kKvpMeaning) &&
             w.Real(kTubeCurrent, cr.xRayTubeCurrentInuA, kCurrentMeaning) &&
             w.Real(kExposureTime, cr.exposureTime.GetValue(), kTimeMeaning);
    }
    case DataRowKind::DxImage:
    case DataRowKind::IoImage: {
      const auto& dx = static_cast<const DxImageDataRow&>(row);
      // Both kinds share the code below through DxImageDataRow. Only an IoImage has teeth, written
      // ahead of the exposure values, and only a DxImage has the relative exposure.
      if (kind == DataRowKind::IoImage &&
          !w.Teeth(static_cast<const IoImageDataRow&>(row).teeth))
        return false;
      if (!w.Real(kKvp, dx.kvp, kKvpMeaning) ||
          !w.Real(kTubeCurrent, dx.xRayTubeCurrentInuA, kCurrentMeaning) ||
          !w.Real(kExposureTime, dx.exposureTimeInMs, kTimeMeaning))
        return false;
      if (kind == DataRowKind::DxImage &&
          !w.Integer(kRelativeExposure, dx.relativeXRayExposure, kRelativeMeaning))
        return false;
      return w.Real(kAreaDoseProduct, dx.imageAreaDoseProduct, kDoseMeaning);
    }
    case DataRowKind::VlImage:
      return w.Teeth(static_cast<const VlImageDataRow&>(row).teeth);
    default:
      // Other image kinds have nothing to add to the shared values, which is no failure.
      return true;
  }
}

// Null or a family without a case gives false. The casts rely on GetRowFamily matching the row's
// real class.
bool WriteRowXml(DataRow* row, IXmlElement* parent) {
  if (!row) return false;
  switch (row->GetRowFamily()) {
    case DataRowFamily::Patient:
      return WritePatientXml(static_cast<const PatientDataRow&>(*row), parent);
    case DataRowFamily::Study:
      return WriteStudyXml(static_cast<const StudyDataRow&>(*row), parent);
    case DataRowFamily::Series:
      return WriteSeriesXml(static_cast<const SeriesDataRow&>(*row), parent);
    case DataRowFamily::Equipment:
      return WriteEquipmentXml(static_cast<const EquipmentDataRow&>(*row), parent);
    case DataRowFamily::Instance:
    // An image row is written as an instance, and WriteInstanceXml adds the image part itself.
    // Calling WriteImageXml from here would lose the instance values.
    case DataRowFamily::Image:
      return WriteInstanceXml(static_cast<const InstanceDataRow&>(*row), parent);
    case DataRowFamily::Destination:
      return WriteDestinationXml(row, parent);
    case DataRowFamily::Transfer:
      return WriteTransferXml(static_cast<const TransferDataRow&>(*row), parent);
    default:
      return false;
  }
}

bool ReadPatientXml(IXmlElement* element, PatientDataRow& row) {
  // Tested before Dispose, so a null element leaves the row as it was. The other row readers do
  // the same.
  if (!element) return false;
  row.Dispose(true);
  // Lives outside the lambda and is captured by reference, so it counts across calls and gives the
  // further ids the indexes 0, 1, 2 in document order.
  unsigned int otherIds = 0;
  return ReadFields(element, XmlTag::Patient, [&](int32_t field, const ValueElement& v) {
    switch (field) {
      case kPatientName: v.Name(row.patientName); break;
      case kPatientId: v.Text(row.patientID); break;
      case kBirthDate: v.Date(row.patientBirthDate); break;
      case kSex: v.Code(row.patientSex); break;
      case kOtherId: v.Text(row.otherPatientIDs[otherIds++]); break;
      default: break;
    }
    return true;
  });
}

// Keys without a case are skipped and not treated as errors, so an element with additional values
// can still be read.
bool ReadStudyXml(IXmlElement* element, StudyDataRow& row) {
  if (!element) return false;
  row.Dispose(true);
  return ReadFields(element, XmlTag::Study, [&](int32_t field, const ValueElement& v) {
    switch (field) {
      case kStudyUid: v.Text(row.studyInstanceUID); break;
      case kStudyDate: v.Date(row.studyDate); break;
      case kStudyId: v.Text(row.studyID); break;
      case kAccessionNumber: v.Text(row.accessionNumber); break;
      case kStudyDescription: v.Text(row.studyDescription); break;
      case kPhysician: v.Name(row.referringPhysicianName); break;
      default: break;
    }
    return true;
  });
}

bool ReadSeriesXml(IXmlElement* element, SeriesDataRow& row) {
  if (!element) return false;
  // Has to come before the walk: a field with no element is not touched by it, and would otherwise
  // keep what the row held earlier.
  row.Dispose(true);
  return ReadFields(element, XmlTag::Series, [&](int32_t field, const ValueElement& v) {
    switch (field) {
      case kModality: v.Code(row.modality); break;
      case kSeriesUid: v.Text(row.seriesInstanceUID); break;
      case kSeriesNumber: v.Integer(row.seriesNumber); break;
      case kSeriesDate: v.Date(row.seriesDate); break;
      case kSeriesDescription: v.Text(row.seriesDescription); break;
      default: break;
    }
    return true;
  });
}

// The read fails only for a null element; details that are missing from it are not reported.
bool ReadEquipmentXml(IXmlElement* element, EquipmentDataRow& row) {
  if (!element) return false;
  row.Dispose(true);
  return ReadFields(element, XmlTag::Equipment, [&](int32_t field, const ValueElement& v) {
    switch (field) {
      case kManufacturer: v.Text(row.manufacturer); break;
      case kInstitutionName: v.Text(row.institutionName); break;
      case kInstitutionAddress: v.Text(row.institutionAddress); break;
      case kStationName: v.Text(row.stationName); break;
      case kDepartmentName: v.Text(row.institutionalDepartmentName); break;
      case kModelName: v.Text(row.manufacturerModelName); break;
      case kDeviceSerialNumber: v.Text(row.deviceSerialNumber); break;
      default: break;
    }
    return true;
  });
}

// Works in two passes over the same children: the first reads nested image elements, the second
// the instance's own values. The transfer status is an attribute of the instance element itself,
// as WriteInstanceReference writes it, so it is fetched separately.
bool ReadInstanceXml(IXmlElement* element, InstanceDataRow& row) {
  if (!element) return false;
  row.Dispose(true);
  std::string status;
  if (element->GetAttribute(Attr(kStatus), status)) row.transferStatus.SetCode(status);
  const bool isImage = row.IsOfFamily(DataRowFamily::Image);
  for (IXmlElement* child = element->IterateChildren(nullptr); child;
       child = element->IterateChildren(child)) {
    if (!IsImageChild(child)) continue;
    // An image element inside an instance whose row is not an image fails the read, as the row has
    // no members to hold it and the cast would be invalid.
    if (!isImage || !ReadImageXml(child, static_cast<ImageDataRow&>(row))) return false;
  }
  return ReadFields(element, XmlTag::Instance, [&](int32_t field, const ValueElement& v) {
    switch (field) {
      case kClass: v.Code(row.sopClass); break;
      // The full form of an instance uses the first key and the short form in a transfer request
      // the second; both lead to the same member.
      case kTransferSyntax:
      case kSyntax: v.Code(row.fileMetaInformation.transferSyntax); break;
      case kInstanceUid: v.Text(row.sopInstanceUID); break;
      case kInstanceDate: v.Date(row.instanceCreationDate); break;
      case kInstanceNumber: v.Integer(row.instanceNumber); break;
      case kFile: v.Text(row.filePath); break;
      default: break;
    }
    return true;
  });
}

// Does not call Dispose, unlike the other readers: the row is the one ReadInstanceXml has already
// cleared and given its transfer status. Values without an element therefore stay as they are,
// which matters when this is called on its own.
bool ReadImageXml(IXmlElement* element, ImageDataRow& row) {
  if (!element) return false;
  ImagePixelDataType& pixel = row.imagePixel;
  return ReadFields(element, XmlTag::Image, [&](int32_t field, const ValueElement& v) {
    switch (field) {
      case kComments: v.Text(row.imageComments); break;
      case kNumberOfFrames: v.Integer(row.numberOfFrames); break;
      case kSamplesPerPixel: v.Integer(pixel.samplesPerPixel); break;
      case kPhotometric: v.Code(pixel.photometricInterpretation); break;
      case kRows: v.Integer(pixel.rows); break;
      case kColumns: v.Integer(pixel.columns); break;
      case kBitsStored: v.Integer(pixel.bitsStored); break;
      case kBitsAllocated: v.Integer(pixel.bitsAllocated); break;
      case kPatientOrientation:
        row.patientOrientation.Reset();
        row.patientOrientation.SetCode(v.Get(kValue));
        break;
      // The exposure values and the image date that WriteImageXml adds have no case here and are
      // passed over.
      default: break;
    }
    return true;
  });
}

// The counterpart of WriteRowXml, with the same families. The row must already exist and be of the
// right kind; its family, not the element's name, chooses the reader.
bool ReadRowXml(IXmlElement* element, DataRow* row) {
  if (!row) return false;
  switch (row->GetRowFamily()) {
    case DataRowFamily::Patient: return ReadPatientXml(element, static_cast<PatientDataRow&>(*row));
    case DataRowFamily::Study: return ReadStudyXml(element, static_cast<StudyDataRow&>(*row));
    case DataRowFamily::Series: return ReadSeriesXml(element, static_cast<SeriesDataRow&>(*row));
    case DataRowFamily::Equipment:
      return ReadEquipmentXml(element, static_cast<EquipmentDataRow&>(*row));
    case DataRowFamily::Instance:
    case DataRowFamily::Image:
      return ReadInstanceXml(element, static_cast<InstanceDataRow&>(*row));
    case DataRowFamily::Destination:
      return ReadDestinationXml(element, row);
    case DataRowFamily::Transfer:
      return ReadTransferXml(element, static_cast<TransferDataRow&>(*row));
    default:
      return false;
  }
}

// Finds the class of an instance without needing a row, for callers that have to know it before
// they create one. The first class value in document order decides, and Unknown stands for a null
// element or one without a class.
SOPClass::Enum GetInstanceXmlSopClass(IXmlElement* element) {
  if (!element) return SOPClass::Unknown;
  for (IXmlElement* child = element->IterateChildren(nullptr); child;
       child = element->IterateChildren(child)) {
    // The image element is a container and not a value of the instance, so its attributes are not
    // looked at.
    if (IsImageChild(child)) continue;
    std::string key;
    child->GetAttribute(Attr(kKey), key);
    if (XmlFieldFromName(XmlTag::Instance, key) != kClass) continue;
    std::string value;
    child->GetAttribute(Attr(kValue), value);
    return SOPClass::FromCode(value);
  }
  return SOPClass::Unknown;
}

bool WriteTransferXml(const TransferDataRow& row, IXmlElement* parent) {
  RowWriter w(parent, XmlTag::Transfer);
  return w.Ok() && w.Text(kGuid, row.identifier) && w.Text(kUserId, row.userID) &&
         w.Text(kHostName, row.hostName) && w.Text(kTransferDescription, row.description) &&
         w.Date(kSubmissionDate, row.submissionDate) &&
         (row.status.IsUnset() || w.Text(kTransferStatus, row.status.ToString())) &&
         (row.code.IsUnset() || w.Text(kResultCode, std::to_string(row.code.GetValue()))) &&
         w.Text(kMessage, row.message) && w.Date(kLastAttemptDate, row.lastAttemptDate) &&
         w.Integer(kCount, row.count) && w.Integer(kSuccess, row.successCount) &&
         w.Integer(kWarning, row.warningCount) && w.Integer(kError, row.errorCount);
}

bool ReadTransferXml(IXmlElement* element, TransferDataRow& row) {
  if (!element) return false;
  row.Dispose(true);
  return ReadFields(element, XmlTag::Transfer, [&](int32_t field, const ValueElement& v) {
    switch (field) {
      case kGuid: v.Text(row.identifier); break;
      // The status is written without a meaning, as its plain code text, which is all that Code
      // needs.
      case kTransferStatus: v.Code(row.status); break;
      case kResultCode: v.Integer(row.code); break;
      case kMessage: v.Text(row.message); break;
      case kSubmissionDate: v.Date(row.submissionDate); break;
      case kLastAttemptDate: v.Date(row.lastAttemptDate); break;
      case kUserId: v.Text(row.userID); break;
      case kHostName: v.Text(row.hostName); break;
      case kTransferDescription: v.Text(row.description); break;
      case kCount: v.Integer(row.count); break;
      case kSuccess: v.Integer(row.successCount); break;
      case kWarning: v.Integer(row.warningCount); break;
      case kError: v.Integer(row.errorCount); break;
      default: break;
    }
    return true;
  });
}

namespace {

// The short form of an instance inside a transfer request.
bool WriteInstanceReference(const InstanceDataRow& row, IXmlElement* parent) {
  RowWriter w(parent, XmlTag::Instance);
  if (!w.Ok()) return false;
  // Stored as an attribute of the instance element and left out when unset; ReadInstanceXml takes
  // it from there.
  if (!row.transferStatus.IsUnset())
    w.Element()->SetAttribute(Attr(kStatus), row.transferStatus.ToString());
  // Holds just enough to identify the instance and find its file, with no meanings and no image
  // part.
  return w.Text(kInstanceUid, row.sopInstanceUID) && w.Code(kClass, row.sopClass, false) &&
         w.Code(kSyntax, row.fileMetaInformation.transferSyntax, false) &&
         w.Text(kFile, row.filePath);
}

// The list is linked while still empty, so the callers fill it in place. Null covers a missing
// parent as well as a failed create or link.
IXmlElement* AppendInstances(IXmlElement* parent) {
  if (!parent) return nullptr;
  IXmlElement* list = parent->CreateElement(XmlTagName(XmlTag::Instances));
  return list && parent->LinkEndChild(list) ? list : nullptr;
}

}  // namespace

// The list comes first, so a null instance gives false but leaves an empty list under the parent.
bool WriteInstanceReferencesXml(InstanceDataRow* instance, IXmlElement* parent) {
  IXmlElement* list = AppendInstances(parent);
  return list && instance && WriteInstanceReference(*instance, list);
}

// An empty collection gives an empty list and true; a caller that needs at least one instance must
// test for it. The pointers in the collection must not be null.
bool WriteInstanceReferencesXml(const DataCollection<InstanceDataRow*>& instances,
                                IXmlElement* parent) {
  IXmlElement* list = AppendInstances(parent);
  if (!list) return false;
  for (InstanceDataRow* instance : instances)
    if (!WriteInstanceReference(*instance, list)) return false;
  return true;
}

bool ReadInstancesXml(IXmlElement* element, CorePatientDataSet& dataSet,
                      DataCollection<InstanceDataRow*>& instances, bool firstOnly) {
  // Emptied even when the element turns out to be null, so the caller never sees rows from an
  // earlier read. After a failure it holds the instances read up to then.
  instances.Clear();
  if (!element) return false;
  const std::string instanceName = XmlTagName(XmlTag::Instance);
  for (IXmlElement* child = element->IterateChildren(nullptr); child;
       child = element->IterateChildren(child)) {
    // Elements with other names are ignored and do not count as the first one for firstOnly.
    if (child->GetName() != instanceName) continue;
    // The row is created with a fixed class value; the class stored in the XML is filled in
    // afterwards by ReadInstanceXml.
    InstanceDataRow* row = dataSet.NewInstanceRow(static_cast<SOPClass::Enum>(1));
    if (!row || !ReadInstanceXml(child, *row) || !instances.Add(row)) return false;
    // The remaining instances are not even parsed, so an error in one of them goes unnoticed in
    // this mode.
    if (firstOnly) break;
  }
  return true;
}

bool WriteTransferEntryXml(TransferDataRow* transfer, DestinationDataRow* destination,
                           IXmlElement* target, bool update) {
  if (!transfer || !target) return false;
  // An update exchanges only the transfer element and leaves patient, study, instances and
  // destination in the target alone; destination is not used. The new element is first written
  // under a temporary parent, so a failed write does not touch the target.
  if (update) {
    ZediduTiXmlElement dummy(std::string("dummy"));
    bool ok = WriteTransferXml(*transfer, &dummy);
    IXmlElement* written = ok ? dummy.FirstChild(XmlTagName(XmlTag::Transfer)) : nullptr;
    ok = written && target->ReplaceChild(XmlTagName(XmlTag::Transfer), written);
    // Must come after ReplaceChild, because written belongs to dummy. It runs on failure as well,
    // so the temporary tree does not outlive the call.
    dummy.DeleteElement();
    return ok;
  }
  // A transfer stands either for a whole series or for one instance. In the second case the series
  // is reached through the instance, so from here on both cases can share the same steps.
  const bool wholeSeries = IsSeriesTransferRow(transfer);
  InstanceDataRow* instance = wholeSeries ? nullptr : GetInstanceOfTransferRow(transfer);
  SeriesDataRow* series =
      wholeSeries ? GetSeriesOfTransferRow(transfer) : GetSeriesOfInstanceRow(instance);
  if (!series || (!wholeSeries && !instance)) return false;
  EquipmentDataRow* equipment = GetEquipmentOfSeriesRow(series);
  StudyDataRow* study = GetStudyOfSeriesRow(series);
  PatientDataRow* patient = study ? GetPatientOfStudyRow(study) : nullptr;
  // All related rows are looked up before the first one is written, so a broken chain leaves the
  // target empty of new elements.
  if (!equipment || !study || !patient) return false;
  if (!WriteRowXml(transfer, target) || !WriteRowXml(patient, target) ||
      !WriteRowXml(study, target) || !WriteRowXml(series, target) ||
      !WriteRowXml(equipment, target))
    return false;
  if (wholeSeries) {
    DataCollection<InstanceDataRow*> instances;
    // A series without instances is refused here, since the list writer itself would accept it. By
    // now the five row elements are already in the target, and a false does not remove them.
    if (!GetInstancesOfSeriesRow(series, instances) || instances.IsEmpty() ||
        !WriteInstanceReferencesXml(instances, target))
      return false;
  } else if (!WriteInstanceReferencesXml(instance, target)) {
    return false;
  }
  // A null destination is noticed only here, by WriteRowXml, after everything else has been
  // written.
  return WriteRowXml(destination, target);
}

// The caller supplies the transfer and destination rows; the others are created here from the data
// set. Children may come in any order, because each goes straight to its row and the rows are
// joined only at the end.
bool ReadTransferEntryXml(IXmlElement* entry, TransferDataSet& dataSet, TransferDataRow* transfer,
                          DestinationDataRow* destination, bool firstOnly) {
  if (!entry || !transfer || !destination) return false;
  const auto anyClass = static_cast<SOPClass::Enum>(1);
  SeriesDataRow* series = dataSet.NewSeriesRow(anyClass);
  EquipmentDataRow* equipment = dataSet.NewEquipmentRow(anyClass);
  StudyDataRow* study = dataSet.NewStudyRow();
  PatientDataRow* patient = dataSet.NewPatientRow();
  if (!series || !equipment || !study || !patient) return false;
  DataCollection<InstanceDataRow*> instances;
  for (IXmlElement* child = entry->IterateChildren(nullptr); child;
       child = entry->IterateChildren(child)) {
    bool ok = true;
    switch (XmlTagFromName(child->GetName())) {
      case XmlTag::Patient: ok = ReadRowXml(child, patient); break;
      case XmlTag::Study: ok = ReadRowXml(child, study); break;
      case XmlTag::Series: ok = ReadRowXml(child, series); break;
      case XmlTag::Equipment: ok = ReadRowXml(child, equipment); break;
      // Each list clears the collection first, so if an entry held several lists only the last
      // would count.
      case XmlTag::Instances: ok = ReadInstancesXml(child, dataSet, instances, firstOnly); break;
      case XmlTag::Transfer: ok = ReadRowXml(child, transfer); break;
      case XmlTag::DicomServer:
        // The destination row must have been created with the type the entry names. A mismatch
        // fails the whole read, and the test comes first so that the row is not changed by it.
        ok = destination->GetDestinationType() == DestinationType::DicomServer &&
             ReadRowXml(child, destination);
        break;
      case XmlTag::FileRepository:
        ok = destination->GetDestinationType() == DestinationType::FileRepository &&
             ReadRowXml(child, destination);
        break;
      // Elements with other tags are skipped.
      default: break;
    }
    if (!ok) return false;
  }
  // Links the rows into one request only after every child has been read. A row whose element was
  // missing is passed on as it was created, so whether the request is complete is left to this
  // call.
  return dataSet.AddTransferRequest(patient, study, series, equipment, instances, transfer,
                                    destination);
}

}  // namespace XmlCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
