/*
 * Converts layers of annotation objects to and from XML, through word tables that map the
 * enumerated values to attribute text. When reading, a "Layers" element is walked layer by layer,
 * and for each "GraphicObject" an object is made from its type, given its unit and colour, and
 * then filled with the attributes and points of its kind. When writing, a visitor puts an object's
 * attributes and points into an element, and finished layers are appended to a target node. The
 * parser class joins this to a file or to a node of another document; its current element is the
 * parent to write under or the "Layers" element to read, depending on how it was set.
 */
#include "visu/annotations/AnnotationXml.h"

#include <tinyxml.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <utility>

#include "common/FileReplacement.h"
#include "common/RegularFile.h"
#include "common/XmlText.h"
#include "dataaccess/adapters/AdapterFactory.h"
#include "dataaccess/xmlcodec/XmlNames.h"
#include "dataaccess/xmlcodec/ZediduTiXmlDocument.h"
#include "presets/PresetXml.h"

// ---- layers ----------------------------------------------------------------------------------

int DeleteContainerElement(GraphicObjectBase*& element) { return DeleteGraphicObjectChain(element); }

GraphicObjectContainerSorted::~GraphicObjectContainerSorted() {
  // The unit lists never own; the main list goes as the base's owning flag says.
  m_pixel.clear();
  m_display.clear();
}

// The base decides first: an object it refuses must not reach a unit list, because those lists
// hold plain copies of the pointers kept in the main list.
bool GraphicObjectContainerSorted::Add(GraphicObjectBase* object) {
  if (!ObjectContainerTemplate::Add(object)) return false;
  if (object->GetUnit() == kAnnotationPixel) {
    m_pixel.push_back(object);
    return true;
  }
  if (object->GetUnit() == kAnnotationDisplay) {
    m_display.push_back(object);
    return true;
  }
  return false;
}

// The unit lists are emptied before the base runs, since the base may delete the objects and the
// lists would be left with dangling pointers.
int GraphicObjectContainerSorted::Clear(bool deleteElements) {
  m_pixel.clear();
  m_display.clear();
  return ObjectContainerTemplate::Clear(deleteElements);
}

// ---- words and numbers -----------------------------------------------------------------------

namespace {

// One row of a lookup table, used in both directions: text to value when reading and value to text
// when writing.
struct Word {
  const char* text;
  int value;
};

// The numbers are the ones GetType() returns and CreateGraphicObject() takes, so a new kind needs
// a row here as well as a case in ReadKind and a Dump overload. Texts in these tables have to be
// in small letters, because ValueOf lowers the word it looks up but not the table entry.
constexpr Word kTypes[] = {{"point", 0},     {"line", 1},      {"polyline", 2},  {"polygon", 3},
                           {"spline", 4},    {"text", 5},      {"rectangle", 6}, {"ellipse", 7},
                           {"arc", 8},       {"grid", 9},      {"ruler", 10},    {"gridorient", 11}};
constexpr Word kUnits[] = {{"pixel", 0}, {"display", 1}};
constexpr Word kPenStyles[] = {{"transparent", 0}, {"solid", 1},     {"dot", 2},
                               {"longdash", 3},    {"shortdash", 4}, {"dotdash", 5}};
constexpr Word kBrushStyles[] = {{"transparent", 0},     {"solid", 1},          {"bdiagonalhatch", 2},
                                 {"xdiagonalhatch", 3},  {"fdiagonalhatch", 4}, {"crosshatch", 5},
                                 {"horizontalhatch", 6}, {"verticalhatch", 7}};
constexpr Word kFillingRules[] = {{"oddeven", 0}, {"winding", 1}};
constexpr Word kPlacements[] = {{"left", 0}, {"top", 1}, {"right", 2}, {"bottom", 3}};
constexpr Word kFontFamilies[] = {{"default", 0}, {"decorative", 1}, {"roman", 2},
                                  {"script", 3},  {"swiss", 4},      {"modern", 5}};
constexpr Word kFontStyles[] = {{"normal", 0}, {"italic", 1}};
constexpr Word kFontWeights[] = {{"normal", 0}, {"light", 1}, {"bold", 2}};
constexpr Word kBools[] = {{"true", 1}, {"false", 0}};

// The lambda takes an unsigned char because std::tolower is undefined for negative values, which a
// plain char can hold for bytes above 127.
std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// Searches the table in order, ignoring the case of the word, so "Polygon" finds the row
// "polygon". Blanks are not trimmed: " solid" matches nothing and gives the fallback. The fallback
// tells the caller either "unknown" (-1) or which value to use instead.
template <size_t N>
int ValueOf(const Word (&table)[N], const std::string& word, int fallback) {
  const std::string lower = Lower(word);
  for (const Word& w : table)
    if (lower == w.text) return w.value;
  return fallback;
}

template <size_t N>
const char* WordOf(const Word (&table)[N], int value) {
  for (const Word& w : table)
    if (w.value == value) return w.text;
  return "???";
}

// Like "%d": optional blanks and sign, then digits; false when there are none.
bool ReadInt(const char* text, int& out) {
  // TinyXML returns null for an absent attribute, so this test makes "missing" and "not a number"
  // the same result. In both cases `out` keeps its value. Text after the digits is ignored: "12px"
  // reads as 12.
  if (text == nullptr) return false;
  return std::sscanf(text, "%d", &out) == 1;
}

bool IntAttribute(const TiXmlElement* e, const char* name, int& out) {
  return ReadInt(e->Attribute(name), out);
}

const char* Text(const TiXmlElement* e, const char* name) { return e->Attribute(name); }

// Unlike IntAttribute this has no success flag, so callers pass the result on unconditionally and
// the setter runs even when the attribute is absent.
double RealAttribute(const TiXmlElement* e, const char* name) {
  return R3D::GetDoubleAttribute(e, name, 0.0);
}

// Calls the setter only for "true" or "false" in any case; a missing attribute or another word
// such as "1" leaves the object's default. The setter is a plain function pointer with an untyped
// target, so the lambdas passed in must capture nothing and must cast back to the very type whose
// address was given.
void SetBoolFrom(const TiXmlElement* e, const char* name, void (*set)(void*, bool), void* target) {
  const char* t = Text(e, name);
  if (t == nullptr) return;
  const int b = ParseBool(t);
  if (b >= 0) set(target, b == 1);
}

}  // namespace

// The fallbacks here and below set how strict reading is. Type, unit and boolean give -1, which
// callers can tell from a real value; the others give a usable one, such as solid for a pen style,
// transparent for a brush style and top for a placement.
int ParseGraphicObjectType(const std::string& w) { return ValueOf(kTypes, w, -1); }
int ParseUnit(const std::string& w) { return ValueOf(kUnits, w, -1); }
int ParsePenStyle(const std::string& w) { return ValueOf(kPenStyles, w, 1); }
int ParseBrushStyle(const std::string& w) { return ValueOf(kBrushStyles, w, 0); }
int ParseFillingRule(const std::string& w) { return ValueOf(kFillingRules, w, 0); }
int ParsePlacement(const std::string& w) { return ValueOf(kPlacements, w, 1); }
int ParseFontFamily(const std::string& w) { return ValueOf(kFontFamilies, w, 0); }
int ParseFontStyle(const std::string& w) { return ValueOf(kFontStyles, w, 0); }
int ParseFontWeight(const std::string& w) { return ValueOf(kFontWeights, w, 0); }
int ParseBool(const std::string& w) { return ValueOf(kBools, w, -1); }

// Yields a whole width from 1 to 20, dropping the fraction: "2.7" gives 2, "0.3" gives 1 and "50"
// gives 20. Text that does not start with a number gives 1, and so does one outside the range of a
// double, so "1e999" becomes 1 and not 20.
int ParsePenWidth(const std::string& text) {
  const char* begin = text.c_str();
  char* end = nullptr;
  // strtod sets errno on a range error but does not reset it on success, so an old ERANGE would
  // make a good width look bad.
  errno = 0;
  const double value = std::strtod(begin, &end);
  // The comparison of the value with itself is false only for NaN, which would pass both range
  // tests below and reach the cast.
  if (end == begin || errno == ERANGE || !(value == value)) return 1;
  if (value < 1) return 1;
  if (value > 20) return 20;
  // The range tests have to come before this cast, because converting a double that does not fit
  // an int is undefined.
  return static_cast<int>(value);
}

// Accepts "#RRGGBB" or three decimal numbers separated by commas. "#FF8000" gives 255, 128, 0 and
// "12, 300, -5" gives 12, 255, 0. The fallback is for a wrong overall shape (blank text, wrong
// length, wrong number of fields); a single unreadable component becomes 0 instead.
GraphicObjectColor ParseColor(const std::string& text, const GraphicObjectColor& fallback) {
  std::string compact;
  for (char c : text)
    if (!std::isspace(static_cast<unsigned char>(c))) compact += c;
  if (compact.empty()) return fallback;
  // Takes a long so that the result of strtol is limited to 0..255 before it is narrowed to a
  // byte; narrowing first would wrap 256 to 0.
  auto clamp = [](long v) { return static_cast<uint8_t>(std::clamp<long>(v, 0, 255)); };
  if (compact[0] == '#') {
    // The length is that of the text without blanks, '#' included, so "# FF 80 00" is accepted as
    // well.
    if (compact.size() != 7) return fallback;
    uint8_t rgb[3];
    for (int i = 0; i < 3; ++i) {
      const std::string group = compact.substr(static_cast<size_t>(1 + 2 * i), 2);
      // strtol alone would also accept a blank or a sign, so the first character must be a hex
      // digit. If only the second is not, strtol stops there: "1G" gives 1.
      rgb[i] = std::isxdigit(static_cast<unsigned char>(group[0]))
                   ? clamp(std::strtol(group.c_str(), nullptr, 16))
                   : 0;
    }
    return GraphicObjectColor(rgb[0], rgb[1], rgb[2]);
  }
  // Comma form on the text as given; empty fields count as fields.
  std::vector<std::string> fields;
  // Splits at each comma and keeps empty fields, so there is one field more than there are commas:
  // "10,,30" has three and gives 10, 0, 30, while "1,2,3," has four and gives the fallback.
  size_t start = 0;
  for (;;) {
    const size_t comma = text.find(',', start);
    fields.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (fields.size() != 3) return fallback;
  uint8_t rgb[3];
  for (int i = 0; i < 3; ++i) {
    int v = 0;
    // The value is set back to 0 when the field holds no number, so an empty or wordy component
    // counts as 0 and the colour is still accepted.
    if (!ReadInt(fields[static_cast<size_t>(i)].c_str(), v)) v = 0;
    rgb[i] = clamp(v);
  }
  return GraphicObjectColor(rgb[0], rgb[1], rgb[2]);
}

std::string FormatColor(const GraphicObjectColor& c) {
  return std::to_string(c.Red()) + "," + std::to_string(c.Green()) + "," + std::to_string(c.Blue());
}

std::string FormatFixed2(double value) {
  std::ostringstream s;
  s.imbue(std::locale::classic());
  s.setf(std::ios::fixed);
  s.precision(2);
  s << value;
  return s.str();
}

// ---- reading ---------------------------------------------------------------------------------

namespace {

GraphicObjectColor White() { return GraphicObjectColor(255, 255, 255); }

// The "Point" children, each with integer "x" and "y"; false when one that is read is not.
bool ReadPoints(const TiXmlElement* e, size_t max, std::vector<std::pair<int, int>>& out) {
  // The loop stops at `max` points, so surplus "Point" elements are neither used nor checked.
  // Having fewer than `max` is no error here; the callers fill the gap through PointAt.
  for (const TiXmlElement* p = e->FirstChildElement("Point"); p && out.size() < max;
       p = p->NextSiblingElement("Point")) {
    int x = 0, y = 0;
    if (!IntAttribute(p, "x", x) || !IntAttribute(p, "y", y)) return false;
    out.emplace_back(x, y);
  }
  return true;
}

// Stands in (0, 0) for a point the element lacks. A line with the single point (5, 7) therefore
// runs from (5, 7) to (0, 0) and is not refused.
std::pair<int, int> PointAt(const std::vector<std::pair<int, int>>& points, size_t i) {
  return i < points.size() ? points[i] : std::pair<int, int>(0, 0);
}

// Sets only what the element states; an absent attribute keeps the object's default. `brush` is
// true for the filled kinds, and Pen on the writing side takes the same flag, so both sides have
// to agree for each kind.
void ReadPen(const TiXmlElement* e, GraphicObjectBasePoint& o, bool brush) {
  if (const char* t = Text(e, "penwidth")) o.SetPenWidth(ParsePenWidth(t));
  if (const char* t = Text(e, "penstyle")) o.SetPenStyle(ParsePenStyle(t));
  if (brush)
    if (const char* t = Text(e, "brushstyle")) o.SetBrushStyle(ParseBrushStyle(t));
}

// The points receive the unit and colour of the object they belong to, since the XML has only x
// and y for a point.
AnnotationPointList MakePoints(const std::vector<std::pair<int, int>>& points, int unit,
                               const GraphicObjectColor& color) {
  AnnotationPointList list;
  for (const auto& p : points)
    list.push_back(std::make_unique<GraphicObjectPoint>(p.first, p.second, unit, color, 1, 1, 0));
  return list;
}

void ReadFont(const TiXmlElement* e, GraphicObjectBaseText& o) {
  int size = 0;
  if (IntAttribute(e, "fontsize", size)) o.SetFontSize(size);
  if (const char* t = Text(e, "fontfamily")) o.SetFontFamily(ParseFontFamily(t));
}

void ReadAxisFlags(const TiXmlElement* e, GraphicObjectBaseAxis& o) {
  SetBoolFrom(e, "showlabels", [](void* t, bool v) { static_cast<GraphicObjectBaseAxis*>(t)->SetShowLabels(v); }, &o);
  SetBoolFrom(e, "showsecondarylabels",
              [](void* t, bool v) { static_cast<GraphicObjectBaseAxis*>(t)->SetShowSecondaryLabels(v); }, &o);
}

// Shared by both grid kinds. An integer attribute that is absent or unreadable leaves the grid's
// default, so `v` is used only after a successful read.
void ReadGridBase(const TiXmlElement* e, GraphicObjectGridBase& o) {
  int v = 0;
  if (IntAttribute(e, "tickstart", v)) o.SetTickStart(v);
  if (IntAttribute(e, "ticksperunit", v)) o.SetTicksPerUnit(v);
  if (IntAttribute(e, "tickcount", v)) o.SetTickCount(v);
  if (IntAttribute(e, "tickbranch", v)) o.SetTickBranch(v);
  ReadAxisFlags(e, o);
  ReadFont(e, o);
}

// Reads the kind's attributes and points into the object made with its defaults.
bool ReadKind(const TiXmlElement* e, GraphicObjectBase& object) {
  std::vector<std::pair<int, int>> points;
  // Both are read from the object, not from the element, so the caller must have set them already;
  // the points built below copy them.
  const int unit = object.GetUnit();
  const GraphicObjectColor color = object.GetColor();
  // The casts below are unchecked: they rely on CreateGraphicObject returning the class that
  // belongs to the type the object reports.
  switch (object.GetType()) {
    case kAnnotationPoint: {
      auto& o = static_cast<GraphicObjectPoint&>(object);
      SetBoolFrom(e, "crossed", [](void* t, bool v) { static_cast<GraphicObjectPoint*>(t)->SetCrossed(v); }, &o);
      if (!ReadPoints(e, 1, points)) return false;
      o.SetX(PointAt(points, 0).first);
      o.SetY(PointAt(points, 0).second);
      return true;
    }
    case kAnnotationLine: {
      auto& o = static_cast<GraphicObjectLine&>(object);
      ReadPen(e, o, false);
      if (!ReadPoints(e, 2, points)) return false;
      const auto a = PointAt(points, 0), b = PointAt(points, 1);
      o.SetPoint1(GraphicObjectPoint(a.first, a.second, unit, color, 1, 1, 0));
      o.SetPoint2(GraphicObjectPoint(b.first, b.second, unit, color, 1, 1, 0));
      return true;
    }
    case kAnnotationRectangle:
    case kAnnotationEllipse: {
      auto& o = static_cast<GraphicObjectBasePoint&>(object);
      ReadPen(e, o, true);
      if (!ReadPoints(e, 2, points)) return false;
      const auto a = PointAt(points, 0), b = PointAt(points, 1);
      o.SetX(a.first);
      o.SetY(a.second);
      // The file holds two opposite corners and the object holds a corner and a size. Points (10,
      // 20) and (40, 60) give a width of 30 and a height of 40, and Dump adds them back to write
      // the same corners.
      o.SetWidth(b.first - a.first);
      o.SetHeight(b.second - a.second);
      return true;
    }
    // The three points are stored in file order, and Dump writes them in that order; swapping them
    // would assign them to other setters.
    case kAnnotationArc: {
      auto& o = static_cast<GraphicObjectArc&>(object);
      ReadPen(e, o, false);
      if (!ReadPoints(e, 3, points)) return false;
      o.SetX(PointAt(points, 0).first);
      o.SetY(PointAt(points, 0).second);
      o.SetX2(PointAt(points, 1).first);
      o.SetY2(PointAt(points, 1).second);
      o.SetX3(PointAt(points, 2).first);
      o.SetY3(PointAt(points, 2).second);
      return true;
    }
    case kAnnotationPolyLine:
    case kAnnotationSpline:
    case kAnnotationPolygon: {
      auto& o = static_cast<GraphicObjectBaseMultiPoint&>(object);
      ReadPen(e, o, object.GetType() == kAnnotationPolygon);
      if (object.GetType() == kAnnotationPolygon)
        if (const char* t = Text(e, "fillingrule"))
          static_cast<GraphicObjectPolygon&>(object).SetFillingRule(ParseFillingRule(t));
      // The converted -1 is the largest size_t, which in effect lifts the limit: a multi-point
      // object takes as many points as the element has. With none, it gets an empty list.
      if (!ReadPoints(e, static_cast<size_t>(-1), points)) return false;
      o.SetPoints(MakePoints(points, unit, color));
      return true;
    }
    case kAnnotationText: {
      auto& o = static_cast<GraphicObjectText&>(object);
      if (const char* t = Text(e, "value")) o.SetText(t);
      // Runs even without an "angle" attribute, so an angle the object was created with does not
      // survive reading.
      o.SetAngle(static_cast<float>(RealAttribute(e, "angle")));
      ReadFont(e, o);
      if (const char* t = Text(e, "fontstyle")) o.SetFontStyle(ParseFontStyle(t));
      if (const char* t = Text(e, "fontweight")) o.SetFontWeight(ParseFontWeight(t));
      if (!ReadPoints(e, 1, points)) return false;
      o.SetX(PointAt(points, 0).first);
      o.SetY(PointAt(points, 0).second);
      return true;
    }
    case kAnnotationRuler: {
      auto& o = static_cast<GraphicObjectRuler&>(object);
      if (const char* t = Text(e, "placement")) o.SetPlacement(ParsePlacement(t));
      ReadAxisFlags(e, o);
      SetBoolFrom(e, "showbaseline", [](void* t, bool v) { static_cast<GraphicObjectRuler*>(t)->SetShowBaseline(v); }, &o);
      SetBoolFrom(e, "showzero", [](void* t, bool v) { static_cast<GraphicObjectRuler*>(t)->SetShowZero(v); }, &o);
      SetBoolFrom(e, "showfirstunitonly", [](void* t, bool v) { static_cast<GraphicObjectRuler*>(t)->SetShowFirstUnitOnly(v); }, &o);
      if (const char* t = Text(e, "units")) o.SetUnits(t);
      ReadFont(e, o);
      if (!ReadPoints(e, 1, points)) return false;
      // A ruler is written without a point, so its absence is normal here and must leave the
      // default position, where the other kinds would be moved to (0, 0).
      if (!points.empty()) {
        o.SetX(points[0].first);
        o.SetY(points[0].second);
      }
      return true;
    }
    case kAnnotationGrid: {
      auto& o = static_cast<GraphicObjectGrid&>(object);
      ReadGridBase(e, o);
      o.SetAngle(static_cast<float>(RealAttribute(e, "angle")));
      int v = 0;
      if (IntAttribute(e, "tickstep", v)) o.SetTickStep(v);
      if (!ReadPoints(e, 1, points)) return false;
      o.SetX(PointAt(points, 0).first);
      o.SetY(PointAt(points, 0).second);
      return true;
    }
    case kAnnotationGridOrient: {
      auto& o = static_cast<GraphicObjectGridOrient&>(object);
      ReadGridBase(e, o);
      // The two vectors and the tick spacing are set whether or not their attributes exist, while
      // the integer attributes around them fall back to the object's defaults.
      o.SetOrientation(static_cast<float>(RealAttribute(e, "orientationx")),
                       static_cast<float>(RealAttribute(e, "orientationy")));
      o.SetDirection(static_cast<float>(RealAttribute(e, "directionx")),
                     static_cast<float>(RealAttribute(e, "directiony")));
      int v = 0;
      if (IntAttribute(e, "ticklabelstep", v)) o.SetTickLabelStep(v);
      o.SetTickSpacing(static_cast<float>(RealAttribute(e, "tickspacing")));
      if (!ReadPoints(e, 1, points)) return false;
      o.SetX(PointAt(points, 0).first);
      o.SetY(PointAt(points, 0).second);
      return true;
    }
    default:
      return false;
  }
}

// One "GraphicObject" element into the layer; false when it is refused.
bool ParseGraphicObject(const TiXmlElement* e, GraphicObjectContainerSorted& layer) {
  const char* type = Text(e, "type");
  const char* unit = Text(e, "unit");
  const char* color = Text(e, "color");
  // These three attributes are required. A missing colour refuses the object, whereas a colour
  // that is present but unreadable is replaced by white further down.
  if (!type || !unit || !color) return false;
  const int kind = ParseGraphicObjectType(type);
  // The unique_ptr owns the object while its attributes are being read, so each refusal below
  // destroys the half-filled object.
  std::unique_ptr<GraphicObjectBase> object = CreateGraphicObject(kind);
  if (!object) return false;
  const int unitValue = ParseUnit(unit);
  // Unit and colour must be set before ReadKind, which copies them into the points it makes. The
  // sign test comes first so that the -1 for an unknown unit word never reaches SetUnit.
  if (unitValue < 0 || !object->SetUnit(unitValue) ||
      !object->SetColor(ParseColor(color, White())))
    return false;
  if (!ReadKind(e, *object)) return false;
  return layer.Add(object.release());
}

// One bad layer or object makes the whole read fail, but layers completed before it stay in the
// list, so the caller may rely on the contents only when the result is true. A "Layers" element
// without children succeeds and adds nothing.
bool ReadLayersOf(const TiXmlElement* layersElement, AnnotationLayerList& layers) {
  if (layersElement == nullptr) return false;
  for (const TiXmlElement* l = layersElement->FirstChildElement("Layer"); l;
       l = l->NextSiblingElement("Layer")) {
    int id = 0;
    if (!IntAttribute(l, "id", id)) return false;
    // The layer joins the result only once it is complete; if one of its objects is refused, this
    // layer is dropped as a whole.
    auto layer = std::make_unique<GraphicObjectContainerSorted>(id, true);
    // A layer may have several "GraphicObjects" groups; their objects go into the same layer in
    // document order.
    for (const TiXmlElement* g = l->FirstChildElement("GraphicObjects"); g;
         g = g->NextSiblingElement("GraphicObjects"))
      for (const TiXmlElement* o = g->FirstChildElement("GraphicObject"); o;
           o = o->NextSiblingElement("GraphicObject"))
        if (!ParseGraphicObject(o, *layer)) return false;
    layers.push_back(std::move(layer));
  }
  return true;
}

}  // namespace

// ---- writing ---------------------------------------------------------------------------------

bool XmlDumper::Begin(const GraphicObjectBase& o) {
  // This is the only null check on the element. Pen, Font, GridBase and Point use it directly, so
  // a Dump has to call Begin first and stop when it returns false.
  if (m_element == nullptr) return false;
  m_element->SetAttribute("type", WordOf(kTypes, o.GetType()));
  m_element->SetAttribute("unit", WordOf(kUnits, o.GetUnit()));
  m_element->SetAttribute("color", FormatColor(o.GetColor()));
  return true;
}

bool XmlDumper::End(const GraphicObjectBase& o) {
  if (GraphicObjectBase* next = o.GetNext()) next->Accept(this);
  return true;
}

// InsertEndChild stores a copy of the node, so a local element is enough. The points are appended
// in call order, and reading tells them apart only by that order.
void XmlDumper::Point(int x, int y) {
  TiXmlElement point("Point");
  point.SetAttribute("x", x);
  point.SetAttribute("y", y);
  m_element->InsertEndChild(point);
}

namespace {
void Pen(TiXmlElement* e, const GraphicObjectBasePoint& o, bool brush) {
  e->SetAttribute("penwidth", o.GetPenWidth());
  e->SetAttribute("penstyle", WordOf(kPenStyles, o.GetPenStyle()));
  if (brush) e->SetAttribute("brushstyle", WordOf(kBrushStyles, o.GetBrushStyle()));
}
const char* Bool(bool v) { return v ? "true" : "false"; }
void Font(TiXmlElement* e, const GraphicObjectBaseText& o) {
  e->SetAttribute("fontsize", o.GetFontSize());
  e->SetAttribute("fontfamily", WordOf(kFontFamilies, o.GetFontFamily()));
}
// Writes the tick values common to both grids. "tickbranch" belongs to the shared reader
// ReadGridBase but is written by the two grid Dump functions themselves, so a change to it has to
// be made in both.
void GridBase(TiXmlElement* e, const GraphicObjectGridBase& o) {
  e->SetAttribute("tickstart", o.GetTickStart());
  e->SetAttribute("ticksperunit", std::to_string(static_cast<unsigned>(o.GetTicksPerUnit())));
  e->SetAttribute("tickcount", std::to_string(static_cast<unsigned>(o.GetTickCount())));
}
}  // namespace

bool XmlDumper::Dump(const GraphicObjectPoint& o) {
  if (!Begin(o)) return false;
  m_element->SetAttribute("crossed", Bool(o.IsCrossed()));
  Point(o.GetX(), o.GetY());
  return End(o);
}

bool XmlDumper::Dump(const GraphicObjectLine& o) {
  if (!Begin(o)) return false;
  Pen(m_element, o, false);
  Point(o.GetPoint1().GetX(), o.GetPoint1().GetY());
  Point(o.GetPoint2().GetX(), o.GetPoint2().GetY());
  return End(o);
}

bool XmlDumper::Dump(const GraphicObjectPolyLine& o) {
  if (!Begin(o)) return false;
  Pen(m_element, o, false);
  for (const auto& p : o.GetPoints()) Point(p->GetX(), p->GetY());
  return End(o);
}

bool XmlDumper::Dump(const GraphicObjectPolygon& o) {
  if (!Begin(o)) return false;
  Pen(m_element, o, true);
  // ReadKind looks for this attribute for polygons only, just as the brush style is passed only
  // for the filled kinds.
  m_element->SetAttribute("fillingrule", WordOf(kFillingRules, o.GetFillingRule()));
  for (const auto& p : o.GetPoints()) Point(p->GetX(), p->GetY());
  return End(o);
}

bool XmlDumper::Dump(const GraphicObjectSpline& o) {
  if (!Begin(o)) return false;
  Pen(m_element, o, false);
  for (const auto& p : o.GetPoints()) Point(p->GetX(), p->GetY());
  return End(o);
}

bool XmlDumper::Dump(const GraphicObjectText& o) {
  if (!Begin(o)) return false;
  m_element->SetAttribute("angle", FormatFixed2(o.GetAngle()));
  m_element->SetAttribute("value", o.GetText());
  Font(m_element, o);
  m_element->SetAttribute("fontstyle", WordOf(kFontStyles, o.GetFontStyle()));
  m_element->SetAttribute("fontweight", WordOf(kFontWeights, o.GetFontWeight()));
  Point(o.GetX(), o.GetY());
  return End(o);
}

bool XmlDumper::Dump(const GraphicObjectRectangle& o) {
  if (!Begin(o)) return false;
  Pen(m_element, o, true);
  Point(o.GetX(), o.GetY());
  // Writes the opposite corner instead of the size, which is what ReadKind subtracts from: x 10
  // with width 30 is written as 40.
  Point(o.GetX() + o.GetWidth(), o.GetY() + o.GetHeight());
  return End(o);
}

bool XmlDumper::Dump(const GraphicObjectEllipse& o) {
  if (!Begin(o)) return false;
  Pen(m_element, o, true);
  Point(o.GetX(), o.GetY());
  Point(o.GetX() + o.GetWidth(), o.GetY() + o.GetHeight());
  return End(o);
}

bool XmlDumper::Dump(const GraphicObjectArc& o) {
  if (!Begin(o)) return false;
  Pen(m_element, o, false);
  Point(o.GetX(), o.GetY());
  Point(o.GetX2(), o.GetY2());
  Point(o.GetX3(), o.GetY3());
  return End(o);
}

bool XmlDumper::Dump(const GraphicObjectGrid& o) {
  if (!Begin(o)) return false;
  GridBase(m_element, o);
  m_element->SetAttribute("tickstep", o.GetTickStep());
  m_element->SetAttribute("tickbranch", o.GetTickBranch());
  m_element->SetAttribute("angle", FormatFixed2(o.GetAngle()));
  m_element->SetAttribute("showlabels", Bool(o.GetShowLabels()));
  m_element->SetAttribute("showsecondarylabels", Bool(o.GetShowSecondaryLabels()));
  Font(m_element, o);
  Point(o.GetX(), o.GetY());
  return End(o);
}

bool XmlDumper::Dump(const GraphicObjectRuler& o) {
  if (!Begin(o)) return false;
  // No point follows for a ruler; ReadKind allows for that and keeps the default position.
  m_element->SetAttribute("placement", WordOf(kPlacements, o.GetPlacement()));
  m_element->SetAttribute("showlabels", Bool(o.GetShowLabels()));
  m_element->SetAttribute("showsecondarylabels", Bool(o.GetShowSecondaryLabels()));
  m_element->SetAttribute("showbaseline", Bool(o.GetShowBaseline()));
  m_element->SetAttribute("showzero", Bool(o.GetShowZero()));
  m_element->SetAttribute("showfirstunitonly", Bool(o.GetShowFirstUnitOnly()));
  m_element->SetAttribute("units", o.GetUnits());
  Font(m_element, o);
  return End(o);
}

bool XmlDumper::Dump(const GraphicObjectGridOrient& o) {
  if (!Begin(o)) return false;
  GridBase(m_element, o);
  m_element->SetAttribute("ticklabelstep", o.GetTickLabelStep());
  m_element->SetAttribute("tickspacing", FormatFixed2(o.GetTickSpacing()));
  m_element->SetAttribute("tickbranch", o.GetTickBranch());
  m_element->SetAttribute("showlabels", Bool(o.GetShowLabels()));
  m_element->SetAttribute("showsecondarylabels", Bool(o.GetShowSecondaryLabels()));
  Font(m_element, o);
  float x, y;
  // Fills both variables by reference; they are used again for the direction, so each pair must be
  // written before the next getter call.
  o.GetOrientation(x, y);
  m_element->SetAttribute("orientationx", FormatFixed2(x));
  m_element->SetAttribute("orientationy", FormatFixed2(y));
  o.GetDirection(x, y);
  m_element->SetAttribute("directionx", FormatFixed2(x));
  m_element->SetAttribute("directiony", FormatFixed2(y));
  Point(o.GetX(), o.GetY());
  return End(o);
}

// ---- parser ----------------------------------------------------------------------------------

namespace {

// The program's own XML documents name their root and the annotations' type: an annotation file
// is one of them, with the same names.
const std::string& RootName() {
  // The name is looked up once, on the first call, and the returned reference stays valid for the
  // rest of the program.
  static const std::string name = ZenaraDental::DataModule::DataAdapterModule::XmlCodecModule::XmlTagName(
      ZenaraDental::DataModule::DataAdapterModule::XmlCodecModule::XmlTag::Zedidu);
  return name;
}
// In small letters, as written.
const std::string& RootType() {
  static const std::string type =
      ZenaraDental::DataModule::DataAdapterModule::GetXmlDocumentTypeName(
          ZenaraDental::DataModule::DataAdapterModule::ConfigurationSourceType::StandardAnnotations);
  return type;
}

}  // namespace

namespace {

// The largest annotation file read. A picture's layers of annotations take a few KB; an
// analysis holding as many objects as the program shows stays under 4 MB.
constexpr uint64_t kMaxAnnotationFileBytes = 8 * 1024 * 1024;

}  // namespace

// Constructor and destructor are defined where tinyxml.h is included, because destroying the owned
// document needs the complete TiXmlDocument type.
XMLParser::XMLParser() = default;
XMLParser::~XMLParser() = default;

// Prepares for writing or for reading, and the current element differs between the two. With
// `create` it is the new root, under which WriteLayers appends "Layers"; otherwise it is the
// existing "Layers" element, whose children ReadLayers walks. Creating does not touch the file;
// that happens in Close(true).
bool XMLParser::Open(const std::string& path, bool create) {
  if (path.empty()) return false;
  m_document = std::make_unique<TiXmlDocument>();
  // The element points into the document that was just replaced, so it has to be reset before any
  // early return.
  m_element = nullptr;
  m_path = path;
  if (create) {
    m_document->InsertEndChild(TiXmlDeclaration("1.0", "UTF-8", "yes"));
    TiXmlElement root(RootName());
    root.SetAttribute("type", RootType());
    // InsertEndChild copies the root, so the element to keep is the returned one in the document,
    // not the local variable that ends with this block.
    m_element = m_document->InsertEndChild(root)->ToElement();
    return m_element != nullptr;
  }
  // Only a regular file, and one of an annotation file's size: a link to a device that never
  // ends was read until the memory ran out.
  std::string text;
  if (!ZenaraDental::ReadRegularFile(path, text, kMaxAnnotationFileBytes) || text.empty())
    return false;
  ZenaraDental::ParseXmlText(*m_document, text, TIXML_ENCODING_UTF8);
  if (m_document->Error()) return false;
  // Two forms are accepted: "Layers" inside the program's root element, and a document whose
  // outermost element is "Layers". The type is checked only in the first form, since the second
  // has no root to carry it.
  if (TiXmlElement* root = m_document->FirstChildElement(RootName())) {
    const char* type = root->Attribute("type");
    // Only the file's spelling is lowered, so the comparison relies on RootType() being in small
    // letters already.
    if (type == nullptr || Lower(type) != RootType()) return false;
    m_element = root->FirstChildElement("Layers");
  } else {
    m_element = m_document->FirstChildElement("Layers");
  }
  return m_element != nullptr;
}

bool XMLParser::ReadLayers(AnnotationLayerList& layers) { return ReadLayersOf(m_element, layers); }

// Builds the complete "Layers" tree in a local element and attaches it at the end, so a null
// layer, a null object or a failed Dump leaves the target node unchanged. An empty list still
// writes an empty "Layers" element, which reads back as success with no layers.
bool XMLParser::WriteLayers(const AnnotationLayerList& layers) {
  if (m_element == nullptr) return false;
  TiXmlElement all("Layers");
  for (const auto& layer : layers) {
    if (!layer) return false;
    TiXmlElement l("Layer");
    l.SetAttribute("id", layer->GetLayer());
    TiXmlElement objects("GraphicObjects");
    for (GraphicObjectBase* o : layer->GetList()) {
      if (o == nullptr) return false;
      TiXmlElement element("GraphicObject");
      // A fresh dumper is bound to each element. Accept calls back the Dump overload for the
      // object's class, which has to finish before the insertion below, because that insertion
      // copies the element as it is then.
      XmlDumper dumper(&element);
      if (!o->Accept(&dumper)) return false;
      objects.InsertEndChild(element);
    }
    // The order runs from the inside out for the same reason: anything added to `objects` after
    // this copy would be missing from the layer.
    l.InsertEndChild(objects);
    all.InsertEndChild(l);
  }
  m_element->InsertEndChild(all);
  return true;
}

// Without `save` there is nothing to do and the result is true. With it, a document and a path
// from Open are required, so a parser given only an element by SetElement gets false. The file is
// replaced only after the document was turned into text successfully.
bool XMLParser::Close(bool save) {
  if (!save) return true;
  if (!m_document || m_path.empty()) return false;
  std::string text;
  return ZenaraDental::PrintXmlText(*m_document, text, "  ", "\r\n") &&
         ZenaraDental::ReplaceFileContent(m_path, text);
}

// An empty path returns before the list is touched; after that the old layers are gone, even when
// the file cannot be opened. If reading fails halfway, the list may hold the layers read so far.
bool LoadLayersFromFile(const std::string& path, AnnotationLayerList& layers) {
  if (path.empty()) return false;
  layers.clear();
  XMLParser parser;
  if (!parser.Open(path, false)) return false;
  const bool read = parser.ReadLayers(layers);
  return parser.Close(false) && read;
}

// Expects the "Layers" element itself, not its parent. WriteLayersToNode takes the parent and
// creates "Layers" below it, so the node passed there is one level above the one needed here.
bool LoadLayersFromNode(const TiXmlElement* element, AnnotationLayerList& layers) {
  if (element == nullptr) return false;
  layers.clear();
  return ReadLayersOf(element, layers);
}

bool WriteLayersToNode(const AnnotationLayerList& layers, TiXmlElement* parent) {
  if (parent == nullptr) return false;
  XMLParser parser;
  // The parser works on the caller's node without a document of its own, so nothing is saved here;
  // writing the surrounding document is left to its owner.
  parser.SetElement(parent);
  return parser.WriteLayers(layers);
}
