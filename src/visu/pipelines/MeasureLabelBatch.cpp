/*
 * Draws the measure labels of a renderer as one set of textured quads instead of one text drawing
 * per label. While a batch is shown in the viewport, CMeasureLabelMapper::RenderOverlay leaves the
 * drawing to it; the batch mapper then walks the renderer's props, collects the visible labels and
 * lays a quad for each text in its atlas. Rebuild renews the atlas and m_entries together, when a
 * label no longer matches its entry or their numbers differ. A label the atlas cannot take is
 * drawn by its own text mapper through RenderOverlayAlone.
 */
#include "visu/pipelines/MeasureLabelBatch.h"
#include "visu/pipelines/RendererBatch.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

#include <vtkActor2D.h>
#include <vtkCellArray.h>
#include <vtkCoordinate.h>
#include <vtkDataArray.h>
#include <vtkFloatArray.h>
#include <vtkImageData.h>
#include <vtkInformation.h>
#include <vtkInformationObjectBaseKey.h>
#include <vtkNew.h>
#include <vtkObjectFactory.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper2D.h>
#include <vtkPropCollection.h>
#include <vtkProperty2D.h>
#include <vtkRenderer.h>
#include <vtkTextProperty.h>
#include <vtkTextRenderer.h>
#include <vtkTextMapper.h>
#include <vtkTexture.h>
#include <vtkWeakPointer.h>
#include <vtkWindow.h>

vtkStandardNewMacro(CMeasureLabelMapper);

namespace {

// Where a renderer keeps its label batch actor.
vtkInformationObjectBaseKey* BatchKey() {
  // Made on the first call and kept for the life of the process, so that storing and looking up
  // the batch use the same key object.
  static vtkInformationObjectBaseKey* key =
      new vtkInformationObjectBaseKey("MeasureLabelBatch", "CMeasureLabelBatch");
  return key;
}

// Draws the visible measure labels of its renderer, in the renderer's order, as the quads of one
// polygon set textured from one atlas. The atlas holds each label's text image as its own mapper
// rendered it, already multiplied by the label actor's colour and opacity (which the text
// mapper's drawing multiplies in), so that the batch actor draws in plain white.
class CMeasureLabelBatchMapper : public vtkMapper2D {
 public:
  static CMeasureLabelBatchMapper* New();
  vtkTypeMacro(CMeasureLabelBatchMapper, vtkMapper2D);

  void RenderOverlay(vtkViewport* viewport, vtkActor2D* actor) override;
  void ReleaseGraphicsResources(vtkWindow* window) override {
    m_drawer->ReleaseGraphicsResources(window);
    m_texture->ReleaseGraphicsResources(window);
  }

 protected:
  // The inputs are connected once; later drawings refill m_quads and m_atlas in place. Scalar
  // colouring is off so that the quads take the batch actor's colour.
  CMeasureLabelBatchMapper() {
    m_drawer->SetInputData(m_quads);
    m_drawer->ScalarVisibilityOff();
    m_texture->SetInputData(m_atlas);
  }
  ~CMeasureLabelBatchMapper() override = default;

 private:
  // A label's text in the atlas, with what it was rendered from.
  struct Entry {
    vtkWeakPointer<CMeasureLabelMapper> mapper;
    std::string text;
    vtkMTimeType styleTime = 0;
    int dpi = 0;
    double rgba[4] = {0, 0, 0, 0};  // the actor's colour and opacity, multiplied in
    int size[2] = {0, 0};    // the text's pixels
    int origin[2] = {0, 0};  // the text's corner from the actor's position
    int at[2] = {0, 0};      // the text's corner in the atlas
    bool packed = false;     // false: the label draws itself (a text the atlas cannot hold)
  };
  // One label of the current drawing. The pointers are not counted, so a Drawn must not outlive
  // the RenderOverlay call that made it.
  struct Drawn {
    CMeasureLabelMapper* mapper;
    vtkActor2D* actor;
    int position[2];
    double rgba[4];
  };
  static bool Matches(const Entry& e, CMeasureLabelMapper* label, int dpi, const double rgba[4]);
  // Packs the drawn labels' texts into the atlas again: those already in it copied, the others
  // rendered. False when nothing could be packed.
  bool Rebuild(const std::vector<Drawn>& drawn, int dpi);

  // Keyed by plain address, which a new mapper may reuse after an old one is deleted. The weak
  // pointer in the entry becomes null on deletion, so such an entry does not match the newcomer.
  std::unordered_map<CMeasureLabelMapper*, Entry> m_entries;
  vtkNew<vtkImageData> m_atlas;
  vtkNew<vtkPolyData> m_quads;
  vtkNew<vtkPolyDataMapper2D> m_drawer;
  vtkNew<vtkTexture> m_texture;
};

vtkStandardNewMacro(CMeasureLabelBatchMapper);

// The style is compared by its modification time, so any change to the text property renews the
// entry even if the text looks the same. Colour and opacity are compared exactly because they are
// baked into the pixels.
bool CMeasureLabelBatchMapper::Matches(const Entry& e, CMeasureLabelMapper* label, int dpi,
                                       const double rgba[4]) {
  return e.mapper.GetPointer() == label && e.dpi == dpi && e.text == label->GetInput() &&
         e.styleTime == label->GetTextProperty()->GetMTime() && e.rgba[0] == rgba[0] &&
         e.rgba[1] == rgba[1] && e.rgba[2] == rgba[2] && e.rgba[3] == rgba[3];
}

// Builds the new entries and pixels beside the old ones and swaps them in at the end, since
// unchanged texts are copied out of the old atlas. Entries of labels no longer drawn are dropped
// on the way. It returns false only without a text renderer, before anything has changed.
bool CMeasureLabelBatchMapper::Rebuild(const std::vector<Drawn>& drawn, int dpi) {
  constexpr int kWidth = 1024;
  vtkTextRenderer* renderer = vtkTextRenderer::GetInstance();
  if (renderer == nullptr) return false;
  int old[3] = {0, 0, 0};
  m_atlas->GetDimensions(old);
  // Without earlier entries there is nothing to copy, and every text is rendered.
  const auto* oldPixels = m_entries.empty() || m_atlas->GetPointData()->GetScalars() == nullptr
                              ? nullptr
                              : static_cast<const unsigned char*>(m_atlas->GetScalarPointer());
  std::unordered_map<CMeasureLabelMapper*, Entry> entries;
  std::vector<unsigned char> pixels;
  int x = 0, y = 0, row = 0, height = 0;
  vtkNew<vtkImageData> scratch;
  for (const Drawn& d : drawn) {
    // Labels that share a mapper share one entry, taken from the first of them.
    if (entries.count(d.mapper)) continue;
    Entry e;
    bool bake = false;
    const unsigned char* source = nullptr;
    int sourceWidth = 0, sourceAt[2] = {0, 0};
    auto kept = m_entries.find(d.mapper);
    // A label already known not to fit is carried over as it is, which saves rendering it again at
    // each rebuild. A matching entry that gets past this test is therefore packed and has pixels
    // to copy.
    if (kept != m_entries.end() && !kept->second.packed && Matches(kept->second, d.mapper, dpi, d.rgba)) {
      entries.emplace(d.mapper, kept->second);
      continue;
    }
    if (oldPixels && kept != m_entries.end() && Matches(kept->second, d.mapper, dpi, d.rgba)) {
      e = kept->second;
      source = oldPixels;
      sourceWidth = old[0];
      sourceAt[0] = e.at[0];
      sourceAt[1] = e.at[1];
    } else {
      e.mapper = d.mapper;
      e.text = d.mapper->GetInput();
      e.styleTime = d.mapper->GetTextProperty()->GetMTime();
      e.dpi = dpi;
      std::copy(d.rgba, d.rgba + 4, e.rgba);
      int bbox[4] = {0, 0, 0, 0};
      // If rendering or measuring fails, or the image is not four bytes per pixel, the entry is
      // stored unpacked, so the label draws itself until something about it changes.
      if (!renderer->RenderString(d.mapper->GetTextProperty(), e.text, scratch, e.size, dpi) ||
          !renderer->GetBoundingBox(d.mapper->GetTextProperty(), e.text, bbox, dpi) ||
          scratch->GetScalarType() != VTK_UNSIGNED_CHAR ||
          scratch->GetNumberOfScalarComponents() != 4) {
        entries.emplace(d.mapper, std::move(e));
        continue;
      }
      int dims[3];
      scratch->GetDimensions(dims);
      // The scratch image may differ in size from the text. The copied area is limited to what
      // both cover, and the image's own width serves as the row length.
      e.size[0] = std::min(e.size[0], dims[0]);
      e.size[1] = std::min(e.size[1], dims[1]);
      e.origin[0] = bbox[0];
      e.origin[1] = bbox[2];
      source = static_cast<const unsigned char*>(scratch->GetScalarPointer());
      sourceWidth = dims[0];
      bake = true;
    }
    // Empty texts and texts wider than the atlas stay out of it. Height sets no limit, since the
    // atlas grows downwards in rows.
    if (e.size[0] <= 0 || e.size[1] <= 0 || e.size[0] > kWidth) {
      e.packed = false;
      entries.emplace(d.mapper, std::move(e));
      continue;
    }
    e.packed = true;
    // Texts are laid in rows from left to right. After a text 600 wide, one 500 wide would end at
    // 1100, past 1024, so it starts a new row below the tallest text of the current one.
    if (x + e.size[0] > kWidth) {
      x = 0;
      y += row;
      row = 0;
    }
    e.at[0] = x;
    e.at[1] = y;
    x += e.size[0];
    row = std::max(row, e.size[1]);
    if (y + e.size[1] > height) {
      height = y + e.size[1];
      // The width is fixed, so adding rows at the end leaves the places of the earlier texts
      // unchanged.
      pixels.resize(static_cast<size_t>(kWidth) * height * 4, 0);
    }
    for (int j = 0; j < e.size[1]; ++j) {
      const unsigned char* s =
          source + (static_cast<size_t>(sourceAt[1] + j) * sourceWidth + sourceAt[0]) * 4;
      unsigned char* o = pixels.data() + (static_cast<size_t>(e.at[1] + j) * kWidth + e.at[0]) * 4;
      // Pixels from the old atlas already carry colour and opacity; multiplying them again would
      // darken the label at each rebuild.
      if (!bake) {
        std::copy(s, s + e.size[0] * 4, o);
        continue;
      }
      for (int i = 0; i < e.size[0] * 4; ++i) {
        // As the drawing multiplies them: in single precision, to the nearest level.
        const float level = s[i] / 255.0f * static_cast<float>(std::clamp(e.rgba[i % 4], 0.0, 1.0));
        // A level of 200 with a colour part of 0.5 is stored as 100.
        o[i] = static_cast<unsigned char>(std::lround(level * 255.0f));
      }
    }
    entries.emplace(d.mapper, std::move(e));
  }
  m_entries = std::move(entries);
  // With nothing packed the atlas still gets one transparent row, so that the image and its
  // texture are never empty.
  if (height == 0) {
    height = 1;
    pixels.assign(static_cast<size_t>(kWidth) * 4, 0);
  }
  m_atlas->SetDimensions(kWidth, height, 1);
  m_atlas->AllocateScalars(VTK_UNSIGNED_CHAR, 4);
  std::copy(pixels.begin(), pixels.end(), static_cast<unsigned char*>(m_atlas->GetScalarPointer()));
  m_atlas->Modified();
  return true;
}

// Collects the visible labels, renews the atlas if needed and draws all packed ones with a single
// polygon drawing. The quads are laid afresh each time, because positions change with zoom and pan
// while the atlas can stay.
void CMeasureLabelBatchMapper::RenderOverlay(vtkViewport* viewport, vtkActor2D* batch) {
  auto* renderer = vtkRenderer::SafeDownCast(viewport);
  vtkWindow* window = viewport ? viewport->GetVTKWindow() : nullptr;
  if (renderer == nullptr || window == nullptr || batch == nullptr) return;
  const int dpi = window->GetDPI();
  std::vector<Drawn> drawn;
  bool stale = false;
  vtkPropCollection* props = renderer->GetViewProps();
  vtkCollectionSimpleIterator it;
  props->InitTraversal(it);
  while (vtkProp* prop = props->GetNextProp(it)) {
    auto* actor = vtkActor2D::SafeDownCast(prop);
    if (actor == nullptr || !actor->GetVisibility()) continue;
    auto* label = CMeasureLabelMapper::SafeDownCast(actor->GetMapper());
    if (label == nullptr || label->GetInput()[0] == '\0') continue;
    Drawn d{};
    d.mapper = label;
    d.actor = actor;
    // The pointer leads into the coordinate object, so the two values are copied out at once.
    const int* position = actor->GetActualPositionCoordinate()->GetComputedViewportValue(viewport);
    d.position[0] = position[0];
    d.position[1] = position[1];
    // GetColor fills the first three values; the opacity goes in as the fourth.
    actor->GetProperty()->GetColor(d.rgba);
    d.rgba[3] = actor->GetProperty()->GetOpacity();
    auto found = m_entries.find(label);
    if (found == m_entries.end() || !Matches(found->second, label, dpi, d.rgba)) stale = true;
    drawn.push_back(d);
  }
  if (drawn.empty()) return;
  // Stale entries show up in the loop above. A label that was hidden or removed shows only in the
  // count, as the map then holds more entries than there are labels drawn.
  if ((stale || m_entries.size() != drawn.size()) && !Rebuild(drawn, dpi)) return;

  int atlas[3];
  m_atlas->GetDimensions(atlas);
  const auto count = static_cast<vtkIdType>(drawn.size());
  vtkNew<vtkPoints> points;
  points->SetNumberOfPoints(count * 4);
  vtkNew<vtkFloatArray> tcoords;
  tcoords->SetNumberOfComponents(2);
  tcoords->SetNumberOfTuples(count * 4);
  vtkNew<vtkCellArray> polys;
  // Room is made for every label; n counts only the corners of packed ones, and the cells refer to
  // no others.
  polys->AllocateExact(count, count * 4);
  vtkIdType n = 0;
  // As a text mapper lays its quad: one pixel below and left of the text's box.
  constexpr double kShift = 1.0;
  for (const Drawn& d : drawn) {
    auto found = m_entries.find(d.mapper);
    if (found == m_entries.end()) continue;
    const Entry& e = found->second;
    if (!e.packed) {
      // This must bypass RenderOverlay, which does nothing while the batch is shown. The label is
      // drawn at once, before the quads, which follow after the loop.
      d.mapper->RenderOverlayAlone(viewport, d.actor);
      continue;
    }
    const double x0 = d.position[0] + e.origin[0] - kShift, y0 = d.position[1] + e.origin[1] - kShift;
    const double x1 = x0 + e.size[0], y1 = y0 + e.size[1];
    // Texture coordinates are fractions of the atlas: a text starting at pixel 256 of the 1024
    // wide atlas has u0 = 0.25.
    const float u0 = static_cast<float>(e.at[0]) / atlas[0];
    const float v0 = static_cast<float>(e.at[1]) / atlas[1];
    const float u1 = static_cast<float>(e.at[0] + e.size[0]) / atlas[0];
    const float v1 = static_cast<float>(e.at[1] + e.size[1]) / atlas[1];
    const double corners[4][4] = {{x0, y0, u0, v0}, {x0, y1, u0, v1}, {x1, y1, u1, v1}, {x1, y0, u1, v0}};
    vtkIdType ids[4];
    for (int p = 0; p < 4; ++p) {
      points->SetPoint(n, corners[p][0], corners[p][1], 0.0);
      tcoords->SetTuple2(n, corners[p][2], corners[p][3]);
      ids[p] = n++;
    }
    polys->InsertNextCell(4, ids);
  }
  m_quads->SetPoints(points);
  m_quads->SetPolys(polys);
  m_quads->GetPointData()->SetTCoords(tcoords);

  // As a text mapper draws: its texture bound, its unit named to the polygon mapper.
  m_texture->Render(renderer);
  vtkInformation* keys = batch->GetPropertyKeys();
  if (keys == nullptr) {
    vtkNew<vtkInformation> made;
    batch->SetPropertyKeys(made);
    // The actor now holds a reference to the new information object, so the plain pointer stays
    // valid after the local one is gone.
    keys = made;
  }
  // The unit is known only once the texture has been rendered, so the texture comes first, and
  // PostRender follows the polygon drawing that uses it.
  keys->Set(vtkProp::GeneralTextureUnit(), m_texture->GetTextureUnit());
  m_drawer->RenderOverlay(viewport, batch);
  m_texture->PostRender(renderer);
}

}  // namespace

CMeasureLabelMapper::CMeasureLabelMapper() : m_style(vtkSmartPointer<vtkTextProperty>::New()) {}

CMeasureLabelMapper::~CMeasureLabelMapper() = default;

// Null counts as empty text. Setting the same text again does not mark the mapper modified.
void CMeasureLabelMapper::SetInput(const char* text) {
  const std::string next = text ? text : "";
  if (next == m_text) return;
  m_text = next;
  Modified();
}

vtkTextProperty* CMeasureLabelMapper::GetTextProperty() const { return m_style; }

// The text mapper is made on first need, so labels drawn by the batch can do without one. It
// shares m_style and receives the current text at each call, since SetInput does not pass changes
// on.
vtkTextMapper* CMeasureLabelMapper::Own() {
  if (!m_own) {
    m_own = vtkSmartPointer<vtkTextMapper>::New();
    m_own->SetTextProperty(m_style);
  }
  m_own->SetInput(m_text.c_str());
  return m_own;
}

// Measures the text directly, without making a text mapper; that is the fallback for a missing
// window, an empty text or a failed measurement.
void CMeasureLabelMapper::GetSize(vtkViewport* viewport, int size[2]) {
  vtkWindow* window = viewport ? viewport->GetVTKWindow() : nullptr;
  vtkTextRenderer* renderer = vtkTextRenderer::GetInstance();
  int box[4] = {0, 0, 0, 0};
  if (window == nullptr || renderer == nullptr || m_text.empty() ||
      !renderer->GetBoundingBox(m_style, m_text, box, window->GetDPI())) {
    Own()->GetSize(viewport, size);
    return;
  }
  // As the text renderer sizes the text it renders.
  size[0] = box[1] - box[0] + 1;
  size[1] = box[3] - box[2] + 1;
}

// Draws only where no batch is shown, otherwise the label would appear twice.
void CMeasureLabelMapper::RenderOverlay(vtkViewport* viewport, vtkActor2D* actor) {
  if (HasMeasureLabelBatch(viewport) || m_text.empty()) return;
  Own()->RenderOverlay(viewport, actor);
}

void CMeasureLabelMapper::RenderOverlayAlone(vtkViewport* viewport, vtkActor2D* actor) {
  if (!m_text.empty()) Own()->RenderOverlay(viewport, actor);
}

void CMeasureLabelMapper::ReleaseGraphicsResources(vtkWindow* window) {
  if (m_own) m_own->ReleaseGraphicsResources(window);
}

// A change to the shared text property makes this mapper newer too, although its own Modified is
// not called.
vtkMTimeType CMeasureLabelMapper::GetMTime() {
  return std::max(vtkMapper2D::GetMTime(), m_style->GetMTime());
}

bool HasMeasureLabelBatch(vtkViewport* viewport) {
  return IsRendererBatchShown(viewport, BatchKey());
}

// The function passed along makes the batch's mapper; where the batch is kept and shown is left to
// EnsureRendererBatch.
void EnsureMeasureLabelBatch(vtkRenderer* renderer) {
  EnsureRendererBatch(renderer, BatchKey(), [] {
    return vtkSmartPointer<vtkMapper2D>(vtkSmartPointer<CMeasureLabelBatchMapper>::New());
  });
}

// Looks at the actor's mapper at the time of the call, so the mapper must be set before the actor
// is handed over. Actors with other mappers bring no label batch into the renderer.
void EnsureMeasureLabelBatchFor(vtkRenderer* renderer, vtkActor2D* actor) {
  if (actor && CMeasureLabelMapper::SafeDownCast(actor->GetMapper()))
    EnsureMeasureLabelBatch(renderer);
}
