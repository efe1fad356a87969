// One frame of a DICOM image file as a display-ready unsigned image: pixels copied, palette
// colour expanded, and the modality rescale, the window and the MONOCHROME1 inversion folded into
// one look-up table applied in place. Also the information record of an image and the reading
// of a DICOM file into a patient data set. The gallery's loading threads use it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "dataaccess/adapters/DataAdapter.h"

class ZDImage;

namespace ZenaraDental {
namespace DataModule {
class ImageDataRow;
class ImagePixelDataType;
class PatientDataSet;
}  // namespace DataModule
}  // namespace ZenaraDental

struct DicomDisplayValues {
  double rescaleSlope = 1.0;
  double rescaleIntercept = 0.0;
  std::vector<std::pair<int, int>> windows;  // centre, width
  int pixelOffset = 0;
  int invert = 0;
};

struct DicomImageInfo {
  int columns = 0, rows = 0, samplesPerPixel = 0, bits = 0;
  int numberOfFrames = 0;
  int deviceModel = 0;
  std::string filePath;
  std::string sopInstanceUid;
  DicomDisplayValues display;
  std::string patientName = "unknown";
  std::string patientId = "???";
  std::string studyDateTimeText = "???";
  std::string studyDate = "???";
  std::string studyTime = "???";
  std::string studyDateAndTime = "???";
  std::string studyId = "???";
  std::string imageComments;
};

bool LoadDicomImage(const std::string& path, ZDImage& image, int frame, int window, bool applyLut,
                    DicomImageInfo* info);
bool LoadDicomImageInto(const std::string& path, ZDImage& image, int frame, int window,
                        bool applyLut, DicomImageInfo* info,
                        ZenaraDental::DataModule::PatientDataSet* dataSet);
// Reads the file with the adapter its content calls for (the program's own reader for a DICOM
// file when no other is made, and again when the DICOM library fails). `warning` (may be null)
// receives what a DICOMDIR's fill left out, for the caller to tell the user; empty otherwise.
bool ReadDicomFile(ZenaraDental::DataModule::PatientDataSet& dataSet, int32_t flags,
                   const std::string& path, int frame, bool reset,
                   ZenaraDental::DataModule::DataAdapterModule::DataRowCollection& rows,
                   std::string* warning = nullptr);
bool ReadDicomDataSet(ZenaraDental::DataModule::PatientDataSet& dataSet, const std::string& path,
                      bool reset, std::string* warning = nullptr);
bool ExtractImage(const ZenaraDental::DataModule::ImagePixelDataType& pixels, ZDImage& image,
                  int frame, int window, bool applyLut);
bool FillImageInfo(const ZenaraDental::DataModule::ImageDataRow* image, int frame,
                   DicomImageInfo& info);
int DeviceModelOf(const ZenaraDental::DataModule::ImageDataRow* image);

// OpenFileUtf8 and FileIsReadable are the image library's (image/ZDFileUtf8.h).
// UTF-8 to wide text; an invalid sequence gives an empty text (no length cap).
std::wstring Utf8ToWide(const std::string& text);
