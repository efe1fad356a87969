/*
 * Translates the visualisation library's codes and records into application parameters, and keeps
 * the files of its 3D objects. Codes go through small fixed tables with a fallback for unlisted
 * values, while records are told apart by their run-time class. The file functions take the folder
 * from a reference path and add a name plus ".xml", so the UID returned by a save is the name a
 * later load expects, given a reference path in the same folder. Nothing is remembered between
 * calls.
 */
#include "appcore/bridge/BridgeConversions.h"

#include "appcore/bridge/VisuConversions.h"
#include "appcore/params/ValueParams.h"
#include "appcore/params/VoruzoParamImplant.h"
#include "common/RegularFile.h"
#include "datamodel/UIDGenerator.h"
#include "visu/objects/ObjectContainers.h"

#include <wx/colour.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace ZenaraDental {

namespace {

struct CodePair {
  int from;
  int to;
};

// The targets are distinct single bits but do not follow the order of the types: 3 gives 16 while
// 5 gives 4. Type 2 has no entry and so gives 0.
constexpr CodePair kPipelineViewKinds[] = {
    {1, 1},    {3, 16},   {4, 8},     {5, 4},     {6, 128},   {7, 256},
    {8, 512},  {9, 32},   {10, 64},   {11, 1024}, {12, 2048}, {13, 4096},
};

template <size_t N>
int Lookup(const CodePair (&table)[N], int code, int otherwise) {
  for (const CodePair& pair : table)
    if (pair.from == code) return pair.to;
  return otherwise;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  // The slash stays in the result so that a file name can be appended directly: "/a/b.xml" gives
  // "/a/". A path without a slash gives an empty folder, which both file functions treat as
  // failure.
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

int PipelineTypeToViewKind(int pipelineType) {
  return Lookup(kPipelineViewKinds, pipelineType, 0);
}

void SplitModeToGrid(int splitMode, int& first, int& second) {
  static constexpr int kGrids[][2] = {{1, 3}, {3, 1}, {1, 5}, {5, 1}, {3, 3}, {5, 5}};
  // The range test guards the table index: mode 2 reads row 0 (1 x 3) and mode 7 reads row 5 (5 x
  // 5).
  if (splitMode >= 2 && splitMode <= 7) {
    first = kGrids[splitMode - 2][0];
    second = kGrids[splitMode - 2][1];
  } else {
    first = second = 1;
  }
}

int CutPlaneModeFromLibrary(int mode) { return mode == 1 || mode == 2 ? mode : 0; }

bool IsObjectDataName(const std::string& name) {
  if (name.empty() || name.find("..") != std::string::npos) return false;
  return std::all_of(name.begin(), name.end(),
                     [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
}

// The largest object data file read: an object's points and settings take a few KB, an
// analysis holding as many objects as the program shows stays under 4 MB.
constexpr uint64_t kMaxObjectDataBytes = 8 * 1024 * 1024;

std::string SaveObjectDataFile(const std::string& content, const std::string& referencePath) {
  const std::string folder = FolderOf(referencePath);
  // A relative folder is refused, so the file never lands relative to the process's working
  // directory.
  if (folder.empty() || folder[0] != '/') return "error";
  const std::string uid = DataModule::GenerateUID(2, std::string());
  const std::string path = folder + uid + ".xml";
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return "error";
  size_t written = 0;
  // A write may take fewer bytes than asked, so each pass resumes at the first unwritten byte. A
  // result of zero or less ends the loop with the count short, which the check below turns into an
  // error. Empty content skips the loop and succeeds.
  while (written < content.size()) {
    const ssize_t n = ::write(fd, content.data() + written, content.size() - written);
    if (n <= 0) break;
    written += static_cast<size_t>(n);
  }
  // Closing comes first in the condition, so the descriptor is released even after a short write.
  // A failing close also counts as failure, since it can report a delayed write error.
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
  // Only a regular file of an object's size: a pipe in its place would block the open.
  std::string text;
  ReadRegularFile(folder + name + ".xml", text, kMaxObjectDataBytes);
  return text;
}

}  // namespace ZenaraDental

void ContainerToGraphicObjectParam(const CGraphicObjectContainer& record,
                                   ZenaraDental::VoruzoParamGraphicObject& parameter) {
  parameter.SetDefaults();
  parameter.m_id = record.id;
  parameter.m_objectKind = GraphicObjectRowToTypeBits(record.objectType);
  parameter.m_ownerView = ZenaraDental::PipelineTypeToViewKind(record.pipelineType);
  parameter.m_visible = record.visible;
  // Record colours run from 0 to 1; DoublesToColour scales and truncates them, so 0.5 becomes 127.
  const double rgb[3] = {record.r, record.g, record.b};
  wxColour colour;
  DoublesToColour(rgb, colour);
  parameter.m_red = colour.Red();
  parameter.m_green = colour.Green();
  parameter.m_blue = colour.Blue();
  // The record's class decides here, not its type code: a record that is no measure keeps the
  // default measure kind and split offset.
  if (auto* measure = dynamic_cast<const CMeasureObjectContainer*>(&record)) {
    parameter.m_measureKind = GraphicObjectRowToMeasureType(record.objectType);
    parameter.m_splitOffset = measure->viewIndex;
  }
  if (auto* tube = dynamic_cast<const CTubeObjectContainer*>(&record)) parameter.m_value = tube->radius;
}

void ImplantContainerToParam(const CGraphicObjectContainer& record,
                             ZenaraDental::VoruzoParamImplant& parameter) {
  auto* implant = dynamic_cast<const CImplantObjectContainer*>(&record);
  if (!implant) return;
  parameter.SetDefaults();
  parameter.m_id = implant->id;
  const double rgb[3] = {implant->r, implant->g, implant->b};
  DoublesToColour(rgb, parameter.m_colour);
  parameter.m_visible = implant->visible;
  parameter.m_label.clear();
  parameter.m_dimensions.diameter1 = 2.0 * implant->topRadius;
  parameter.m_dimensions.diameter2 = 2.0 * implant->bottomRadius;
  parameter.m_dimensions.height = implant->height;
  // The values are appended, so they follow whatever SetDefaults left in the vector.
  parameter.m_position.insert(parameter.m_position.end(), implant->matrix.begin(),
                              implant->matrix.end());
}
