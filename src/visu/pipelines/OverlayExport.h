// The overlay of a 2D view as vector data beside an exported image: an XML document of three
// annotation layers ("Layers": 0 the scale rulers and, for a cross-section view, its place;
// 1 the orientation grids the caller asks for; 2 the measures, panoramic curves and
// object outlines the view draws), in the pixels of the exported image with rows counted
// downwards.
#pragma once

#include <string>
#include <vector>

#include <vtkSmartPointer.h>

#include "visu/context/LayoutImages.h"

class CIntersectorInfo;
class CPipeline2D;
class CPipelineWnd;
class vtkCollection;
class vtkMatrix4x4;
class vtkProp;

// One orientation grid to export: ticks numbered from `tickStart`, a label every
// `tickLabelStep` ticks, `tickCount` ticks `tickSpacing` pixels apart from the view point
// (x, y) along `direction`, each `tickBranch` pixels long along `orientation` (directions as the
// view shows them, y upwards); colour components 0 to 1.
struct OverlayGridRecord {
  int tickStart = 0;
  int tickLabelStep = 1;
  int tickCount = 0;
  double x = 0.0;
  double y = 0.0;
  double directionX = 1.0;
  double directionY = 0.0;
  double orientationX = 0.0;
  double orientationY = 1.0;
  double tickBranch = 0.0;
  double tickSpacing = 0.0;
  double reserved = 0.0;  // kept for the callers' records; not exported
  double red = 1.0;
  double green = 1.0;
  double blue = 1.0;
};
using OverlayGridRecordList = std::vector<OverlayGridRecord>;

// What one export needs to know of its view and of the exported image.
class OverlayExportContext {
 public:
  // False without a 2D view showing an image.
  bool Init(CPipelineWnd* window, const int offset[2], const int size[2],
            const OverlayGridRecordList& grids, vtkCollection* marks = nullptr);

  // A point of the image (its world units, y upwards) as a point of the overlay: the cell of
  // 1 / `scale` of the exported image's pixel that holds it (with a scale of 1 the image's
  // pixel rounded half up), taken from the exported region, which starts at the offset, and
  // laid out as the view shows it (columns from the left, rows from the top).
  void Map(double x, double y, int& outX, int& outY) const;

  CPipeline2D* view = nullptr;
  double imageOrigin[2] = {0.0, 0.0};
  double imageSpacing[2] = {1.0, 1.0};
  int imageRows = 0;
  int offset[2] = {0, 0};  // negative values taken as 0
  int size[2] = {0, 0};
  // Overlay points per pixel of the exported image along each axis: 1 for the overlay that
  // travels beside exported pixels (its points are the image's pixels); more where the
  // overlay is drawn larger than the image (a printed page) and its outlines must not follow
  // the image's pixels.
  int scale = 1;
  ScreenAxes screen;       // which way the view shows the image's axes
  // Written at the picture's top left: the place of a cross-section as its view shows it
  // ("60.00 mm"); empty for none.
  std::string sliceText;
  // Written at the picture's bottom right: the number of an image of a printed series ("3");
  // empty for none.
  std::string seriesNumber;
  OverlayGridRecordList grids;
  // Props drawn over the image in the view's world (the path sections' ticks and numbers of a
  // panoramic image): they go into layer 1 as what they draw, their lines as polylines and
  // their 2D texts as texts at their anchors.
  std::vector<vtkSmartPointer<vtkProp>> marks;
};

// The cut surface of one image of a printed slice series, for writing the graphic objects that
// cross it.
struct SliceOverlaySource {
  CIntersectorInfo* surface = nullptr;  // the slice's plane, or its panoramic offset curve
  vtkMatrix4x4* fromWorld = nullptr;    // world millimetres to the slice's frame (planar kinds)
  double halfThickness = 0.5;           // how far from the slice a 3D measure still crosses it
  double viewScaleX = 1.0;              // the view's x to the slice's x (resampled panoramic)
};

// The place of the cross-section at path index `index` as the path view `view` shows its own
// ("60.00 mm", in the current unit); the second gives the view's own. Empty for another view
// or one that shows no place.
std::string SectionPlaceText(CPipelineWnd* view, double index);
std::string SectionPlaceText(CPipelineWnd* view);

// False for a null view (or one without an image); otherwise the document of BuildOverlayXml,
// with `scale` overlay points per image pixel (see OverlayExportContext).
bool ExportOverlayXml(CPipelineWnd* window, const int offset[2], const int size[2],
                      const OverlayGridRecordList& grids, std::string& out,
                      vtkCollection* marks = nullptr, int scale = 1);
// The document into `out` (replacing it); true only when every layer was made and written.
bool BuildOverlayXml(const OverlayExportContext& context, std::string& out);
// The document of one image of a slice series of `context.view`, cut out of its slice image as
// `context` says: layer 0 as above (the image's number when numbered), no grid, and in layer 2
// the view's 2D measures and the solid objects (section outlines) and 3D measures (their points
// when they pass within `halfThickness` of the slice) that cross the slice. True only when every
// layer was made and written.
bool BuildSliceOverlayXml(const OverlayExportContext& context, const SliceOverlaySource& slice,
                          std::string& out);
// Shifts every point of the graphic objects of every identified layer by `offset` (after an
// exported image was placed on a larger canvas). False, the text left as it was, when it is
// empty, does not parse or holds no "Layers" element.
bool OffsetOverlayXml(std::string& xml, const int offset[2]);
// The same shift under the name the slice series uses for its images' texts.
inline bool ShiftAnnotationPoints(std::string& xml, const int offset[2]) {
  return OffsetOverlayXml(xml, offset);
}
