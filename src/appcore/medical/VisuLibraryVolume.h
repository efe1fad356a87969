// The visualisation library's displayed volume behind the medical objects' volume interface:
// the provider the program installs (SetVisuVolumeProvider) so that a load fills the volume the
// views show. Acquire and release on the GUI thread.
#pragma once

#include "appcore/medical/VisuVolumeAccess.h"

// The single provider over the library's CreateVisuVolume / ReleaseVisuVolume.
IVisuVolumeProvider& VisuLibraryVolumeProvider();
