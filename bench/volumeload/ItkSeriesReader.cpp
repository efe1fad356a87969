/*
 * Finds the DICOM series in a folder, reads the first into a volume of shorts and returns just its
 * voxel count; the volume is released with the reader.
 */
#include "ItkSeriesReader.h"

#include <itkGDCMImageIO.h>
#include <itkGDCMSeriesFileNames.h>
#include <itkImage.h>
#include <itkImageSeriesReader.h>

size_t ReadSeriesWithItk(const std::string& folder) {
  using Image = itk::Image<short, 3>;
  auto names = itk::GDCMSeriesFileNames::New();
  names->SetUseSeriesDetails(false);
  names->SetDirectory(folder);
  const auto& series = names->GetSeriesUIDs();
  // `front()` below needs at least one series.
  if (series.empty()) return 0;
  auto reader = itk::ImageSeriesReader<Image>::New();
  reader->SetImageIO(itk::GDCMImageIO::New());
  reader->SetFileNames(names->GetFileNames(series.front()));
  try {
    reader->Update();
  } catch (const itk::ExceptionObject&) {
    return 0;
  }
  return reader->GetOutput()->GetLargestPossibleRegion().GetNumberOfPixels();
}
