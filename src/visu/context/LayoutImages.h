// Pictures of the views handed to the application: one record per view with the pixels and what
// printing and DICOM export need (pixel spacing, patient position and orientation of the first
// pixel, window level and width, slice number), either the raw slice under the visible region
// or the view rendered off-screen at the pixel size of its image.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "visu/objects/ObjectContainers.h"

class ZDImage;
class CVisuLayout;
class CPipelineWnd;
class vtkImageData;
class vtkCollection;

class CVisuImageContainer {
 public:
  CVisuImageContainer() = default;
  virtual ~CVisuImageContainer() = default;
  CVisuImageContainer(const CVisuImageContainer&) = default;
  CVisuImageContainer& operator=(const CVisuImageContainer&) = default;

  // Made by the library; the list that receives the record deletes it. Copies share it.
  ZDImage* image = nullptr;
  double pixelSpacingX = 1.0;
  double pixelSpacingY = 1.0;
  int pipelineType = 0;
  int sliceNumber = 0;
  // Steps of a split member's slice from its group's centre slice (0 for 3D views): where the
  // image goes in its group's print grid.
  int slotOffset = 0;
  std::string overlayXml;
  // Points of the overlay per image pixel (1: the overlay counts the image's own pixels).
  int overlayScale = 1;
  double windowWidth = 4095.0;
  double windowLevel = 2047.0;
  // The 2D views' grey table for the stored samples of a raw slice: a sample at or below
  // lutRange[0] shows as the grey fraction greyRange[0], one at or above lutRange[1] as
  // greyRange[1], linearly between (so a window wider than the data shows no full black).
  double lutRange[2] = {0.0, 4095.0};
  double greyRange[2] = {0.0, 1.0};
  // The patient directions a 2D view shows at the middles of its left, right, bottom and top
  // edges (empty for a place without a letter, and all empty when the view shows none).
  std::string orientationLetters[4];
  // What the view shows of its world, in pixels of the exported image (left, top, right,
  // bottom, rows from the top; beyond the image where the view shows more than the slice). All
  // 0 when not known (a rendered or a 3D capture).
  int visibleRegion[4] = {0, 0, 0, 0};
  CVisuPoint imagePosition;
  double rowDirection[3] = {1.0, 0.0, 0.0};
  double columnDirection[3] = {0.0, 1.0, 0.0};
};

// The caller's list of records; it deletes every record's image when it goes.
class CVisuImageContainerList : public std::vector<CVisuImageContainer> {
 public:
  CVisuImageContainerList() = default;
  ~CVisuImageContainerList();
  CVisuImageContainerList(const CVisuImageContainerList&) = delete;
  CVisuImageContainerList& operator=(const CVisuImageContainerList&) = delete;
};

// The path view's cross-sections marked along a panoramic image that shares its layout with other
// views: the ticks and numbers the 2D interaction makes for them (CreatePathTickActors), in the
// panoramic view's world.
struct PanoramicPathMarks {
  std::shared_ptr<vtkCollection> props;  // released through VTK's reference count
};

// One record per view of the layout (of one view kind for the second), in the layout's order;
// false only for a null layout. A view whose capture fails adds nothing. The overlays of raw
// images have `overlayScale` points per image pixel.
bool CollectLayoutImages(CVisuLayout* layout, CVisuImageContainerList& list, bool raw,
                         int overlayScale = 1);
bool CollectLayoutImagesOfType(CVisuLayout* layout, int type, CVisuImageContainerList& list,
                               bool raw);
bool AppendWindowImage(CPipelineWnd* window, CVisuImageContainerList& list, bool raw,
                       bool onlyWindow, int overlayScale = 1);
// `pathMarks` travel with a raw panoramic image in its overlay, as the lines and texts they draw.
bool CaptureViewImage(CPipelineWnd* window, bool raw, const std::vector<PanoramicPathMarks>& pathMarks,
                      CVisuImageContainer& record, int overlayScale = 1);
// Renders a 2D view off-screen at the pixel size of its image (never finer than 0.2 units a
// pixel: `factor` comes back below 1 then) and captures it, cropped to the visible region when
// the view is zoomed in. The capture carries a scale ruler at its lower-left corner, a path
// view's slice number at its top-left and a panoramic view's path marks with their numbers.
bool RenderViewAtNativeSize(CPipelineWnd* window, bool colour, ZDImage* image, double& factor);
// Which way a view shows its image's axes: x to the right, y upwards (the toolkit's own way).
struct ScreenAxes {
  bool xRight = true;
  bool yUp = false;  // rows as the toolkit stores them, the first on top
};
// Read from the view's camera; the default for a window without one.
ScreenAxes ScreenAxesOf(CPipelineWnd* window);
// The raw slice scalars of the view, cropped to what its camera shows, laid out as the view shows
// them (the first row the top one, mirrored where the view mirrors); `offset` is the lowest
// image column and row exported. The second takes the visible size, focal point and screen axes
// from its caller.
bool ExportVisibleSlice(CPipelineWnd* window, ZDImage* image, int offset[2]);
bool ExportImageRegion(vtkImageData* slice, int bits, ZDImage* image, const double visibleSize[2],
                       const double focalPoint[2], int offset[2],
                       const ScreenAxes& screen = ScreenAxes());
// The whole image's first component with `bits` bits a sample, laid out as `screen` shows it.
bool ExportGreyImage(vtkImageData* slice, int bits, ZDImage* image,
                     const ScreenAxes& screen = ScreenAxes());
// Three 8-bit planes, the first row at the top.
bool ExportRGBImage(vtkImageData* rgb, ZDImage* image);
bool Capture3DView(CPipelineWnd* window, ZDImage* image);

// Parallel lines drawn over a view's image, such as the places of a slice series cut across the
// view: `count` lines, the first centred on `start`, each next one `distance` pixels further
// along `direction`; each runs along `lineDirection` and is `extent` pixels long. Pixel
// coordinates of the view's image: x its column, y its row counted upwards as the view shows it.
struct CVisuImageLines {
  int count = 0;
  double start[2] = {0, 0};
  double direction[2] = {0, 0};
  double lineDirection[2] = {0, 1};
  double extent = 0;
  double distance = 0;
  double colour[3] = {1, 1, 1};
};
// The image of a 2D view as its window and level show it, one pixel per image pixel laid out
// as the view shows it (the first row the top one), and `lines` drawn into it: three 8-bit
// planes with the lines in their colours when `colour` is set, else one 8-bit grey plane. The
// record gets the view's pixel spacing, kind and slice, the position of the first pixel, the
// row and column directions, and the overlay of the graphic objects the view draws. False
// without a 2D view showing an image.
bool GetViewImage(CPipelineWnd* window, bool colour, const std::vector<CVisuImageLines>& lines,
                  CVisuImageContainer& record);
// Draws the lines, one pixel wide, into a toolkit image of unsigned 8-bit RGB samples (rows
// upwards, pixels counted from the image's first one); what falls outside is left out.
void DrawImageLines(vtkImageData* rgb, const std::vector<CVisuImageLines>& lines);
