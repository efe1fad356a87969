// How the user chose the files of a DICOM load, which tells which of the folder's series is the
// volume.
#pragma once

enum class SeriesChoice {
  // A file of the series, listed first: its series is the volume, and the files of the folder's
  // other series are left out, each named in the notes. A chosen file that cannot be opened
  // tells no series: the load is refused naming it.
  ByFile,
  // The folder: its one series is the volume. A folder holding the volumes of several series
  // names them and opens none, for the user to choose a file of the one to open.
  ByFolder,
};
