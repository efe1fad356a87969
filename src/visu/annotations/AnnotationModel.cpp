/*
 * Checks and stores the properties of annotation objects, builds default objects by kind and turns
 * object positions into device pixels. The range-checked setters either refuse or clamp a bad
 * value, while constructors store what they are given, so the ranges hold only for values that
 * came through those setters. The device functions combine an object's unit, parents and geometry
 * with the drawing area, going from percentages to area pixels to scaled pixels. Destructors leave
 * followers alone, so a chain has to be freed through the deletion functions.
 */
#include "visu/annotations/AnnotationModel.h"

#include <algorithm>
#include <vector>

namespace {
// Indexed by AnnotationKind, so the order must match the enum: kind 6 gives RECTANGLE. A new kind
// also needs the bound of 11 in IsValidGraphicObjectType raised, or its name comes out as UNKNOWN.
const char* const kTypeNames[] = {"POINT", "LINE",      "POLYLINE", "POLYGON",
                                  "SPLINE", "TEXT",     "RECTANGLE", "ELLIPSE",
                                  "ARC",    "GRID",     "RULER",     "GRIDORIENT"};
const GraphicObjectColor kWhite(255, 255, 255);
}  // namespace

std::string GraphicObjectTypeName(int kind) {
  return IsValidGraphicObjectType(kind) ? kTypeNames[kind] : "UNKNOWN";
}
bool IsValidGraphicObjectType(int kind) { return kind >= 0 && kind <= 11; }
bool IsValidGraphicObjectUnit(int unit) { return unit == 0 || unit == 1; }

bool GraphicObjectBase::SetColor(const GraphicObjectColor& color) {
  if (!color.IsOk()) return false;
  m_color = color;
  return true;
}

// Relabels the coordinates without converting them: x = 50 pixels becomes 50 percent. An invalid
// unit leaves the object unchanged.
bool GraphicObjectBase::SetUnit(int unit) {
  if (!IsValidGraphicObjectUnit(unit)) return false;
  m_unit = unit;
  return true;
}

int GraphicObjectBase::CountFollowers() const {
  int n = 0;
  for (const GraphicObjectBase* o = m_next; o; o = o->GetNext()) ++n;
  return n;
}

void GraphicObjectBase::DeleteWithFollowers() {
  // The pointers are gathered before the first delete, because GetNext cannot be called on a freed
  // object. The chain must end in null; a cycle would keep this loop running.
  std::vector<GraphicObjectBase*> chain;
  for (GraphicObjectBase* o = m_next; o; o = o->GetNext()) chain.push_back(o);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) delete *it;
  m_next = nullptr;
}

int DeleteGraphicObjectChain(GraphicObjectBase*& slot) {
  if (slot == nullptr) return 0;
  // Counted before the deletion, which clears the link: for A followed by B and C this gives 2 + 1
  // = 3, while afterwards it would give 1.
  const int count = slot->CountFollowers() + 1;
  slot->DeleteWithFollowers();
  delete slot;
  // Emptying the caller's pointer makes a second call return 0 instead of deleting twice.
  slot = nullptr;
  return count;
}

// The pen and brush setters refuse a value outside their range and keep the old one: width 21
// returns false, width 20 is stored.
bool GraphicObjectBasePoint::SetPenWidth(int w) {
  if (w > 20 || w < 0) return false;
  m_penWidth = w;
  return true;
}
bool GraphicObjectBasePoint::SetPenStyle(int s) {
  if (s > 5 || s < 0) return false;
  m_penStyle = s;
  return true;
}
bool GraphicObjectBasePoint::SetBrushStyle(int s) {
  if (s > 7 || s < 0) return false;
  m_brushStyle = s;
  return true;
}

GraphicObjectLine::GraphicObjectLine(const GraphicObjectPoint& p1, const GraphicObjectPoint& p2,
                                     int unit, const GraphicObjectColor& color, int penWidth,
                                     int penStyle, int brushStyle)
    : GraphicObjectBasePoint(unit, color, penWidth, penStyle, brushStyle),
      m_p1(0, 0, kAnnotationPixel, kWhite, 1, 1, 0),
      m_p2(0, 0, kAnnotationPixel, kWhite, 1, 1, 0) {
  // The points are copied with the units they already have, so pass them in the line's unit or
  // call SetUnit afterwards.
  m_p1 = p1;
  m_p2 = p2;
}

bool GraphicObjectLine::SetUnit(int unit) {
  if (!GraphicObjectBase::SetUnit(unit)) return false;
  // Both calls run before the results are combined; writing them directly around && would skip the
  // second point when the first one refuses.
  const bool a = m_p1.SetUnit(unit);
  const bool b = m_p2.SetUnit(unit);
  return a && b;
}

void GraphicObjectLine::SetPoint1(const GraphicObjectPoint& p) {
  // The copy brings its own unit along, so the line's unit is applied again right after it.
  m_p1 = p;
  SetUnit(m_unit);
}
void GraphicObjectLine::SetPoint2(const GraphicObjectPoint& p) {
  m_p2 = p;
  SetUnit(m_unit);
}

bool GraphicObjectBaseMultiPoint::SetUnit(int unit) {
  if (!GraphicObjectBase::SetUnit(unit)) return false;
  // Stops at the first null point. The object and the points before it have the new unit by then,
  // and nothing is rolled back.
  for (auto& p : m_points)
    if (!p || !p->SetUnit(unit)) return false;
  return true;
}

void GraphicObjectBaseMultiPoint::SetPoints(AnnotationPointList&& points) {
  m_points = std::move(points);
  // The new points take over this object's unit, whatever unit they were built with.
  SetUnit(m_unit);
}

bool GraphicObjectPolygon::SetFillingRule(int rule) {
  if (rule > 1 || rule < 0) return false;
  m_fillingRule = rule;
  return true;
}

// The font setters store the nearest allowed value instead of refusing: a size of 72 becomes 50
// and a size of 2 becomes 4.
int GraphicObjectBaseText::SetFontSize(int size) { return m_fontSize = std::clamp(size, 4, 50); }
int GraphicObjectBaseText::SetFontFamily(int f) { return m_family = std::clamp(f, 0, 5); }
int GraphicObjectBaseText::SetFontStyle(int s) { return m_style = std::clamp(s, 0, 1); }
int GraphicObjectBaseText::SetFontWeight(int w) { return m_weight = std::clamp(w, 0, 2); }

bool GraphicObjectBaseText::SetFaceName(const std::string& name) {
  if (name.empty()) return false;
  m_faceName = name;
  return true;
}

// Refuses rather than clamps, so an encoding of 2 returns false and the current one stays.
bool GraphicObjectBaseText::SetEncoding(int encoding) {
  if (encoding > 1 || encoding < 0) return false;
  m_encoding = encoding;
  return true;
}

bool GraphicObjectRuler::SetPlacement(int placement) {
  if (placement > 3 || placement < 0) return false;
  m_placement = placement;
  return true;
}

// Geometry starts at zero, point lists start empty and the unit is pixels, so the caller fills in
// the rest. The arguments are positional and many share a type, so check them against the
// constructor when changing either.
std::unique_ptr<GraphicObjectBase> CreateGraphicObject(int kind) {
  const GraphicObjectColor white(255, 255, 255);
  const GraphicObjectPoint origin(0, 0, kAnnotationPixel, white, 1, 1, 0);
  switch (kind) {
    case kAnnotationPoint:
      return std::make_unique<GraphicObjectPoint>(0, 0, kAnnotationPixel, white, 1, 1, 0);
    case kAnnotationLine:
      return std::make_unique<GraphicObjectLine>(origin, origin, kAnnotationPixel, white, 1, 1, 0);
    case kAnnotationPolyLine:
      return std::make_unique<GraphicObjectPolyLine>(AnnotationPointList(), 0, 0,
                                                     kAnnotationPixel, white, 1, 1, 0);
    case kAnnotationPolygon:
      return std::make_unique<GraphicObjectPolygon>(AnnotationPointList(), 0, 0, kAnnotationPixel,
                                                    white, 1, 1, 0, 0);
    case kAnnotationSpline:
      return std::make_unique<GraphicObjectSpline>(AnnotationPointList(), kAnnotationPixel, white,
                                                   1, 1, 0);
    case kAnnotationText:
      return std::make_unique<GraphicObjectText>("", 0, 0, 0.0f, kAnnotationPixel, white, 12, 0,
                                                 0, 0, false, "", 0);
    case kAnnotationRectangle:
      return std::make_unique<GraphicObjectRectangle>(0, 0, 0, 0, 0.0f, kAnnotationPixel, white,
                                                      1, 1, 0);
    case kAnnotationEllipse:
      return std::make_unique<GraphicObjectEllipse>(0, 0, 0, 0, kAnnotationPixel, white, 1, 1, 0);
    case kAnnotationArc:
      return std::make_unique<GraphicObjectArc>(0, 0, 0, 0, 0, 0, kAnnotationPixel, white, 1, 1,
                                                0);
    case kAnnotationGrid:
      return std::make_unique<GraphicObjectGrid>(kAnnotationPixel, white, 0, 0, 10, 0, 0, 0, 0.0f,
                                                 true, false);
    case kAnnotationRuler:
      return std::make_unique<GraphicObjectRuler>(kAnnotationPixel, white, 1, true, false, false,
                                                  false, false, "");
    case kAnnotationGridOrient:
      return std::make_unique<GraphicObjectGridOrient>(kAnnotationPixel, white, 0, 0, 10, 0, 0,
                                                       true, false, 1, 1.0f, 0.0f, 1.0f, 1.0f,
                                                       0.0f);
    default:
      return nullptr;
  }
}

namespace {

// Rectangle of the display root in area pixels.
void RootRect(const GraphicObjectBase& root, const AnnotationDrawingArea& a, int r[4]) {
  const float x = root.GetX() * static_cast<float>(a.width) / 100.0f;
  const float y = root.GetY() * static_cast<float>(a.height) / 100.0f;
  const float w = root.GetWidth() * static_cast<float>(a.width) / 100.0f;
  const float h = root.GetHeight() * static_cast<float>(a.height) / 100.0f;
  // Adding 0.5 before the cast rounds non-negative values to the nearest pixel. In an area 640
  // wide, x = 10 and width = 25 give a left edge of 64 and a right edge of 64 + 160 = 224.
  r[0] = static_cast<int>(x + 0.5f);
  r[1] = static_cast<int>(y + 0.5f);
  r[2] = r[0] + static_cast<int>(w + 0.5f);
  r[3] = r[1] + static_cast<int>(h + 0.5f);
}

const GraphicObjectBase& DisplayRoot(const GraphicObjectBase& o) {
  const GraphicObjectBase* current = &o;
  // Climbs while the parent is also in display units, so a display object under a pixel parent, or
  // without a parent, is its own root. The parent links must not form a cycle.
  while (current->GetParent() && current->GetParent()->GetUnit() == kAnnotationDisplay)
    current = current->GetParent();
  return *current;
}

// which: 0 x, 1 y, 2 width, 3 height.
int Device(const GraphicObjectBase& o, const AnnotationDrawingArea* area, int which) {
  if (area == nullptr) return 0;
  const float scale = (which == 0 || which == 2) ? area->scaleX : area->scaleY;
  const int own[4] = {o.GetX(), o.GetY(), o.GetWidth(), o.GetHeight()};
  float value = static_cast<float>(own[which]);
  // Pixel objects skip this block and are only scaled; their parents play no part.
  if (o.GetUnit() == kAnnotationDisplay) {
    const GraphicObjectBase& root = DisplayRoot(o);
    int r[4];
    RootRect(root, *area, r);
    if (&root == &o) {
      const int values[4] = {r[0], r[1], r[2] - r[0], r[3] - r[1]};
      value = static_cast<float>(values[which]);
    } else {
      // A child's percentages refer to the root's rectangle, even when its direct parent lies
      // between them. With a root from 64 to 224, a child at x = 50 lands at 64 + 50 * 160 / 100 =
      // 144.
      const float span = static_cast<float>(which == 0 || which == 2 ? r[2] - r[0] : r[3] - r[1]);
      // Widths and heights are lengths, so they start from 0 and not from the root's edge.
      const float start = static_cast<float>(which == 0 ? r[0] : which == 1 ? r[1] : 0);
      value = static_cast<float>(static_cast<int>(start + own[which] * span / 100.0f + 0.5f));
    }
  }
  // The scale comes last, after the rounding to area pixels: 144 at a scale of 1.5 gives 216.
  return static_cast<int>(value * scale + 0.5f);
}

}  // namespace

int GetDeviceX(const GraphicObjectBase& o, const AnnotationDrawingArea* a) { return Device(o, a, 0); }
int GetDeviceY(const GraphicObjectBase& o, const AnnotationDrawingArea* a) { return Device(o, a, 1); }
int GetDeviceWidth(const GraphicObjectBase& o, const AnnotationDrawingArea* a) {
  return Device(o, a, 2);
}
int GetDeviceHeight(const GraphicObjectBase& o, const AnnotationDrawingArea* a) {
  return Device(o, a, 3);
}
