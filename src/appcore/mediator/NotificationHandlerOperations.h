// The list of the notification handler's operations, in their slot order, each with the class of
// the parameter it receives (FLAG: the own-context flag alone). Expanded wherever the whole set
// of operations is declared or overridden, so that the list exists once.
#pragma once

// P(operation, parameter class) for operations with a parameter, F(operation) for flag-only ones.
#define ZD_NOTIFICATION_HANDLER_OPERATIONS(P, F)    \
  P(OnMode3D, VoruzoParamMode3D)                    \
  P(OnMedicalObject, VoruzoParamMedicalObject)      \
  P(OnContextSave, VoruzoParamContext)              \
  P(OnContext, VoruzoParamContext)                  \
  P(OnImageAdjustment, VoruzoParamImageAdjustment)  \
  P(OnLut2DChanged, VoruzoParamImageAdjustment)     \
  F(OnImageAdjustmentQuery)                         \
  P(OnInteractionMode, VoruzoParamInteractionMode)  \
  P(On3DOpacity, VoruzoParam3DOpacity)              \
  P(OnLevels, VoruzoParamLevels)                    \
  P(On3DAngles, VoruzoParam3DAngles)                \
  P(OnVisibility, VoruzoParamVisibility)            \
  P(OnShowPlanes, VoruzoParamShowPlanes)            \
  P(OnMeasureChanged, VoruzoParamMeasure)           \
  P(OnObjectCreationStart, VoruzoParamGraphicObject) \
  P(OnObjectCreationAborted, VoruzoParamGraphicObject) \
  F(OnScreenshot)                                   \
  P(OnSnapshot, VoruzoParamPrint)                   \
  F(OnReset3D)                                      \
  F(OnResetZoom2D)                                  \
  P(OnViewMaximize, VoruzoParamView)                \
  P(OnViewRestore, VoruzoParamView)                 \
  P(OnViewSplit, VoruzoParamViewSplit)              \
  P(OnViewIntegration, VoruzoParamViewIntegration)  \
  P(OnViewSlicing, VoruzoParamViewSlicing)          \
  F(OnParametersBegin)                              \
  F(OnParametersEnd)                                \
  F(OnInteractionStart)                             \
  F(OnInteractionEnd)                               \
  P(OnParameters, VoruzoParameters)                 \
  F(OnViewClosing)                                  \
  P(OnColors, VoruzoParamColors)                    \
  P(OnUnits, VoruzoParamUnits)                      \
  P(OnTemplates, VoruzoParamTemplates)              \
  P(On3DScene, VoruzoParam3DScene)                  \
  P(OnViewOrientation, VoruzoParamViewOrientation)  \
  P(OnCutPlaneMode, VoruzoParamCutPlaneMode)        \
  F(OnResetCropTool)                                \
  P(OnShowCropTool, VoruzoParamShowCropTool)        \
  P(OnImplantChanged, VoruzoParamImplant)           \
  F(OnImplantLibrary)                               \
  P(OnQuery3dAdjustementManager, VoruzoParam3DAdjustment) \
  P(OnPrint, VoruzoParamPrint)                      \
  P(OnObjectCreated, VoruzoParamGraphicObject)      \
  P(OnGraphicObjectDeletion, VoruzoParamGraphicObject) \
  P(OnGraphicObjectColor, VoruzoParamGraphicObject) \
  P(OnGraphicObjectValue, VoruzoParamGraphicObject) \
  P(OnCenterOnObject, VoruzoParamGraphicObject)     \
  P(OnObjectSelected, VoruzoParamGraphicObject)     \
  P(OnGraphicObjectVisibility, VoruzoParamGraphicObject) \
  F(OnAutoCreatePanoramicLine)                      \
  P(On3DAdjustmentChanged, VoruzoParam3DAdjustment) \
  P(On3DClasses, VoruzoParam3DClasses)              \
  P(OnWheelMode, VoruzoParamWheelMode)              \
  P(OnMouseMode, VoruzoParamMouseMode)              \
  P(OnReformatVolume, VoruzoParamReformat)          \
  P(OnPrintWithTemplate, VoruzoParamPrint)          \
  P(On3DTools, VoruzoParam3DTools)
