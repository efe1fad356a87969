#include "appcore/bridge/BridgeConversions.h"

#include "appcore/params/ValueParams.h"
#include "appcore/params/VoruzoParam3DAdjustment.h"
#include "appcore/params/VoruzoParamImplant.h"
#include "datamodel/UIDGenerator.h"
#include "presets/Containers.h"
#include "presets/VoruzoRenderingManager.h"
#include "visu/objects/ObjectContainers.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <utility>

namespace ZenaraDental {

namespace {

struct CodePair {
  int from;
  int to;
};

constexpr CodePair kPipelineViewKinds[] = {
    {1, 1},    {3, 16},   {4, 8},     {5, 4},     {6, 128},   {7, 256},
    {8, 512},  {9, 32},   {10, 64},   {11, 1024}, {12, 2048}, {13, 4096},
};
constexpr CodePair kMeasureTypes[] = {{5, 0}, {3, 1}, {2, 2}, {11, 3}, {14, 4}};
constexpr int kObjectKinds[] = {256, 257, 258, 259, 260, 512, 513, 514,
                                515, 516, 1024, 2048, 2049, 4096, 8192};

template <size_t N>
int Lookup(const CodePair (&table)[N], int code, int otherwise) {
  for (const CodePair& pair : table)
    if (pair.from == code) return pair.to;
  return otherwise;
}

uint8_t ToByte(double component) {
  const double scaled = component * 255.0;
  if (!(scaled > 0.0)) return 0;
  return scaled >= 255.0 ? 255 : static_cast<uint8_t>(scaled);
}

// Hue in degrees, saturation and value in percent.
wxColour HsvToColour(double h, double s, double v) {
  s = std::clamp(s / 100.0, 0.0, 1.0);
  v = std::clamp(v / 100.0, 0.0, 1.0);
  h = std::fmod(std::fmod(h, 360.0) + 360.0, 360.0) / 60.0;
  const int sector = static_cast<int>(h) % 6;
  const double f = h - std::floor(h);
  const double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  double r = v, g = t, b = p;
  switch (sector) {
    case 1: r = q; g = v; b = p; break;
    case 2: r = p; g = v; b = t; break;
    case 3: r = p; g = q; b = v; break;
    case 4: r = t; g = p; b = v; break;
    case 5: r = v; g = p; b = q; break;
    default: break;
  }
  auto byte = [](double x) { return static_cast<unsigned char>(std::lround(x * 255.0)); };
  return wxColour(byte(r), byte(g), byte(b), 255);
}

void ColourToHsv(const wxColour& colour, double& h, double& s, double& v) {
  const double r = colour.Red() / 255.0, g = colour.Green() / 255.0, b = colour.Blue() / 255.0;
  const double maximum = std::max({r, g, b}), minimum = std::min({r, g, b});
  const double delta = maximum - minimum;
  v = maximum * 100.0;
  s = maximum > 0.0 ? delta / maximum * 100.0 : 0.0;
  if (delta <= 0.0) {
    h = 0.0;
  } else if (maximum == r) {
    h = 60.0 * std::fmod((g - b) / delta + 6.0, 6.0);
  } else if (maximum == g) {
    h = 60.0 * ((b - r) / delta + 2.0);
  } else {
    h = 60.0 * ((r - g) / delta + 4.0);
  }
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

int PipelineTypeToViewKind(int pipelineType) {
  return Lookup(kPipelineViewKinds, pipelineType, 0);
}

void SplitModeToGrid(int splitMode, int& first, int& second) {
  static constexpr int kGrids[][2] = {{1, 3}, {3, 1}, {1, 5}, {5, 1}, {3, 3}, {5, 5}};
  if (splitMode >= 2 && splitMode <= 7) {
    first = kGrids[splitMode - 2][0];
    second = kGrids[splitMode - 2][1];
  } else {
    first = second = 1;
  }
}

int MeasureKindToMeasureType(int measureKind) { return Lookup(kMeasureTypes, measureKind, 5); }

int CutPlaneModeFromLibrary(int mode) { return mode == 1 || mode == 2 ? mode : 0; }

int ObjectKindToTypeBits(int objectKind) {
  return objectKind >= 1 && objectKind <= 15 ? kObjectKinds[objectKind - 1] : kObjectKindNone;
}

void FillGraphicObjectParam(const CGraphicObjectContainer* record,
                            VoruzoParamGraphicObject& parameter) {
  parameter.SetDefaults();
  if (!record) return;
  parameter.m_id = record->id;
  parameter.m_objectKind = ObjectKindToTypeBits(record->objectType);
  parameter.m_ownerView = PipelineTypeToViewKind(record->pipelineType);
  parameter.m_visible = record->visible;
  parameter.m_red = ToByte(record->r);
  parameter.m_green = ToByte(record->g);
  parameter.m_blue = ToByte(record->b);
  if (dynamic_cast<const CMeasureObjectContainer*>(record))
    parameter.m_measureKind = MeasureKindToMeasureType(record->objectType);
  if (auto* tube = dynamic_cast<const CTubeObjectContainer*>(record)) parameter.m_value = tube->radius;
}

void FillImplantParam(const CGraphicObjectContainer* record, VoruzoParamImplant& parameter) {
  auto* implant = dynamic_cast<const CImplantObjectContainer*>(record);
  if (!implant) return;
  parameter.SetDefaults();
  parameter.m_id = implant->id;
  parameter.m_colour = wxColour(ToByte(implant->r), ToByte(implant->g), ToByte(implant->b), 255);
  parameter.m_visible = implant->visible;
  parameter.m_label.clear();
  parameter.m_dimensions.diameter1 = 2.0 * implant->topRadius;
  parameter.m_dimensions.diameter2 = 2.0 * implant->bottomRadius;
  parameter.m_dimensions.height = implant->height;
  parameter.m_position.insert(parameter.m_position.end(), implant->matrix.begin(),
                              implant->matrix.end());
}

void RenderingToAdjustment(const R3D::Container::Rendering* rendering,
                           VoruzoParam3DAdjustment& adjustment) {
  if (!rendering) return;
  const R3D::Container::ColorSet& set = rendering->colorSet;
  if (set.Opacity >= 0.0) adjustment.m_opacity = set.Opacity;
  if (set.Gradient >= 0.0) adjustment.m_gradient = set.Gradient;
  for (const R3D::Container::AnatomicClass& source : set.classes) {
    TissueClassEntry entry;
    entry.name = wxString::FromUTF8(source.GetClassTypeName().c_str());
    if (source.H >= 0.0 && source.S >= 0.0 && source.V >= 0.0)
      entry.colour = HsvToColour(source.H, source.S, source.V);
    if (source.A >= 0.0) entry.opacity = source.A / 100.0;
    if (source.Min >= 0.0) entry.minimum = source.Min;
    if (source.Max >= 0.0) entry.maximum = source.Max;
    adjustment.m_classes.push_back(entry);
  }
  if (set.light.Ambient >= 0.0) adjustment.m_ambient = set.light.Ambient;
  if (set.light.Diffu >= 0.0) adjustment.m_diffuse = set.light.Diffu;
  if (set.light.Specular >= 0.0) adjustment.m_specular = set.light.Specular;
  if (set.light.SuperSpecular >= 0.0) adjustment.m_superSpecular = set.light.SuperSpecular;
}

void ConvertAdjustmentToColorSetData(const VoruzoParam3DAdjustment& adjustment,
                                     ColorSetData& data) {
  data.label = std::string(adjustment.m_colorSetName.utf8_str());
  data.key = std::string(adjustment.m_colorSetId.utf8_str());
  R3D::Container::ColorSet& set = data.colorSet;
  set.Name = data.label;
  set.Id = data.key;
  if (adjustment.m_opacity >= 0.0) set.Opacity = adjustment.m_opacity;
  if (adjustment.m_gradient >= 0.0) set.Gradient = adjustment.m_gradient;
  set.classes.clear();
  for (const TissueClassEntry& entry : adjustment.m_classes) {
    R3D::Container::AnatomicClass target(
        R3D::Container::GetClassTypeFromName(std::string(entry.name.utf8_str())));
    if (entry.colour.IsOk()) ColourToHsv(entry.colour, target.H, target.S, target.V);
    if (entry.opacity >= 0.0) target.A = entry.opacity * 100.0;
    if (entry.minimum >= 0.0) target.Min = entry.minimum;
    if (entry.maximum >= 0.0) target.Max = entry.maximum;
    set.classes.push_back(target);
  }
  if (adjustment.m_ambient >= 0.0) set.light.Ambient = adjustment.m_ambient;
  if (adjustment.m_diffuse >= 0.0) set.light.Diffu = adjustment.m_diffuse;
  if (adjustment.m_specular >= 0.0) set.light.Specular = adjustment.m_specular;
  if (adjustment.m_superSpecular >= 0.0) set.light.SuperSpecular = adjustment.m_superSpecular;
}

bool IsObjectDataName(const std::string& name) {
  if (name.empty() || name.find("..") != std::string::npos) return false;
  return std::all_of(name.begin(), name.end(),
                     [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
}

std::string SaveObjectDataFile(const std::string& content, const std::string& referencePath) {
  const std::string folder = FolderOf(referencePath);
  if (folder.empty() || folder[0] != '/') return "error";
  const std::string uid = DataModule::GenerateUID(2, std::string());
  const std::string path = folder + uid + ".xml";
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return "error";
  size_t written = 0;
  while (written < content.size()) {
    const ssize_t n = ::write(fd, content.data() + written, content.size() - written);
    if (n <= 0) break;
    written += static_cast<size_t>(n);
  }
  const bool ok = ::close(fd) == 0 && written == content.size();
  if (!ok) {
    ::unlink(path.c_str());
    return "error";
  }
  return uid;
}

std::string LoadObjectDataFile(const std::string& name, const std::string& referencePath) {
  const std::string folder = FolderOf(referencePath);
  if (folder.empty() || !IsObjectDataName(name)) return std::string();
  std::ifstream in(folder + name + ".xml", std::ios::binary);
  if (!in) return std::string();
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace ZenaraDental
