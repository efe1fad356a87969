// The images of a slice series for printing and export: a temporary reslice geometry of the
// view's kind cuts the slices between the two ends of the range, each slice is cropped to what
// the view shows and carries its place in the volume, and the series is finally brought to one
// common size.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <vtkSmartPointer.h>

#include "visu/context/LayoutImages.h"
#include "visu/pipelines/PrintController.h"

class CIntersectorInfo;
class CPipelineData;
class vtkMatrix4x4;

// Where one slice lies, for drawing the graphic objects that cross it.
struct CSliceGeometry {
  CPipelineWnd* view = nullptr;
  vtkSmartPointer<vtkMatrix4x4> inverse;  // slice frame from world (planar kinds)
  std::unique_ptr<CIntersectorInfo> intersector;
  int originX = 0, originY = 0;
  int secondDimension = 0;
  int offset[2] = {0, 0};
  int size[2] = {0, 0};
  bool numbered = false;
  int number = 0;  // 1-based, with `numbered`
};

class CSlicedImageSeries : public ISlicedImageMaker {
 public:
  explicit CSlicedImageSeries(CPrintController* controller = nullptr)
      : m_controller(controller) {}

  bool MakeSlicedImages(CPipeline2D* view, const CVisuPositions positions[2], double step,
                        double thickness, CVisuImageContainerList& list,
                        FilterProgress* progress) override;
  bool EqualiseSliceImages(CVisuImageContainerList& list) override;

  // A new geometry of kind `row` copied from `source`, set to cut the range; the slice count
  // (0 for a kind without series or on failure).
  static int CreateSlicingPipeline(std::unique_ptr<CPipelineData>& out, int row,
                                   CPipelineData* source, const CVisuPositions positions[2],
                                   double step, double thickness, const double spacing[3]);
  static bool FillSliceGeometry(CSliceGeometry* record, CPipelineData* pipeline,
                                CPipelineWnd* view, vtkImageData* image, const int offset[2],
                                const int size[2]);
  // The XML text of the graphic objects crossing the slice of `record` (cut out of `slice` as
  // the record says), in the pixels of its image: replaces `out`; false when it cannot be
  // written. 3D measures count within `halfThickness` of the slice; the view's 2D measures are
  // drawn with their x times `viewScaleX`.
  static bool WriteSliceAnnotations(const CSliceGeometry& record, vtkImageData* slice,
                                    double halfThickness, double viewScaleX, std::string& out);
  // Centres the image in a zero-filled width x height canvas (a new image; the record's old one
  // is deleted); planar images keep their world position, and the graphic objects of its XML
  // text move with it.
  static bool PadSliceImage(CVisuImageContainer& container, int width, int height);
  // The record's image put at (x, y) of a zero-filled width x height image of its type, which
  // replaces it.
  static bool Place(CVisuImageContainer& container, int width, int height, int x, int y);

 private:
  CPrintController* m_controller;
};
