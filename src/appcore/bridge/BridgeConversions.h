// Conversions between the visualisation library's codes and records and the application's
// parameters, used by the visualisation bridge; and the files of the library's generic 3D
// objects, stored beside the medical object's file.
#pragma once

#include <string>

class CGraphicObjectContainer;

namespace ZenaraDental {

class VoruzoParamGraphicObject;
class VoruzoParamImplant;

// Library pipeline type -> view-kind bit (0 for a type outside the table).
int PipelineTypeToViewKind(int pipelineType);
// Split mode 2..7 -> sub-view counts along the two grid directions; 1 x 1 otherwise.
void SplitModeToGrid(int splitMode, int& first, int& second);
// Library cut-plane mode -> 1 wire, 2 reformatted in 3D, 0 plain for any other.
int CutPlaneModeFromLibrary(int mode);

// Writes `content` into a new file "<new UID>.xml" in the folder of `referencePath` (created
// exclusively; an existing file is never overwritten) and returns the UID, or "error".
std::string SaveObjectDataFile(const std::string& content, const std::string& referencePath);
// The content of "<name>.xml" in the folder of `referencePath`; empty when it cannot be read.
// Only UID-like names (digits and dots) are accepted: a name never leads out of the folder.
std::string LoadObjectDataFile(const std::string& name, const std::string& referencePath);
// Digits and dots only, not empty, no "..".
bool IsObjectDataName(const std::string& name);

}  // namespace ZenaraDental

// The parameters of the records the library delivers (its callbacks and its context XML).
// Resets the parameter, then copies the record's identity, type, owner view, visibility, colour
// and the measure type of a measure record or the radius of a tube record.
void ContainerToGraphicObjectParam(const CGraphicObjectContainer& record,
                                   ZenaraDental::VoruzoParamGraphicObject& parameter);
// For an implant record: resets the parameter and copies id, colour, visibility, dimensions
// (diameters from the radii) and the 16 placement values. Other records leave it unchanged.
void ImplantContainerToParam(const CGraphicObjectContainer& record,
                             ZenaraDental::VoruzoParamImplant& parameter);
