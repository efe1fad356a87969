// Recognising and checking the volumes the program opens: a DICOM series (a file of it or its
// folder; files recognised by their content or by a ".dcm" extension in any case) or a raw
// volume file (".vol"). Only what the decision needs is read: the first bytes of a file, the
// headers of one file before its pixel data.
#pragma once

#include <wx/filename.h>

#include <string>
#include <vector>

#include "appcore/medical/MedicalObjectInfo.h"
#include "appcore/medical/loading/SeriesChoice.h"

namespace Voruzo {

enum class VolumeFileKind { None, Dicom, DicomFolder, RawVolume };

// True when the regular file starts with the DICOM preamble and "DICM", or its extension is
// ".dcm" in any case (files without meta header are still named so; such a file counts even
// when it cannot be opened).
bool IsDicomFile(const std::string& path);
// The kind of a path, from its extension or its first 132 bytes (a folder is a DICOM folder as
// soon as one of its files is a DICOM file).
VolumeFileKind GetVolumeFileKind(const std::string& path);

// Why a path is not a volume the program opens, told from its name and first bytes: a 2D image
// (with its format's name), a folder of 2D images, a folder without a DICOM file, or another
// file. None for a path that is a volume kind (or does not exist).
enum class VolumeRefusal { None, Image, ImageFolder, NoDicomFolder, OtherFile };
struct RefusedPath {
  VolumeRefusal refusal = VolumeRefusal::None;
  // The name of an image's format as the user reads it ("JPEG", "GIF", "JPEG 2000"); for a
  // folder, the formats of its images in their usual order ("JPEG and PNG")
  std::string imageFormat;
};
RefusedPath WhyNotAVolume(const std::string& path);

// True for a DICOMDIR (the directory file of a DICOM file-set, as on a patient's disc), told by
// its content whatever it is called.
bool IsDicomDirectory(const std::string& path);

// The volume a DICOMDIR lists, read from its records: each image's file is the one its record
// references (never one outside the DICOMDIR's folder), wherever it lies in the file-set.
struct DicomDirSeries {
  // The files of the one series whose images are of a volume's class, in the directory's order,
  // then those of the lone images of other such series (a scout, a localizer), which the load
  // leaves out and names as of another series; empty when the directory opens none.
  std::vector<std::string> files;
  // Why it opens none, for the user (English): the directory cannot be read, it lists no volume,
  // or it lists the volumes of several series, each then named (its number, description and
  // count of images, and its first file) for the user to open a file of the one wanted.
  std::string refusal;
  // What the directory left out, for the user (English): records whose files are missing or lie
  // outside its folder, each named, and images a broken chain of records does not reach.
  std::string notes;
};
DicomDirSeries ReadDicomDirSeries(const std::string& path);

// The files of the series, the chosen one first: the file's folder walked by name, the candidates
// sorted by name; no header read beyond the first bytes. For a DICOMDIR, the files it lists
// (DicomDirSeries).
std::vector<std::string> ListSeriesFiles(const std::string& path);

// The files a load is given: those of ListSeriesFiles, with the series' reference first (the
// first file of a volume's SOP class; directory files and other objects before it left out).
std::vector<std::string> ListVolumeSeriesFiles(const std::string& path);
// How the load of those files takes the series of the path: a file chosen is its series' (so is
// a DICOMDIR's list, whose first series is the volume); a folder must hold one.
SeriesChoice SeriesChoiceOf(const std::string& path);

// The file that stands for the volume a load of `path` opens, whose patient, study, series and
// scanner are the volume's: the first listed file of that volume (ReadVolumeSeries), whatever
// sorts first (a DICOMDIR, a scout, a localizer chosen); the path itself for a raw volume file;
// the first listed file where the files give no volume, empty where there is none.
std::string VolumeReferenceFile(const std::string& path);

// The file whose analyses are those of the volume opened as `volume` (ContextIO names, lists and
// keeps them from it): for a series folder or a DICOMDIR the first of its files that is one of
// the volume it opens (ReadVolumeSeries), whatever the files are called and wherever a DICOMDIR
// keeps them; the chosen file itself otherwise. Every place that finds a volume's analyses (the start dialog, the patient disc) goes
// through it, so that they all find the same ones.
wxFileName AnalysesVolumeOf(const wxFileName& volume);

// The check before loading: reads the headers of the series' files (never pixel data) and fills
// the information texts, the geometry notes of the load to come among the warnings. False with
// a message naming the problem when it is not a volume. `listingNotes` (may be null) receives
// what the listing of the files left out (a DICOMDIR's notes), also among the warnings.
bool CheckVolumeFile(const std::string& path, MedicalObjectInfo& info, std::string& error,
                     std::string* listingNotes = nullptr);

}  // namespace Voruzo
