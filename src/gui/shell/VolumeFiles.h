// Recognising, checking and reading the volumes the program opens: a DICOM CT series (a file of
// it or its folder; files recognised by their content or by a ".dcm" extension in any case) or a
// raw volume file (".vol").
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "gui/shell/LoadedVolume.h"

namespace Voruzo {

enum class VolumeFileKind { None, Dicom, DicomFolder, RawVolume };

// True when the file starts with the DICOM preamble and "DICM", or its extension is ".dcm" in
// any case (files without meta header are still named so).
bool IsDicomFile(const std::string& path);
// Reads only what it needs: the kind of a path, from its extension or its first 132 bytes
// (a folder is a DICOM folder when one of its files is a DICOM file).
VolumeFileKind GetVolumeFileKind(const std::string& path);

// The DICOM files of the series: the file's folder (or the folder) walked by name, without
// reading any pixel data. `first` is the file given (or the first one found).
std::vector<std::string> ListSeriesFiles(const std::string& path);

// The check before loading: reads one header (never pixel data) and fills the information
// texts. False with a message naming the problem when the file is not a CT-like volume.
bool CheckVolumeFile(const std::string& path, PatientInformation& info, std::string& error);

// Progress: (fraction in [0, 1), text).
using LoadProgress = std::function<void(double, const std::string&)>;

// Reads the volume; stops early (returning false with an empty error) when `cancel` is set.
bool LoadVolume(const std::string& path, LoadedVolume& out, const std::atomic<bool>& cancel,
                const LoadProgress& progress, std::string& error);

// The placeholders shown for a raw volume file, which carries no description.
PatientInformation RawVolumeInformation(const std::string& path);

}  // namespace Voruzo
