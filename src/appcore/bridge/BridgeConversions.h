// Conversions between the visualisation library's codes and records and the application's
// parameters, used by the visualisation bridge; and the files of the library's generic 3D
// objects, stored beside the medical object's file.
#pragma once

#include <string>

class CGraphicObjectContainer;
struct ColorSetData;
namespace R3D {
namespace Container {
class Rendering;
}
}  // namespace R3D

namespace ZenaraDental {

class VoruzoParamGraphicObject;
class VoruzoParamImplant;
class VoruzoParam3DAdjustment;

// Library pipeline type -> view-kind bit (0 for a type outside the table).
int PipelineTypeToViewKind(int pipelineType);
// Split mode 2..7 -> sub-view counts along the two grid directions; 1 x 1 otherwise.
void SplitModeToGrid(int splitMode, int& first, int& second);
// Library measure kind -> application measure type (5 for any other kind).
int MeasureKindToMeasureType(int measureKind);
// Library cut-plane mode -> 1 wire, 2 reformatted in 3D, 0 plain for any other.
int CutPlaneModeFromLibrary(int mode);
// Library object kind 1..15 -> application object kind 256..8192; 8193 for any other.
int ObjectKindToTypeBits(int objectKind);

// Resets the parameter, then copies the record's identity, kind, owner view, visibility, colour
// and the measure kind of a measure record or the radius of a tube record.
void FillGraphicObjectParam(const CGraphicObjectContainer* record,
                            VoruzoParamGraphicObject& parameter);
// For an implant record: resets the parameter and copies id, colour, visibility, dimensions
// (diameters from the radii) and the 16 placement values. Other records leave it unchanged.
void FillImplantParam(const CGraphicObjectContainer* record, VoruzoParamImplant& parameter);
// Opacity, gradient, light values (when set) and one tissue class per class of the colour set.
void RenderingToAdjustment(const R3D::Container::Rendering* rendering,
                           VoruzoParam3DAdjustment& adjustment);
// The colour-set entry of an adjustment (negative values are left unset).
void ConvertAdjustmentToColorSetData(const VoruzoParam3DAdjustment& adjustment,
                                     ColorSetData& data);

// Writes `content` into a new file "<new UID>.xml" in the folder of `referencePath` (created
// exclusively; an existing file is never overwritten) and returns the UID, or "error".
std::string SaveObjectDataFile(const std::string& content, const std::string& referencePath);
// The content of "<name>.xml" in the folder of `referencePath`; empty when it cannot be read.
// Only UID-like names (digits and dots) are accepted: a name never leads out of the folder.
std::string LoadObjectDataFile(const std::string& name, const std::string& referencePath);
// Digits and dots only, not empty, no "..".
bool IsObjectDataName(const std::string& name);

}  // namespace ZenaraDental
