/*
 * Reads a DICOM file's header into a DicomInfo when a DCMHelper is built, and decodes single
 * frames of the same file on request. The constructor does its reading under one process-wide lock
 * and returns at the first check that fails, leaving no frames, so that LoaderDCM's frame loop
 * then has nothing to do. Spacing and orientations are taken only from the CT and X-Ray 3D kinds.
 * GetFrame needs just the stored file name and goes back to the file on each call.
 */
#include "gui/gallery/core/DCMHelper.h"

#include <wx/image.h>

#include <mutex>

#include "appcore/medical/DicomImageBridge.h"
#include "dataaccess/fileadapter/DicomFileDataAdapter.h"
#include "datamodel/DataRow.h"
#include "datamodel/InstanceRows.h"
#include "datamodel/ModalityImageRows.h"
#include "datamodel/PatientDataSet.h"
#include "image/ZDBuffer.h"
#include "image/gui/ZDImageToWx.h"

using namespace ZenaraDental::DataModule;
using ZenaraDental::DataModule::DataAdapterModule::DataRowCollection;
namespace DicomFillOption = ZenaraDental::DataModule::DataAdapterModule::DicomCodecModule::DicomFillOption;

namespace Gallery {
namespace Core {

namespace {

// Built on first use, which C++ makes thread-safe, and shared by all helpers, so constructors
// running on two loader threads take turns.
std::mutex& DicomLock() {
  static std::mutex lock;
  return lock;
}

// The keys are dropped, so callers check the count before they rely on positions.
template <class List>
std::vector<double> Values(const List& list) {
  std::vector<double> values;
  for (const auto& entry : list.GetItems()) values.push_back(entry.second.GetValue());
  return values;
}

// Writes nothing unless there are exactly two values, so info keeps the spacing it had.
bool SpacingOf(const PixelSpacingDataType& spacing, DicomInfo& info) {
  const std::vector<double> v = Values(spacing);
  if (v.size() != 2) return false;
  info.pixelSpacingX = v[PixelAxes::Horizontal];
  info.pixelSpacingY = v[PixelAxes::Vertical];
  return true;
}

// Needs all six values, three for the row and then three for the column; with any other count out
// stays as it was.
bool OrientationOf(const ImageOrientationDataType& orientation,
                   ImageOrientation::OrientationVector& out) {
  const std::vector<double> v = Values(orientation);
  if (v.size() != 6) return false;
  out = ImageOrientation::OrientationVector(v[0], v[1], v[2], v[3], v[4], v[5]);
  out.SnapToAxes();
  return true;
}

// Whether the bytes of frame `index` are in the file's Pixel Data (the data layer refuses a
// frame that its rows, columns and Number of Frames place beyond them).
bool HoldsFrame(const std::string& fileName, int index) {
  // The constructor already holds DicomLock here and std::mutex is not recursive, so this must not
  // lock it again. The rows read are thrown away; only the outcome counts.
  PatientDataSet dataSet;
  DataRowCollection rows;
  return ReadDicomFile(dataSet, DicomFillOption::SelectedFrame, fileName, index, true, rows);
}

}  // namespace

DCMHelper::DCMHelper(const std::string& fileName) : m_fileName(fileName) {
  std::lock_guard<std::mutex> lock(DicomLock());
  PatientDataSet dataSet;
  const bool read = ReadDicomDataSet(dataSet, fileName, true, &m_info.readWarning);
  if (!read) return;
  DataCollection<InstanceDataRow*> instances;
  if (!dataSet.GetInstances(instances) || instances.Count() == 0) return;
  InstanceDataRow* first = instances.First();
  // The family check is what makes the downcast below valid.
  if (!first || !first->IsOfFamily(DataRowFamily::Image)) return;
  const auto* image = static_cast<const ImageDataRow*>(first);
  // An unset count means a single frame, which skips the check below; a count of 200 is tested by
  // asking for index 199.
  const int frames = image->numberOfFrames.IsUnset() ? 1 : image->numberOfFrames.GetValue();
  // Number of Frames is the file's word only: a count whose last frame is not in the Pixel Data
  // is damaged, and the file is one that cannot be read (no list of that many orientations).
  if (frames > 1 && !HoldsFrame(fileName, frames - 1)) return;
  m_info.numberOfFrames = frames;
  if (!image->sopInstanceUID.IsUnset()) m_info.sopInstanceUid = image->sopInstanceUID.GetValue();
  m_info.columns = image->imagePixel.columns.IsUnset() ? 0 : image->imagePixel.columns.GetValue();
  m_info.rows = image->imagePixel.rows.IsUnset() ? 0 : image->imagePixel.rows.GetValue();
  if (image->GetRowKind() == DataRowKind::CtImage) {
    const auto* ct = static_cast<const CtImageDataRow*>(image);
    SpacingOf(ct->pixelSpacing, m_info);
    ImageOrientation::OrientationVector v(0, 0, 0, 0, 0, 0);
    // The file has one orientation for all its frames, so it is repeated: 3 frames give 3 equal
    // entries.
    if (OrientationOf(ct->imageOrientationPatient, v))
      m_info.orientations.assign(static_cast<size_t>(std::max(m_info.numberOfFrames, 0)), v);
    // Set by the kind alone, even when spacing or orientation could not be taken.
    m_hasGeometry = true;
  } else if (image->GetRowKind() == DataRowKind::XRay3DCraniofacialImage) {
    const auto* xray = static_cast<const XRay3DCraniofacialImageDataRow*>(image);
    SpacingOf(xray->sharedFunctionalGroups[0].pixelMeasures[0].pixelSpacing, m_info);
    // A true volume's frames are slices of one stack: shown as stored.
    const bool volume = !xray->volumetricProperties.IsUnset() &&
                        xray->volumetricProperties.GetValue() == VolumetricProperties::Volume;
    if (!volume) {
      const auto& items = xray->perFrameFunctionalGroups.GetItems();
      for (int i = 0; i < m_info.numberOfFrames; ++i) {
        const auto it = items.find(static_cast<unsigned>(i));
        // Stops instead of skipping, so that entry i belongs to frame i: if frame 2 has no
        // orientation, only frames 0 and 1 get entries.
        if (it == items.end()) break;
        ImageOrientation::OrientationVector v(0, 0, 0, 0, 0, 0);
        if (!OrientationOf(it->second.planeOrientation[0].imageOrientationPatient, v)) break;
        m_info.orientations.push_back(v);
      }
    }
    m_hasGeometry = true;
  }
}

// The result is handed over only after both decoding and conversion succeed, so a failure leaves
// the caller's pointer as it was.
bool DCMHelper::GetFrame(int index, std::shared_ptr<wxImage>& out) const {
  ZDImage frame;
  if (!LoadDicomImage(m_fileName, frame, index, 0, true, nullptr) &&
      !LoadDicomImage(m_fileName, frame, index, 0, false, nullptr))
    return false;
  auto image = std::make_shared<wxImage>();
  if (!ConvertBufferToImage(*image, frame)) return false;
  out = std::move(image);
  return true;
}

}  // namespace Core
}  // namespace Gallery
