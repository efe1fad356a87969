// ITK's reading of a DICOM series (GDCMSeriesFileNames, ImageSeriesReader, GDCMImageIO) into
// one 16-bit volume, kept in a file of its own so that ITK's templates compile once.
#pragma once

#include <cstddef>
#include <string>

// Reads the series of the folder; the number of voxels read, 0 on failure.
size_t ReadSeriesWithItk(const std::string& folder);
