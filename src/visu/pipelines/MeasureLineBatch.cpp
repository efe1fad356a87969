/*
 * Merges the visible measure lines of a renderer into one polydata per line width and draws them
 * through a single actor, once a frame. A line's own mapper hands its turn to the batch mapper;
 * the first caller in a frame, line or batch actor, triggers the drawing, and later calls return
 * at once. The renderer's StartEvent clears that flag for the next frame. The merged geometry is
 * kept between frames and built again when the lines, their order or their modification times
 * differ. During a pick, or with input the batch cannot take, a line draws itself.
 */
#include "visu/pipelines/MeasureLineBatch.h"
#include "visu/pipelines/RendererBatch.h"

#include <cmath>
#include <map>
#include <tuple>
#include <vector>

#include <vtkActor2D.h>
#include <vtkCellArray.h>
#include <vtkCallbackCommand.h>
#include <vtkCellData.h>
#include <vtkCommand.h>
#include <vtkCoordinate.h>
#include <vtkInformation.h>
#include <vtkInformationObjectBaseKey.h>
#include <vtkNew.h>
#include <vtkObjectFactory.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPropCollection.h>
#include <vtkProperty2D.h>
#include <vtkRenderer.h>
#include <vtkSmartPointer.h>
#include <vtkUnsignedCharArray.h>
#include <vtkWeakPointer.h>

vtkStandardNewMacro(CMeasureLineMapper);

namespace {

// Where a renderer keeps its line batch actor.
vtkInformationObjectBaseKey* LineBatchKey() {
  // Information keys are told apart by address, so callers must share this one object; it is made
  // at first use and not deleted.
  static vtkInformationObjectBaseKey* key =
      new vtkInformationObjectBaseKey("MeasureLineBatch", "CMeasureLineBatch");
  return key;
}

vtkActor2D* BatchOf(vtkViewport* viewport) { return RendererBatchOf(viewport, LineBatchKey()); }

// A line the batch can draw: its points in world coordinates, lines only.
vtkPolyData* BatchableInput(CMeasureLineMapper* mapper) {
  // The merged sets are drawn with a plain world coordinate, so points in another system, or
  // relative to a reference coordinate, would land in the wrong place.
  vtkCoordinate* transform = mapper->GetTransformCoordinate();
  if (transform == nullptr || transform->GetCoordinateSystem() != VTK_WORLD ||
      transform->GetReferenceCoordinate() != nullptr)
    return nullptr;
  vtkPolyData* input = mapper->GetInput();
  if (input == nullptr) return nullptr;
  // Only line cells are copied into a set; an input with other cells would lose them. An input
  // without any cells passes and simply adds nothing.
  if (input->GetNumberOfPolys() + input->GetNumberOfVerts() + input->GetNumberOfStrips() > 0)
    return nullptr;
  return input;
}

// Draws the visible measure lines of its renderer as one line set per line width, each line's
// cells coloured with its actor's colour and opacity.
class CMeasureLineBatchMapper : public vtkMapper2D {
 public:
  static CMeasureLineBatchMapper* New();
  vtkTypeMacro(CMeasureLineBatchMapper, vtkMapper2D);

  // Draws the lines once a frame, at the first of its turn and the first line's turn: every
  // line then lies under what the renderer draws after it, as the first line alone would.
  void RenderOverlay(vtkViewport* viewport, vtkActor2D* actor) override {
    if (m_drawn) return;
    // Set before Draw, so a frame has one attempt even when Draw returns early.
    m_drawn = true;
    Draw(viewport, actor);
  }
  void NewFrame() { m_drawn = false; }
  void ReleaseGraphicsResources(vtkWindow* window) override {
    // The set mappers belong to no actor of the renderer, so their resources are released only if
    // the batch passes the call on.
    for (auto& set : m_sets) set.second->ReleaseGraphicsResources(window);
  }

 protected:
  CMeasureLineBatchMapper() = default;
  ~CMeasureLineBatchMapper() override = default;

 private:
  // What the drawn line sets were made from: each line's mapper, geometry and look.
  using Stamp = std::tuple<vtkActor2D*, vtkPolyData*, vtkMTimeType, vtkMTimeType, vtkMTimeType>;
  // Compared in prop order, so a line shown, hidden, removed or reordered also causes a rebuild.
  // The pointers serve for comparison only and keep nothing alive.
  std::vector<Stamp> m_stamps;
  std::map<double, vtkSmartPointer<vtkPolyDataMapper2D>> m_sets;  // by line width
  bool m_drawn = false;  // in the renderer's current frame

  void Draw(vtkViewport* viewport, vtkActor2D* batch);
};

vtkStandardNewMacro(CMeasureLineBatchMapper);

// Works in two steps: lists the lines with their stamps, rebuilds the sets if the stamps differ
// from the last ones, then draws the sets in rising order of width, so a wider line lies over a
// thinner one.
void CMeasureLineBatchMapper::Draw(vtkViewport* viewport, vtkActor2D* batch) {
  auto* renderer = vtkRenderer::SafeDownCast(viewport);
  // While the renderer has a selector the lines draw themselves, and the merged set must not be
  // drawn on top of them.
  if (renderer == nullptr || batch == nullptr || renderer->GetSelector() != nullptr) return;
  struct Line {
    vtkActor2D* actor;
    vtkPolyData* input;
  };
  std::vector<Line> lines;
  std::vector<Stamp> stamps;
  vtkPropCollection* props = renderer->GetViewProps();
  vtkCollectionSimpleIterator it;
  props->InitTraversal(it);
  while (vtkProp* prop = props->GetNextProp(it)) {
    auto* actor = vtkActor2D::SafeDownCast(prop);
    if (actor == nullptr || !actor->GetVisibility()) continue;
    auto* mapper = CMeasureLineMapper::SafeDownCast(actor->GetMapper());
    vtkPolyData* input = mapper ? BatchableInput(mapper) : nullptr;
    if (input == nullptr) continue;
    lines.push_back({actor, input});
    stamps.emplace_back(actor, input, input->GetMTime(), actor->GetProperty()->GetMTime(),
                        actor->GetMTime());
  }
  if (stamps != m_stamps) {
    m_stamps = std::move(stamps);
    struct Set {
      vtkNew<vtkPoints> points;
      vtkNew<vtkCellArray> cells;
      vtkNew<vtkUnsignedCharArray> colours;
    };
    std::map<double, Set> sets;
    for (const Line& line : lines) {
      vtkPoints* points = line.input->GetPoints();
      vtkCellArray* cells = line.input->GetLines();
      if (points == nullptr || cells == nullptr || cells->GetNumberOfCells() == 0) continue;
      vtkProperty2D* look = line.actor->GetProperty();
      // Width is set on the drawing actor and holds for a whole draw call, while colour can differ
      // per cell; hence one set per width.
      Set& set = sets[look->GetLineWidth()];
      // A new array has one component; this must be four before the first colour goes in.
      if (set.colours->GetNumberOfComponents() != 4) set.colours->SetNumberOfComponents(4);
      // Point ids start at 0 in each input and must be moved behind the points already in the set.
      // After a line of 2 points the offset is 2, so a following line with ids 0, 1, 2 becomes 2,
      // 3, 4.
      const vtkIdType offset = set.points->GetNumberOfPoints();
      for (vtkIdType p = 0; p < points->GetNumberOfPoints(); ++p)
        set.points->InsertNextPoint(points->GetPoint(p));
      double rgb[3];
      look->GetColor(rgb);
      // Each channel is clamped to 0..1 before scaling, so the cast cannot wrap: 0.2 gives 51, 0.5
      // gives 128, and 1.3 gives 255.
      const unsigned char rgba[4] = {
          static_cast<unsigned char>(std::lround(std::fmin(std::fmax(rgb[0], 0.0), 1.0) * 255)),
          static_cast<unsigned char>(std::lround(std::fmin(std::fmax(rgb[1], 0.0), 1.0) * 255)),
          static_cast<unsigned char>(std::lround(std::fmin(std::fmax(rgb[2], 0.0), 1.0) * 255)),
          static_cast<unsigned char>(
              std::lround(std::fmin(std::fmax(look->GetOpacity(), 0.0), 1.0) * 255))};
      vtkIdType count = 0;
      const vtkIdType* ids = nullptr;
      std::vector<vtkIdType> shifted;
      for (cells->InitTraversal(); cells->GetNextCell(count, ids);) {
        // The ids belong to the input's cell array, so they are shifted in a copy.
        shifted.assign(ids, ids + count);
        for (vtkIdType& id : shifted) id += offset;
        set.cells->InsertNextCell(count, shifted.data());
        // One colour for each cell, in the same order, because the mapper reads the colours as
        // cell data.
        set.colours->InsertNextTypedTuple(rgba);
      }
    }
    std::map<double, vtkSmartPointer<vtkPolyDataMapper2D>> made;
    for (auto& [width, set] : sets) {
      // A width drawn before keeps its mapper and just gets new data, so its graphics resources
      // can be used again.
      vtkSmartPointer<vtkPolyDataMapper2D> mapper = m_sets.count(width) ? m_sets[width] : nullptr;
      if (!mapper) {
        mapper = vtkSmartPointer<vtkPolyDataMapper2D>::New();
        vtkNew<vtkCoordinate> world;
        world->SetCoordinateSystemToWorld();
        mapper->SetTransformCoordinate(world);
        mapper->ScalarVisibilityOn();
        mapper->SetScalarModeToUseCellData();
        // The four bytes are taken as the colour itself, not sent through a lookup table.
        mapper->SetColorModeToDirectScalars();
      }
      vtkNew<vtkPolyData> data;
      data->SetPoints(set.points);
      data->SetLines(set.cells);
      data->GetCellData()->SetScalars(set.colours);
      mapper->SetInputData(data);
      made[width] = mapper;
    }
    // Widths no longer in use give up their graphics resources here, while the window is at hand;
    // the assignment below drops their mappers.
    for (auto& [width, mapper] : m_sets)
      if (!made.count(width)) mapper->ReleaseGraphicsResources(renderer->GetVTKWindow());
    m_sets = std::move(made);
  }
  for (auto& [width, mapper] : m_sets) {
    // The batch actor's own property is changed between draws. This causes no rebuild, since the
    // batch actor is not among the stamped lines.
    batch->GetProperty()->SetLineWidth(static_cast<float>(width));
    mapper->RenderOverlay(viewport, batch);
  }
}

}  // namespace

void CMeasureLineMapper::RenderOverlay(vtkViewport* viewport, vtkActor2D* actor) {
  // Both conditions are needed: a line the batch would leave out has to draw itself, or it would
  // not appear at all.
  if (HasMeasureLineBatch(viewport) && BatchableInput(this)) {
    vtkActor2D* batch = BatchOf(viewport);
    batch->GetMapper()->RenderOverlay(viewport, batch);
    return;
  }
  vtkOpenGLPolyDataMapper2D::RenderOverlay(viewport, actor);
}

bool HasMeasureLineBatch(vtkViewport* viewport) {
  auto* renderer = vtkRenderer::SafeDownCast(viewport);
  // A pick needs each line drawn under its own actor to tell which one was hit, so the batch
  // counts as absent then.
  if (renderer == nullptr || renderer->GetSelector() != nullptr) return false;
  return IsRendererBatchShown(renderer, LineBatchKey());
}

void EnsureMeasureLineBatch(vtkRenderer* renderer) {
  vtkSmartPointer<CMeasureLineBatchMapper> mapper;
  bool made = false;
  EnsureRendererBatch(
      renderer, LineBatchKey(),
      [&mapper] {
        // The typed pointer is kept as well, because the observer below needs NewFrame, which
        // vtkMapper2D does not have.
        mapper = vtkSmartPointer<CMeasureLineBatchMapper>::New();
        return vtkSmartPointer<vtkMapper2D>(mapper);
      },
      &made);
  // An existing batch already has its observer; going on would add another at each call.
  if (!made) return;
  // Each frame of the renderer lets the batch draw once more.
  vtkNew<vtkCallbackCommand> newFrame;
  // The observer stays with the renderer and may outlive the batch mapper, so it holds a weak
  // pointer, which turns null when the mapper is gone. The delete callback frees the holder
  // together with the command.
  newFrame->SetClientData(new vtkWeakPointer<CMeasureLineBatchMapper>(mapper.GetPointer()));
  newFrame->SetClientDataDeleteCallback(
      [](void* data) { delete static_cast<vtkWeakPointer<CMeasureLineBatchMapper>*>(data); });
  newFrame->SetCallback([](vtkObject*, unsigned long, void* data, void*) {
    if (CMeasureLineBatchMapper* batchMapper =
            *static_cast<vtkWeakPointer<CMeasureLineBatchMapper>*>(data))
      batchMapper->NewFrame();
  });
  renderer->AddObserver(vtkCommand::StartEvent, newFrame);
}

void EnsureMeasureLineBatchFor(vtkRenderer* renderer, vtkActor2D* actor) {
  // A null actor, or one with another kind of mapper, leaves the renderer unchanged.
  if (actor && CMeasureLineMapper::SafeDownCast(actor->GetMapper())) EnsureMeasureLineBatch(renderer);
}
