// Conversions between the three forms of a 3D colour set: the rendering model's colour set (and
// the rendering holding it), the application's adjustment and class parameters, and the named
// colour-set entries of the rendering manager. A negative number in the source means "not set"
// and leaves the destination's value as it was.
#pragma once

struct ColorSetData;
namespace R3D {
namespace Container {
class AnatomicClass;
class ColorSet;
class Rendering;
}  // namespace Container
}  // namespace R3D
namespace ZenaraDental {
struct TissueClassEntry;
class VoruzoParam3DAdjustment;
class VoruzoParam3DClasses;
}  // namespace ZenaraDental

// The key of the entry that stands for the rendering the library applied when it names no colour
// set of the rendering manager.
constexpr const char kAppliedColorSetId[] = "00CTX00";

void ClassRecordToAnatomicClass(R3D::Container::AnatomicClass& target,
                                const ZenaraDental::TissueClassEntry& record);
void AnatomicClassToClassRecord(ZenaraDental::TissueClassEntry& target,
                                const R3D::Container::AnatomicClass& source);
void AdjustmentToColorSet(const ZenaraDental::VoruzoParam3DAdjustment& adjustment,
                          R3D::Container::ColorSet& colorSet);
void ColorSetToAdjustment(const R3D::Container::ColorSet& colorSet,
                          ZenaraDental::VoruzoParam3DAdjustment& adjustment);
// Replaces the classes of the rendering's colour set; nothing else of it changes.
void ClassesToColorSet(const ZenaraDental::VoruzoParam3DClasses& classes,
                       R3D::Container::Rendering& rendering);
void AdjustmentToRendering(const ZenaraDental::VoruzoParam3DAdjustment& adjustment,
                           R3D::Container::Rendering& rendering);
void RenderingToAdjustment(const R3D::Container::Rendering& rendering,
                           ZenaraDental::VoruzoParam3DAdjustment& adjustment);
// Label and key travel as UTF-8 in the entry and as wide text in the adjustment.
void ConvertAdjustmentToColorSetData(const ZenaraDental::VoruzoParam3DAdjustment& adjustment,
                                     ColorSetData& data);
void ConvertColorSetDataToAdjustment(const ColorSetData& data,
                                     ZenaraDental::VoruzoParam3DAdjustment& adjustment);
