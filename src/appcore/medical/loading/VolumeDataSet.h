// The data set a DICOM volume writer fills: default rows made for the SOP class, then the image's
// geometry and one frame per slice (or per image) that refers to the caller's memory, never a
// copy of it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "appcore/medical/loading/SimpleVolumeDataSetHelper.h"

class ZDBuffer2D;
class ZDVolume;

namespace ZenaraDental {
namespace DataModule {

class CtImageDataRow;
class XRay3DCraniofacialImageDataRow;

namespace DataAdapterModule {

class VolumeDataSet : public SimpleVolumeDataSetHelper {
 public:
  explicit VolumeDataSet(int32_t sopClass);
  ~VolumeDataSet() override;

  // On top of the base defaults: a new instance UID, number, dates and character set of an image
  // row, and for an X-ray 3D image the reconstruction and acquisition of this program's
  // volumes; false for a row that is no image and, after the common part, for an image that is
  // neither CT nor X-ray 3D.
  bool FillInstanceRow(InstanceDataRow* row) override;
  // Pixel description of the instance image from a buffer, frame count and row stride.
  bool SetGeometry(const ZDBuffer2D& description, int32_t frameCount, int32_t rowStride);
  // One frame per slice of the volume, each referring to the volume's memory.
  bool AddVolumeSlices(const ZDVolume& volume);
  // A frame at the next index whose items refer to the image's planes.
  bool AddFrameFromImage(const ZDBuffer2D& image);
  bool AddImages(const std::vector<const ZDBuffer2D*>& images);
  bool AddImageFrames(const std::vector<const ZDBuffer2D*>& images);

  // The writer's operations on the image row of a CT or X-Ray 3D data set; each false when the
  // data set is not valid or its image is of neither kind.
  // "DERIVED", "PRIMARY", then "AXIAL" (CT) or `third` and "RESAMPLED" (X-Ray 3D).
  bool SetImageType(const std::string& third);
  // Series Description and Number; the frame of reference when `frameOfReferenceUID` is set.
  bool SetSeriesInfo(const std::string& description, int32_t number,
                     const std::string& frameOfReferenceUID);
  bool SetFrameOfReferenceUID(const std::string& uid);
  // Exposure of a CT or X-Ray 3D image row (tube current in uA); false for other rows.
  struct Exposure {
    NumberDataType<double> kvp;
    NumberDataType<int> exposureTime;  // ms
    NumberDataType<double> tubeCurrent;  // uA
  };
  static bool GetExposure(const InstanceDataRow* row, Exposure& exposure);
  // The exposure and, unless zero, the dose-area product.
  bool SetExposure(const Exposure& exposure, double doseAreaProduct);
  // Spacing between columns (x), rows (y) and slices (z), in mm.
  bool SetPixelSpacing(double x, double y, double z);
  bool SetVoiLut(double center, double width);
  // The modality transformation of the values written. A CT image: the modality LUT of a CT
  // source, none from another. An X-ray 3D image: `slope` and `intercept`, the scale of the
  // source volume's values as its reader gives them, for an X-ray 3D source; the identity for
  // any other source.
  bool SetRescale(const InstanceDataRow* source, double slope, double intercept);
  bool SetImageToEquipmentMatrix(const double matrix[16]);
  bool SetOrientations(const std::vector<std::vector<double>>& orientations);
  bool SetPositions(const std::vector<std::vector<double>>& positions);
  // X-Ray 3D only: calculation technique and volumetric properties of the reformat kind, the
  // source's anatomic region and laterality, the plane of `planeOrientation` as first modifier.
  bool SetReformatAnatomy(const InstanceDataRow* source, int32_t reformatKind,
                          int32_t planeOrientation);

  std::vector<std::vector<double>>& SliceOrientations() { return m_orientations; }
  std::vector<std::vector<double>>& SlicePositions() { return m_positions; }

 private:
  ImageDataRow* Image() const;
  CtImageDataRow* Ct() const;
  XRay3DCraniofacialImageDataRow* XRay3D() const;

  std::vector<std::vector<double>> m_orientations;
  std::vector<std::vector<double>> m_positions;
};

}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
