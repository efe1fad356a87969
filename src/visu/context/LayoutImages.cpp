/*
 * Turns the views of a layout into records that carry pixels together with spacing, patient-space
 * axes, grey window and overlay XML. A raw 2D capture copies the slice's own samples for the part
 * on screen and sends the graphics beside them as XML. A rendered one redraws the view off-screen
 * at the image's own size, so that the graphics end up in the pixels, and a 3D view is grabbed
 * from its window. The layout functions walk the views, and each successful capture adds one
 * record to the list, whose destructor deletes the images. The off-screen path moves the view's
 * renderers and changes its cameras, and relies on scoped helpers, destroyed in reverse order, to
 * put them back.
 */
#include "visu/context/LayoutImages.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include <vtkProp.h>
#include <vtkCamera.h>
#include <vtkCollection.h>
#include <vtkCoordinate.h>
#include <vtkImageData.h>
#include <vtkProperty2D.h>
#include <vtkTextActor.h>
#include <vtkTextProperty.h>
#include <vtkImageMapToColors.h>
#include <vtkLookupTable.h>
#include <vtkNew.h>
#include <vtkScalarsToColors.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkRendererCollection.h>
#include <vtkSmartPointer.h>
#include <vtkWindowToImageFilter.h>

#include "image/ZDBuffer.h"
#include "visu/core/CLut2D.h"
#include "visu/core/CVisuInterface.h"
#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/interaction/CutPlaneCurved.h"
#include "visu/interaction/ScaleRuler.h"
#include "visu/pipelines/Annotations.h"
#include "visu/pipelines/OverlayExport.h"
#include "visu/pipelines/Pipeline2D.h"
#include "visu/pipelines/PipelineWnd.h"
#include "visu/pipelines/VertexBufferTable.h"
#include "visu/pipelines/ViewServices.h"
#include "visu/pipelines/VisuLayout.h"
#include "visu/pipelines/VisuTypes.h"

CVisuImageContainerList::~CVisuImageContainerList() {
  // Copies of a record share its image: each image is deleted once.
  std::vector<ZDImage*> images;
  // Records without an image are left out; sorting then brings equal pointers together, which
  // std::unique needs to drop the repeats.
  for (CVisuImageContainer& record : *this)
    if (record.image) images.push_back(record.image);
  std::sort(images.begin(), images.end());
  images.erase(std::unique(images.begin(), images.end()), images.end());
  for (ZDImage* image : images) delete image;
}

namespace {

// Grey samples of a region of a toolkit image (component 0) into plane 0, in the order a screen
// shows them: `screen` holds the signs of the image's x and y axes on it (x right, y up). The
// toolkit stores its rows upwards, so a view whose y axis points up shows its last row on top.
bool ExportGreyRegion(vtkImageData* slice, int bits, ZDImage* image, int x0, int y0, int width,
                      int height, const ScreenAxes& screen) {
  // From 1 to 16 significant bits are accepted: up to 8 are stored as one byte per sample, 9 to 16
  // as two.
  if (!slice || !image || width <= 0 || height <= 0 || bits <= 0 || bits > 16) return false;
  const int type = slice->GetScalarType();
  const bool isUnsigned = type == VTK_UNSIGNED_CHAR || type == VTK_UNSIGNED_SHORT ||
                          type == VTK_UNSIGNED_INT || type == VTK_UNSIGNED_LONG;
  ZDBuffer2DInfo info(width, height, 1, bits, isUnsigned);
  if (!image->AllocateAs(info, 1)) return false;
  // The toolkit addresses samples by extent, which need not start at 0, while x0 and y0 count from
  // the image's first column and row. The extent's start is therefore added on every read.
  int extent[6];
  slice->GetExtent(extent);
  const int components = slice->GetNumberOfScalarComponents();
  for (int y = 0; y < height; ++y) {
    uint8_t* row = image->planes[0] + image->RowOffset(y);
    // With y0 = 2, height = 4 and y up, output rows 0 to 3 read source rows 5, 4, 3, 2; with y
    // down they read 2, 3, 4, 5. Columns are mirrored in the same way when x points left.
    const int sourceY = screen.yUp ? y0 + height - 1 - y : y0 + y;
    for (int x = 0; x < width; ++x) {
      const int sourceX = screen.xRight ? x0 + x : x0 + width - 1 - x;
      const double value = slice->GetScalarComponentAsDouble(extent[0] + sourceX,
                                                             extent[2] + sourceY, extent[4], 0);
      if (bits <= 8) {
        // Clamping comes before the cast, so a value outside the range sticks at its end instead
        // of wrapping. A negative sample is kept as its two's-complement byte: -1 is stored as
        // 255.
        row[x] = static_cast<uint8_t>(std::clamp(value, isUnsigned ? 0.0 : -128.0, isUnsigned ? 255.0 : 127.0));
      } else if (isUnsigned) {
        const auto v = static_cast<uint16_t>(std::clamp(value, 0.0, 65535.0));
        // Row offsets are in bytes, so sample x starts at 2 * x. Copying the two bytes asks for no
        // alignment of the row and leaves them in the machine's own byte order.
        std::memcpy(row + 2 * x, &v, 2);
      } else {
        const auto v = static_cast<int16_t>(std::clamp(value, -32768.0, 32767.0));
        std::memcpy(row + 2 * x, &v, 2);
      }
    }
  }
  (void)components;
  return true;
}

// A null window, or one without a view manager, gives null, so callers test only the result.
CVisuManager* ManagerOf(CPipelineWnd* window) {
  IViewManager* m = window ? window->GetVisuManager() : nullptr;
  return m ? m->GetCoreManager() : nullptr;
}

// The renderers of a view moved into an off-screen window for one capture, and back.
class BorrowedRenderers {
 public:
  // Needs a view and an off-screen window that both outlive the object. Viewport and layer are
  // noted before they are overwritten, because the destructor has no other source for them.
  // Without a home window nothing is moved, in either direction.
  BorrowedRenderers(CPipelineWnd* view, vtkRenderWindow* offscreen)
      : m_view(view), m_offscreen(offscreen) {
    m_renderers[0] = view->GetRenderer();
    m_renderers[1] = view->GetOverlayRenderer();
    vtkRenderWindow* home = view->GetRenderWindow();
    for (int i = 0; i < 2; ++i) {
      if (!m_renderers[i] || !home) continue;
      m_renderers[i]->GetViewport(m_viewports[i]);
      m_layers[i] = m_renderers[i]->GetLayer();
      ForgetVertexBuffers(home);
      home->RemoveRenderer(m_renderers[i]);
      // A viewport is a fraction of its window. The view may fill just a part of its home window,
      // but here it has the off-screen window to itself and must cover all of it.
      m_renderers[i]->SetViewport(0, 0, 1, 1);
      // The image renderer goes to layer 0 and the overlay to layer 1, so the overlay is drawn on
      // top. The off-screen window must have been given two layers.
      m_renderers[i]->SetLayer(i);
      offscreen->AddRenderer(m_renderers[i]);
    }
    view->ShowAnnotations(false);
  }
  // The renderer leaves the off-screen window before its viewport and layer are restored and it
  // rejoins its home window. The view is then marked for rendering.
  ~BorrowedRenderers() {
    vtkRenderWindow* home = m_view->GetRenderWindow();
    for (int i = 0; i < 2; ++i) {
      if (!m_renderers[i] || !home) continue;
      m_offscreen->RemoveRenderer(m_renderers[i]);
      m_renderers[i]->SetViewport(m_viewports[i]);
      m_renderers[i]->SetLayer(m_layers[i]);
      home->AddRenderer(m_renderers[i]);
    }
    m_view->ShowAnnotations(true);
    m_view->SetNeedsRender();
  }

 private:
  CPipelineWnd* m_view;
  vtkRenderWindow* m_offscreen;
  // Plain pointers that hold no reference; an entry stays null when the view lacks that renderer,
  // and both loops skip it.
  vtkRenderer* m_renderers[2] = {nullptr, nullptr};
  double m_viewports[2][4] = {};
  int m_layers[2] = {0, 1};
};

// Restores parallel scale, position and focal point at the end of the scope. Nothing else of the
// camera is kept, so a change to its view-up or projection in that scope would remain. The camera
// must not be null and must outlive the object.
struct SavedCamera {
  explicit SavedCamera(vtkCamera* c) : camera(c) {
    scale = c->GetParallelScale();
    c->GetPosition(position);
    c->GetFocalPoint(focal);
  }
  ~SavedCamera() {
    camera->SetParallelScale(scale);
    camera->SetPosition(position);
    camera->SetFocalPoint(focal);
  }
  vtkCamera* camera;
  double scale;
  double position[3], focal[3];
};

// Props put into a view's overlay renderer for one capture and taken out again.
class CaptureProps {
 public:
  // The overlay may be null; Add then drops the prop without a word and the destructor has nothing
  // to remove.
  explicit CaptureProps(vtkRenderer* overlay) : m_overlay(overlay) {}
  ~CaptureProps() {
    for (vtkProp* prop : m_props)
      if (m_overlay) m_overlay->RemoveViewProp(prop);
  }
  void Add(vtkSmartPointer<vtkProp> prop) {
    if (!m_overlay || !prop) return;
    m_overlay->AddViewProp(prop);
    // The reference held here keeps the prop alive until the destructor has taken it out of the
    // renderer.
    m_props.push_back(prop);
  }

 private:
  vtkRenderer* m_overlay;
  std::vector<vtkSmartPointer<vtkProp>> m_props;
};

// The text hangs below its position because it is justified to the top, so a caller can place it
// by the upper edge.
vtkSmartPointer<vtkTextActor> CaptureText(const std::string& text, const double colour[3]) {
  auto actor = vtkSmartPointer<vtkTextActor>::New();
  actor->SetInput(text.c_str());
  vtkTextProperty* p = actor->GetTextProperty();
  p->SetFontSize(12);
  p->SetColor(colour[0], colour[1], colour[2]);
  p->SetVerticalJustificationToTop();
  return actor;
}

}  // namespace

// Exports the whole slice; the region starts at 0, 0 because it is counted from the image's first
// pixel, whatever its extent.
bool ExportGreyImage(vtkImageData* slice, int bits, ZDImage* image, const ScreenAxes& screen) {
  if (!slice) return false;
  int dims[3];
  slice->GetDimensions(dims);
  return ExportGreyRegion(slice, bits, image, 0, 0, dims[0], dims[1], screen);
}

// Splits interleaved colour into three 8-bit planes and turns the rows over without asking for
// screen axes, so it suits rendered pictures, whose rows run upwards. Components after the third,
// such as alpha, are ignored.
bool ExportRGBImage(vtkImageData* rgb, ZDImage* image) {
  if (!rgb || !image || rgb->GetNumberOfScalarComponents() < 3 ||
      rgb->GetScalarType() != VTK_UNSIGNED_CHAR)
    return false;
  int dims[3];
  rgb->GetDimensions(dims);
  if (!image->AllocateImage(dims[0], dims[1], 3, 8, 1)) return false;
  const int components = rgb->GetNumberOfScalarComponents();
  const auto* src = static_cast<const unsigned char*>(rgb->GetScalarPointer());
  for (int y = 0; y < dims[1]; ++y) {
    // The toolkit's first row is the bottom one.
    const unsigned char* line = src + static_cast<size_t>(dims[1] - 1 - y) * dims[0] * components;
    for (int c = 0; c < 3; ++c) {
      uint8_t* out = image->planes[c] + image->RowOffset(y);
      for (int x = 0; x < dims[0]; ++x) out[x] = line[x * components + c];
    }
  }
  return true;
}

// Without a window, renderer or camera the default axes are returned. A camera looking along (0,
// 0, -1) with view-up (0, 1, 0) gives a right of (1, 0, 0), hence x right and y up. Looking along
// (0, 0, 1) with view-up (0, -1, 0) also gives x right, but y down.
ScreenAxes ScreenAxesOf(CPipelineWnd* window) {
  ScreenAxes axes;
  vtkRenderer* renderer = window ? window->GetRenderer() : nullptr;
  vtkCamera* camera = renderer ? renderer->GetActiveCamera() : nullptr;
  if (!camera) return axes;
  // The image lies in the plane z = 0 of the view; its right is the camera's direction of
  // projection crossed with its view-up.
  double up[3], direction[3], right[3];
  camera->GetViewUp(up);
  camera->GetDirectionOfProjection(direction);
  CrossProduct(direction, up, right);
  axes.xRight = right[0] >= 0;
  axes.yUp = up[1] >= 0;
  return axes;
}

bool ExportImageRegion(vtkImageData* slice, int bits, ZDImage* image, const double visible[2],
                       const double focal[2], int offset[2], const ScreenAxes& screen) {
  // Set before the first return, so the caller finds zeros whenever the whole image is exported or
  // the call fails.
  offset[0] = offset[1] = 0;
  if (!slice) return false;
  int dims[3], extent[6];
  double origin[3], spacing[3];
  slice->GetDimensions(dims);
  slice->GetExtent(extent);
  slice->GetOrigin(origin);
  slice->GetSpacing(spacing);
  // The whole image is the starting choice. The clip below is entered as soon as one axis shows
  // less than the image; the other axis is then limited to the image's own size.
  int x0 = 0, y0 = 0, width = dims[0], height = dims[1];
  // Compared in world units, whatever the image's origin and pixel size; columns and rows are
  // counted from the image's first one, which lies at its extent's start, not at its origin.
  if (visible[1] < dims[1] * spacing[1] || visible[0] < dims[0] * spacing[0]) {
    // Example: 512 columns of 0.5 from origin 0, focal point at 128 and 100 units visible give
    // (128 - 50) / 0.5 = column 156. With 200 columns visible, columns 156 to 355 are kept.
    const int ox =
        static_cast<int>((focal[0] - origin[0] - visible[0] / 2) / spacing[0]) - extent[0];
    const int oy =
        static_cast<int>((focal[1] - origin[1] - visible[1] / 2) / spacing[1]) - extent[2];
    const int cw = static_cast<int>(std::ceil(visible[0] / spacing[0]));
    const int ch = static_cast<int>(std::ceil(visible[1] / spacing[1]));
    // A view reaching past the image gives a negative start or an end beyond the last column; both
    // are cut to the image. With 300 units visible in the same example, the start -44 becomes 0
    // and the end 556 becomes 512.
    const int cx0 = std::max(ox, 0), cy0 = std::max(oy, 0);
    const int cx1 = std::min(ox + cw, dims[0]), cy1 = std::min(oy + ch, dims[1]);
    // An empty clip keeps the whole image.
    if (cx1 > cx0 && cy1 > cy0) {
      x0 = cx0;
      y0 = cy0;
      width = cx1 - cx0;
      height = cy1 - cy0;
      // The offset counts stored columns and rows, before any mirroring for the screen. Callers
      // need it to place the overlay and to find the patient position of the first pixel.
      offset[0] = x0;
      offset[1] = y0;
    }
  }
  return ExportGreyRegion(slice, bits, image, x0, y0, width, height, screen);
}

// Fails for a view that is not 2D or has no pipeline data, input or camera. The offset tells where
// the exported region begins in the slice.
bool ExportVisibleSlice(CPipelineWnd* window, ZDImage* image, int offset[2]) {
  offset[0] = offset[1] = 0;
  auto* view = dynamic_cast<CPipeline2D*>(window);
  if (!view || !view->GetPipelineData() || !view->GetInput()) return false;
  vtkRenderer* renderer = view->GetRenderer();
  if (!renderer || !renderer->GetActiveCamera()) return false;
  vtkImageData* slice = view->GetInput();
  // The raw samples keep the volume's significant bits (the slice's storage size when the
  // volume does not tell).
  CVisuManager* manager = ManagerOf(view);
  CVisuVolume* volume = manager ? manager->GetVolume() : nullptr;
  int bits = volume ? volume->GetVolumeBuffer()->bits : 0;
  if (bits <= 0 || bits > 16)
    bits = slice->GetScalarSize() * 8 > 16 ? 16 : slice->GetScalarSize() * 8;
  vtkCamera* camera = renderer->GetActiveCamera();
  const ScreenAxes screen = ScreenAxesOf(view);
  // The parallel scale says nothing about what a perspective camera shows, so the whole slice is
  // exported and the offset stays zero.
  if (!camera->GetParallelProjection()) return ExportGreyImage(slice, bits, image, screen);
  // The parallel scale is half the visible height in world units. A scale of 60 with an aspect
  // ratio of 1.5 makes 180 by 120 units visible.
  const double height = 2.0 * camera->GetParallelScale();
  const double visible[2] = {height * renderer->GetTiledAspectRatio(), height};
  double focal[3];
  camera->GetFocalPoint(focal);
  return ExportImageRegion(slice, bits, image, visible, focal, offset, screen);
}

// The view is rendered first, so that the grab finds its present state, and the pixels are read
// from the back buffer. The size of the result is that of the window.
bool Capture3DView(CPipelineWnd* window, ZDImage* image) {
  if (!window || !window->GetRenderWindow() || !image) return false;
  window->Render(true);
  vtkNew<vtkWindowToImageFilter> grab;
  grab->SetInput(window->GetRenderWindow());
  grab->SetInputBufferTypeToRGB();
  grab->ReadFrontBufferOff();
  grab->Update();
  return ExportRGBImage(grab->GetOutput(), image);
}

// Draws the whole image with its overlay off-screen, then cuts out the part the view shows. On
// return `factor` is the reduction applied to the output size, 1 for none; the caller divides the
// pixel spacing by it. In grey mode the picture's luminance is exported.
bool RenderViewAtNativeSize(CPipelineWnd* window, bool colour, ZDImage* image, double& factor) {
  auto* view = dynamic_cast<CPipeline2D*>(window);
  if (!view || !view->GetInput() || !image || !view->GetRenderer()) return false;
  vtkImageData* slice = view->GetInput();
  double spacing[2] = {1.0, 1.0};
  view->GetPixelSpacing(spacing);
  // An output pixel is never finer than 0.2 units.
  factor = spacing[0] < 0.2 ? spacing[0] / 0.2 : 1.0;
  int dims[3];
  double origin[3], sliceSpacing[3];
  slice->GetDimensions(dims);
  slice->GetOrigin(origin);
  slice->GetSpacing(sliceSpacing);
  // Output pixels are square, as the view shows them: an image whose columns are wider than
  // its rows (the panoramic one) gets more output columns than image columns.
  int w = dims[0], h = dims[1];
  // Example: 400 columns of 0.5 with rows of 0.25 become 800 output columns, each 0.25 wide.
  if (sliceSpacing[0] > 0 && sliceSpacing[1] > 0 && sliceSpacing[0] != sliceSpacing[1])
    w = std::max(1, static_cast<int>(std::lround(dims[0] * sliceSpacing[0] / sliceSpacing[1])));
  // A spacing of 0.1 gives a factor of 0.5, so 512 rows become 256 and an output pixel covers 0.2
  // units.
  if (factor < 1) {
    w = static_cast<int>(std::floor(w * factor + 0.5));
    h = static_cast<int>(std::floor(h * factor + 0.5));
  }
  if (w <= 0 || h <= 0) return false;
  // The image in world units: its half extents and its centre.
  const double halfWidth = dims[0] * sliceSpacing[0] / 2, halfHeight = dims[1] * sliceSpacing[1] / 2;
  // Samples lie at pixel centres, so the middle is half of dims - 1 steps from the origin, while
  // the half extents count full pixels. Four columns of 1.0 from origin 0 have their centre at 1.5
  // and reach from -0.5 to 3.5.
  const double centre[2] = {origin[0] + (dims[0] - 1) * sliceSpacing[0] / 2,
                            origin[1] + (dims[1] - 1) * sliceSpacing[1] / 2};

  vtkNew<vtkRenderWindow> offscreen;
  offscreen->SetOffScreenRendering(1);
  // Two layers are needed for the image renderer and the overlay that are moved in below.
  offscreen->SetNumberOfLayers(2);
  offscreen->SetMultiSamples(0);
  vtkRenderer* renderer = view->GetRenderer();
  vtkCamera* camera = renderer->GetActiveCamera();
  // What the view shows must be read now: the cameras are set to the whole image for the
  // rendering, and the crop depends on the old values.
  const double visibleHalfHeight = camera->GetParallelScale();
  const double visibleHalfWidth = renderer->GetTiledAspectRatio() * visibleHalfHeight;
  double focal[3];
  camera->GetFocalPoint(focal);
  // Zoomed in (either way): only what the view shows is kept.
  const bool crop = camera->GetParallelProjection() &&
                    (visibleHalfHeight < halfHeight || visibleHalfWidth < halfWidth);

  // The crop rectangle in output pixels (rows from the bottom as the toolkit stores them).
  int x0 = 0, y0 = 0, cw = w, ch = h;
  if (crop) {
    // World units per output pixel. 512 columns of 0.5 drawn into 256 output columns give a half
    // width of 128 and 1.0 per pixel.
    const double pixelX = 2 * halfWidth / w, pixelY = 2 * halfHeight / h;
    const double left = centre[0] - halfWidth, bottom = centre[1] - halfHeight;
    // The near edges are cut down and the far edges rounded up to whole pixels, so a pixel that is
    // partly visible is kept.
    const int ax = static_cast<int>((focal[0] - visibleHalfWidth - left) / pixelX);
    const int ay = static_cast<int>((focal[1] - visibleHalfHeight - bottom) / pixelY);
    const int bx = static_cast<int>(std::ceil((focal[0] + visibleHalfWidth - left) / pixelX));
    const int by = static_cast<int>(std::ceil((focal[1] + visibleHalfHeight - bottom) / pixelY));
    const int cx0 = std::max(ax, 0), cy0 = std::max(ay, 0);
    const int cx1 = std::min(bx, w), cy1 = std::min(by, h);
    // A view moved completely off the image leaves no rectangle, and the whole picture is kept.
    if (cx1 > cx0 && cy1 > cy0) {
      x0 = cx0;
      y0 = cy0;
      cw = cx1 - cx0;
      ch = cy1 - cy0;
    }
  }
  const int keep[2] = {x0, y0};

  // Declared outside the block, and holding its own reference, so that the picture outlives the
  // filter that made it.
  vtkSmartPointer<vtkImageData> captured;
  {
    // Declaration order matters here: the props leave the overlay first, then the renderers go
    // home, and the cameras are restored last. Both cameras are saved before either is changed, so
    // one camera shared by both renderers also gets its old values back.
    SavedCamera saved(camera);
    std::unique_ptr<SavedCamera> savedOverlay;
    if (view->GetOverlayRenderer())
      savedOverlay = std::make_unique<SavedCamera>(view->GetOverlayRenderer()->GetActiveCamera());
    BorrowedRenderers borrowed(view, offscreen);
    // The window takes the full output size even when cropping; text and ruler are therefore
    // placed inside the kept rectangle, and the cut is made in the finished pixels.
    offscreen->SetSize(w, h);
    CaptureProps props(view->GetOverlayRenderer());
    if (view->GetPipelineType() == PL_PANO) {
      // The path sections' ticks, in the view's own world: the capture's camera scales them.
      if (vtkCollection* ticks = CreatePathTickActors(ManagerOf(view), 1.0)) {
        // The collection comes with a reference for the caller. Each prop gets its own reference
        // in Add, so the collection can be released right after the loop; an item that is no prop
        // becomes null and is skipped.
        for (int i = 0; i < ticks->GetNumberOfItems(); ++i)
          props.Add(vtkProp::SafeDownCast(ticks->GetItemAsObject(i)));
        ticks->Delete();
      }
    } else if (view->GetPipelineType() == PL_PATH) {
      double colour[3];
      GetPipelineTypeColor(PL_PATH, colour);
      auto number = CaptureText(SectionPlaceText(view), colour);
      // Three pixels in from the left of what is kept, its top at the top.
      number->SetPosition(x0 + 3, y0 + ch);
      props.Add(number);
    }
    // The view's own ruler follows its on-screen zoom; the capture's sits at the corner of what
    // is kept, at the output's pixel size.
    CScaleRuler* ownRuler = view->GetScaleRuler();
    // Remembered so that a ruler the user had switched off is not switched on after the capture.
    const bool ownRulerShown = ownRuler && ownRuler->GetVisibility();
    if (ownRuler) ownRuler->VisibilityOff();
    // Take adopts the reference that New returns; a plain assignment would add a second one and
    // leak the ruler.
    vtkSmartPointer<CScaleRuler> ruler = vtkSmartPointer<CScaleRuler>::Take(CScaleRuler::New());
    if (ruler) {
      ruler->SetShowBaseLine(true);
      if (ownRuler) ruler->GetProperty()->SetColor(ownRuler->GetProperty()->GetColor());
      ruler->SetMargin(std::max(keep[0], 0) + 2, std::max(keep[1], 0) + 2);
      // The spacing of the output, not of the slice: 0.1 at a factor of 0.5 is 0.2 per pixel.
      ruler->SetPixelSpacing(spacing[0] / factor, spacing[1] / factor);
      props.Add(ruler);
    }
    for (vtkRenderer* r : {renderer, view->GetOverlayRenderer()}) {
      if (!r) continue;
      vtkCamera* c = r->GetActiveCamera();
      double position[3];
      c->GetPosition(position);
      // Half the image height as scale makes the image fill the window's height exactly, and the
      // window's proportions then fit its width. Centre and position share x and y, so the camera
      // looks straight at the image; its own z is kept.
      c->SetParallelScale(halfHeight);
      c->SetFocalPoint(centre[0], centre[1], 0.0);
      c->SetPosition(centre[0], centre[1], position[2]);
    }
    offscreen->Render();
    vtkNew<vtkWindowToImageFilter> grab;
    grab->SetInput(offscreen);
    grab->SetInputBufferTypeToRGB();
    grab->ReadFrontBufferOff();
    grab->Update();
    captured = grab->GetOutput();
    // Done while the off-screen picture is already taken, so the view's ruler cannot appear in it.
    if (ownRuler && ownRulerShown) ownRuler->VisibilityOn();
  }
  // The block has ended, so the renderers are back in their home window before this one gives up
  // its resources.
  offscreen->Finalize();
  if (!captured) return false;

  vtkNew<vtkImageData> region;
  region->SetExtent(0, cw - 1, 0, ch - 1, 0, 0);
  region->AllocateScalars(VTK_UNSIGNED_CHAR, 3);
  const auto* src = static_cast<const unsigned char*>(captured->GetScalarPointer());
  auto* dst = static_cast<unsigned char*>(region->GetScalarPointer());
  const int comps = captured->GetNumberOfScalarComponents();
  // Source rows are w pixels long, target rows cw. With w = 800, x0 = 20 and y0 = 10, the first
  // pixel copied is number 10 * 800 + 20 = 8020. Just three components are taken, whatever the
  // capture holds.
  for (int y = 0; y < ch; ++y)
    for (int x = 0; x < cw; ++x)
      for (int c = 0; c < 3; ++c)
        dst[(static_cast<size_t>(y) * cw + x) * 3 + c] =
            src[(static_cast<size_t>(y0 + y) * w + x0 + x) * comps + c];
  if (colour) return ExportRGBImage(region, image);
  // Grey: the luminance of the rendered picture, 8 bits, first row at the top.
  if (!view->GetPipelineData()) return false;
  vtkNew<vtkImageData> luminance;
  luminance->SetExtent(0, cw - 1, 0, ch - 1, 0, 0);
  luminance->AllocateScalars(VTK_UNSIGNED_CHAR, 1);
  auto* grey = static_cast<unsigned char*>(luminance->GetScalarPointer());
  // The weights add up to 1, and the 0.5 rounds to the nearest level: white gives 255.5, which is
  // cut to 255 and still fits the byte.
  for (size_t i = 0; i < static_cast<size_t>(cw) * ch; ++i)
    grey[i] = static_cast<unsigned char>(0.30 * dst[3 * i] + 0.59 * dst[3 * i + 1] +
                                         0.11 * dst[3 * i + 2] + 0.5);
  ScreenAxes upright;
  upright.yUp = true;  // the rendered rows run upwards
  return ExportGreyImage(luminance, 8, image, upright);
}

namespace {

// The corners of the camera's view of a parallel-projected 2D view, mapped as the overlay maps
// the view's points; left as they are otherwise.
void VisibleRegionOf(CPipeline2D* view, const int offset[2], const int size[2], int region[4]) {
  vtkRenderer* renderer = view->GetRenderer();
  vtkCamera* camera = renderer ? renderer->GetActiveCamera() : nullptr;
  OverlayExportContext context;
  // The region is written at the very end, so each early return leaves the caller's values as they
  // were.
  if (!camera || !camera->GetParallelProjection() || !context.Init(view, offset, size, {}))
    return;
  const double h = camera->GetParallelScale(), w = h * renderer->GetTiledAspectRatio();
  double focal[3];
  camera->GetFocalPoint(focal);
  int x[2], y[2];
  context.Map(focal[0] - w, focal[1] - h, x[0], y[0]);
  context.Map(focal[0] + w, focal[1] + h, x[1], y[1]);
  // Mapping may turn an axis round, for instance where y points up in the view and down in the
  // image; sorting the corners gives left, top, right, bottom in either case.
  region[0] = std::min(x[0], x[1]);
  region[1] = std::min(y[0], y[1]);
  region[2] = std::max(x[0], x[1]);
  region[3] = std::max(y[0], y[1]);
}

}  // namespace

// Fills the record piece by piece and hands over the image last. After a failure the image is
// freed here and the record has none, though other fields may already be set, so a record from a
// failed call should be dropped. `pathMarks` and `overlayScale` matter to raw captures alone.
bool CaptureViewImage(CPipelineWnd* window, bool raw, const std::vector<PanoramicPathMarks>& pathMarks,
                      CVisuImageContainer& record, int overlayScale) {
  if (!window) return false;
  std::unique_ptr<ZDImage> image(new (std::nothrow) ZDImage());
  if (!image) return false;
  const int type = window->GetPipelineType();
  if (type == PL_3D) {
    if (!Capture3DView(window, image.get())) return false;
    record.pixelSpacingX = record.pixelSpacingY = 1.0;
    record.sliceNumber = 0;
    record.imagePosition = CVisuPoint(0, 0, 0);
    // The camera's horizontal and vertical axes in patient space, as the view reports them;
    // rows of the image run downwards.
    double point[3], axes[6];
    if (window->GetViewAxes(nullptr, point, axes)) {
      for (int i = 0; i < 3; ++i) {
        // The view reports its vertical axis upwards while image rows run downwards, hence the
        // sign change for the columns.
        record.rowDirection[i] = axes[i];
        record.columnDirection[i] = -axes[3 + i];
      }
    }
    // 8-bit unsigned samples.
    record.windowLevel = 127.5;
    record.windowWidth = 255.0;
  } else {
    auto* view = dynamic_cast<CPipeline2D*>(window);
    if (!view || !view->GetInput()) return false;
    double spacing[2] = {1.0, 1.0};
    view->GetPixelSpacing(spacing);
    record.pixelSpacingX = spacing[0];
    record.pixelSpacingY = spacing[1];
    // Read before a rendered capture hides them.
    if (COrientationLetters2D* letters = view->GetOrientationLetters())
      if (letters->GetVisibility())
        for (int place = 0; place < 4; ++place)
          record.orientationLetters[place] = letters->GetLetter(place);
    // The rendered branch sets neither image position, directions, overlay XML nor visible region;
    // those stay as the record had them.
    if (raw) {
      int offset[2] = {0, 0};
      if (!ExportVisibleSlice(view, image.get(), offset)) return false;
      // The graphic objects over the exported region travel beside the pixels.
      const int size[2] = {image->width, image->height};
      // The tick marks of the path sections are not part of the pixels here, so for a panoramic
      // view they are gathered for the overlay export. Adding them to the collection takes
      // references and leaves the originals in place.
      vtkNew<vtkCollection> marks;
      if (type == PL_PANO)
        for (const PanoramicPathMarks& m : pathMarks)
          for (int i = 0; m.props && i < m.props->GetNumberOfItems(); ++i)
            marks->AddItem(m.props->GetItemAsObject(i));
      record.overlayScale = std::max(overlayScale, 1);
      // A failed overlay does not fail the capture: the pixels are still delivered, with an empty
      // XML text.
      if (!ExportOverlayXml(view, offset, size, {}, record.overlayXml, marks, record.overlayScale))
        record.overlayXml.clear();
      VisibleRegionOf(view, offset, size, record.visibleRegion);
      // The first pixel is the one the view shows at the top left of the exported region.
      const ScreenAxes screen = ScreenAxesOf(view);
      // Undoes the mirroring of the export. With x pointing left, an offset of 100 and a width of
      // 200, the top-left pixel is column 299 of the slice; with y up, the top row is the last one
      // of the region.
      const int first[2] = {screen.xRight ? offset[0] : offset[0] + image->width - 1,
                            screen.yUp ? offset[1] + image->height - 1 : offset[1]};
      double point[3], axes[6];
      if (view->GetViewAxes(first, point, axes)) {
        record.imagePosition = CVisuPoint(point[0], point[1], point[2]);
        for (int i = 0; i < 3; ++i) {
          // The directions follow the exported order of pixels, so an axis that was mirrored in
          // the export changes its sign here too.
          record.rowDirection[i] = screen.xRight ? axes[i] : -axes[i];
          record.columnDirection[i] = screen.yUp ? -axes[3 + i] : axes[3 + i];
        }
      }
    } else {
      double factor = 1.0;
      if (!RenderViewAtNativeSize(view, false, image.get(), factor)) return false;
      // Square output pixels: a column as wide as a row is high.
      const double* input = view->GetInput()->GetSpacing();
      // Matches the widened output: for columns of 0.5 and rows of 0.25 the picture has twice as
      // many columns, so each covers half the distance.
      if (input[0] > 0 && input[1] > 0) record.pixelSpacingX *= input[1] / input[0];
      if (factor < 1) {
        // A reduced picture has larger pixels: 0.1 at a factor of 0.5 becomes 0.2.
        record.pixelSpacingX /= factor;
        record.pixelSpacingY /= factor;
      }
    }
    // Without a manager or a lookup table the record keeps the window and ranges it came with.
    if (CVisuManager* manager = ManagerOf(view))
      if (CLut2D* lut = manager->GetLut2D()) {
        record.windowLevel = lut->GetLevel();
        record.windowWidth = lut->GetWidth();
        if (vtkLookupTable* table = lut->GetLookupTable()) {
          const double* range = table->GetTableRange();
          const double* values = table->GetValueRange();
          record.lutRange[0] = range[0];
          record.lutRange[1] = range[1];
          record.greyRange[0] = values[0];
          record.greyRange[1] = values[1];
        }
      }
    record.sliceNumber = view->GetSliceIndex();
  }
  record.pipelineType = type;
  record.slotOffset = type == PL_3D ? 0 : window->GetSliceOffset();
  // From here on the record refers to the image and nothing in this function frees it; the list
  // that receives the record does.
  record.image = image.release();
  return true;
}

// Returns true even when there is nothing to capture or the capture fails. The length of the list
// is what tells whether a record was added.
bool AppendWindowImage(CPipelineWnd* window, CVisuImageContainerList& list, bool raw,
                       bool onlyWindow, int overlayScale) {
  CVisuImageContainer record;
  // Each entry owns its collection through a shared pointer whose deleter calls Delete, because
  // toolkit objects are released by reference count and not by the delete operator.
  std::vector<PanoramicPathMarks> pathMarks;
  // A split container shows no picture of its own.
  if (!window || window->GetFrameState() == 1) return true;
  // A panoramic view alone has no path sections beside it to mark.
  if (!onlyWindow && window->GetPipelineType() == PL_PANO)
    if (vtkCollection* ticks = CreatePathTickActors(ManagerOf(window), 1.0))
      pathMarks.push_back({std::shared_ptr<vtkCollection>(ticks, [](vtkCollection* c) { c->Delete(); })});
  // The record is copied into the list, and the copy shares the image pointer; the list becomes
  // its owner.
  if (CaptureViewImage(window, raw, pathMarks, record, overlayScale)) list.push_back(record);
  return true;
}

// Works on a copy of the view pointers, so a change to the layout's own list during a capture
// would not upset the loop. A view that yields no picture is passed over, and false means a null
// layout alone.
bool CollectLayoutImages(CVisuLayout* layout, CVisuImageContainerList& list, bool raw,
                         int overlayScale) {
  if (!layout) return false;
  const std::vector<CPipelineWnd*> views(layout->GetViews().begin(), layout->GetViews().end());
  for (CPipelineWnd* view : views)
    AppendWindowImage(view, list, raw, views.size() == 1, overlayScale);
  return true;
}

bool CollectLayoutImagesOfType(CVisuLayout* layout, int type, CVisuImageContainerList& list,
                               bool raw) {
  if (!layout) return false;
  std::vector<CPipelineWnd*> views;
  // Null entries are dropped before their type is asked for. When no view matches, the list stays
  // as it was and the result is still true.
  for (CPipelineWnd* view : layout->GetViews())
    if (view && view->GetPipelineType() == type) views.push_back(view);
  for (CPipelineWnd* view : views) AppendWindowImage(view, list, raw, views.size() == 1);
  return true;
}

// Draws sets of parallel line pieces straight into 8-bit colour pixels. Coordinates are columns
// and stored rows of the image, before any turning for the screen, so lines must be drawn before
// the rows are reordered.
void DrawImageLines(vtkImageData* rgb, const std::vector<CVisuImageLines>& lines) {
  if (!rgb || rgb->GetScalarType() != VTK_UNSIGNED_CHAR || rgb->GetNumberOfScalarComponents() < 3)
    return;
  int dims[3];
  rgb->GetDimensions(dims);
  const int components = rgb->GetNumberOfScalarComponents();
  auto* pixels = static_cast<unsigned char*>(rgb->GetScalarPointer());
  for (const CVisuImageLines& set : lines) {
    const double length = std::hypot(set.lineDirection[0], set.lineDirection[1]);
    // A line direction of zero length cannot be normalised; such a set is skipped, as is an empty
    // one.
    if (length == 0 || set.count <= 0) continue;
    const double lx = set.lineDirection[0] / length, ly = set.lineDirection[1] / length;
    unsigned char colour[3];
    for (int c = 0; c < 3; ++c)
      colour[c] = static_cast<unsigned char>(std::clamp(set.colour[c], 0.0, 1.0) * 255 + 0.5);
    const double half = std::max(0.0, set.extent) / 2;
    for (int i = 0; i < set.count; ++i) {
      // Each line is centred on its own point. With start (10, 20), distance 5 and direction (1,
      // 0), the third line (i = 2) is centred on (20, 20). `direction` is used as given, so its
      // length scales the distance, whereas the line's own direction was normalised above.
      const double cx = set.start[0] + i * set.distance * set.direction[0];
      const double cy = set.start[1] + i * set.distance * set.direction[1];
      const double ax = cx - half * lx, ay = cy - half * ly;
      const double bx = cx + half * lx, by = cy + half * ly;
      // One pixel per step along the longer axis.
      const int steps = std::max(1, static_cast<int>(std::ceil(
                                        std::max(std::fabs(bx - ax), std::fabs(by - ay)))));
      // Both ends are drawn. A line of extent 8 along y centred on row 20 takes 8 steps and sets 9
      // pixels, rows 16 to 24. The minimum of one step keeps the division below defined for a line
      // of no length.
      for (int t = 0; t <= steps; ++t) {
        const double f = static_cast<double>(t) / steps;
        // Rounding with floor also holds for negative values: -0.6 becomes -1 and is dropped
        // below, while a plain cast would pull it onto column 0.
        const int x = static_cast<int>(std::floor(ax + f * (bx - ax) + 0.5));
        const int y = static_cast<int>(std::floor(ay + f * (by - ay) + 0.5));
        // Clipping is done pixel by pixel, so a line that runs partly outside the image keeps its
        // inner part.
        if (x < 0 || y < 0 || x >= dims[0] || y >= dims[1]) continue;
        unsigned char* p = pixels + (static_cast<size_t>(y) * dims[0] + x) * components;
        std::copy(colour, colour + 3, p);
      }
    }
  }
}

// Exports the whole slice through the view's lookup table, whatever the zoom, with the given lines
// drawn in. Nothing is rendered, so the graphic objects are found in the XML and not in the
// pixels. As in the captures, the record receives its image at the very end.
bool GetViewImage(CPipelineWnd* window, bool colour, const std::vector<CVisuImageLines>& lines,
                  CVisuImageContainer& record) {
  auto* view = dynamic_cast<CPipeline2D*>(window);
  vtkImageData* slice = view ? view->GetInput() : nullptr;
  IViewManager* views = view ? view->GetVisuManager() : nullptr;
  vtkScalarsToColors* lut = views ? views->GetLut2D() : nullptr;
  if (!slice || slice->GetNumberOfPoints() == 0 || !lut) return false;
  // The grey levels the view shows, as RGB to draw coloured lines into.
  vtkNew<vtkImageMapToColors> map;
  map->SetInputData(slice);
  map->SetLookupTable(lut);
  map->SetOutputFormatToRGB();
  map->Update();
  vtkNew<vtkImageData> rgb;
  // A copy of its own to draw into, so that the filter's output stays unchanged.
  rgb->DeepCopy(map->GetOutput());
  int dims[3];
  rgb->GetDimensions(dims);
  if (rgb->GetScalarType() != VTK_UNSIGNED_CHAR || rgb->GetNumberOfScalarComponents() < 3)
    return false;
  // Drawn while the rows are still in stored order, which the line coordinates refer to.
  DrawImageLines(rgb, lines);

  std::unique_ptr<ZDImage> image(new (std::nothrow) ZDImage());
  if (!image) return false;
  if (!image->AllocateImage(dims[0], dims[1], colour ? 3 : 1, 8, 1)) return false;
  // Laid out as the view shows the image, like the captures of the views.
  const ScreenAxes screen = ScreenAxesOf(view);
  const int components = rgb->GetNumberOfScalarComponents();
  const auto* src = static_cast<const unsigned char*>(rgb->GetScalarPointer());
  for (int y = 0; y < dims[1]; ++y) {
    // For 100 rows with y up, output row 0 reads stored row 99. Columns are mirrored below when x
    // points left, so the result agrees with the axes recorded further down.
    const int sourceRow = screen.yUp ? dims[1] - 1 - y : y;
    const unsigned char* line = src + static_cast<size_t>(sourceRow) * dims[0] * components;
    for (int x = 0; x < dims[0]; ++x) {
      const unsigned char* p = line + (screen.xRight ? x : dims[0] - 1 - x) * components;
      if (colour) {
        for (int c = 0; c < 3; ++c) image->planes[c][image->RowOffset(y) + x] = p[c];
      } else {
        // Grey output passes through the same weights as the rendered capture, so a coloured line
        // turns into its luminance.
        image->planes[0][image->RowOffset(y) + x] =
            static_cast<uint8_t>(0.30 * p[0] + 0.59 * p[1] + 0.11 * p[2] + 0.5);
      }
    }
  }
  double spacing[2] = {1.0, 1.0};
  view->GetPixelSpacing(spacing);
  record.pixelSpacingX = spacing[0];
  record.pixelSpacingY = spacing[1];
  // The first pixel is the top-left one as the view shows it; rows run downwards.
  const int topLeft[2] = {screen.xRight ? 0 : dims[0] - 1, screen.yUp ? dims[1] - 1 : 0};
  double point[3], axes[6];
  if (view->GetViewAxes(topLeft, point, axes)) {
    record.imagePosition = CVisuPoint(point[0], point[1], point[2]);
    for (int i = 0; i < 3; ++i) {
      record.rowDirection[i] = screen.xRight ? axes[i] : -axes[i];
      record.columnDirection[i] = screen.yUp ? -axes[3 + i] : axes[3 + i];
    }
  }
  // 8-bit samples of the shown grey levels.
  record.windowLevel = 127.5;
  // Level 127.5 and width 255 span 0 to 255, since the lookup table has already been applied to
  // the samples.
  record.windowWidth = 255.0;
  record.sliceNumber = view->GetSliceIndex();
  record.pipelineType = view->GetPipelineType();
  // The graphic objects over the whole image travel beside the pixels.
  const int none[2] = {0, 0}, size[2] = {dims[0], dims[1]};
  // Offset zero and the full size, because no part of the slice was cut away; a failed export
  // leaves the text empty and the image valid.
  if (!ExportOverlayXml(view, none, size, {}, record.overlayXml)) record.overlayXml.clear();
  record.image = image.release();
  return true;
}

// Asks for raw captures, so the records hold the slices' own samples with the graphics as XML; the
// caller's list takes ownership of the images.
bool CVisuInterface::GetLayoutImages(CVisuLayout* layout, CVisuImageContainerList& list,
                                     int overlayScale) {
  return CollectLayoutImages(layout, list, true, overlayScale);
}

// Raw captures as well, limited to views of one type; a true result may come with no new record.
bool CVisuInterface::GetLayoutImage(CVisuLayout* layout, int type, CVisuImageContainerList& list) {
  return CollectLayoutImagesOfType(layout, type, list, true);
}
