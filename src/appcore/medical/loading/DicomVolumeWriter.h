// Saves a reformatted volume, or a list of 3D screen shots, as a new DICOM series derived from
// the DICOM volume it was made from: same patient, study, equipment and frame of reference, a
// new series. A CT source gives one CT image file per slice; an X-Ray 3D source, or a list of
// images, gives one multi-frame X-Ray 3D craniofacial file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ZDBuffer2D;
class ZDVolume;
class VoruzoSimpleVolumeDataSetHelper;

namespace ZenaraDental {
namespace DataModule {
class CtImageDataRow;
class InstanceDataRow;
namespace DataAdapterModule {
class VolumeDataSet;
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental

// What the caller asks to be written.
struct DicomExportRequest {
  // Reformat kinds and plane orientations.
  enum ReformatKind { VolumeRendering = 0, Curved = 1, Planar = 2, Oblique = 3, Other = 4 };
  enum Plane { Axial = 0, Coronal = 1, Sagittal = 2, NoPlane = 3 };

  std::string sourcePath;  // first DICOM file of the source volume
  std::string outputPath;  // folder and file name of the file to write
  int reformatKind = Other;
  int planeOrientation = NoPlane;
  double spacing[3] = {1.0, 1.0, 1.0};  // mm between columns, rows, slices
  double doseAreaProductPerSlice = 0.0;
  double windowCenter = 0.0;
  double windowWidth = 0.0;
  bool images = false;     // write X-Ray 3D craniofacial images whatever the source is
  bool localizer = false;  // the images are localizers
  std::string seriesDescription;
  double imageToEquipmentMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  std::vector<std::vector<double>> slicePositions;     // three values per slice
  std::vector<std::vector<double>> sliceOrientations;  // six values per slice
};

// The full path of the first file written; empty on failure, in which case no file written by
// the call is left behind.
std::string WriteVolumeToDicom(const ZDVolume& volume, const DicomExportRequest& request);
std::string WriteImagesToDicom(const std::vector<const ZDBuffer2D*>& images,
                               const DicomExportRequest& request);

namespace VoruzoCore {

class DCMWriter {
 public:
  DCMWriter();
  DCMWriter(const DCMWriter&) = delete;
  DCMWriter& operator=(const DCMWriter&) = delete;
  virtual ~DCMWriter();

  // Reads the source's first instance and makes the data set of the output class; refused when
  // the writer already holds either.
  bool Prepare(const DicomExportRequest& request);
  bool FillAttributes(const DicomExportRequest& request);
  // The full path of the first file written, empty on failure.
  std::string WriteFiles(const std::string& outputPath);
  std::string WriteSlices(const std::string& path);
  static bool SaveInstance(const std::string& path,
                           ZenaraDental::DataModule::InstanceDataRow* row);

  ZenaraDental::DataModule::DataAdapterModule::VolumeDataSet* GetDataSet() const {
    return m_dataSet.get();
  }

 private:
  // One file per slice, numbered from 1 before the extension; all removed when one fails.
  std::string WriteCtSlices(const std::string& path,
                            ZenaraDental::DataModule::CtImageDataRow* image);

  std::unique_ptr<VoruzoSimpleVolumeDataSetHelper> m_source;
  std::unique_ptr<ZenaraDental::DataModule::DataAdapterModule::VolumeDataSet> m_dataSet;
};

}  // namespace VoruzoCore
