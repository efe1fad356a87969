// Forward declarations of every parameter class that travels with a notification code, so that
// the mediator's interfaces name them without pulling in the parameter headers.
#pragma once

namespace ZenaraDental {

class VoruzoParameter;
class VoruzoParameters;
class VoruzoParamMode3D;
class VoruzoParamMedicalObject;
class VoruzoParamContext;
class VoruzoParamImageAdjustment;
class VoruzoParamInteractionMode;
class VoruzoParam3DOpacity;
class VoruzoParamLevels;
class VoruzoParam3DAngles;
class VoruzoParamVisibility;
class VoruzoParamShowPlanes;
class VoruzoParamMeasure;
class VoruzoParamGraphicObject;
class VoruzoParamPrint;
class VoruzoParamView;
class VoruzoParamViewSplit;
class VoruzoParamViewIntegration;
class VoruzoParamViewSlicing;
class VoruzoParamColors;
class VoruzoParamUnits;
class VoruzoParamTemplates;
class VoruzoParam3DScene;
class VoruzoParamViewOrientation;
class VoruzoParamCutPlaneMode;
class VoruzoParamShowCropTool;
class VoruzoParamImplant;
class VoruzoParam3DAdjustment;
class VoruzoParam3DClasses;
class VoruzoParamWheelMode;
class VoruzoParamMouseMode;
class VoruzoParamReformat;
class VoruzoParam3DTools;
class VoruzoParamWorkingMode;

}  // namespace ZenaraDental
