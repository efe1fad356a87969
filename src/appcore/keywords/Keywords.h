// The keyword constants of the settings layer, grouped by the parameter or feature that uses
// them, and the conversions between enumerated values and their stored keys. Every parser
// compares exactly and case-sensitively ("Undef" and "UnDef" are different keys) and answers
// its family's fallback value for any other text.
#pragma once

#include "appcore/keywords/VoruzoKeyword.h"

namespace ZenaraDental {
namespace Keywords {

namespace Units { extern const VoruzoKeyword LengthUnit; }
namespace Integration { extern const VoruzoKeyword Type, Thickness; }
namespace Context { extern const VoruzoKeyword Context; }
namespace MPR { extern const VoruzoKeyword Spacing, Activation; }
namespace Advance {
extern const VoruzoKeyword DebugDialog, SettingPage, UniqueInstance, ShowFilename,
    FiltersParameters, SegmentationTool, FilterTool, DraftMode;
}
namespace Colors {
extern const VoruzoKeyword Background3D, BackgroundCanvas, Axial, Coronal, Sagittal, Crop1,
    Crop2, Crop3;
}
namespace ViewOrientation { extern const VoruzoKeyword FrontToBack, HeadToFeet; }
namespace Tools3D { extern const VoruzoKeyword Visibility; }
namespace MouseMode { extern const VoruzoKeyword Left, Right, Wheel; }
namespace ImageAdjustment { extern const VoruzoKeyword Brightness, Contrast; }
namespace CropTool { extern const VoruzoKeyword Visibility; }
namespace CutPlaneMode { extern const VoruzoKeyword Type; }
namespace Export { extern const VoruzoKeyword Directory, UseDirectory; }
namespace Application { extern const VoruzoKeyword EasyMode; }
namespace VisuExtensions {
extern const VoruzoKeyword AutoRegister, AutoLOD, OriginalImageSampleDistance, NativeVisu,
    CacheRayCast, OptimMinMax, OptimNormalize, SampleDistanceFactor;
}
namespace Templates { extern const VoruzoKeyword Template4Views; }
namespace Measure {
extern const VoruzoKeyword Type, ID, OwnerType, Value, Color, Visibility, Label, Points;
}
namespace ImplantDimensions { extern const VoruzoKeyword Diameter1, Diameter2, Height; }
namespace Implant {
extern const VoruzoKeyword ID, Color, Visibility, Label, Dimensions, Position;
}
namespace WorkingMode { extern const VoruzoKeyword Specialty; }
namespace Opacity { extern const VoruzoKeyword LevelMin, LevelMax, OpacityMax; }
namespace Levels { extern const VoruzoKeyword LevelMin, LevelMax; }
namespace Scene3D { extern const VoruzoKeyword Activate, Shading, Quality; }
namespace Point { extern const VoruzoKeyword X, Y, Z; }

}  // namespace Keywords

// Length unit: 0 millimetre "mm", 1 mil "mil", 2 inch "in"; anything else "UnDef".
wxString UnitToKey(int unit);
// The translated long label ("millimeter", "@milliinch", "inch"; "@UnDef" otherwise).
wxString UnitToLongLabel(int unit);
// 0 for "mm"/"millimeter", 1 for "mil"/"milliinch", 2 for "in"/"inch", 3 for any other text.
int UnitFromKey(const wxString& text);

// Acquisition-device context: 0 "Undef", 1 "V2600", 2 "V2800", 3 "Darodor 19", 4 "Others".
wxString DeviceContextToKey(int context);
wxString DeviceContextToLabel(int context);
int DeviceContextFromKey(const wxString& text);  // 0 for any other text

// View kinds (one bit each, 1 "3D" .. 16384 "3DPano"); "UnDef" / 0 for anything else.
wxString GetViewKindKeyword(int viewKind);
int ParseViewKindKeyword(const wxString& text);

// Specialty: 0 "General", 1 "Implantology", 2 "Endodontics"; "UnDef" / 3 otherwise.
wxString GetSpecialtyKeyword(int specialty);
int ParseSpecialtyKeyword(const wxString& text);

// Screen layouts 0 "4Views" .. 21 "SingleOrient3"; "UnDef" / 22 otherwise.
wxString GetLayoutKeyword(int layout);
wxString GetLayoutLabel(int layout);
int ParseLayoutKeyword(const wxString& text);
inline wxString GetLayoutKindKeyword(int layout) { return GetLayoutKeyword(layout); }
inline int ParseLayoutKindKeyword(const wxString& text) { return ParseLayoutKeyword(text); }

// Mouse actions 0 "Lut", 1 "Default", 16 "Slice", 256 "Zoom", 4096 "Pan"; "" / 4097 otherwise.
wxString GetMouseActionKeyword(int action);
int ParseMouseActionKeyword(const wxString& text);

// Cut-plane display 0 "Plain", 1 "Wire", 2 "3DMPR"; "UnDef" / 3 otherwise.
wxString GetCutPlaneDisplayKeyword(int mode);
int ParseCutPlaneDisplayKeyword(const wxString& text);

// 3D rendering quality 0 "Low", 1 "Medium", 2 "High"; "UnDef" / 3 otherwise.
wxString GetQualityKeyword(int quality);
int ParseQualityKeyword(const wxString& text);

// Corner of the 3D view in the four-view print template: 0 "3D Top Right", 1 "3D Top Left",
// 2 "3D Bottom Right", 3 "3D Bottom Left"; "UnDef" / 4 otherwise.
wxString GetTemplate3DPositionKeyword(int corner);
int ParseTemplate3DPositionKeyword(const wxString& text);

// Measure kinds 0 "Angle", 1 "Length", 2 "LengthSimple", 3 "Resample", 4 "Canal";
// "UnDef" / 5 otherwise.
wxString GetMeasureKindKeyword(int kind);
int ParseMeasureKindKeyword(const wxString& text);

}  // namespace ZenaraDental
