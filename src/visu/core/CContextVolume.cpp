/*
 * Holds the saved view state of one volume in memory, from defaults to restored values. Init sets
 * the defaults; the crop-box, curved, camera and oriented setters copy their values and raise the
 * active flag of their group, which tells later readers that the group was given. Crop-box changes
 * arrive through an observer registration that must be undone when the reference changes or the
 * context goes. DropImplausibleView belongs after a document has been read, since it uses the
 * marks that reading left on unreadable slice positions and clears them.
 */
#include "visu/core/CContextVolume.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstdio>
#include <new>

#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/core/ContextPlausibility.h"
#include "visu/objects/GraphicObjectExchange.h"
#include "visu/interaction/CutPlaneCurved.h"
#include "visu/interaction/CutPlanes.h"
#include "visu/pipelines/VisuTypes.h"

namespace {

// Entries 0, 5, 10 and 15 are the diagonal of a 4x4 matrix, whether it is stored by rows or by
// columns.
std::array<double, 16> Identity() {
  std::array<double, 16> m{};
  m[0] = m[5] = m[10] = m[15] = 1.0;
  return m;
}

}  // namespace

void CContextVolume::ElementDeleter::operator()(TiXmlElement* e) const {
  // An element kept in the document it was read in goes with that document.
  TiXmlNode* top = e;
  while (top && top->Parent()) top = top->Parent();
  // Deleting a TinyXML node deletes its children, so the element goes with its topmost ancestor.
  // An element without a parent is its own top, and for null the delete does nothing.
  delete top;
}

// The store of unresolved records is created before the body runs, because Init clears it.
CContextVolume::CContextVolume(CVisuVolume* v)
    : m_unresolved(std::make_unique<UnresolvedGraphicObjects>()) {
  Init(v);
}

// The observed data holds a pointer to this object, so it must be told to drop it. If the data has
// already expired, there is nothing to undo.
CContextVolume::~CContextVolume() {
  if (auto data = m_cropBoxData.lock()) data->RemoveObserver(this);
}

CContextVolume* CreateContextVolume(CVisuVolume* volume) {
  return new (std::nothrow) CContextVolume(volume);
}

// FromXml does not call this, so what a document leaves out keeps its earlier value unless the
// caller runs Init first.
void CContextVolume::Init(CVisuVolume* v) {
  volume = v;
  m_notes.clear();
  lut2DActive = 0;
  windowLevel = 1024.0;
  windowWidth = 4096.0;
  legacyLut = false;
  legacyLevel = 0.5;
  legacyWindow = 0.5;
  planesActive = 0;
  planes2DVisible = true;
  planes3DVisible = true;
  planes3DMode = 1;
  axialActive = 0;
  orthoActive = 0;
  orthoIndices = {0, 0, 0};
  m_orthoUnreadable = {false, false, false};
  curvedActive = 0;
  obliqueIndex = 0;
  panoIndex = 0;
  cropBoxActive = 0;
  cropBoxEnabled = 0;
  cropBoxVisible = true;
  cropBoxPoints.fill(0.0);
  cameraActive = 0;
  cameraPosition = {0, 0, 1};
  cameraFocalPoint = {0, 0, 0};
  cameraViewUp = {0, 1, 0};
  orientedActive = 0;
  orientedCenter = {0, 0, 0};
  for (auto& m : orientedMatrices) m = Identity();
  // These entries fix the set of known rows: SetFamilyFlag and the document reader change an
  // existing entry but add none.
  for (int row : kGraphicObjectFamilies) familyFlags[row] = true;
  // Records kept from the document read last belong to that document only.
  if (m_unresolved) m_unresolved->Clear();
}

void CContextVolume::OnCropBoxChanged() {
  if (auto data = m_cropBoxData.lock()) SetCropBoxPoints(data->GetFacePoints().data());
}

void CContextVolume::SetCropBoxPoints(const double points[18]) {
  std::copy(points, points + 18, cropBoxPoints.begin());
  cropBoxActive = 1;
}

// The old registration must be removed before the reference is overwritten, or the old data would
// go on reporting its changes here.
void CContextVolume::SetCropBoxData(const std::weak_ptr<CropBoxData>& data) {
  if (auto old = m_cropBoxData.lock()) old->RemoveObserver(this);
  m_cropBoxData = data;
  // An expired reference is only kept: nothing to observe.
  if (auto now = data.lock()) now->AddObserver(this);
}

// The axial index shares its place with the z slice of the orthogonal positions, so setting the
// curved positions moves that slice too. orthoActive is left as it is.
void CContextVolume::SetCurvedPositions(int obliqueIdx, int panoIdx, int axialIdx) {
  obliqueIndex = obliqueIdx;
  panoIndex = panoIdx;
  orthoIndices[2] = axialIdx;
  curvedActive = 1;
  axialActive = 1;
}

// One call is enough to raise cameraActive, so a caller should set position, focal point and
// view-up together; a part not set is still used with its earlier or default value.
void CContextVolume::SetCameraPosition(const double p[3]) {
  std::copy(p, p + 3, cameraPosition.begin());
  cameraActive = 1;
}
void CContextVolume::SetCameraFocalPoint(const double p[3]) {
  std::copy(p, p + 3, cameraFocalPoint.begin());
  cameraActive = 1;
}
void CContextVolume::SetCameraViewUp(const double p[3]) {
  std::copy(p, p + 3, cameraViewUp.begin());
  cameraActive = 1;
}

void CContextVolume::SetOrientedCenter(const double p[3]) {
  std::copy(p, p + 3, orientedCenter.begin());
  orientedActive = 1;
}

// An index outside 0..2 is ignored and does not raise orientedActive.
void CContextVolume::SetOrientedMatrix(int k, const double m[16]) {
  if (k < 0 || k > 2) return;
  std::copy(m, m + 16, orientedMatrices[k].begin());
  orientedActive = 1;
}

const double* CContextVolume::GetOrientedMatrix(int k) const {
  return (k >= 0 && k <= 2) ? orientedMatrices[k].data() : nullptr;
}

// A row without an entry counts as visible.
bool CContextVolume::GetFamilyFlag(int row) const {
  auto it = familyFlags.find(row);
  return it == familyFlags.end() ? true : it->second;
}

void CContextVolume::SetFamilyFlag(int row, bool flag) {
  auto it = familyFlags.find(row);
  if (it != familyFlags.end()) it->second = flag;
}

void CContextVolume::SetObjectName(int id, const std::string& name) { objectNames[id] = name; }

std::string CContextVolume::GetObjectName(int id) const {
  auto it = objectNames.find(id);
  return it == objectNames.end() ? std::string() : it->second;
}

// The clone is made before reset frees the old tree, so even an element of the kept tree may be
// passed.
void CContextVolume::SetR3DModelsElement(const TiXmlElement* element) {
  m_r3dModels.reset(element ? static_cast<TiXmlElement*>(element->Clone()) : nullptr);
}

namespace {
// Six significant digits for the notes: 1024.0 gives "1024", 1234567 gives "1.23457e+06".
std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}
}  // namespace

void CContextVolume::DropImplausibleView(double lowValue, double highValue) {
  // With a legacy document the window fields were not read from it, so there is nothing to judge
  // in them.
  if (lut2DActive && !legacyLut && !ContextPlausibility::Window(windowLevel, windowWidth, lowValue, highValue)) {
    AddNote("The analysis's 2D window (level " + Number(windowLevel) + ", width " + Number(windowWidth) +
            ") shows none of the volume's values: the volume's own window is used.");
    lut2DActive = 0;
  }
  if (cameraActive && !ContextPlausibility::Camera(cameraPosition.data(), cameraFocalPoint.data(),
                                                   cameraViewUp.data(),
                                                   ContextPlausibility::ExtentOf(volume))) {
    AddNote("The analysis's 3D camera cannot show the volume: the 3D view starts as at a first open.");
    // Clearing the flag is enough to drop the camera; its vectors keep their values.
    cameraActive = 0;
  }
  if (orthoActive && volume && volume->HasImage2D()) {
    // Each slice outside the volume starts where a fresh open puts it; the others stay.
    const std::array<int32_t, 6>& extent = volume->GetExtent();
    std::string moved;
    for (int i = 0; i < 3; ++i) {
      const auto axis = static_cast<size_t>(i);
      const int low = extent[2 * axis], high = extent[2 * axis + 1];
      // Both ends of the extent are valid slices. An unreadable position is moved even when its
      // index lies inside, because that index is a leftover and not what the document gave.
      if (!m_orthoUnreadable[axis] && orthoIndices[axis] >= low && orthoIndices[axis] <= high) continue;
      // For an extent of 0..511 this gives slice 255.
      orthoIndices[axis] = (low + high) >> 1;
      moved += std::string(moved.empty() ? "" : ", ") + "xyz"[i];
    }
    if (!moved.empty())
      AddNote("The analysis's slice position (" + moved + ") lies outside the volume: that slice " +
              "starts at the volume's centre.");
  }
  // The curved positions index the bound panoramic curve, whose own kept positions were checked
  // as it was bound (CResample::AttachToManager). Without a curve they index none: they are
  // dropped, and a curve bound later starts at its own.
  CVisuManager* manager = volume ? volume->GetManager() : nullptr;
  CCutPlanes* planes = manager ? manager->GetCutPlanes() : nullptr;
  const auto* curved =
      planes ? dynamic_cast<const CCutPlaneCurved*>(planes->GetCutPlane(kCutPlaneCurved)) : nullptr;
  if (curvedActive && !(curved && curved->GetResample())) {
    curvedActive = 0;
    obliqueIndex = 0;
    panoIndex = 0;
  }
  // The marks describe the last read only; left set, they would recentre valid slices at a later
  // call.
  m_orthoUnreadable = {false, false, false};
}
