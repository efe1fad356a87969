#include "visu/context/LayoutSnapshot.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include <vtkCamera.h>
#include <vtkImageData.h>
#include <vtkImageResize.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkSmartPointer.h>
#include <vtkWindowToImageFilter.h>

#include <sys/stat.h>

#include "image/ZDBuffer.h"
#include "image/ZDImageCoders.h"
#include "visu/context/LayoutImages.h"
#include "visu/core/CVisuInterface.h"
#include "visu/pipelines/PipelineWnd.h"
#include "visu/pipelines/VertexBufferTable.h"
#include "visu/pipelines/VisuLayout.h"

int SnapshotFormatOfFileName(const std::string& fileName) {
  const size_t dot = fileName.rfind('.');
  if (dot == std::string::npos) return 0;
  std::string ext = fileName.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (ext == "tif" || ext == "tiff") return 1;
  if (ext == "jpg" || ext == "jpeg") return 2;
  if (ext == "png") return 3;
  return 0;
}

namespace {

// Copies an RGB(A) capture into the canvas with its lower left corner at (left, bottom), clipped.
void Blit(vtkImageData* capture, vtkImageData* canvas, int left, int bottom) {
  int cd[3], sd[3];
  canvas->GetDimensions(cd);
  capture->GetDimensions(sd);
  const int comps = capture->GetNumberOfScalarComponents();
  if (comps < 3) return;
  auto* dst = static_cast<unsigned char*>(canvas->GetScalarPointer());
  auto* src = static_cast<unsigned char*>(capture->GetScalarPointer());
  for (int y = 0; y < sd[1]; ++y) {
    const int ty = bottom + y;
    if (ty < 0 || ty >= cd[1]) continue;
    for (int x = 0; x < sd[0]; ++x) {
      const int tx = left + x;
      if (tx < 0 || tx >= cd[0]) continue;
      const unsigned char* s = src + (static_cast<size_t>(y) * sd[0] + x) * comps;
      unsigned char* d = dst + (static_cast<size_t>(ty) * cd[0] + tx) * 3;
      d[0] = s[0];
      d[1] = s[1];
      d[2] = s[2];
    }
  }
}

// One view rendered alone in the off-screen window at the size its window has on the screen, so
// that it draws what the screen shows (its cut lines, slab borders and marks are placed in its
// window's pixels), then scaled uniformly into its (w, h) rectangle of the snapshot at (left,
// bottom), centred, the margin left black. Its renderers go back to its own window afterwards.
bool CaptureView(CPipelineWnd* view, vtkRenderWindow* offscreen, int w, int h,
                 vtkImageData* canvas, int left, int bottom) {
  vtkRenderer* renderers[2] = {view->GetRenderer(), view->GetOverlayRenderer()};
  vtkRenderWindow* home = view->GetRenderWindow();
  if (renderers[0] == nullptr || home == nullptr || w <= 0 || h <= 0) return false;
  const int screenWidth = home->GetSize()[0], screenHeight = home->GetSize()[1];
  if (screenWidth <= 0 || screenHeight <= 0) return false;
  double viewports[2][4];
  int layers[2] = {0, 1};
  for (int i = 0; i < 2; ++i) {
    if (!renderers[i]) continue;
    renderers[i]->GetViewport(viewports[i]);
    layers[i] = renderers[i]->GetLayer();
    ForgetVertexBuffers(home);
    home->RemoveRenderer(renderers[i]);
    renderers[i]->SetLayer(i);
    offscreen->AddRenderer(renderers[i]);
  }
  view->ShowAnnotations(false);
  offscreen->SetSize(screenWidth, screenHeight);
  offscreen->Render();
  auto grab = vtkSmartPointer<vtkWindowToImageFilter>::New();
  grab->SetInput(offscreen);
  grab->SetInputBufferTypeToRGB();
  grab->ReadFrontBufferOff();
  grab->Update();
  const double scale =
      std::min(static_cast<double>(w) / screenWidth, static_cast<double>(h) / screenHeight);
  const int outWidth = std::max(1, static_cast<int>(std::lround(screenWidth * scale)));
  const int outHeight = std::max(1, static_cast<int>(std::lround(screenHeight * scale)));
  auto resize = vtkSmartPointer<vtkImageResize>::New();
  resize->SetInputConnection(grab->GetOutputPort());
  resize->SetResizeMethodToOutputDimensions();
  resize->SetOutputDimensions(outWidth, outHeight, 1);
  resize->Update();
  Blit(resize->GetOutput(), canvas, left + (w - outWidth) / 2, bottom + (h - outHeight) / 2);
  for (int i = 0; i < 2; ++i) {
    if (!renderers[i]) continue;
    offscreen->RemoveRenderer(renderers[i]);
    renderers[i]->SetViewport(viewports[i]);
    renderers[i]->SetLayer(layers[i]);
    home->AddRenderer(renderers[i]);
  }
  view->ShowAnnotations(true);
  view->SetNeedsRender();
  return true;
}

// The snapshot written to `fileName` by the image library's encoders: TIFF uncompressed, JPEG
// and PNG as the library saves them. Each checks every write, the image directory and the flush,
// and the file takes the place of one of that name only once whole. (The toolkit's TIFF writer
// checked neither its last directory nor its file's close: on a full disk it left a cut file and
// said success; its JPEG and PNG writers leaked their codec state on a failed write.)
int WriteSnapshotFile(vtkImageData* canvas, int format, const std::string& fileName) {
  ZDImage image;
  if (!ExportRGBImage(canvas, &image)) return kSnapshotFailed;
  errno = 0;
  bool written = false;
  if (format == 1) {
    ZDImageEncoderTiff encoder(image, nullptr);
    encoder.compression = 0;
    written = encoder.EncodeFile(fileName);
  } else {
    written = image.Save(fileName, nullptr, nullptr, 0);
  }
  if (written) return kSnapshotOk;
  return errno == ENOSPC || errno == EDQUOT ? kSnapshotDiskFull : kSnapshotCannotOpen;
}

}  // namespace

int WriteLayoutSnapshot(CVisuLayout* layout, const std::string& fileName, int width, int height) {
  if (layout == nullptr) return kSnapshotFailed;
  if (fileName.empty()) return kSnapshotNoFileName;
  const int format = SnapshotFormatOfFileName(fileName);
  if (format == 0) return kSnapshotUnknownFormat;
  if (width <= 0 || height <= 0) return kSnapshotFailed;

  auto offscreen = vtkSmartPointer<vtkRenderWindow>::New();
  auto canvas = vtkSmartPointer<vtkImageData>::New();
  if (!offscreen || !canvas) return kSnapshotFailed;
  offscreen->SetOffScreenRendering(1);
  offscreen->SetNumberOfLayers(2);
  offscreen->SetMultiSamples(0);
  canvas->SetExtent(0, width - 1, 0, height - 1, 0, 0);
  canvas->AllocateScalars(VTK_UNSIGNED_CHAR, 3);
  std::memset(canvas->GetScalarPointer(), 0, static_cast<size_t>(width) * height * 3);

  // Every view keeps its place in the layout: its rectangle among the layout's windows (y from
  // the top; views of windows of their own are placed by where their windows lie) becomes the
  // same fractions of the box around all of them in the snapshot (y from the bottom).
  const std::vector<CPipelineWnd*> views(layout->GetViews().begin(), layout->GetViews().end());
  int hostX = 0, hostY = 0, hostW = 0, hostH = 0;
  bool any = false;
  for (CPipelineWnd* view : views) {
    int x, y, w, h;
    if (!view || !view->GetLayoutRect(x, y, w, h)) continue;
    const int right = any ? std::max(hostX + hostW, x + w) : x + w;
    const int bottom = any ? std::max(hostY + hostH, y + h) : y + h;
    hostX = any ? std::min(hostX, x) : x;
    hostY = any ? std::min(hostY, y) : y;
    hostW = right - hostX;
    hostH = bottom - hostY;
    any = true;
  }
  for (CPipelineWnd* view : views) {
    if (view == nullptr || view->GetRenderer() == nullptr || view->GetRenderWindow() == nullptr)
      continue;
    int x, y, w, h;
    if (!view->GetLayoutRect(x, y, w, h) || hostW <= 0 || hostH <= 0) continue;
    x -= hostX;
    y -= hostY;
    const int left = static_cast<int>(static_cast<double>(x) / hostW * width);
    const int right = static_cast<int>(static_cast<double>(x + w) / hostW * width);
    const int top = static_cast<int>(static_cast<double>(y) / hostH * height);
    const int lower = static_cast<int>(static_cast<double>(y + h) / hostH * height);
    CaptureView(view, offscreen, right - left, lower - top, canvas, left, height - lower);
  }
  offscreen->Finalize();

  // A file that cannot be created is reported before anything is encoded. One made here only for
  // that is removed again when the snapshot fails; a file that was there keeps its content.
  struct stat existing {};
  const bool existed = ::stat(fileName.c_str(), &existing) == 0;
  if (FILE* probe = std::fopen(fileName.c_str(), "ab")) {
    std::fclose(probe);
  } else {
    for (CPipelineWnd* view : views)
      if (view) view->Render(true);
    return kSnapshotCannotOpen;
  }
  const int status = WriteSnapshotFile(canvas, format, fileName);
  if (status != kSnapshotOk && !existed) std::remove(fileName.c_str());
  // Views render again on their own windows.
  for (CPipelineWnd* view : views)
    if (view) view->Render(true);
  return status;
}

int CVisuInterface::CreateSnapshot(CVisuLayout* layout, const std::string& fileName, int width,
                                   int height) {
  return WriteLayoutSnapshot(layout, fileName, width, height);
}
