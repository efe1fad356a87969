// How the user chose the files of a DICOM load, which tells which of the folder's series is the
// volume (VolumeFileSelection). Either way a localizer (a scout view) is none of it, and is named
// in the notes as left out.
#pragma once

enum class SeriesChoice {
  // A file of the series, listed first: its series is the volume, and the files of the folder's
  // other series are left out, each named in the notes. A chosen file that cannot be opened
  // tells no series: the load is refused naming it. A localizer chosen opens the volume of its
  // series without it, or, alone of its series, the folder's one volume, saying so.
  ByFile,
  // The folder (or any list of files that chose no series, as a directory's): its one volume,
  // beside which a lone image of another series of the same study (a scout) is none. A folder
  // holding the volumes of several series names them and opens none, for the user to choose a
  // file of the one to open.
  ByFolder,
};
