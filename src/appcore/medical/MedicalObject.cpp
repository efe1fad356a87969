/*
 * Holds the patient, acquisition and geometry values of a medical object, either alone or together
 * with the voxel volume that is displayed. The information-only class accepts the volume calls
 * without storing voxels, while VoruzoMedicalObject3D passes them to the volume it acquired when
 * constructed. Data comes in through CreateVolume, the slices, and then SetInformation, which
 * marks the object complete; HandOverVolume refuses before that. Later changes of visual context
 * or grid reach the volume through UpdateVisuVolume, which sends the current members as one
 * package.
 */
#include "appcore/medical/MedicalObject.h"

#include <algorithm>
#include <cstring>

#include "appcore/medical/MedicalObject3D.h"
#include "appcore/medical/VolumeInformation.h"

VoruzoMedicalObject::VoruzoMedicalObject() { ResetInformation(); }
VoruzoMedicalObject::~VoruzoMedicalObject() = default;

// The numeric defaults are neutral, not all zero: slope 1 with intercept 0 leaves values
// unchanged, and a width of 1 avoids an empty window.
void VoruzoMedicalObject::ResetInformation() {
  for (std::string* text : {&m_patientName, &m_patientId, &m_referringPhysician, &m_studyDateTime,
                            &m_studyId, &m_studyDescription, &m_seriesInstanceUid,
                            &m_manufacturer, &m_modelName})
    text->clear();
  m_kvp = m_tubeCurrent = m_exposureTime = m_dose = 0.0;
  m_windowCenter = 0.0;
  m_windowWidth = 1.0;
  m_rescaleIntercept = 0.0;
  m_rescaleSlope = 1.0;
  m_nativeDevice = false;
}

// ---------------------------------------------------------------------------------------------

VoruzoMedicalObject3DInfo::VoruzoMedicalObject3DInfo() { ResetInformation(); }
VoruzoMedicalObject3DInfo::~VoruzoMedicalObject3DInfo() = default;

// Extends the base reset with the geometry, so both parts return to their defaults in one call.
void VoruzoMedicalObject3DInfo::ResetInformation() {
  VoruzoMedicalObject::ResetInformation();
  std::fill(std::begin(m_voxelSize), std::end(m_voxelSize), 0.0);
  std::fill(std::begin(m_orientation), std::end(m_orientation), 0.0);
  std::fill(std::begin(m_position), std::end(m_position), 0.0);
  // In a 4 x 4 matrix stored as 16 numbers the diagonal is at 0, 5, 10 and 15, the multiples of 5,
  // so this writes the identity.
  for (int i = 0; i < 16; ++i) m_mappingMatrix[i] = (i % 5 == 0) ? 1.0 : 0.0;
  m_orientationValid = m_voxelSizeValid = false;
  m_geometryNotes.clear();
}

// Plain member-by-member copy; a field added to VolumeInformation has to be added here as well as
// to the reset, or it will silently keep its default. The arrays are copied by value, so `in` need
// not outlive the call.
void VoruzoMedicalObject3DInfo::CopyInformation(const VolumeInformation& in) {
  m_patientName = in.patientName;
  m_patientId = in.patientId;
  m_referringPhysician = in.referringPhysician;
  m_studyDateTime = in.studyDateTime;
  m_studyId = in.studyId;
  m_studyDescription = in.studyDescription;
  m_seriesInstanceUid = in.seriesInstanceUid;
  m_manufacturer = in.manufacturer;
  m_modelName = in.modelName;
  m_kvp = in.kvp;
  m_tubeCurrent = in.tubeCurrent;
  m_exposureTime = in.exposureTime;
  m_dose = in.dose;
  m_nativeDevice = in.nativeDevice;
  std::copy(std::begin(in.voxelSize), std::end(in.voxelSize), m_voxelSize);
  std::copy(std::begin(in.orientation), std::end(in.orientation), m_orientation);
  std::copy(std::begin(in.position), std::end(in.position), m_position);
  m_windowCenter = in.windowCenter;
  m_windowWidth = in.windowWidth;
  m_rescaleIntercept = in.rescaleIntercept;
  m_rescaleSlope = in.rescaleSlope;
  std::copy(std::begin(in.mappingMatrix), std::end(in.mappingMatrix), m_mappingMatrix);
  m_orientationValid = in.orientationValid;
  m_voxelSizeValid = in.voxelSizeValid;
  m_geometryNotes = in.geometryNotes;
}

void VoruzoMedicalObject3DInfo::GetVoxelSize(double& x, double& y, double& z) const {
  x = m_voxelSize[0];
  y = m_voxelSize[1];
  z = m_voxelSize[2];
}

// Reports success without storing anything, as SetSlice does, so code that feeds a volume step by
// step can run unchanged when only the information is wanted.
bool VoruzoMedicalObject3DInfo::CreateVolume(int32_t, int32_t, int32_t, int, bool) {
  return true;
}
bool VoruzoMedicalObject3DInfo::SetSlice(int32_t, const void*, size_t) { return true; }

// The reset comes first so that a member not covered by the copy cannot carry over from the
// previous object.
bool VoruzoMedicalObject3DInfo::SetInformation(const VolumeInformation& information) {
  ResetInformation();
  CopyInformation(information);
  return true;
}

bool VoruzoMedicalObject3DInfo::Reset() {
  ResetInformation();
  return true;
}

// ---------------------------------------------------------------------------------------------

VoruzoMedicalObject3D::VoruzoMedicalObject3D() : m_volume(AcquireDisplayedVolume()) {}

// The volume may be null if none could be acquired, hence the test here and in the other methods.
VoruzoMedicalObject3D::~VoruzoMedicalObject3D() {
  if (m_volume) m_volume->ReleaseVolumeBuffer();
}

// Drops the old voxels before allocating the new ones, so that the two need not be in memory
// together. The voxel size is rounded up to 1, 2 or 4 bytes: 8 bits take 1, 12 bits take 2 and 17
// or more take 4.
bool VoruzoMedicalObject3D::CreateVolume(int32_t width, int32_t height, int32_t depth, int bits,
                                         bool isSigned) {
  if (!m_volume) return false;
  // Cleared before the memory is touched: until SetInformation is called again, HandOverVolume
  // must not show a volume that is still being filled.
  m_complete = false;
  m_volume->ResetVolumeMemory();
  const int bytesPerVoxel = bits <= 8 ? 1 : bits <= 16 ? 2 : 4;
  return m_volume->AllocateVolumeBuffer(width, height, depth, bytesPerVoxel, bits, isSigned);
}

bool VoruzoMedicalObject3D::SetSlice(int32_t index, const void* data, size_t length) {
  return m_volume && m_volume->SetVolumeSlice(index, data, length);
}

// Lets the caller write a slice straight into the volume instead of passing a buffer to SetSlice;
// null means there is no volume or no such memory.
void* VoruzoMedicalObject3D::GetSliceMemory(int32_t index, size_t length) {
  return m_volume ? m_volume->GetVolumeSliceMemory(index, length) : nullptr;
}

// Has to be called after CreateVolume, which clears the completeness mark set here. Without a
// volume the information is still kept and true returned, but the object stays incomplete.
bool VoruzoMedicalObject3D::SetInformation(const VolumeInformation& information) {
  ResetInformation();
  CopyInformation(information);
  m_complete = static_cast<bool>(m_volume);
  return true;
}

bool VoruzoMedicalObject3D::Reset() {
  m_complete = false;
  if (m_volume) m_volume->ReleaseVolumeBuffer();
  ResetInformation();
  return true;
}

// The buffer is loaded first, and the geometry and display values follow only if that succeeded.
bool VoruzoMedicalObject3D::HandOverVolume() {
  if (!m_volume || !m_complete) return false;
  return m_volume->LoadVolumeBuffer() && UpdateVisuVolume();
}

// Builds the whole package from the members on each call, so a changed member takes effect only
// once this has run. The colour set is derived from manufacturer and model name.
bool VoruzoMedicalObject3D::UpdateVisuVolume() {
  VisuVolumeData data;
  data.colourSetPath = DefaultColourSetPath(m_manufacturer, m_modelName);
  if (!m_volume) return false;
  std::copy(std::begin(m_voxelSize), std::end(m_voxelSize), data.voxelSize);
  std::copy(std::begin(m_orientation), std::end(m_orientation), data.orientation);
  std::copy(std::begin(m_position), std::end(m_position), data.position);
  data.rescaleSlope = m_rescaleSlope;
  data.rescaleIntercept = m_rescaleIntercept;
  data.windowCenter = m_windowCenter;
  data.windowWidth = m_windowWidth;
  data.visualContextPath = m_visualContextPath;
  data.visualContextText = m_visualContextText;
  return m_volume->SetVolumeData(data);
}

// Path and text are alternative sources for the context, so setting one clears the other, here and
// in SetVisuContext, and the volume never gets two competing ones.
bool VoruzoMedicalObject3D::LoadVisualContext(const std::string& path) {
  m_visualContextPath = path;
  m_visualContextText.clear();
  return UpdateVisuVolume();
}

bool VoruzoMedicalObject3D::SetVisuContext(const std::string& text) {
  m_visualContextText = text;
  m_visualContextPath.clear();
  return UpdateVisuVolume();
}

bool VoruzoMedicalObject3D::SaveVisuContext(std::string& text) const {
  // Emptied first, so a false result does not leave an old context in the caller's string.
  text.clear();
  return m_volume && m_volume->SaveVisualContext(text);
}

bool VoruzoMedicalObject3D::ReformatVolume(double spacing, const std::string& text,
                                           double windowCenter, double windowWidth,
                                           std::vector<std::array<double, 3>>& positions,
                                           std::vector<std::array<double, 6>>& orientations,
                                           double matrix[16]) {
  // Written as a negated comparison so that NaN is refused along with zero and negative spacing.
  if (!m_volume || !(spacing > 0.0)) return false;
  // The reslice works on local copies; if it fails, neither the members nor the caller's lists and
  // matrix have changed.
  std::vector<std::array<double, 3>> points;
  std::vector<std::array<double, 6>> planes;
  double transform[16];
  std::memcpy(transform, m_mappingMatrix, sizeof transform);
  if (!m_volume->ReformatVolume(spacing, text, transform, points, planes)) return false;
  // The new grid has the same spacing along all three axes: 0.3 gives voxels of 0.3 x 0.3 x 0.3.
  m_voxelSize[0] = m_voxelSize[1] = m_voxelSize[2] = spacing;
  m_windowCenter = windowCenter;
  m_windowWidth = windowWidth;
  positions = points;
  // The first slice supplies the position, and below the orientation, of the whole volume; an
  // empty list leaves the former value.
  if (!positions.empty()) std::copy(positions[0].begin(), positions[0].end(), m_position);
  orientations = planes;
  if (!orientations.empty())
    std::copy(orientations[0].begin(), orientations[0].end(), m_orientation);
  std::memcpy(m_mappingMatrix, transform, sizeof transform);
  if (matrix) std::memcpy(matrix, m_mappingMatrix, sizeof m_mappingMatrix);
  // The reslice left the volume with default geometry (1 mm voxels); the views measure in
  // millimetres, so the new grid is handed over. The visual context of the former grid (planes,
  // crop box, camera) does not apply to it.
  m_visualContextPath.clear();
  m_visualContextText.clear();
  UpdateVisuVolume();
  return true;
}
