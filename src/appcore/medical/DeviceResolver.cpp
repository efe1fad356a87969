/*
 * Does two separate jobs: DCMResolver turns known spellings of a model name into one canonical
 * name, and ClassifyAcquisitionDevice turns an image row into an integer device code. The
 * classifier picks a helper by SOP class; the helpers read model, detector and series through
 * EquipmentOf and compare them with fixed tables. They use the model name as stored, without
 * passing it through the resolver. Each helper has a fallback code for equipment that is missing
 * or not listed.
 */
#include "appcore/medical/DeviceResolver.h"

#include <cstdlib>
#include <mutex>
#include <set>

#include "datamodel/DataRow.h"
#include "datamodel/EquipmentRows.h"
#include "datamodel/InstanceRows.h"
#include "datamodel/Modality.h"
#include "datamodel/ModalityImageRows.h"
#include "datamodel/PatientDataSet.h"
#include "datamodel/SeriesRows.h"

using namespace ZenaraDental::DataModule;

namespace VoruzoCore {

namespace {
struct ModelAlias {
  const char* found;
  const char* canonical;
};
// Matching is exact, including case, so each spelling needs its own entry.
constexpr ModelAlias kModelAliases[] = {
    {"V2600", "V2600"}, {"ZediduVex+", "V2600"}, {"ZediduVEX+", "V2600"},
    {"V2800", "V2800"}, {"ZediduOrb", "V2800"},  {"Yoshida Darodor 19", "Darodor 19"},
};

// Covers creation and deletion of the instance, not its use: a pointer from GetInstance must not
// be used after ReleaseInstance.
std::mutex g_resolverMutex;
DCMResolver* g_resolver = nullptr;
}  // namespace

DCMResolver::DCMResolver() {
  for (const ModelAlias& alias : kModelAliases) m_models.emplace(alias.found, alias.canonical);
}
DCMResolver::~DCMResolver() = default;

DCMResolver* DCMResolver::GetInstance() {
  std::lock_guard<std::mutex> lock(g_resolverMutex);
  if (!g_resolver) g_resolver = new DCMResolver();
  return g_resolver;
}

void DCMResolver::ReleaseInstance() {
  std::lock_guard<std::mutex> lock(g_resolverMutex);
  delete g_resolver;
  g_resolver = nullptr;
}

// A name without an entry comes back unchanged: "ZediduOrb" gives "V2800", while "OP100" stays
// "OP100".
std::string DCMResolver::Resolve(const std::string& modelName) const {
  const auto found = m_models.find(modelName);
  return found == m_models.end() ? modelName : found->second;
}

}  // namespace VoruzoCore

// ---------------------------------------------------------------------------------------------

namespace {

// The device tables: deployment data, built once (before any second thread asks, since the
// first classification of each kind may come from two loading threads: a function-local static
// is built under the compiler's guard).
struct DeviceTables {
  std::set<std::string> ctModels{"V2600", "V2800", "ZediduVex+", "ZediduOrb"};
  std::map<std::string, int> panoDetectors{{"ZD-PanoSensor", 7}, {"ZD-PanoSensor II", 7}};
  std::set<std::string> ownPano{"ZediduPan", "ZediduPan+", "V1200"};
  std::set<std::string> otherPano{
      "OP100",      "OP200",     "OP300",   "Orthophos", "Orthophos XG", "Planmeca ProMax",
      "ProOne",     "PaX-i",     "PaX-Uni", "CS 8100",   "CS 9000",      "CS 8000",
      "Hyperion",   "X-Mind",    "Vantage", "Cranex",    "Veraviewepocs", "Rotograph",
      "Kodak 8000", "Picasso",   "Pan eXam"};
  std::set<std::string> ownCeph{"ZediduCeph", "ZediduCeph+", "V1300", "V1400"};
  std::set<std::string> oldCeph{"ZediduCephL", "ZediduCephL+", "V1000", "V1100"};
  std::map<std::string, int> lenses{{"ZD-Lens-S", 2}, {"ZD-Lens-L", 3}};
  std::map<int, int> processingCodes{{0, 2}, {1, 2}, {2, 2}, {3, 3}};
  // The F names share the value of their base model: "ZS-5" and "ZS-5F" both give 14.
  std::map<std::string, int> sensors{
      {"ZS-1", 10}, {"ZS-2", 11}, {"ZS-3", 12}, {"ZS-4", 13}, {"ZS-5", 14},
      {"ZS-6", 15}, {"ZS-7", 16}, {"ZS-8", 17}, {"ZS-9", 22}, {"ZS-10", 23},
      {"ZS-5F", 14}, {"ZS-6F", 15}, {"ZS-7F", 16}};
  // Keyed by the value from sensors, not by model name. Values without an entry here have no
  // second form.
  std::map<int, int> flash{{14, 18}, {15, 19}, {16, 20}, {17, 21}};
  std::set<std::string> cameras{"ZC-1", "ZC-2", "ZC-3", "ZC-HD"};
  std::map<std::string, int> plates{{"IO", 31}, {"PANO", 32}, {"CEPH", 33}};
};

const DeviceTables& Tables() {
  static const DeviceTables tables;
  return tables;
}

// Unset and empty both come back as an empty string, so callers that must tell them apart check
// IsUnset themselves.
std::string Text(const WStringDataType& value) {
  return value.IsUnset() ? std::string() : value.GetEncodedValue(ZenaraDental::TextEncoding::Utf8);
}

// The flags tell a missing value from an empty one. The series pointer is borrowed from the data
// set.
struct Equipment {
  bool hasModel = false;
  std::string model;
  bool hasDetector = false;
  std::string detector;
  SeriesDataRow* series = nullptr;
};

// Follows image, series, equipment and stops at the first missing link, leaving the remaining
// fields at their defaults. The series can be set even when no equipment is found. A detector is
// filled in only for DX equipment.
Equipment EquipmentOf(const ImageDataRow* image) {
  Equipment out;
  auto* owner = GetPatientDataSetOfRow(image);
  auto* instance = const_cast<ImageDataRow*>(image);
  EquipmentDataRow* equipment = nullptr;
  if (owner && owner->GetSeriesOfInstance(instance, out.series) && out.series)
    owner->GetEquipmentOfSeries(out.series, equipment);
  if (equipment) {
    out.hasModel = !equipment->manufacturerModelName.IsUnset();
    out.model = Text(equipment->manufacturerModelName);
    if (auto* dx = dynamic_cast<DxEquipmentDataRow*>(equipment)) {
      out.hasDetector = !dx->detectorManufacturerModelName.IsUnset();
      out.detector = Text(dx->detectorManufacturerModelName);
    }
  }
  return out;
}

bool IsPanoramicSeries(const SeriesDataRow* series) {
  return series && !series->modality.IsUnset() &&
         static_cast<int>(series->modality.GetValue()) == 27;  // PX
}

std::string ProcessingCode(const ImageDataRow* image, bool& present) {
  present = false;
  if (auto* dx = dynamic_cast<const DxImageDataRow*>(image)) {
    present = !dx->acquisitionDeviceProcessingCode.IsUnset();
    return Text(dx->acquisitionDeviceProcessingCode);
  }
  return std::string();
}

// The caller passes the code for a listed model; a missing or unlisted model gives 35.
int ClassifyCt(const ImageDataRow* image, int known) {
  const Equipment e = EquipmentOf(image);
  return e.hasModel && Tables().ctModels.count(e.model) ? known : 35;
}

// The order of the tests decides the result. A listed detector wins first, so "ZD-PanoSensor"
// gives 7 even for SOP class 46; any other image of that class gives 8 whatever its model.
int ClassifyDx(const ImageDataRow* image, int sop) {
  const DeviceTables& t = Tables();
  const Equipment e = EquipmentOf(image);
  if (e.hasDetector) {
    const auto found = t.panoDetectors.find(e.detector);
    if (found != t.panoDetectors.end()) return found->second;
  }
  if (sop == 46) return 8;
  if (!e.hasModel) return SelectPanoOrCeph(image, 1, 5, 2);
  if (IsPanoramicSeries(e.series)) {
    if (t.ownPano.count(e.model)) return 6;
    if (t.otherPano.count(e.model)) return 5;
    // A ceph model in a panoramic series ends here too, because the ceph tables are consulted only
    // for other series.
    return SelectPanoOrCeph(image, 1, 5, 2);
  }
  if (t.ownCeph.count(e.model)) return 4;
  if (t.oldCeph.count(e.model)) {
    // For these models the detector decides first: "ZD-Lens-L" gives 3. Only without a listed one
    // does the processing code count.
    if (e.hasDetector) {
      const auto lens = t.lenses.find(e.detector);
      if (lens != t.lenses.end()) return lens->second;
    }
    bool present = false;
    const std::string code = ProcessingCode(image, present);
    if (!present) return 2;
    // atoi gives 0 for text without a leading number, which maps to 2. "3" gives 3, and an
    // unmapped "7" falls back to 2.
    const auto mapped = t.processingCodes.find(std::atoi(code.c_str()));
    return mapped == t.processingCodes.end() ? 2 : mapped->second;
  }
  return SelectPanoOrCeph(image, 1, 5, 2);
}

int ClassifyIo(const ImageDataRow* image, int sop) {
  if (sop == 50) return 24;
  const Equipment e = EquipmentOf(image);
  if (!e.hasModel) return 9;
  const auto found = Tables().sensors.find(e.model);
  if (found == Tables().sensors.end()) return 9;
  int value = found->second;
  bool present = false;
  // The call has to stand left of present, because it sets it. "ZS-6F" with code "2" goes from 15
  // to 19; "ZS-1" stays at 10, having no flash entry.
  if (ProcessingCode(image, present) == "2" && present) {
    const auto flashed = Tables().flash.find(value);
    if (flashed != Tables().flash.end()) value = flashed->second;
  }
  return value;
}

// The private creator is tested first, so a listed camera model in a foreign file still gives 27.
int ClassifyVl(const ImageDataRow* image) {
  if (!IsZediduFile(image)) return 27;
  const Equipment e = EquipmentOf(image);
  return e.hasModel && Tables().cameras.count(e.model) ? 26 : 25;
}

int ClassifyCr(const ImageDataRow* image) {
  const Equipment e = EquipmentOf(image);
  // The plate type is stored on the series, not the equipment. A null series makes the cast null
  // and leads to 34.
  if (auto* cr = dynamic_cast<const CrSeriesDataRow*>(e.series)) {
    if (!cr->plateType.IsUnset()) {
      const auto found = Tables().plates.find(Text(cr->plateType));
      if (found != Tables().plates.end()) return found->second;
    }
  }
  return 34;
}

}  // namespace

bool IsZediduFile(const ImageDataRow* image) {
  return image && !image->privateCreator.IsUnset() && Text(image->privateCreator) == "ZEDIDU";
}

// Returns the default for a foreign file. Otherwise the series decides: with (1, 5, 2), a
// panoramic one gives 5 and another, or none, gives 2.
int SelectPanoOrCeph(const ImageDataRow* image, int defaultValue, int pano, int ceph) {
  if (!IsZediduFile(image)) return defaultValue;
  return IsPanoramicSeries(EquipmentOf(image).series) ? pano : ceph;
}

// Returns 0 for a null image, an unset SOP class or a class not listed below.
int ClassifyAcquisitionDevice(const ImageDataRow* image) {
  if (!image || image->sopClass.IsUnset()) return 0;
  const int sop = static_cast<int>(image->sopClass.GetValue());
  switch (sop) {
    case 46:
    case 47: return ClassifyDx(image, sop);
    case 50:
    case 51: return ClassifyIo(image, sop);
    case 98:
    case 103: return ClassifyVl(image);
    case 62: return 28;
    case 45: return ClassifyCr(image);
    // Both CT cases share one model list and the fallback 35; they differ only in the code for a
    // listed model, 36 or 39.
    case 52:
    case 53: return ClassifyCt(image, 36);
    case 87: return ClassifyCt(image, 39);
    default: return 0;
  }
}
