// The vector drawings laid over 2D images (points, lines, polylines, polygons, splines, texts,
// rectangles, ellipses, arcs, grids, rulers and orientation grids): each object with its colour,
// its coordinate unit (image pixels or percentages of the drawing area), its geometry and its
// drawing properties, visited by the drawing and by the XML writer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// An 8-bit colour; components below 0 mean unset.
class GraphicObjectColor {
 public:
  // The components start at -1, so IsOk is false until SetRgb or an assignment gives the colour
  // its values.
  GraphicObjectColor() = default;
  GraphicObjectColor(uint8_t r, uint8_t g, uint8_t b) : m_red(r), m_green(g), m_blue(b) {}
  GraphicObjectColor(const GraphicObjectColor& o) : m_red(o.Red()), m_green(o.Green()), m_blue(o.Blue()) {}
  GraphicObjectColor& operator=(const GraphicObjectColor& o) {
    if (this != &o && !(*this == o)) SetRgb(o.Red(), o.Green(), o.Blue());
    return *this;
  }
  virtual ~GraphicObjectColor() = default;
  bool operator==(const GraphicObjectColor& o) const {
    return this == &o || (m_red == o.Red() && m_green == o.Green() && m_blue == o.Blue());
  }
  // The mask turns the stored -1 of an unset component into 255, so an unset colour cannot be told
  // from white by its bytes. Ask IsOk before relying on them.
  uint8_t Red() const { return static_cast<uint8_t>(m_red & 0xFF); }
  uint8_t Green() const { return static_cast<uint8_t>(m_green & 0xFF); }
  uint8_t Blue() const { return static_cast<uint8_t>(m_blue & 0xFF); }
  bool IsOk() const { return m_red >= 0 && m_green >= 0 && m_blue >= 0; }
  // The parameters are bytes and cannot be negative, so IsOk is true after this call.
  void SetRgb(uint8_t r, uint8_t g, uint8_t b) {
    m_red = r;
    m_green = g;
    m_blue = b;
  }

 private:
  // Signed and wider than a byte, so that -1 fits beside the full range of 0 to 255.
  int16_t m_red = -1;
  int16_t m_green = -1;
  int16_t m_blue = -1;
};

// The values index the table of type names and select the case in CreateGraphicObject, so their
// order and the range 0 to 11 must stay in step with both.
enum AnnotationKind : int {
  kAnnotationPoint = 0, kAnnotationLine, kAnnotationPolyLine, kAnnotationPolygon,
  kAnnotationSpline, kAnnotationText, kAnnotationRectangle, kAnnotationEllipse, kAnnotationArc,
  kAnnotationGrid, kAnnotationRuler, kAnnotationGridOrient
};

// The unit decides how the device functions read an object's numbers: x = 50 is pixel 50 in the
// first unit and half the width of the area, or of the root object, in the second.
enum AnnotationUnit : int { kAnnotationPixel = 0, kAnnotationDisplay = 1 };

// Gives "UNKNOWN" for a kind outside the valid range, so the kind need not be checked first.
std::string GraphicObjectTypeName(int kind);
bool IsValidGraphicObjectType(int kind);
bool IsValidGraphicObjectUnit(int unit);

// Declared ahead because the two visitor interfaces name the concrete classes, while those classes
// need the visitors for their Accept methods.
class GraphicObjectPoint;
class GraphicObjectLine;
class GraphicObjectPolyLine;
class GraphicObjectPolygon;
class GraphicObjectSpline;
class GraphicObjectText;
class GraphicObjectRectangle;
class GraphicObjectEllipse;
class GraphicObjectArc;
class GraphicObjectGrid;
class GraphicObjectRuler;
class GraphicObjectGridOrient;

// One operation per kind; the drawing and the XML writer implement them.
class GraphicProcessor {
 public:
  virtual ~GraphicProcessor() = default;
  // The overload is picked by the static type of the object inside its class's Accept. Since the
  // operations are pure virtual, adding one for a new kind forces every concrete processor to
  // implement it. The objects come as non-const references, so a processor may change them.
  virtual bool Process(GraphicObjectArc&) = 0;
  virtual bool Process(GraphicObjectEllipse&) = 0;
  virtual bool Process(GraphicObjectRectangle&) = 0;
  virtual bool Process(GraphicObjectText&) = 0;
  virtual bool Process(GraphicObjectGridOrient&) = 0;
  virtual bool Process(GraphicObjectGrid&) = 0;
  virtual bool Process(GraphicObjectRuler&) = 0;
  virtual bool Process(GraphicObjectSpline&) = 0;
  virtual bool Process(GraphicObjectPolygon&) = 0;
  virtual bool Process(GraphicObjectPolyLine&) = 0;
  virtual bool Process(GraphicObjectLine&) = 0;
  virtual bool Process(GraphicObjectPoint&) = 0;
};

// The read-only counterpart of GraphicProcessor: it takes const objects, so it can be used where
// only const access exists. A new kind needs an overload here as well, because the Accept macro
// calls both interfaces.
class Dumper {
 public:
  virtual ~Dumper() = default;
  virtual bool Dump(const GraphicObjectArc&) = 0;
  virtual bool Dump(const GraphicObjectEllipse&) = 0;
  virtual bool Dump(const GraphicObjectRectangle&) = 0;
  virtual bool Dump(const GraphicObjectText&) = 0;
  virtual bool Dump(const GraphicObjectGridOrient&) = 0;
  virtual bool Dump(const GraphicObjectGrid&) = 0;
  virtual bool Dump(const GraphicObjectRuler&) = 0;
  virtual bool Dump(const GraphicObjectSpline&) = 0;
  virtual bool Dump(const GraphicObjectPolygon&) = 0;
  virtual bool Dump(const GraphicObjectPolyLine&) = 0;
  virtual bool Dump(const GraphicObjectLine&) = 0;
  virtual bool Dump(const GraphicObjectPoint&) = 0;
};

// Common state of the drawings: unit, colour, a rectangle of four integers, and links to a parent
// and a follower. Derived classes add geometry that does not fit the rectangle, and supply the
// kind and the visitor dispatch.
class GraphicObjectBase {
 public:
  // Neither argument is checked here, unlike in SetUnit and SetColor, so callers should pass a
  // valid unit and a colour that is set.
  GraphicObjectBase(int unit, const GraphicObjectColor& color) : m_unit(unit), m_color(color) {}
  // Deletes neither parent nor follower. An object with followers has to go through
  // DeleteGraphicObjectChain, or through DeleteWithFollowers first, if the followers are to be
  // freed with it.
  virtual ~GraphicObjectBase() = default;
  // The copy carries the same parent and follower pointers as the source. Clear the follower of
  // one of them before both are deleted with their chains, or the followers would be deleted
  // twice.
  GraphicObjectBase(const GraphicObjectBase&) = default;
  GraphicObjectBase& operator=(const GraphicObjectBase&) = default;

  // The four numbers are stored unchecked and read in the object's current unit.
  virtual void SetX(int x) { m_x = x; }
  virtual void SetY(int y) { m_y = y; }
  virtual void SetWidth(int w) { m_width = w; }
  virtual void SetHeight(int h) { m_height = h; }
  // The parent is not owned and must stay alive while this object uses it. For display units it
  // also sets the frame of reference, since percentages are taken from the topmost display object
  // in the chain.
  virtual void SetParent(GraphicObjectBase* parent) { m_parent = parent; }
  // The follower is drawn and written right after this object and deleted with it by its list.
  virtual void SetNext(GraphicObjectBase* next) { m_next = next; }
  // False for a colour with an unset component, and the current colour then stays.
  virtual bool SetColor(const GraphicObjectColor& color);
  // Derived classes that hold points override this to pass the unit on to them, so call it on the
  // whole object and not on single points.
  virtual bool SetUnit(int unit);
  virtual int GetX() const { return m_x; }
  virtual int GetY() const { return m_y; }
  virtual int GetWidth() const { return m_width; }
  virtual int GetHeight() const { return m_height; }
  virtual GraphicObjectBase* GetParent() const { return m_parent; }
  virtual GraphicObjectBase* GetNext() const { return m_next; }
  virtual GraphicObjectColor GetColor() const { return m_color; }
  virtual int GetUnit() const { return m_unit; }
  virtual std::string GetTypeName() const { return GraphicObjectTypeName(GetType()); }
  // Passes on this object alone. Whoever walks the annotations has to follow GetNext to reach the
  // followers.
  virtual bool Accept(GraphicProcessor* processor) = 0;
  virtual bool Accept(Dumper* dumper) const = 0;
  virtual int GetType() const = 0;

  // Follower chains: the objects behind this one.
  int CountFollowers() const;
  // Deletes the follower chain, last follower first (not this object).
  void DeleteWithFollowers();

 protected:
  int m_unit;
  GraphicObjectColor m_color;
  GraphicObjectBase* m_parent = nullptr;
  GraphicObjectBase* m_next = nullptr;
  // Stay 0 unless a constructor or setter fills them. Lines and point lists keep their geometry in
  // their points, so these numbers do not describe their extent.
  int m_x = 0, m_y = 0, m_width = 0, m_height = 0;
};

// Deletes the object with its follower chain; the count deleted (0 for an empty slot).
int DeleteGraphicObjectChain(GraphicObjectBase*& slot);

// Adds pen and brush settings for the drawn shapes; the text, ruler and grid classes do not derive
// from it.
class GraphicObjectBasePoint : public GraphicObjectBase {
 public:
  // Stores the styles as given. The ranges of 0 to 20 for the width, 0 to 5 for the pen style and
  // 0 to 7 for the brush style are enforced only by the setters.
  GraphicObjectBasePoint(int unit, const GraphicObjectColor& color, int penWidth, int penStyle,
                         int brushStyle)
      : GraphicObjectBase(unit, color), m_penWidth(penWidth), m_penStyle(penStyle),
        m_brushStyle(brushStyle) {}
  bool SetPenWidth(int w);
  bool SetPenStyle(int s);
  bool SetBrushStyle(int s);
  // Both values are acceptable, so this returns true in either case, unlike the setters above,
  // which can refuse.
  bool SetCrossed(bool crossed) {
    m_crossed = crossed;
    return true;
  }
  int GetPenWidth() const { return m_penWidth; }
  int GetPenStyle() const { return m_penStyle; }
  int GetBrushStyle() const { return m_brushStyle; }
  bool IsCrossed() const { return m_crossed; }

 protected:
  int m_penWidth, m_penStyle, m_brushStyle;
  // Not a constructor argument, so a new object starts uncrossed and has to be changed through
  // SetCrossed.
  bool m_crossed = false;
};

// Expanded inside each concrete class, because there *this has the exact type that selects the
// right Process or Dump overload; in the base class the type would be too general. A null visitor
// gives false. The kind must be the enum value of the class it stands in, since GetTypeName relies
// on it.
#define ZD_ANNOTATION_KIND(kindValue)                                              \
  bool Accept(GraphicProcessor* p) override { return p ? p->Process(*this) : false; } \
  bool Accept(Dumper* d) const override { return d ? d->Dump(*this) : false; }     \
  int GetType() const override { return kindValue; }

// Uses only the inherited x and y. It is both a drawing of its own and the building block of lines
// and point lists, where the owning object keeps its unit in step.
class GraphicObjectPoint : public GraphicObjectBasePoint {
 public:
  GraphicObjectPoint(int x, int y, int unit, const GraphicObjectColor& color, int penWidth,
                     int penStyle, int brushStyle)
      : GraphicObjectBasePoint(unit, color, penWidth, penStyle, brushStyle) {
    m_x = x;
    m_y = y;
  }
  ZD_ANNOTATION_KIND(kAnnotationPoint)
};

using AnnotationPointList = std::vector<std::unique_ptr<GraphicObjectPoint>>;

// Stores its two points by value, so the points handed in can be destroyed afterwards. The
// inherited x and y are not derived from them: the device functions have to be called on the
// points to get the ends of the line.
class GraphicObjectLine : public GraphicObjectBasePoint {
 public:
  GraphicObjectLine(const GraphicObjectPoint& p1, const GraphicObjectPoint& p2, int unit,
                    const GraphicObjectColor& color, int penWidth, int penStyle, int brushStyle);
  // Passes the unit on to both points and is true only if the line and both points accept it.
  bool SetUnit(int unit) override;
  void SetPoint1(const GraphicObjectPoint& p);
  void SetPoint2(const GraphicObjectPoint& p);
  // Returns a copy. Changing it has no effect on the line until it is handed back through
  // SetPoint1.
  GraphicObjectPoint GetPoint1() const { return m_p1; }
  GraphicObjectPoint GetPoint2() const { return m_p2; }
  ZD_ANNOTATION_KIND(kAnnotationLine)

 private:
  GraphicObjectPoint m_p1, m_p2;
};

// Three coordinate pairs, of which the first is the inherited x and y. The device functions
// convert only that first pair.
class GraphicObjectArc : public GraphicObjectBasePoint {
 public:
  GraphicObjectArc(int x, int y, int x2, int y2, int x3, int y3, int unit,
                   const GraphicObjectColor& color, int penWidth, int penStyle, int brushStyle)
      : GraphicObjectBasePoint(unit, color, penWidth, penStyle, brushStyle), m_x2(x2), m_y2(y2),
        m_x3(x3), m_y3(y3) {
    m_x = x;
    m_y = y;
  }
  void SetX2(int v) { m_x2 = v; }
  void SetY2(int v) { m_y2 = v; }
  void SetX3(int v) { m_x3 = v; }
  void SetY3(int v) { m_y3 = v; }
  int GetX2() const { return m_x2; }
  int GetY2() const { return m_y2; }
  int GetX3() const { return m_x3; }
  int GetY3() const { return m_y3; }
  ZD_ANNOTATION_KIND(kAnnotationArc)

 private:
  // Read in the same unit as x and y, so a change of unit applies to these numbers too, without
  // converting them.
  int m_x2, m_y2, m_x3, m_y3;
};

// Described completely by the inherited rectangle, so the device functions cover its whole
// geometry.
class GraphicObjectEllipse : public GraphicObjectBasePoint {
 public:
  GraphicObjectEllipse(int x, int y, int width, int height, int unit,
                       const GraphicObjectColor& color, int penWidth, int penStyle, int brushStyle)
      : GraphicObjectBasePoint(unit, color, penWidth, penStyle, brushStyle) {
    m_x = x;
    m_y = y;
    m_width = width;
    m_height = height;
  }
  ZD_ANNOTATION_KIND(kAnnotationEllipse)
};

// The inherited rectangle plus a corner radius, where 0 is the default given by
// CreateGraphicObject.
class GraphicObjectRectangle : public GraphicObjectBasePoint {
 public:
  GraphicObjectRectangle(int x, int y, int width, int height, float cornerRadius, int unit,
                         const GraphicObjectColor& color, int penWidth, int penStyle,
                         int brushStyle)
      : GraphicObjectBasePoint(unit, color, penWidth, penStyle, brushStyle),
        m_cornerRadius(cornerRadius) {
    m_x = x;
    m_y = y;
    m_width = width;
    m_height = height;
  }
  // Stored without a range check. The device functions do not convert the radius, so a user of it
  // has to apply any scaling separately.
  void SetCornerRadius(float r) { m_cornerRadius = r; }
  float GetCornerRadius() const { return m_cornerRadius; }
  ZD_ANNOTATION_KIND(kAnnotationRectangle)

 private:
  float m_cornerRadius;
};

// Owns its points: the list given is taken by move, so no point is ever owned twice.
class GraphicObjectBaseMultiPoint : public GraphicObjectBasePoint {
 public:
  // The list is left empty for the caller. The points keep the units they were built with, because
  // the constructor does not call SetUnit; build them in the unit passed here.
  GraphicObjectBaseMultiPoint(AnnotationPointList&& points, int unit,
                              const GraphicObjectColor& color, int penWidth, int penStyle,
                              int brushStyle)
      : GraphicObjectBasePoint(unit, color, penWidth, penStyle, brushStyle),
        m_points(std::move(points)) {}
  // False for an invalid unit, which changes nothing, and false when the list holds a null point.
  bool SetUnit(int unit) override;
  // Replaces the whole list and destroys the old points, so pointers taken from GetPoints before
  // are no longer valid.
  void SetPoints(AnnotationPointList&& points);
  // The list itself is read-only, but the points behind its pointers can still be changed. Leave
  // their units alone, as they have to agree with the unit of this object.
  const AnnotationPointList& GetPoints() const { return m_points; }

 protected:
  // Holding unique pointers makes these objects non-copyable, unlike points and lines. A duplicate
  // has to be built from newly created points.
  AnnotationPointList m_points;
};

// A point list with an offset kept beside it. The offset is not added to the points, so GetPoints
// returns them without it and a reader has to combine the two.
class GraphicObjectPolyLine : public GraphicObjectBaseMultiPoint {
 public:
  GraphicObjectPolyLine(AnnotationPointList&& points, int offsetX, int offsetY, int unit,
                        const GraphicObjectColor& color, int penWidth, int penStyle,
                        int brushStyle)
      : GraphicObjectBaseMultiPoint(std::move(points), unit, color, penWidth, penStyle,
                                    brushStyle),
        m_offsetX(offsetX), m_offsetY(offsetY) {}
  void SetOffsetX(int v) { m_offsetX = v; }
  void SetOffsetY(int v) { m_offsetY = v; }
  int GetOffsetX() const { return m_offsetX; }
  int GetOffsetY() const { return m_offsetY; }
  ZD_ANNOTATION_KIND(kAnnotationPolyLine)

 private:
  int m_offsetX, m_offsetY;
};

// Holds the control data as a plain point list with no offset, unlike the polyline and the
// polygon.
class GraphicObjectSpline : public GraphicObjectBaseMultiPoint {
 public:
  GraphicObjectSpline(AnnotationPointList&& points, int unit, const GraphicObjectColor& color,
                      int penWidth, int penStyle, int brushStyle)
      : GraphicObjectBaseMultiPoint(std::move(points), unit, color, penWidth, penStyle,
                                    brushStyle) {}
  ZD_ANNOTATION_KIND(kAnnotationSpline)
};

// Like the polyline, it keeps its offset apart from the points, and adds a filling rule.
class GraphicObjectPolygon : public GraphicObjectBaseMultiPoint {
 public:
  GraphicObjectPolygon(AnnotationPointList&& points, int offsetX, int offsetY, int unit,
                       const GraphicObjectColor& color, int penWidth, int penStyle,
                       int brushStyle, int fillingRule)
      : GraphicObjectBaseMultiPoint(std::move(points), unit, color, penWidth, penStyle,
                                    brushStyle),
        m_offsetX(offsetX), m_offsetY(offsetY), m_fillingRule(fillingRule) {}
  // Accepts 0 and 1; another value returns false and keeps the current rule. The constructor does
  // not make this check.
  bool SetFillingRule(int rule);
  void SetOffsetX(int v) { m_offsetX = v; }
  void SetOffsetY(int v) { m_offsetY = v; }
  int GetOffsetX() const { return m_offsetX; }
  int GetOffsetY() const { return m_offsetY; }
  int GetFillingRule() const { return m_fillingRule; }
  ZD_ANNOTATION_KIND(kAnnotationPolygon)

 private:
  int m_offsetX, m_offsetY, m_fillingRule;
};

// Text and font settings shared by plain texts, rulers and grids. It has no pen or brush, so the
// inherited colour is the only colour it holds.
class GraphicObjectBaseText : public GraphicObjectBase {
 public:
  // Font values are stored as given and not clamped. A size of 72 passed here stays 72, while
  // SetFontSize(72) would store 50.
  GraphicObjectBaseText(const std::string& text, int unit, const GraphicObjectColor& color,
                        int fontSize, int family, int style, int weight, bool underlined,
                        const std::string& faceName, int encoding)
      : GraphicObjectBase(unit, color), m_text(text), m_fontSize(fontSize), m_family(family),
        m_style(style), m_weight(weight), m_underlined(underlined), m_faceName(faceName),
        m_encoding(encoding) {}
  void SetText(const std::string& text) { m_text = text; }
  // Clamped into 4..50, 0..5, 0..1, 0..2; the stored value is returned.
  int SetFontSize(int size);
  // Compare the returned value with the argument to learn whether it was clamped; there is no
  // separate failure result.
  int SetFontFamily(int family);
  int SetFontStyle(int style);
  int SetFontWeight(int weight);
  void SetUnderlined(bool u) { m_underlined = u; }
  // An empty name is refused and the current one kept, so a face name can be replaced but not
  // cleared through this setter.
  bool SetFaceName(const std::string& name);
  bool SetEncoding(int encoding);
  // The reference points into the object and is valid only while the object lives; a later SetText
  // changes what it shows.
  const std::string& GetText() const { return m_text; }
  int GetFontSize() const { return m_fontSize; }
  int GetFontFamily() const { return m_family; }
  int GetFontStyle() const { return m_style; }
  int GetFontWeight() const { return m_weight; }
  bool IsUnderlined() const { return m_underlined; }
  const std::string& GetFaceName() const { return m_faceName; }
  int GetEncoding() const { return m_encoding; }

 protected:
  std::string m_text;
  int m_fontSize, m_family, m_style, m_weight;
  bool m_underlined;
  std::string m_faceName;
  int m_encoding;
};

class GraphicObjectText : public GraphicObjectBaseText {
 public:
  // Only the position is set, so the width and height stay 0 and the device functions return 0 for
  // them in pixel units until they are given values.
  GraphicObjectText(const std::string& text, int x, int y, float angle, int unit,
                    const GraphicObjectColor& color, int fontSize, int family, int style,
                    int weight, bool underlined, const std::string& faceName, int encoding)
      : GraphicObjectBaseText(text, unit, color, fontSize, family, style, weight, underlined,
                              faceName, encoding),
        m_angle(angle) {
    m_x = x;
    m_y = y;
  }
  // Stored as given, with no range check and no wrapping into a full turn.
  void SetAngle(float a) { m_angle = a; }
  float GetAngle() const { return m_angle; }
  ZD_ANNOTATION_KIND(kAnnotationText)

 private:
  float m_angle;
};

// Common part of rulers and grids: the font settings for their labels and two independent switches
// for showing them.
class GraphicObjectBaseAxis : public GraphicObjectBaseText {
 public:
  // The font starts at size 12 with the other settings at 0, and is changed afterwards through the
  // inherited setters. Position and size are not arguments either and start at 0.
  GraphicObjectBaseAxis(int unit, const GraphicObjectColor& color, bool showLabels,
                        bool showSecondaryLabels)
      : GraphicObjectBaseText("", unit, color, 12, 0, 0, 0, false, "", 0),
        m_showLabels(showLabels), m_showSecondaryLabels(showSecondaryLabels) {}
  void SetShowLabels(bool v) { m_showLabels = v; }
  void SetShowSecondaryLabels(bool v) { m_showSecondaryLabels = v; }
  bool GetShowLabels() const { return m_showLabels; }
  bool GetShowSecondaryLabels() const { return m_showSecondaryLabels; }

 protected:
  bool m_showLabels, m_showSecondaryLabels;
};

class GraphicObjectRuler : public GraphicObjectBaseAxis {
 public:
  // The five switches follow one another and the compiler cannot tell them apart, so mind their
  // order: labels, secondary labels, first unit only, baseline, zero. The members are declared in
  // a different order.
  GraphicObjectRuler(int unit, const GraphicObjectColor& color, int placement, bool showLabels,
                     bool showSecondaryLabels, bool showFirstUnitOnly, bool showBaseline,
                     bool showZero, const std::string& units)
      : GraphicObjectBaseAxis(unit, color, showLabels, showSecondaryLabels),
        m_placement(placement), m_showBaseline(showBaseline), m_showZero(showZero),
        m_showFirstUnitOnly(showFirstUnitOnly), m_units(units) {}
  // Accepts 0 to 3; another value returns false and leaves the ruler where it was.
  bool SetPlacement(int placement);
  // The text for the units of measurement, which is unrelated to the coordinate unit set by
  // SetUnit.
  void SetUnits(const std::string& units) { m_units = units; }
  void SetShowBaseline(bool v) { m_showBaseline = v; }
  void SetShowZero(bool v) { m_showZero = v; }
  void SetShowFirstUnitOnly(bool v) { m_showFirstUnitOnly = v; }
  int GetPlacement() const { return m_placement; }
  const std::string& GetUnits() const { return m_units; }
  bool GetShowBaseline() const { return m_showBaseline; }
  bool GetShowZero() const { return m_showZero; }
  bool GetShowFirstUnitOnly() const { return m_showFirstUnitOnly; }
  ZD_ANNOTATION_KIND(kAnnotationRuler)

 private:
  int m_placement;
  bool m_showBaseline, m_showZero, m_showFirstUnitOnly;
  std::string m_units;
};

// Holds the tick settings that both grid classes share. It does not define Accept or GetType, so
// it cannot be created by itself.
class GraphicObjectGridBase : public GraphicObjectBaseAxis {
 public:
  // The tick arguments come as start, ticks per unit, count and branch, which differs from the
  // order of the members. They are all integers, so a swapped pair would still compile.
  GraphicObjectGridBase(int unit, const GraphicObjectColor& color, int tag, int tickStart,
                        int ticksPerUnit, int tickCount, int tickBranch, bool showLabels,
                        bool showSecondaryLabels)
      : GraphicObjectBaseAxis(unit, color, showLabels, showSecondaryLabels), m_tag(tag),
        m_tickCount(tickCount), m_tickBranch(tickBranch), m_tickStart(tickStart),
        m_ticksPerUnit(ticksPerUnit) {}
  // The tick values are stored without a range check. Zero and negative numbers pass through, so a
  // user that divides by one of them has to test it first.
  void SetTag(int v) { m_tag = v; }
  void SetTickCount(int v) { m_tickCount = v; }
  void SetTickBranch(int v) { m_tickBranch = v; }
  void SetTickStart(int v) { m_tickStart = v; }
  void SetTicksPerUnit(int v) { m_ticksPerUnit = v; }
  int GetTag() const { return m_tag; }
  int GetTickCount() const { return m_tickCount; }
  int GetTickStart() const { return m_tickStart; }
  int GetTicksPerUnit() const { return m_ticksPerUnit; }
  int GetTickBranch() const { return m_tickBranch; }

 protected:
  int m_tag, m_tickCount, m_tickBranch, m_tickStart, m_ticksPerUnit;
};

class GraphicObjectGrid : public GraphicObjectGridBase {
 public:
  // The tick step stands between the count and the branch here, while GraphicObjectGridOrient has
  // no such argument at that place. Check the position when turning a call for one class into a
  // call for the other.
  GraphicObjectGrid(int unit, const GraphicObjectColor& color, int tag, int tickStart,
                    int ticksPerUnit, int tickCount, int tickStep, int tickBranch, float angle,
                    bool showLabels, bool showSecondaryLabels)
      : GraphicObjectGridBase(unit, color, tag, tickStart, ticksPerUnit, tickCount, tickBranch,
                              showLabels, showSecondaryLabels),
        m_tickStep(tickStep), m_angle(angle) {}
  void SetTickStep(int v) { m_tickStep = v; }
  void SetAngle(float a) { m_angle = a; }
  int GetTickStep() const { return m_tickStep; }
  float GetAngle() const { return m_angle; }
  ZD_ANNOTATION_KIND(kAnnotationGrid)

 private:
  int m_tickStep;
  float m_angle;
};

// Describes its axes by two vectors instead of the single angle of GraphicObjectGrid, and adds a
// label step and a tick spacing.
class GraphicObjectGridOrient : public GraphicObjectGridBase {
 public:
  // The label step comes before the spacing, followed by the two vectors as x and y pairs.
  // CreateGraphicObject passes the orientation (0, 1) and the direction (1, 0), which are
  // perpendicular unit vectors.
  GraphicObjectGridOrient(int unit, const GraphicObjectColor& color, int tag, int tickStart,
                          int ticksPerUnit, int tickCount, int tickBranch, bool showLabels,
                          bool showSecondaryLabels, int tickLabelStep, float tickSpacing,
                          float orientationX, float orientationY, float directionX,
                          float directionY)
      : GraphicObjectGridBase(unit, color, tag, tickStart, ticksPerUnit, tickCount, tickBranch,
                              showLabels, showSecondaryLabels),
        m_orientationX(orientationX), m_orientationY(orientationY), m_directionX(directionX),
        m_directionY(directionY), m_tickLabelStep(tickLabelStep), m_tickSpacing(tickSpacing) {}
  // The vector is neither normalised nor compared with the direction. A caller that needs unit
  // length or a right angle between them has to see to it.
  void SetOrientation(float x, float y) {
    m_orientationX = x;
    m_orientationY = y;
  }
  void SetDirection(float x, float y) {
    m_directionX = x;
    m_directionY = y;
  }
  void SetTickLabelStep(int v) { m_tickLabelStep = v; }
  void SetTickSpacing(float v) { m_tickSpacing = v; }
  // Both components come back through the parameters, whose earlier values are overwritten.
  void GetOrientation(float& x, float& y) const {
    x = m_orientationX;
    y = m_orientationY;
  }
  void GetDirection(float& x, float& y) const {
    x = m_directionX;
    y = m_directionY;
  }
  int GetTickLabelStep() const { return m_tickLabelStep; }
  float GetTickSpacing() const { return m_tickSpacing; }
  ZD_ANNOTATION_KIND(kAnnotationGridOrient)

 private:
  float m_orientationX, m_orientationY, m_directionX, m_directionY;
  int m_tickLabelStep;
  float m_tickSpacing;
};

#undef ZD_ANNOTATION_KIND

// A new object of a kind with its defaults; null for a kind outside 0..11.
std::unique_ptr<GraphicObjectBase> CreateGraphicObject(int kind);

// Size of the drawing area in pixels and the scale of the drawing.
struct AnnotationDrawingArea {
  // Percentages are taken from this size, so with the default of 0 an object in display units ends
  // up at 0 with no extent.
  int width = 0;
  int height = 0;
  // Applied as the last step to pixel and display objects alike. At 2.0 a pixel object at x = 30
  // gives a device x of 60; at 1.0 the values stay as they are.
  float scaleX = 1.0f;
  float scaleY = 1.0f;
};

// Device coordinates of an object; 0 without a drawing area.
int GetDeviceX(const GraphicObjectBase& object, const AnnotationDrawingArea* area);
// The vertical functions use the area's height and scaleY where the horizontal ones use its width
// and scaleX, so an area with unequal scales stretches the drawing.
int GetDeviceY(const GraphicObjectBase& object, const AnnotationDrawingArea* area);
// Rounded separately from the position, so x plus width can differ by a pixel from the scaled
// right edge: at a scale of 1.5, x = 1 and width = 1 both give 2, a sum of 4, while the edge at 2
// scales to 3.
int GetDeviceWidth(const GraphicObjectBase& object, const AnnotationDrawingArea* area);
int GetDeviceHeight(const GraphicObjectBase& object, const AnnotationDrawingArea* area);
