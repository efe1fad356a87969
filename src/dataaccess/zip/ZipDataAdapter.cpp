/*
 * Turns a zip package of five small XML documents into a chain of patient, study, series,
 * equipment and instance rows, and back. Fill loads the zip file into m_package, reads each
 * document into a new row and hands the five rows to MergeRowChain. WriteRow climbs from an
 * instance to its parents through the data set that owns it, puts one document per row into
 * m_package and saves that map. Both directions share m_package, so entries loaded by Fill are
 * still there when WriteRow saves.
 */
#include "dataaccess/zip/ZipDataAdapter.h"

#include <tinyxml.h>

#include "common/XmlText.h"
#include "dataaccess/merge/RowChainMerge.h"
#include "dataaccess/xmlcodec/RowXml.h"
#include "dataaccess/xmlcodec/XmlNames.h"
#include "dataaccess/xmlcodec/ZediduTiXmlDocument.h"
#include "dataaccess/xmlcodec/ZediduTiXmlElement.h"
#include "datamodel/DataRow.h"
#include "datamodel/EquipmentRows.h"
#include "datamodel/InstanceRows.h"
#include "datamodel/PatientDataSet.h"
#include "datamodel/PatientRows.h"
#include "datamodel/SeriesRows.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {
namespace ZipModule {

namespace {

using XmlCodecModule::IXmlElement;
namespace Tag = XmlCodecModule::XmlTag;

// These entry names are part of the package format: Fill and WriteRow both go by them, and
// IsDocumentName has to list each one, or Fill would take a document for custom data.
const char kPatientXml[] = "patient.xml";
const char kStudyXml[] = "study.xml";
const char kSeriesXml[] = "series.xml";
const char kEquipmentXml[] = "equipment.xml";
const char kInstanceXml[] = "instance.xml";

bool IsDocumentName(const std::string& name) {
  for (const char* document : {kPatientXml, kStudyXml, kSeriesXml, kEquipmentXml, kInstanceXml})
    if (name == document) return true;
  return false;
}

// One package document with one row element under its root.
template <class Row>
bool StoreDocument(PackageMap& package, const char* name, const Row& row,
                   bool (*write)(const Row&, IXmlElement*)) {
  ZediduTiXmlDocument document(0);
  TiXmlElement* root = document.Root();
  if (!root) return false;
  ZediduTiXmlElement parent(root);
  // The row writer adds its element under the root. The entry is set only after it succeeds, so a
  // refused row leaves the earlier entry of that name in the map.
  if (!write(row, &parent)) return false;
  std::string text;
  document.ToString(text);
  return package.Set(name, text);
}

// The first child of the document's root whose name is of the wanted kind, given to `read`.
template <class Read>
bool ReadDocument(const PackageMap& package, const char* name, int32_t wantedTag, Read read) {
  std::string content;
  if (!package.Get(name, content)) return false;
  TiXmlDocument document;
  ParseXmlText(document, content);
  if (document.Error()) return false;
  TiXmlElement* root = document.FirstChildElement();
  if (!root) return false;
  ZediduTiXmlElement rootElement(root);
  // The root's own name is not checked. If no child matches, the document counts as unreadable,
  // just like a missing entry or malformed XML.
  for (IXmlElement* child = rootElement.IterateChildren(nullptr); child;
       child = rootElement.IterateChildren(child))
    if (XmlCodecModule::XmlTagFromName(child->GetName()) == wantedTag) return read(child);
  return false;
}

}  // namespace

ZipDataAdapter::ZipDataAdapter(const std::string& packagePath) : m_path(packagePath) {}
ZipDataAdapter::~ZipDataAdapter() = default;

DataAdapter* ZipDataAdapter::Make(const std::string& packagePath) {
  return new ZipDataAdapter(packagePath);
}

// Of the four options only optionA is used, by the merge at the end. The first document that is
// missing or unreadable ends the call with false before MergeRowChain is reached.
bool ZipDataAdapter::Fill(DataSet& dataSet, DataRowCollection& rows, const int32_t* optionA,
                          const int32_t*, const int32_t*, const int32_t*,
                          const int32_t* sopClass) {
  // Emptied before the first check, so a failed load does not leave the rows of an earlier call
  // behind.
  rows.Clear();
  auto* patients = dynamic_cast<CorePatientDataSet*>(&dataSet);
  if (!patients || !m_package.Load(m_path)) return false;

  SOPClass::Enum sop = sopClass && *sopClass != 0 ? static_cast<SOPClass::Enum>(*sopClass)
                                                  : SOPClass::Unknown;
  // The class is needed before the series, equipment and instance rows can be created, so
  // instance.xml is read here for the class alone and again below for the row. If this first
  // reading fails, sop stays Unknown and the failure shows at the instance row.
  if (sopClass == nullptr || *sopClass == 0)
    ReadDocument(m_package, kInstanceXml, Tag::Instance, [&sop](IXmlElement* element) {
      sop = XmlCodecModule::GetInstanceXmlSopClass(element);
      return true;
    });

  PatientDataRow* patient = patients->NewPatientRow();
  if (!patient || !ReadDocument(m_package, kPatientXml, Tag::Patient, [patient](IXmlElement* e) {
        return XmlCodecModule::ReadPatientXml(e, *patient);
      }))
    return false;
  StudyDataRow* study = patients->NewStudyRow();
  if (!study || !ReadDocument(m_package, kStudyXml, Tag::Study, [study](IXmlElement* e) {
        return XmlCodecModule::ReadStudyXml(e, *study);
      }))
    return false;
  SeriesDataRow* series = patients->NewSeriesRow(sop);
  if (!series || !ReadDocument(m_package, kSeriesXml, Tag::Series, [series](IXmlElement* e) {
        return XmlCodecModule::ReadSeriesXml(e, *series);
      }))
    return false;
  EquipmentDataRow* equipment = patients->NewEquipmentRow(sop);
  if (!equipment ||
      !ReadDocument(m_package, kEquipmentXml, Tag::Equipment, [equipment](IXmlElement* e) {
        return XmlCodecModule::ReadEquipmentXml(e, *equipment);
      }))
    return false;
  InstanceDataRow* instance = patients->NewInstanceRow(sop);
  if (!instance ||
      !ReadDocument(m_package, kInstanceXml, Tag::Instance, [instance](IXmlElement* e) {
        return XmlCodecModule::ReadInstanceXml(e, *instance);
      }))
    return false;

  // The other entries of a presentation state's package are its custom data.
  if (instance->GetRowKind() == DataRowKind::GrayscalePresentationState) {
    std::vector<std::string> names;
    m_package.GetNames(names);
    for (const std::string& name : names) {
      if (IsDocumentName(name)) continue;
      std::string content;
      m_package.Get(name, content);
      instance->customData[name].SetFromString(content);
    }
  }
  return MergeRowChain(*patients, rows, patient, study, series, equipment, instance, optionA);
}

bool ZipDataAdapter::WriteRow(DataRow* row, const std::string& target,
                              const TransferSyntax::Enum*, const std::vector<int32_t>*) {
  auto* instance = dynamic_cast<InstanceDataRow*>(row);
  CorePatientDataSet* owner = GetPatientDataSetOfRow(row);
  if (!instance || !owner) return false;
  // The order matters: equipment and study are looked up from the series, and the patient from the
  // study. An instance lacking one of these four parents is not written.
  SeriesDataRow* series = nullptr;
  EquipmentDataRow* equipment = nullptr;
  StudyDataRow* study = nullptr;
  PatientDataRow* patient = nullptr;
  if (!owner->GetSeriesOfInstance(instance, series) ||
      !owner->GetEquipmentOfSeries(series, equipment) || !owner->GetStudyOfSeries(series, study) ||
      !owner->GetPatientOfStudy(study, patient) || !series || !equipment || !study || !patient)
    return false;

  // Built in full before anything is saved: a writer that fails leaves the package untouched.
  if (!StoreDocument(m_package, kPatientXml, *patient, &XmlCodecModule::WritePatientXml) ||
      !StoreDocument(m_package, kStudyXml, *study, &XmlCodecModule::WriteStudyXml) ||
      !StoreDocument(m_package, kSeriesXml, *series, &XmlCodecModule::WriteSeriesXml) ||
      !StoreDocument(m_package, kEquipmentXml, *equipment, &XmlCodecModule::WriteEquipmentXml) ||
      !StoreDocument(m_package, kInstanceXml, *instance, &XmlCodecModule::WriteInstanceXml))
    return false;
  if (instance->GetRowKind() == DataRowKind::GrayscalePresentationState)
    for (const auto& entry : instance->customData.GetItems())
      m_package.Set(entry.first, entry.second.ToString());
  // m_path is not changed: after saving to another target, Fill still reads the path given to the
  // constructor.
  return m_package.Save(target);
}

}  // namespace ZipModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
