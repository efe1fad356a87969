/*
 * Turns the measure and implant entries of a parameter set into the visualisation library's plain
 * records and hands them to the displayed volume. The Make functions append to the caller's list
 * and touch no volume, so they can be used on their own. ImportParameterObjects starts each family
 * with an empty list, fills it and gives it to the library's matching Create function. Points keep
 * their order throughout, and colours are converted to doubles on the way.
 */
#include "gui/views/ObjectExchange.h"

#include <algorithm>

#include "gui/views/ViewKinds.h"
#include "appcore/bridge/VisuConversions.h"
#include "appcore/params/MeasurePoint.h"
#include "appcore/params/VoruzoParamImplant.h"
#include "appcore/params/VoruzoParamMeasure.h"
#include "appcore/params/VoruzoParameters.h"
#include "appcore/medical/MedicalObject3D.h"
#include "visu/core/CVisuVolume.h"
#include "visu/objects/GraphicObjectExchange.h"

using ZenaraDental::VoruzoParamImplant;
using ZenaraDental::VoruzoParamMeasure;
using ZenaraDental::VoruzoParameters;

namespace {

// The library's row of a measure type.
int MeasureTypeRow(int type) {
  static const int kRows[] = {5, 3, 2, 11, 14};  // angle, polyline, segment, resample, canal
  // The type is the index into the table: 3 gives 11, while -1 or 5 falls outside it and gives 0.
  // A new measure type needs both an entry in the table and a higher bound here.
  return type >= 0 && type < 5 ? kRows[type] : 0;
}

void SetColour(CGraphicObjectContainer& record, const wxColour& colour) {
  double rgb[3];
  ColourToDoubles(colour, rgb);
  record.r = rgb[0];
  record.g = rgb[1];
  record.b = rgb[2];
}

// Steps shared by the measure and the plain points-based records.
void FillFromMeasure(CPointsBasedObjectContainer& record, const VoruzoParamMeasure& measure) {
  record.visible = measure.m_visible;
  record.points = ToVisuPointList(measure.m_points);
  record.objectType = MeasureTypeRow(measure.m_type);
  record.pipelineType = GetViewKindPipeline(measure.m_ownerType);
  SetColour(record, measure.m_colour);
}

// Visits the measure entries in the order FindAll returns them. An entry under the measure key
// that is not a VoruzoParamMeasure is skipped, so the visitor needs no null check.
template <class Visit>
void ForEachMeasure(const VoruzoParameters& parameters, Visit visit) {
  for (ZenaraDental::VoruzoParameter* entry : parameters.FindAll(VoruzoParameters::Measure))
    if (const auto* measure = dynamic_cast<const VoruzoParamMeasure*>(entry)) visit(*measure);
}

}  // namespace

CVisuPointList ToVisuPointList(const std::vector<ZenaraDental::MeasurePoint>& points) {
  CVisuPointList list;
  list.reserve(points.size());
  for (const ZenaraDental::MeasurePoint& p : points) list.emplace_back(p.x, p.y, p.z);
  return list;
}

void MakeMeasureContainers(const VoruzoParameters& parameters, CMeasureObjectContainerList& list) {
  ForEachMeasure(parameters, [&](const VoruzoParamMeasure& measure) {
    CMeasureObjectContainer record;
    FillFromMeasure(record, measure);
    list.push_back(record);
  });
}

void MakePointsContainers(const VoruzoParameters& parameters,
                          std::list<CPointsBasedObjectContainer>& list) {
  ForEachMeasure(parameters, [&](const VoruzoParamMeasure& measure) {
    CPointsBasedObjectContainer record;
    FillFromMeasure(record, measure);
    list.push_back(record);
  });
}

void MakeResampleContainers(const VoruzoParameters& parameters, CResampleObjectContainerList& list) {
  ForEachMeasure(parameters, [&](const VoruzoParamMeasure& measure) {
    // MakeMeasureContainers does not filter by type, so a curve of type 3 gets a record there as
    // well as here.
    if (measure.m_type != 3) return;
    CResampleObjectContainer record;
    record.objectType = 11;
    // Fixed at 0 here, whereas FillFromMeasure derives the pipeline from the measure's owner type.
    record.pipelineType = 0;
    record.visible = measure.m_visible;
    record.points = ToVisuPointList(measure.m_points);
    SetColour(record, measure.m_colour);
    list.push_back(record);
  });
}

void MakeImplantContainers(const VoruzoParameters& parameters, CImplantObjectContainerList& list) {
  for (ZenaraDental::VoruzoParameter* entry : parameters.FindAll(VoruzoParameters::Implant)) {
    const auto* implant = dynamic_cast<const VoruzoParamImplant*>(entry);
    // An entry of another class under the implant key yields no record, and the loop goes on.
    if (!implant) continue;
    CImplantObjectContainer record;
    record.objectType = 12;
    record.pipelineType = 0;
    record.visible = implant->m_visible;
    // At most the 16 values of the 4 x 4 placement.
    const size_t count = std::min(implant->m_position.size(), record.matrix.size());
    // With fewer values than the matrix holds, say 12, the last four elements keep what the new
    // record started with.
    std::copy_n(implant->m_position.begin(), count, record.matrix.begin());
    record.height = implant->m_dimensions.height;
    // The parameter holds diameters and the record radii: a diameter1 of 3.5 becomes a topRadius
    // of 1.75.
    record.topRadius = implant->m_dimensions.diameter1 / 2.0;
    record.bottomRadius = implant->m_dimensions.diameter2 / 2.0;
    SetColour(record, implant->m_colour);
    list.push_back(record);
  }
}

void ImportParameterObjects(VoruzoMedicalObject3D& object, const VoruzoParameters& parameters) {
  // The medical object holds the one displayed volume, which the library hands out as current.
  CVisuVolume* volume = object.GetVisuVolume() ? GetCurrentVisuVolume() : nullptr;
  if (!volume) return;
  // Each family's list replaces what the volume has of it: an empty one leaves that alone.
  CMeasureObjectContainerList measures;
  MakeMeasureContainers(parameters, measures);
  if (!measures.empty()) CreateMeasureFromContainer(volume, measures);
  CResampleObjectContainerList resamples;
  MakeResampleContainers(parameters, resamples);
  if (!resamples.empty()) CreateResampleFromContainer(volume, resamples);
  CImplantObjectContainerList implants;
  MakeImplantContainers(parameters, implants);
  // A set holding just implants leaves the first two lists empty, so this is the one Create call
  // made.
  if (!implants.empty()) CreateImplantFromContainer(volume, implants);
}
