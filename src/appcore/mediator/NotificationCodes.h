// The notification codes of the mediator (0 to 58; 15 is not used) with what each carries: the
// parameter class, the graphical object's operation that receives it, whether that operation
// stores the value, and the handler operation that is notified.
#pragma once

namespace ZenaraDental {

enum NotificationCode : int {
  kNotifyMode3D = 0,
  kNotifyMedicalObject = 1,
  kNotifyContext = 2,
  kNotifyContextSave = 3,
  kNotifyImageAdjustment = 4,
  kNotifyLut2D = 5,
  kNotifyImageAdjustmentQuery = 6,
  kNotifyParameters = 7,
  kNotifyViewClosing = 8,
  kNotify3DOpacity = 9,
  kNotifyLevels = 10,
  kNotify3DAngles = 11,
  kNotifyVisibility = 12,
  kNotifyScreenshot = 13,
  kNotifySnapshot = 14,
  kNotifyUnused15 = 15,
  kNotifyShowPlanes = 16,
  kNotifyReset3D = 17,
  kNotifyShowCropTool = 18,
  kNotifyResetCropTool = 19,
  kNotifyViewMaximize = 20,
  kNotifyViewRestore = 21,
  kNotifyViewSplit = 22,
  kNotifyViewIntegration = 23,
  kNotifyViewSlicing = 24,
  kNotifyParametersBegin = 25,
  kNotifyParametersEnd = 26,
  kNotifyInteractionStart = 27,
  kNotifyInteractionEnd = 28,
  kNotifyColors = 29,
  kNotifyUnits = 30,
  kNotifyTemplates = 31,
  kNotify3DScene = 32,
  kNotifyInteractionMode = 33,
  kNotifyMeasure = 34,
  kNotifyCutPlaneMode = 35,
  kNotifyImplant = 36,
  kNotifyImplantLibrary = 37,
  kNotifyPrint = 38,
  kNotifyObjectSelection = 39,
  kNotifyGraphicObjectColor = 40,
  kNotifyGraphicObjectDeletion = 41,
  kNotifyGraphicObjectVisibility = 42,
  kNotifyObjectCreationStart = 43,
  kNotifyObjectCreated = 44,
  kNotifyObjectCreationAborted = 45,
  kNotifyGraphicObjectValue = 46,
  kNotifyCenterOnObject = 47,
  kNotifyAutoCreatePanoramicLine = 48,
  kNotify3DAdjustment = 49,
  kNotify3DClasses = 50,
  kNotifyWheelMode = 51,
  kNotifyMouseMode = 52,
  kNotifyResetZoom2D = 53,
  kNotifyReformatVolume = 54,
  kNotifyPrintWithTemplate = 55,
  kNotify3DTools = 56,
  kNotifyViewOrientation = 57,
  kNotifyQuery3DAdjustmentManager = 58,
  kNotifyLastCode = 58,
};

// Whether the graphical object keeps the value a code carries.
enum class NotificationStore { Always, OwnContext, Never };

struct NotificationCodeInfo {
  int code;
  const char* parameterClass;    // "" for the codes that carry only the flag
  const char* objectOperation;   // the graphical object's receiving operation
  const char* handlerOperation;  // the handler operation notified
  NotificationStore store;
};

// The row of a code; null for 15 and for any code outside 0..58.
const NotificationCodeInfo* FindNotificationCode(int code);
// True for 0..58 except 15.
bool IsNotificationCode(int code);

}  // namespace ZenaraDental
