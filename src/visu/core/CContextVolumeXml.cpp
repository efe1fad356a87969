// The "VolumeContext" document: writer and tolerant reader of the visual context.
#include <tinyxml.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "presets/ModelManager.h"
#include "common/XmlText.h"
#include "presets/PresetXml.h"
#include "visu/core/CContextVolume.h"
#include "visu/core/CLut2D.h"
#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/core/ContextPlausibility.h"
#include "visu/interaction/VisuCallbacks.h"
#include "visu/objects/Measure2D.h"
#include "visu/objects/GraphicObjectExchange.h"
#include "visu/pipelines/VisuTypes.h"

using R3D::GetDoubleAttribute;
using R3D::SetDoubleAttribute;

namespace {

// FromXml branches on this number: below 1.1 it expects the legacy brightness pair in Lut2D, below
// 1.04 it skips the oriented planes. The written value must therefore not read back as less than
// 1.1.
constexpr double kDocumentVersion = 1.1;

void SetInt(TiXmlElement* e, const char* name, int value) { e->SetAttribute(name, value); }

// The document's numbers are millimetres, degrees, grey values, colour parts, matrix entries and
// slice indices: a value beyond a million either way, or one that is not finite, is refused and
// the field keeps what it held.
constexpr double kLargestValue = 1e6;
// The radius of a canal a document gives none for (and of a new canal).
constexpr double kCanalRadius = 1.25;

// "%d" reading: a value that does not start with an integer leaves the field unchanged.
void ReadInt(const TiXmlElement* e, const char* name, int& value) {
  // A missing element or attribute leaves the field alone, so callers can pass the result of
  // FirstChildElement unchecked.
  const char* text = e ? e->Attribute(name) : nullptr;
  if (text == nullptr) return;
  char* end = nullptr;
  errno = 0;
  const long long read = std::strtoll(text, &end, 10);
  // Text after the leading digits is ignored, so "12.7" and "12abc" both give 12, while "abc" is
  // refused. The range test also keeps the cast to int below from overflowing.
  if (end == text || errno == ERANGE || read < -kLargestValue || read > kLargestValue) return;
  value = static_cast<int>(read);
}
void ReadDouble(const TiXmlElement* e, const char* name, double& value) {
  // The current value is passed as the fallback, so a missing attribute writes back what was
  // there.
  const double read = GetDoubleAttribute(e, name, value);
  if (std::isfinite(read) && std::fabs(read) <= kLargestValue) value = read;
}
// A slice index as "%d" reads it (a fraction cut), from the whole number the text gives: false
// for a text that gives none, or one past any volume ("1e400", "nan"), which "%d" would have
// read as 1 or left unchanged, the slice then at the volume's corner.
bool ReadSliceIndex(const TiXmlElement* e, const char* name, int& value) {
  const char* text = e ? e->Attribute(name) : nullptr;
  // An absent index is not an error: the slice keeps its value and is not marked unreadable.
  if (text == nullptr) return true;
  char* end = nullptr;
  const double read = std::strtod(text, &end);
  if (end == text || !std::isfinite(read) || std::fabs(read) > kLargestValue) return false;
  // The cut goes towards zero: 12.9 gives 12 and -0.5 gives 0. The limit tested above keeps the
  // value within int.
  value = static_cast<int>(read);
  return true;
}
void ReadBool(const TiXmlElement* e, const char* name, bool& value) {
  // Starting from the current value keeps it when the attribute is missing or unreadable. A number
  // other than 0 counts as true.
  int v = value ? 1 : 0;
  ReadInt(e, name, v);
  value = v != 0;
}

// LinkEndChild hands the new element to the parent, which will delete it. The returned pointer is
// only for filling it in and must not be deleted.
TiXmlElement* Append(TiXmlNode* parent, const char* name) {
  auto* e = new TiXmlElement(name);
  parent->LinkEndChild(e);
  return e;
}

// Indexed("mat", 3) gives "mat3". Writer and reader both build their names here, so a changed stem
// must change on both sides.
std::string Indexed(const char* stem, int i) { return stem + std::to_string(i); }

// The families as written, with their element names and versions.
struct FamilyDesc {
  const char* element;
  // The reader decides by this number which attributes to expect. A Resample, for instance, has
  // its angle above 1.0 and its height position above 1.1, so a new attribute needs a higher
  // version here and a matching test there.
  double version;
  int row;
};
// The order here has no effect on the document: WriteGraphicObjects asks for the families one by
// one, in its own order.
constexpr FamilyDesc kFamilies[] = {
    {"Measures", 1.1, e_Measure2D},   {"Resamples", 1.2, e_Resample},
    {"Canals", 1.1, e_RootCanal},     {"Implants", 1.1, e_Implant},
    {"Segmentations", 1.0, e_Segmentation},
};

// An unlisted row falls back to the Measures entry, so a new family needs its own line in the
// table or it would be written under that name.
const FamilyDesc& Family(int row) {
  for (const FamilyDesc& f : kFamilies)
    if (f.row == row) return f;
  return kFamilies[0];
}

// The matrix is spread over mat0 to mat15. The reader skips an implant without "ID" in a family
// above version 1.0, so the name is written even when it is empty.
void WriteImplantAttributes(TiXmlElement* e, const CImplantObjectContainer& r) {
  e->SetAttribute("ID", r.name);
  SetDoubleAttribute(e, "height", r.height);
  SetDoubleAttribute(e, "topradius", r.topRadius);
  SetDoubleAttribute(e, "bottomradius", r.bottomRadius);
  for (int i = 0; i < 16; ++i) SetDoubleAttribute(e, Indexed("mat", i).c_str(), r.matrix[i]);
}

void WriteResampleAttributes(TiXmlElement* e, const CResampleObjectContainer& r) {
  SetInt(e, "obliquepos", r.obliquePos);
  SetInt(e, "panopos", r.panoPos);
  SetDoubleAttribute(e, "width", r.width);
  SetDoubleAttribute(e, "height", r.height);
  SetDoubleAttribute(e, "heightpos", r.heightPos);
  SetDoubleAttribute(e, "obliqueangle", r.obliqueAngle);
}

// First element child of that name, then each following sibling of the same name.
template <typename F>
void ForEachNamed(const TiXmlElement* parent, const char* name, F f) {
  // The next sibling is looked up after the callback returns, so the callback must not remove or
  // delete the element it is given.
  for (const TiXmlElement* e = parent->FirstChildElement(name); e;
       e = e->NextSiblingElement(name))
    f(e);
}

// A missing version counts as 1.0, the oldest format, so the tests for "above 1.0" fail and the
// later attributes are not expected.
double Version(const TiXmlElement* e) { return GetDoubleAttribute(e, "version", 1.0); }

}  // namespace

// Types are stored as text and turned back by the matching FromString functions, so the two
// directions must stay in step for old documents to remain readable.
void WriteGraphicObjectAttributes(TiXmlElement* e, const CGraphicObjectContainer& r) {
  SetInt(e, "id", r.id);
  e->SetAttribute("objecttype", GraphicObjectTypeToString(r.objectType));
  e->SetAttribute("pipelinetype", PipelineTypeToString(r.pipelineType));
  SetInt(e, "active", r.active ? 1 : 0);
  SetInt(e, "visibility", r.visible ? 1 : 0);
  SetDoubleAttribute(e, "R", r.r);
  SetDoubleAttribute(e, "G", r.g);
  SetDoubleAttribute(e, "B", r.b);
}

bool ReadGraphicObjectAttributes(const TiXmlElement* e, CGraphicObjectContainer& r) {
  if (e == nullptr) return false;
  const char* type = e->Attribute("objecttype");
  const char* pipeline = e->Attribute("pipelinetype");
  if (type == nullptr || pipeline == nullptr) return false;
  // A record without a readable id gets 0 rather than whatever the container held.
  r.id = 0;
  ReadInt(e, "id", r.id);
  r.objectType = GraphicObjectTypeFromString(type);
  r.pipelineType = PipelineTypeFromString(pipeline);
  // Visibility falls back to the active state, and that falls back to true. An object with active
  // 0 and no visibility is therefore hidden, and one with neither is shown.
  r.active = true;
  ReadBool(e, "active", r.active);
  r.visible = r.active;
  ReadBool(e, "visibility", r.visible);
  ReadDouble(e, "R", r.r);
  ReadDouble(e, "G", r.g);
  ReadDouble(e, "B", r.b);
  return true;
}

void WritePointsObjectElement(TiXmlElement* e, const CPointsBasedObjectContainer& r) {
  WriteGraphicObjectAttributes(e, r);
  for (const CVisuPoint& p : r.points) {
    TiXmlElement* point = Append(e, "Point");
    SetDoubleAttribute(point, "x", p.x);
    SetDoubleAttribute(point, "y", p.y);
    SetDoubleAttribute(point, "z", p.z);
  }
}

// Points are appended, so the record should come in without points. Their document order is kept.
bool ReadPointsObjectElement(const TiXmlElement* e, CPointsBasedObjectContainer& r) {
  if (!ReadGraphicObjectAttributes(e, r)) return false;
  ForEachNamed(e, "Point", [&r](const TiXmlElement* point) {
    // A coordinate that is missing or refused keeps the value of a fresh CVisuPoint. The point is
    // added all the same, so the number of points matches the document.
    CVisuPoint p;
    ReadDouble(point, "x", p.x);
    ReadDouble(point, "y", p.y);
    ReadDouble(point, "z", p.z);
    r.points.push_back(p);
  });
  return true;
}

// Builds the whole tree in memory and prints it at the end. Groups are written whether or not they
// are active; their "active" attribute carries that state.
bool CContextVolume::ToXml(std::string& text) const {
  TiXmlDocument document;
  document.LinkEndChild(new TiXmlDeclaration("1.0", "", ""));
  TiXmlElement* root = Append(&document, "VolumeContext");
  SetDoubleAttribute(root, "version", kDocumentVersion);

  TiXmlElement* lut = Append(root, "Lut2D");
  // FromXml does not look at this number: it picks the form of the brightness values by the
  // version of the root.
  SetDoubleAttribute(lut, "version", 1.1);
  SetInt(lut, "active", lut2DActive);
  SetDoubleAttribute(lut, "windowlevel", windowLevel);
  SetDoubleAttribute(lut, "windowwidth", windowWidth);

  if (m_r3dModels) {
    // A copy is changed and written, so the kept models stay as they are and the document can own
    // what it is given.
    auto* models = static_cast<TiXmlElement*>(m_r3dModels->Clone());
    // FromXml moves the rendering elements of older documents under the models, and they are taken
    // out again here.
    for (const std::string& legacy : R3D::ModelManager::GetLegacyModelElementNames()) {
      // RemoveChild deletes the element, so the search starts afresh and the loop also handles
      // several elements of one name.
      while (TiXmlElement* old = models->FirstChildElement(legacy.c_str()))
        models->RemoveChild(old);
    }
    root->LinkEndChild(models);
  }

  TiXmlElement* planes = Append(root, "Planes");
  SetInt(planes, "active", planesActive);
  SetInt(planes, "planes2D", planes2DVisible ? 1 : 0);
  SetInt(planes, "planes3D", planes3DVisible ? 1 : 0);
  SetInt(planes, "planes3Dmode", planes3DMode);

  // Only the flag is stored here; the axial slice itself is the z of OrthoPositions.
  SetInt(Append(root, "AxialPosition"), "active", axialActive);

  TiXmlElement* ortho = Append(root, "OrthoPositions");
  SetInt(ortho, "active", orthoActive);
  SetInt(ortho, "x", orthoIndices[0]);
  SetInt(ortho, "y", orthoIndices[1]);
  SetInt(ortho, "z", orthoIndices[2]);

  TiXmlElement* curved = Append(root, "CurvedPositions");
  SetInt(curved, "active", curvedActive);
  SetInt(curved, "oblique", obliqueIndex);
  SetInt(curved, "pano", panoIndex);

  TiXmlElement* crop = Append(root, "CropBox");
  SetInt(crop, "active", cropBoxActive);
  SetInt(crop, "enabled", cropBoxEnabled);
  SetInt(crop, "visible", cropBoxVisible ? 1 : 0);
  // The 18 values become point0 to point17, in the order of the array.
  for (int i = 0; i < 18; ++i)
    SetDoubleAttribute(crop, Indexed("point", i).c_str(), cropBoxPoints[static_cast<size_t>(i)]);

  TiXmlElement* oriented = Append(root, "OrientedPositions");
  SetInt(oriented, "active", orientedActive);
  for (int i = 0; i < 3; ++i)
    SetDoubleAttribute(oriented, Indexed("rPoint", i).c_str(), orientedCenter[i]);
  // The 48 attributes run from mat_0_0 to mat_2_15. The second number is 4 * row + column, so
  // mat_1_7 is row 1, column 3 of matrix 1, counted from 0.
  for (int k = 0; k < 3; ++k)
    for (int i = 0; i < 16; ++i)
      SetDoubleAttribute(oriented, ("mat_" + std::to_string(k) + "_" + std::to_string(i)).c_str(),
                         orientedMatrices[k][static_cast<size_t>(i)]);

  TiXmlElement* camera = Append(root, "Camera");
  SetInt(camera, "active", cameraActive);
  for (int i = 0; i < 3; ++i) SetDoubleAttribute(camera, Indexed("pos", i).c_str(), cameraPosition[i]);
  for (int i = 0; i < 3; ++i)
    SetDoubleAttribute(camera, Indexed("focal", i).c_str(), cameraFocalPoint[i]);
  for (int i = 0; i < 3; ++i) SetDoubleAttribute(camera, Indexed("vup", i).c_str(), cameraViewUp[i]);

  // The result is ignored on purpose of the format: without a volume the object lists are left out
  // and the rest of the context is still written.
  WriteGraphicObjects(root);
  text = R3D::PrintXmlStream(document);
  return true;
}

// Each family is written the same way: live objects are collected from the volume, the kept
// records are added behind them, and one element is made per record. False means that nothing was
// added to the parent.
bool CContextVolume::WriteGraphicObjects(TiXmlElement* parent) const {
  if (parent == nullptr || volume == nullptr) return false;
  TiXmlElement* objects = Append(parent, "GraphicObjects");
  SetInt(objects, "version", 1);
  // The family element is made even when the family holds no objects, so its visibility flag
  // survives a save with an empty list.
  auto family = [&](int row) {
    const FamilyDesc& f = Family(row);
    TiXmlElement* e = Append(objects, f.element);
    SetDoubleAttribute(e, "version", f.version);
    if (familyFlags.count(row)) SetInt(Append(e, "Global"), "visibility", GetFamilyFlag(row) ? 1 : 0);
    return e;
  };
  const UnresolvedGraphicObjects& kept = *m_unresolved;
  // What the user is still drawing (a distance of one point, a canal or an arch before its double
  // click) is no object of the case yet: an analysis saved meanwhile, or as the window closes
  // (which ends the drawing, as Escape does), holds the objects as they were before it. The ids
  // of the live objects are the library's own; the records kept from the file are never drawn.
  const CVisuCallbacks* callbacks = volume->GetManager() ? volume->GetManager()->GetCallbacks() : nullptr;
  // Generic because the record lists have different types; it needs only an id in each record.
  // Without a manager there are no callbacks to ask and the list stays whole.
  const auto drawn = [callbacks](auto& records) {
    if (!callbacks) return;
    records.erase(std::remove_if(records.begin(), records.end(),
                                 [callbacks](const auto& r) { return callbacks->IsInCreation(r.id); }),
                  records.end());
  };

  TiXmlElement* e = family(e_Measure2D);
  CMeasureObjectContainerList measures;
  GetMeasureContainers(volume, measures);
  // The filter has to run before the kept records join the list: their ids come from a file and
  // could equal that of an object being drawn, which would drop them.
  drawn(measures);
  measures.insert(measures.end(), kept.measures.begin(), kept.measures.end());
  for (const CMeasureObjectContainer& r : measures) {
    // A measure of fewer points than its kind needs measures nothing and is never read back.
    if (r.points.size() < FewestMeasurePoints(r.objectType)) continue;
    // The element name depends on the view index. The reader takes viewindex from MeasureOffset
    // elements only, so a non-zero index under "Measure" would be lost.
    TiXmlElement* m = Append(e, r.viewIndex == 0 ? "Measure" : "MeasureOffset");
    WritePointsObjectElement(m, r);
    SetInt(m, "viewindex", r.viewIndex);
  }

  e = family(e_Resample);
  CResampleObjectContainerList resamples;
  GetResampleContainers(volume, resamples);
  drawn(resamples);
  // Same order as for the measures: filter first, then add the kept records.
  resamples.insert(resamples.end(), kept.resamples.begin(), kept.resamples.end());
  for (const CResampleObjectContainer& r : resamples) {
    TiXmlElement* m = Append(e, "Resample");
    WritePointsObjectElement(m, r);
    WriteResampleAttributes(m, r);
  }

  e = family(e_RootCanal);
  CTubeObjectContainerList canals;
  GetCanalContainers(volume, canals);
  drawn(canals);
  canals.insert(canals.end(), kept.canals.begin(), kept.canals.end());
  for (const CTubeObjectContainer& r : canals) {
    TiXmlElement* m = Append(e, "Canal");
    WritePointsObjectElement(m, r);
    // The reader uses this radius only for a family version above 1.0, which the family table
    // provides.
    SetDoubleAttribute(m, "radius", r.radius);
  }

  e = family(e_Implant);
  CImplantObjectContainerList implants;
  GetImplantContainers(volume, implants);
  // Among these are the implants that ReadGraphicObjects found larger than the volume: they were
  // not created as objects, and this line is what carries them into the next save.
  implants.insert(implants.end(), kept.implants.begin(), kept.implants.end());
  for (const CImplantObjectContainer& r : implants) {
    TiXmlElement* m = Append(e, "Implant");
    WriteGraphicObjectAttributes(m, r);
    WriteImplantAttributes(m, r);
  }

  e = family(e_Segmentation);
  CGenericObject3DContainerList segmentations;
  GetGraphicObjectContainers(volume, segmentations);
  segmentations.insert(segmentations.end(), kept.segmentations.begin(), kept.segmentations.end());
  for (const CGenericObject3DContainer& r : segmentations) {
    TiXmlElement* m = Append(e, "Segmentation");
    WriteGraphicObjectAttributes(m, r);
    // The reader skips a segmentation without this attribute, whatever the version of its family.
    m->SetAttribute("ID", r.name);
    SetDoubleAttribute(m, "opacity", r.opacity);
  }
  return true;
}

// The refusals come before the first field is touched, which is what leaves the context unchanged.
// From then on bad values are passed over one by one and the result is true.
bool CContextVolume::FromXml(const std::string& text) {
  if (text.empty()) return false;
  // On the heap because its ownership may pass to m_r3dModels at the end.
  auto document = std::make_unique<TiXmlDocument>();
  ZenaraDental::ParseXmlText(*document, text, TIXML_ENCODING_UTF8);
  if (document->Error()) return false;
  TiXmlElement* root = document->RootElement();
  if (root == nullptr || root->ValueStr() != "VolumeContext") return false;
  const double version = Version(root);

  if (const TiXmlElement* lut = root->FirstChildElement("Lut2D")) {
    ReadInt(lut, "active", lut2DActive);
    // Older documents hold a level and window pair of another form, stored in fields of their own.
    // legacyLut tells which pair counts and keeps DropImplausibleView from judging windowLevel and
    // windowWidth.
    if (version < 1.1) {
      ReadDouble(lut, "level", legacyLevel);
      ReadDouble(lut, "window", legacyWindow);
      ConvertLegacyBrightness(legacyLevel, legacyLevel);
      legacyLut = true;
    } else {
      ReadDouble(lut, "windowlevel", windowLevel);
      ReadDouble(lut, "windowwidth", windowWidth);
    }
  }

  if (const TiXmlElement* planes = root->FirstChildElement("Planes")) {
    ReadInt(planes, "active", planesActive);
    int flag = 0;
    ReadInt(planes, "planes2D", flag);
    planes2DVisible = flag != 0;
    ReadInt(planes, "planes3D", flag);
    planes3DVisible = flag != 0;
    ReadInt(planes, "planes3Dmode", planes3DMode);
  }
  ReadInt(root->FirstChildElement("AxialPosition"), "active", axialActive);
  // An index given but unreadable keeps its old value and is marked, so that DropImplausibleView
  // can centre that slice. Without the element the marks are not changed.
  if (const TiXmlElement* ortho = root->FirstChildElement("OrthoPositions")) {
    ReadInt(ortho, "active", orthoActive);
    const char* const axes[3] = {"x", "y", "z"};
    for (int i = 0; i < 3; ++i)
      m_orthoUnreadable[static_cast<size_t>(i)] = !ReadSliceIndex(ortho, axes[i], orthoIndices[static_cast<size_t>(i)]);
  }
  if (const TiXmlElement* curved = root->FirstChildElement("CurvedPositions")) {
    ReadInt(curved, "active", curvedActive);
    ReadInt(curved, "oblique", obliqueIndex);
    ReadInt(curved, "pano", panoIndex);
  }
  // Only the context's own copy of the points is filled; the observed crop-box data is not
  // informed from here.
  if (const TiXmlElement* crop = root->FirstChildElement("CropBox")) {
    ReadInt(crop, "active", cropBoxActive);
    ReadInt(crop, "enabled", cropBoxEnabled);
    int flag = 0;
    ReadInt(crop, "visible", flag);
    cropBoxVisible = flag != 0;
    for (int i = 0; i < 18; ++i)
      ReadDouble(crop, Indexed("point", i).c_str(), cropBoxPoints[static_cast<size_t>(i)]);
  }
  const TiXmlElement* oriented = root->FirstChildElement("OrientedPositions");
  // A document older than 1.04 leaves the oriented planes as they were, even if it has the
  // element.
  if (oriented && version >= 1.04) {
    ReadInt(oriented, "active", orientedActive);
    for (int i = 0; i < 3; ++i) ReadDouble(oriented, Indexed("rPoint", i).c_str(), orientedCenter[i]);
    for (int k = 0; k < 3; ++k)
      for (int i = 0; i < 16; ++i)
        ReadDouble(oriented, ("mat_" + std::to_string(k) + "_" + std::to_string(i)).c_str(),
                   orientedMatrices[k][static_cast<size_t>(i)]);
  }
  // Values are range-checked one at a time here. Whether the camera as a whole can see the volume
  // is decided in DropImplausibleView.
  if (const TiXmlElement* camera = root->FirstChildElement("Camera")) {
    ReadInt(camera, "active", cameraActive);
    for (int i = 0; i < 3; ++i) ReadDouble(camera, Indexed("pos", i).c_str(), cameraPosition[i]);
    for (int i = 0; i < 3; ++i) ReadDouble(camera, Indexed("focal", i).c_str(), cameraFocalPoint[i]);
    for (int i = 0; i < 3; ++i) ReadDouble(camera, Indexed("vup", i).c_str(), cameraViewUp[i]);
  }
  // Must come after OrthoPositions: older Resample records take their height position from the z
  // index read there.
  if (const TiXmlElement* objects = root->FirstChildElement("GraphicObjects"))
    ReadGraphicObjects(objects);

  // The rendering models are kept as read, in the document they were read in: a copy of a colour
  // table of tens of thousands of entries cost as much as reading it. The rest of the document
  // goes (the element's deleter frees the document that holds it).
  TiXmlElement* models = root->FirstChildElement("R3DModels");
  // Older documents kept the rendering elements directly under the root.
  std::vector<TiXmlNode*> legacyModels;
  // Copies are needed because the originals are deleted with the rest of the document. Until they
  // are linked under the models at the end, nothing else owns them.
  for (const std::string& legacy : R3D::ModelManager::GetLegacyModelElementNames())
    if (const TiXmlElement* old = root->FirstChildElement(legacy.c_str()))
      legacyModels.push_back(old->Clone());
  if (models) {
    for (TiXmlNode* child = root->FirstChild(); child;) {
      // The successor is fetched first because RemoveChild deletes the child. Pointers to the
      // other groups of the root are dead after this loop.
      TiXmlNode* next = child->NextSibling();
      if (child != models) root->RemoveChild(child);
      child = next;
    }
    // Frees the tree of an earlier read, then takes over this one.
    m_r3dModels.reset(models);
    // The document now belongs to m_r3dModels, whose deleter climbs up to it. Without the release
    // it would be deleted at the end of this function and the kept element with it.
    document.release();
  } else {
    // An empty element gives the legacy ones a parent, and GetR3DModelsElement returns an element
    // after a successful read even if the document had no models.
    m_r3dModels.reset(new TiXmlElement("R3DModels"));
  }
  // Linking passes ownership of the copies to the models element.
  for (TiXmlNode* old : legacyModels) m_r3dModels->LinkEndChild(old);
  return true;
}

// Each family goes through the same steps: visibility flag, records into a list, checks against
// the volume, then creation of the objects. The creating functions also receive the kept store,
// for records that cannot become objects.
bool CContextVolume::ReadGraphicObjects(const TiXmlElement* element) {
  if (element == nullptr) return false;
  // Records kept from an earlier document must not be mixed with those of this one.
  m_unresolved->Clear();
  auto readGlobal = [this](const TiXmlElement* family, int row) {
    const TiXmlElement* global = family->FirstChildElement("Global");
    // A row that Init did not enter is not added. A Global element without a readable visibility
    // sets the flag to true.
    if (global && familyFlags.count(row)) {
      bool flag = true;
      ReadBool(global, "visibility", flag);
      familyFlags[row] = flag;
    }
  };
  // Without a volume the records are only kept, to be written back.
  UnresolvedGraphicObjects& kept = *m_unresolved;
  const ContextPlausibility::Extent extent = ContextPlausibility::ExtentOf(volume);

  if (const TiXmlElement* f = element->FirstChildElement("Measures")) {
    const double v = Version(f);
    readGlobal(f, e_Measure2D);
    CMeasureObjectContainerList list;
    ForEachNamed(f, "Measure", [&list](const TiXmlElement* e) {
      CMeasureObjectContainer r;
      if (ReadPointsObjectElement(e, r)) list.push_back(r);
    });
    // MeasureOffset elements are looked at only above version 1.0. They join the same list behind
    // the plain measures, so document order between the two kinds is not kept.
    if (v > 1.0)
      ForEachNamed(f, "MeasureOffset", [&list](const TiXmlElement* e) {
        CMeasureObjectContainer r;
        if (!ReadPointsObjectElement(e, r)) return;
        ReadInt(e, "viewindex", r.viewIndex);
        list.push_back(r);
      });
    if (!list.empty()) CreateMeasureFromContainer(volume, list, &kept);
  }
  if (const TiXmlElement* f = element->FirstChildElement("Canals")) {
    const double v = Version(f);
    readGlobal(f, e_RootCanal);
    CTubeObjectContainerList list;
    int widened = 0;
    ForEachNamed(f, "Canal", [&, v](const TiXmlElement* e) {
      CTubeObjectContainer r;
      if (!ReadPointsObjectElement(e, r)) return;
      // Set first, so it stands when the version is 1.0 or the attribute is missing or refused.
      r.radius = kCanalRadius;
      if (v > 1.0) ReadDouble(e, "radius", r.radius);
      // A canal wider than the volume can hold takes the radius of a new one.
      if (!ContextPlausibility::CanalRadius(r.radius, extent)) {
        // The radius is replaced in the record itself, whereas an oversized implant below is kept
        // with its own values.
        r.radius = kCanalRadius;
        ++widened;
      }
      list.push_back(r);
    });
    if (widened > 0)
      AddNote(std::to_string(widened) + " canal(s) of the analysis had a radius the volume cannot " +
              "hold: they are drawn with the radius of a new canal.");
    if (!list.empty()) CreateCanalFromContainer(volume, list, &kept);
  }
  if (const TiXmlElement* f = element->FirstChildElement("Resamples")) {
    const double v = Version(f);
    readGlobal(f, e_Resample);
    CResampleObjectContainerList list;
    ForEachNamed(f, "Resample", [&, v](const TiXmlElement* e) {
      CResampleObjectContainer r;
      if (!ReadPointsObjectElement(e, r)) return;
      ReadInt(e, "obliquepos", r.obliquePos);
      ReadInt(e, "panopos", r.panoPos);
      ReadDouble(e, "width", r.width);
      ReadDouble(e, "height", r.height);
      // Up to version 1.1 the height position is taken from the axial slice of the context: with a
      // z index of 120 it becomes 120.0.
      if (v > 1.1)
        ReadDouble(e, "heightpos", r.heightPos);
      else
        r.heightPos = static_cast<double>(orthoIndices[2]);
      if (v > 1.0) ReadDouble(e, "obliqueangle", r.obliqueAngle);
      list.push_back(r);
    });
    if (!list.empty()) CreateResampleFromContainer(volume, list, &kept);
  }
  if (const TiXmlElement* f = element->FirstChildElement("Implants")) {
    const double v = Version(f);
    readGlobal(f, e_Implant);
    CImplantObjectContainerList list;
    int oversized = 0;
    ForEachNamed(f, "Implant", [&, v](const TiXmlElement* e) {
      CImplantObjectContainer r;
      if (!ReadGraphicObjectAttributes(e, r)) return;
      // Above version 1.0 an implant without "ID" is skipped and not kept. In a 1.0 family the
      // attribute is not looked at and the name stays as the container starts it.
      if (v > 1.0) {
        const char* id = e->Attribute("ID");
        if (id == nullptr) return;
        r.name = id;
      }
      ReadDouble(e, "height", r.height);
      ReadDouble(e, "topradius", r.topRadius);
      ReadDouble(e, "bottomradius", r.bottomRadius);
      for (int i = 0; i < 16; ++i)
        ReadDouble(e, Indexed("mat", i).c_str(), r.matrix[static_cast<size_t>(i)]);
      // An implant larger than the volume is kept in the file, not drawn.
      if (!ContextPlausibility::ImplantSize(r.height, r.topRadius, r.bottomRadius, extent)) {
        // Going straight to the kept store and not to the list is what keeps it out of the view
        // but in the next save.
        kept.implants.push_back(r);
        ++oversized;
        return;
      }
      list.push_back(r);
    });
    if (oversized > 0)
      AddNote(std::to_string(oversized) + " implant(s) of the analysis are larger than the volume: " +
              "they are not shown (the analysis keeps them).");
    if (!list.empty()) CreateImplantFromContainer(volume, list, &kept);
  }
  if (const TiXmlElement* f = element->FirstChildElement("Segmentations")) {
    readGlobal(f, e_Segmentation);
    CGenericObject3DContainerList list;
    ForEachNamed(f, "Segmentation", [&list](const TiXmlElement* e) {
      CGenericObject3DContainer r;
      if (!ReadGraphicObjectAttributes(e, r)) return;
      const char* id = e->Attribute("ID");
      // Without a name the record is dropped, not kept.
      if (id == nullptr) return;
      r.name = id;
      ReadDouble(e, "opacity", r.opacity);
      list.push_back(r);
    });
    if (!list.empty()) CreateObject3DsFromContainers(volume, list, &kept);
  }
  // False without a volume means that no objects could be made; the flags have still been read.
  return volume != nullptr;
}

// The row is first mapped to its family, so a row inside a family clears the records of that whole
// family. The tests are separate so that row 0 passes through every one. Live objects and
// visibility flags are not touched.
void CContextVolume::ForgetUnresolved(int row) {
  UnresolvedGraphicObjects& kept = *m_unresolved;
  const int family = GetGraphicObjectFamily(row);
  if (row == 0 || family == e_Measure2D) kept.measures.clear();
  if (row == 0 || family == e_Resample) kept.resamples.clear();
  if (row == 0 || family == e_RootCanal) kept.canals.clear();
  if (row == 0 || family == e_Implant) kept.implants.clear();
  if (row == 0 || family == e_Segmentation) kept.segmentations.clear();
}
