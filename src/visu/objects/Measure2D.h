// Common base of the measures drawn in 2D views (segments, polylines, angles): the point line
// that owns the measured points and their handles, the controller of the measure kind, the
// toolkit objects the kind makes for its labels, and the index of the view it was drawn in.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "visu/objects/GraphicObject.h"
#include "visu/objects/ObjectContainers.h"

class CLine;
class CMeasureObjectContainer;
class vtkObject;

class CMeasure2D : public CGraphicObject {
 public:
  ~CMeasure2D() override;

  // Null without a line; otherwise a fresh copy of the line's items.
  std::unique_ptr<CGraphicItem*[]> GetItems() override;
  int GetItemCount() override;
  // Also colours the line.
  void SetColor(double r, double g, double b) override;
  using CGraphicObject::SetColor;
  bool IntersectWithView(CPipelineWnd*, CIntersectorInfo*, vtkPolyDataMapper*) override {
    return false;
  }

  virtual bool AddPoint(const double point[3]) = 0;
  // The points of a measure read from a file, appended as AddPoint appends each; a kind whose
  // values follow its points works them out once for all of them. False at the first point that
  // cannot be added.
  virtual bool AddPoints(const CVisuPointList& points);
  // Moves every point by `offset` only when all stay inside `bounds` (x, y, z minimum and maximum).
  virtual bool TranslateWithin(const double offset[3], const double bounds[6]);
  virtual void Translate(const double offset[3]);
  virtual void MovePoint(CGraphicItem* item, const double position[3]);
  // The measured value `index` (0: the value reported to the application), in the kind's unit.
  virtual double GetValue(int index) = 0;
  // How many values the measure shows (0 while it has none).
  virtual int GetValueCount() { return 0; }
  // Whole pixels followed by "pxl"; the kinds write their own unit.
  virtual std::string FormatValue(double value);

  // Identity, the line's points in order and the view index; false (points untouched) without a
  // line or without line geometry.
  bool ToMeasureContainer(CMeasureObjectContainer& record) const;

  CLine* GetLine() const { return m_line; }
  // The kind's controller (held shared with whoever edits the measure); null when none.
  void* GetController() const { return m_controller.get(); }
  int GetViewIndex() const { return m_viewIndex; }
  void SetViewIndex(int index) { m_viewIndex = index; }

 protected:
  // Green, the colour of a new measure.
  CMeasure2D();
  // Held toolkit objects of the kind's labels (one reference each, released at destruction).
  void HoldToolkitObject(int slot, vtkObject* object);
  vtkObject* GetToolkitObject(int slot) const;

  CLine* m_line = nullptr;  // owned
  vtkObject* m_toolkit[4] = {nullptr, nullptr, nullptr, nullptr};
  int m_viewIndex = 0;
  std::shared_ptr<void> m_controller;
};

// Asks the point line of a measure, a canal or a resample to re-derive its drawn geometry after
// points were added one by one.
void UpdateObjectLine(CGraphicObject* object);

// The measure kinds are made by the 2D interaction code; the exchange re-creates measures from
// records through this factory (a record of a type row it cannot make stays a record).
using Measure2DFactory = std::function<CMeasure2D*(int typeRow)>;
void SetMeasure2DFactory(Measure2DFactory factory);
bool HasMeasure2DFactory();
// Null without a factory, for a row outside the 2D measure family or when the kind fails.
CMeasure2D* CreateMeasure2D(int typeRow);

// The fewest points a finished 2D measure of the kind (type row) has: three for an angle, whose
// arms meet at its middle point, two for the lengths. One with fewer measures nothing: a creation
// ending there drops it, and it is neither written into nor read from an analysis.
std::size_t FewestMeasurePoints(int typeRow);
