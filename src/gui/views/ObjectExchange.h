// Graphic objects crossing between the application and the visualisation library travel as plain
// records: these functions make the library's records from the measure and implant parameters of
// a parameter set (the parameters of the records the library delivers are made by the bridge's
// conversions, appcore/bridge/BridgeConversions.h).
#pragma once

#include <vector>

#include "visu/objects/ObjectContainers.h"

class VoruzoMedicalObject3D;
namespace ZenaraDental {
struct MeasurePoint;
class VoruzoParameters;
}  // namespace ZenaraDental

// One record per measure entry, in entry order (types: 0 angle, 1 polyline, 2 segment,
// 3 resample, 4 root canal; any other gives the "none" row).
void MakeMeasureContainers(const ZenaraDental::VoruzoParameters& parameters,
                           CMeasureObjectContainerList& list);
void MakePointsContainers(const ZenaraDental::VoruzoParameters& parameters,
                          std::list<CPointsBasedObjectContainer>& list);
// One record per resample measure (type 3).
void MakeResampleContainers(const ZenaraDental::VoruzoParameters& parameters,
                            CResampleObjectContainerList& list);
void MakeImplantContainers(const ZenaraDental::VoruzoParameters& parameters,
                           CImplantObjectContainerList& list);
CVisuPointList ToVisuPointList(const std::vector<ZenaraDental::MeasurePoint>& points);

// The measures (key 15: 2D measures and resample curves) and implants (key 19) of a set made
// objects of the displayed volume of the medical object: what a view context hands the library
// when it re-creates the objects of a parameter set. Nothing without a volume.
void ImportParameterObjects(VoruzoMedicalObject3D& object,
                            const ZenaraDental::VoruzoParameters& parameters);
