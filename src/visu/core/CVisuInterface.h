// The entry points through which the application drives the displayed volume's views: modes and
// deletions of graphic objects, planes and interaction, 2D window and 3D rendering values,
// images, notifications, length units and the toolkit-extension settings. A null volume, layout
// or manager makes an operation do nothing and return false.
#pragma once

#include <string>

class CVisuVolume;
class CVisuLayout;
class CVisuInterfaceNotification;
class CVisuImageContainerList;
class vtkRenderWindow;
namespace R3D {
class IController;
}

namespace CVisuInterface {

bool SetMode(CVisuVolume* volume, int graphicObjectTypeRow);
bool SetAction(CVisuVolume* volume, int action);
// Drops the object the user is creating (a canal or polyline under way), as Escape or another
// tool does; false when none is.
bool AbandonCreation(CVisuVolume* volume);
bool DeleteAllMeasures(CVisuVolume* volume);
bool DeleteAllImplants(CVisuVolume* volume);
bool DeleteAllCanals(CVisuVolume* volume);
bool DeleteAllSegmentations(CVisuVolume* volume);
// One graphic object by id and GraphicObjectType row (row 0: any family); false for an
// absent id.
bool DeleteGraphicObject(CVisuVolume* volume, int id, int row);
bool SetGraphicObjectColor(CVisuVolume* volume, int id, double red, double green, double blue,
                           int row);
bool SetGraphicObjectVisibility(CVisuVolume* volume, int id, bool visible, int row);
// A whole family shown or hidden (recorded in the visual context).
bool SetGraphicObjectsVisibility(CVisuVolume* volume, int row, bool visible);
// The views' planes go through the object (implants only).
bool CenterAtObject(CVisuVolume* volume, int id);
// A root canal's radius in millimetres; with `render` its sections are cut again and drawn.
bool SetObjectRadius(CVisuVolume* volume, int id, double radius, bool render);

void SetPlanesVisibility(CVisuVolume* volume, bool visible2D, bool visible3D, bool render);
// Every cut plane back to its start and the 2D cut lines unturned.
void ResetPlanes(CVisuVolume* volume, bool render);
// The crop box back to the whole volume (turned with the oriented planes); the 3D views are
// drawn again when `render` is set.
void ResetCropTool(CVisuVolume* volume, bool render);
bool EnableCropTool(CVisuVolume* volume, bool enabled, bool render);
// True (nothing done) when the volume has no manager.
bool SetCutPlaneMode(CVisuVolume* volume, int mode, bool render);
void SetRotationXYZ_3D(CVisuLayout* layout, double ax, double ay, double az, bool render);
bool ResetZoom_2D(CVisuVolume* volume, bool render);
void StartInteraction(CVisuVolume* volume);
void EndInteraction(CVisuVolume* volume);
bool SetMouseWheel2DToSlice(CVisuVolume* volume);
bool SetMouseWheel2DToZoom(CVisuVolume* volume);
bool SetMouseLeftToLut(CVisuVolume* volume, const bool* toLut);

// Window width and level of the 2D table.
bool GetBrightnessContrast(CVisuVolume* volume, double& width, double& level);
void SetBrightness(CVisuVolume* volume, double fraction, bool render, bool only3D);
void SetContrast(CVisuVolume* volume, double fraction, bool render, bool only3D);
R3D::IController* GetRenderingController(CVisuVolume* volume);
// The controller back to its defaults; the resulting rendering values go to the application.
bool ResetRendering3DValues(CVisuVolume* volume, bool render);
// Transfer-function points and opacity of the realistic model's controller; false for another
// kind of controller.
bool SetFirstTFpoint(CVisuVolume* volume, double value, bool render);
bool SetSecondTFpoint(CVisuVolume* volume, double value, bool render);
bool SetOpacity(CVisuVolume* volume, double value, bool render);

// The panoramic curve along the dental arch found in the volume (progress as process 9). A
// failed detection is reported as object event 2 of a resample record with status 5, an
// exception inside it with status 6; fewer than two points found: false, nothing reported.
bool AutoCreatePanoramicLine(CVisuVolume* volume);

void SetNotificationHandler(CVisuInterfaceNotification* handler);
// The layout rendered at width x height into a TIFF, JPEG or PNG file; 0 when written, else the
// failure status of the snapshot.
int CreateSnapshot(CVisuLayout* layout, const std::string& fileName, int width, int height);
// One record of the raw slice (or the 3D picture) per view of the layout, or per view of one
// kind; false for a null layout. The first's overlays have `overlayScale` points per image
// pixel.
bool GetLayoutImages(CVisuLayout* layout, CVisuImageContainerList& list, int overlayScale = 1);
bool GetLayoutImage(CVisuLayout* layout, int pipelineType, CVisuImageContainerList& list);
void SetUnit(CVisuVolume* volume, bool render);

}  // namespace CVisuInterface

namespace CVisuPreferences {
void UpdateBackgroundColor(CVisuVolume* volume, bool allViews, bool views3D, bool render);
void UpdateCutPlanesColor(CVisuVolume* volume, bool render);
void UpdateVolumeRendering(CVisuVolume* volume, bool render);
void UpdateDisplayOrientation(CVisuVolume* volume, bool render);
// Every view of the volume fits its annotation texts again to the current text size.
void UpdateTextSize(CVisuVolume* volume, bool render);
}  // namespace CVisuPreferences

// Annotation texts of the 2D overlays and of the orientation cube, process-wide: text size 0
// small, 1 medium, 2 large (initially 1); font 1 Courier, 2 Arial, 3 Times (initially 2); colour
// red, green, blue in 0..1 (initially 1.0, 0.62, 0.25). Overlays take font and colour when they
// are made, the text size also at CVisuPreferences::UpdateTextSize.
void SetAnnotationTextSize(int size);
int GetAnnotationTextSize();
void SetAnnotationFont(int font);
int GetAnnotationFont();
void SetAnnotationTextColor(double red, double green, double blue);
void GetAnnotationTextColor(double rgb[3]);

// Frame and background colours of the views, process-wide, red, green, blue in 0..1: the frame
// of the 2D views (initially 0.4 grey), the background and the frame of the 3D views (black until
// written). Views take them when they are made; the 3D views also at
// CVisuPreferences::UpdateBackgroundColor.
void SetDefaultFrameColor(const double rgb[3]);
void SetBackgroundColor3D(const double rgb[3]);
void SetFrameColor3D(const double rgb[3]);

// Process-wide mouse modes the 2D views read when they are made.
unsigned char GetGlobalWheel2DMode();
bool GetGlobalLeftButtonToLut();
// Written by the application before a layout is made: 1 the wheel moves the slice, 0 it zooms;
// whether the left button adjusts the window.
void SetGlobalWheel2DMode(unsigned char mode);
void SetGlobalLeftButtonToLut(bool toLut);

// The display orientation the 2D views mirror to, written by the application: front to back is
// the horizontal flag (initially on), head to feet the vertical one (initially off). Views read
// them when they are made and at CVisuPreferences::UpdateDisplayOrientation.
void SetDisplayOrientation(bool frontToBack, bool headToFeet);

// Length unit: 0 millimetre, 1 mil, 2 inch; written by the application.
void SetCurrentLengthUnit(int unit);
int GetCurrentLengthUnit();
double GetUnitFactor(int unit);
double GetCurrentUnitFactor();
std::string GetCurrentUnitText();
int GetLengthUnitIndex();
std::string GetPixelUnitText();
std::string GetAngleUnitText(bool utf8);

// The toolkit-extension settings the application keeps.
struct VisuExtensionsParameters {
  bool autoRegister = true;
  bool autoLOD = false;
  bool originalImageSampleDistance = false;
  bool nativeVisu = true;
  bool cacheRayCast = true;
  bool optimMinMax = true;
  bool optimNormalize = true;
  double sampleDistanceFactor = 1.0;
  bool draftMode = false;
};
void SetVisuExtensionsParameters(const VisuExtensionsParameters& parameters);
// The defaults, not the settings in force.
void GetVisuExtensionsParameters(VisuExtensionsParameters& parameters);
void ResetVisuExtensionsParameters(VisuExtensionsParameters& parameters);
// The settings in force.
VisuExtensionsParameters CurrentVisuExtensionsParameters();

// 3D rendering values the application sets before 3D views are built. Quality flags choose the
// volume-mapper strategy of a level of detail (0x20 allows ray casting) and its light set
// (0x100, 0x80, 0x40: sets 2, 1, 0); the rendering flags go to every new strategy (0x2 linear
// interpolation, 0x10 shading).
extern unsigned int StillQualityFlags;        // still level; initially 0
extern unsigned int InteractiveQualityFlags;  // interactive level; initially 136
extern int VolumeRenderingFlags;              // initially 274
// The rotation (degrees about x, y, z) a 3D view starts from when the visual context holds no
// camera; used once the application has set it (it sets -40, 60, 290), else the view looks at
// the patient's face.
struct Default3DRotation {
  double xyz[3] = {0.0, 0.0, 0.0};
  bool set = false;
};
extern Default3DRotation DefaultRotation3D;

// Drops the cached ray-cast data of a render window when "Cache RayCast" is on.
void ClearRayCastCache(vtkRenderWindow* window);
