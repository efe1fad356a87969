#include "visu/core/CContextVolume.h"

// The "VolumeContext" document is written and read by the visual-context XML code; until it is
// part of the library a context neither reads nor writes itself.
bool CContextVolume::FromXml(const std::string&) { return false; }
bool CContextVolume::ToXml(std::string&) const { return false; }
