// Snapshots of a layout: every view rendered off-screen into one RGB picture of a requested size
// and written as an uncompressed TIFF, a JPEG or a PNG file chosen by the file name's extension.
#pragma once

#include <string>

class CVisuLayout;

// Status of a snapshot: 0 written; anything else a failure.
enum SnapshotStatus : int {
  kSnapshotOk = 0,
  kSnapshotNoFileName = 1,
  kSnapshotCannotOpen = 2,
  kSnapshotUnknownFormat = 3,
  kSnapshotDiskFull = 4,
  kSnapshotFailed = 7,
};

// Writer kind of a file name: 1 TIFF, 2 JPEG, 3 PNG; 0 for an unknown or missing extension.
int SnapshotFormatOfFileName(const std::string& fileName);

int WriteLayoutSnapshot(CVisuLayout* layout, const std::string& fileName, int width, int height);
