/*
 * Turns annotation objects into wxDC calls in device pixels. A renderer holds the drawing
 * information and the layers; after one successful load, Draw prepares the context, hands the
 * objects of the layers that are not hidden to a wxGraphicProcessor, and restores the context. The
 * processor chooses pen, brush and font per object, converts coordinates through the drawing area
 * and then moves on to the object's follower. Grids go to free functions that use the pen, font
 * and text colour already on the context, while a ruler sets its own. A false result from a
 * layer's object ends the drawing, but the context is still restored.
 */
#include "visu/annotations/AnnotationRenderer.h"

#include <wx/dc.h>
#include <wx/font.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "image/gui/ZDDrawContext.h"
#include "visu/annotations/AnnotationRuler.h"
#include "visu/annotations/AnnotationXml.h"

// ---- drawing information ---------------------------------------------------------------------

void AnnotationDrawingInfos::SetDpis(int reference, int output) {
  // The font scale becomes the ratio of the two: 96 and 600 give 6.25. With a zero reference, or a
  // ratio that is not positive, the earlier font scale stays although both resolutions are stored.
  resolutionX = reference;
  resolutionY = output;
  if (reference != 0) SetFontScale(static_cast<float>(output) / reference);
}

bool AnnotationDrawingInfos::SetColor(const GraphicObjectColor& c) {
  // A colour that is not valid leaves an earlier override in force.
  if (!c.IsOk()) return false;
  color = c;
  hasColor = true;
  return true;
}

bool AnnotationDrawingInfos::SetUnitMask(int mask) {
  // The bit of value 1 selects a layer's pixel objects and the bit of value 2 its display objects,
  // as Draw tests them. 3 draws both; 0 is accepted and draws nothing.
  if (mask < 0 || mask > 3) return false;
  drawFlags = mask;
  return true;
}

bool AnnotationDrawingInfos::SetFontScale(float scale) {
  // The negated comparison refuses NaN as well as zero and negative scales. The initial -1 can
  // therefore not be set again through this method.
  if (!(scale > 0)) return false;
  fontScale = scale;
  return true;
}

int AnnotationDrawingInfos::DeviceFontSize(int size) const {
  // Truncated after adding a half, whatever the sign: the callers' scale of -1 makes 12 the
  // cell height 11.
  return static_cast<int>(size * fontScale + 0.5);
}

int AnnotationDrawingInfos::ScaleForOutputDpi(int value) const {
  // Without a reference resolution there is no ratio to apply, so the value passes unchanged.
  if (resolutionX == resolutionY || resolutionX == 0) return value;
  // The converted size is halved: with 96 and 600, 16 becomes 100 and then 50. Small sizes can
  // reach 0: with 96 and 120, 1 stays 1 and halves to 0, so a caller that needs something visible
  // must clamp the result.
  return static_cast<int>(static_cast<double>(value) * resolutionY / resolutionX + 0.5) >> 1;
}

bool AnnotationDrawingInfos::operator==(const AnnotationDrawingInfos& o) const {
  // The colours count only while the override is on, so one left behind by ClearColor makes no
  // difference. Hidden layers are compared in order: the same ids hidden in another sequence
  // compare unequal.
  return scaleX == o.scaleX && scaleY == o.scaleY && width == o.width && height == o.height &&
         pixelSizeX == o.pixelSizeX && pixelSizeY == o.pixelSizeY &&
         resolutionX == o.resolutionX && resolutionY == o.resolutionY &&
         orientation == o.orientation && hasColor == o.hasColor &&
         (!hasColor || color == o.color) && drawFlags == o.drawFlags &&
         hiddenLayers == o.hiddenLayers && fontScale == o.fontScale && offsetX == o.offsetX &&
         offsetY == o.offsetY;
}

// ---- renderer --------------------------------------------------------------------------------

bool wxRenderer::Load(const TiXmlElement* element) {
  // Success of either loader blocks both: a later call returns true without looking at its
  // argument.
  if (m_loaded) return true;
  if (!m_infos.IsValid()) return false;
  m_loaded = LoadLayersFromNode(element, m_layers);
  return m_loaded;
}

bool wxRenderer::LoadFile(const std::string& path) {
  if (m_loaded) return true;
  if (!m_infos.IsValid() || path.empty()) return false;
  // A failed load leaves the flag down, so loading can be tried again.
  m_loaded = LoadLayersFromFile(path, m_layers);
  return m_loaded;
}

void wxRenderer::SetColor(const wxColour& colour) {
  // The alpha value is dropped, and an invalid colour is ignored without notice to the caller.
  if (colour.IsOk()) m_infos.SetColor(GraphicObjectColor(colour.Red(), colour.Green(), colour.Blue()));
}

bool wxRenderer::GetColor(wxColour* colour) const {
  // On false the caller's colour is left untouched; a null pointer turns the call into a plain
  // query.
  if (!m_infos.hasColor || !m_infos.color.IsOk()) return false;
  if (colour) colour->Set(m_infos.color.Red(), m_infos.color.Green(), m_infos.color.Blue(), 255);
  return true;
}

bool wxRenderer::HideLayer(int id) {
  auto& hidden = m_infos.hiddenLayers;
  // The list holds an id once. The id is not checked against the loaded layers, so a layer can be
  // hidden before it is loaded.
  if (std::find(hidden.begin(), hidden.end(), id) == hidden.end()) hidden.push_back(id);
  return true;
}

bool wxRenderer::HideLayers(const std::vector<int>& ids) {
  bool all = true;
  // The call stands left of the && so that it still runs for the remaining ids after a false.
  for (int id : ids) all = HideLayer(id) && all;
  return all;
}

bool wxRenderer::HideAllLayers() {
  // The list is rebuilt from the loaded layers: ids that match no layer are dropped, and before a
  // load nothing ends up hidden.
  m_infos.hiddenLayers.clear();
  for (const auto& layer : m_layers) {
    // A null entry stops here with the layers before it already hidden.
    if (!layer) return false;
    HideLayer(layer->GetLayer());
  }
  return true;
}

bool wxRenderer::ShowLayer(int id) {
  auto& hidden = m_infos.hiddenLayers;
  hidden.erase(std::remove(hidden.begin(), hidden.end(), id), hidden.end());
  return true;
}

bool wxRenderer::ShowAllLayers() {
  m_infos.hiddenLayers.clear();
  return m_infos.hiddenLayers.empty();
}

bool wxRenderer::SetDrawingInfos(const AnnotationDrawingInfos& infos) {
  if (!infos.IsValid()) return false;
  // Replaces the override colour, unit mask, hidden layers and font scale too, not just the
  // geometry.
  m_infos = infos;
  return true;
}

bool wxRenderer::Draw(wxDC& dc, const int* offsetX, const int* offsetY, const int* restoreX,
                      const int* restoreY, const bool* clear) {
  if (!m_loaded) return false;
  ZDDrawContextState saved;
  // Null offsets count as 0 and a null clear flag as false.
  if (!ZDDrawContext::PrepareDrawingContext(dc, m_infos, offsetX ? *offsetX : 0,
                                            offsetY ? *offsetY : 0, saved, clear && *clear))
    return false;
  // Device pixels whatever mapping the caller chose.
  const wxMappingMode mapMode = dc.GetMapMode();
  dc.SetMapMode(wxMM_TEXT);

  bool ok = true;
  // The processor keeps references to m_infos and dc, so it must not outlive either.
  wxGraphicProcessor processor(m_infos, dc);
  // Layers are painted in list order, later ones over earlier ones; within a layer the display
  // objects come after the pixel objects.
  for (const auto& layer : m_layers) {
    // A null layer is skipped, whereas a null object inside a layer counts as a failure.
    if (!layer) continue;
    const auto& hidden = m_infos.hiddenLayers;
    if (std::find(hidden.begin(), hidden.end(), layer->GetLayer()) != hidden.end()) continue;
    if (m_infos.drawFlags & 1)
      for (GraphicObjectBase* o : layer->GetPixelObjects())
        if (!(ok = o && o->Accept(&processor))) break;
    // Testing ok first keeps a failure among the pixel objects from being overwritten by the
    // display objects.
    if (ok && (m_infos.drawFlags & 2))
      for (GraphicObjectBase* o : layer->GetDisplayObjects())
        if (!(ok = o && o->Accept(&processor))) break;
    // Leaves the loop instead of returning, so that the restoring steps below still run.
    if (!ok) break;
  }

  // Undone in reverse order: the map mode was read after the context was prepared, so it goes back
  // before the context is restored.
  dc.SetMapMode(mapMode);
  ZDDrawContext::RestoreDrawingContext(dc, saved, restoreX ? *restoreX : 0,
                                       restoreY ? *restoreY : 0);
  return ok;
}

// ---- processor -------------------------------------------------------------------------------

namespace {

wxPenStyle PenStyle(int v) {
  // The index is the style number stored in the object, so the order must not change: 3 is a long
  // dash. Numbers outside the table draw solid.
  static constexpr wxPenStyle kStyles[] = {wxPENSTYLE_TRANSPARENT, wxPENSTYLE_SOLID,
                                           wxPENSTYLE_DOT,         wxPENSTYLE_LONG_DASH,
                                           wxPENSTYLE_SHORT_DASH,  wxPENSTYLE_DOT_DASH};
  return v >= 0 && v < 6 ? kStyles[v] : wxPENSTYLE_SOLID;
}

wxBrushStyle BrushStyle(int v) {
  // Indexed like the pen styles: 0 leaves the inside unfilled, 1 fills it and 2 to 7 are hatches.
  static constexpr wxBrushStyle kStyles[] = {
      wxBRUSHSTYLE_TRANSPARENT,     wxBRUSHSTYLE_SOLID,          wxBRUSHSTYLE_BDIAGONAL_HATCH,
      wxBRUSHSTYLE_CROSSDIAG_HATCH, wxBRUSHSTYLE_FDIAGONAL_HATCH, wxBRUSHSTYLE_CROSS_HATCH,
      wxBRUSHSTYLE_HORIZONTAL_HATCH, wxBRUSHSTYLE_VERTICAL_HATCH};
  return v >= 0 && v < 8 ? kStyles[v] : wxBRUSHSTYLE_SOLID;
}

wxFontFamily FontFamily(int v) {
  // A number outside the table falls back to the toolkit's default family.
  static constexpr wxFontFamily kFamilies[] = {wxFONTFAMILY_DEFAULT, wxFONTFAMILY_DECORATIVE,
                                               wxFONTFAMILY_ROMAN,   wxFONTFAMILY_SCRIPT,
                                               wxFONTFAMILY_SWISS,   wxFONTFAMILY_MODERN};
  return v >= 0 && v < 6 ? kFamilies[v] : wxFONTFAMILY_DEFAULT;
}

// This helper and the three after it rebuild the area on each call, so they follow the current
// size and scale of the drawing information.
int DX(const GraphicObjectBase& o, const AnnotationDrawingInfos& i) {
  const AnnotationDrawingArea a = i.Area();
  return GetDeviceX(o, &a);
}
int DY(const GraphicObjectBase& o, const AnnotationDrawingInfos& i) {
  const AnnotationDrawingArea a = i.Area();
  return GetDeviceY(o, &a);
}
int DW(const GraphicObjectBase& o, const AnnotationDrawingInfos& i) {
  const AnnotationDrawingArea a = i.Area();
  return GetDeviceWidth(o, &a);
}
int DH(const GraphicObjectBase& o, const AnnotationDrawingInfos& i) {
  const AnnotationDrawingArea a = i.Area();
  return GetDeviceHeight(o, &a);
}
// Device position of (x, y) in an object's unit.
wxPoint DevicePoint(int x, int y, int unit, const AnnotationDrawingInfos& i) {
  // A throwaway point gives bare coordinates the same unit conversion as real objects. The grids
  // also use it for lengths, passing 0 as the other coordinate.
  const GraphicObjectPoint p(x, y, unit, GraphicObjectColor(0, 0, 0), 1, 1, 0);
  return wxPoint(DX(p, i), DY(p, i));
}

bool DevicePoints(const GraphicObjectBaseMultiPoint& o, const AnnotationDrawingInfos& i,
                  std::vector<wxPoint>& out) {
  out.clear();
  for (const auto& p : o.GetPoints()) {
    if (!p) return false;
    out.emplace_back(DX(*p, i), DY(*p, i));
  }
  // An empty list counts as failure, just like a null point. The object's Process then returns
  // false before its followers are reached, and Draw stops if the object came straight from a
  // layer.
  return !out.empty();
}

}  // namespace

GraphicObjectColor wxGraphicProcessor::DrawingColour(const GraphicObjectBase& o) const {
  // An override that is switched on but not valid is passed over in favour of the object's own
  // colour.
  return m_infos.hasColor && m_infos.color.IsOk() ? m_infos.color : o.GetColor();
}

void wxGraphicProcessor::SetPen(const GraphicObjectBase& o, int width, int style) {
  const GraphicObjectColor c = DrawingColour(o);
  // The width is at least 1, because scaling for the output resolution can round a thin pen down
  // to 0.
  m_dc.SetPen(wxPen(wxColour(c.Red(), c.Green(), c.Blue(), 255), std::max(width, 1),
                    PenStyle(style)));
}

void wxGraphicProcessor::SetBrush(const GraphicObjectBase& o, int style) {
  const GraphicObjectColor c = DrawingColour(o);
  m_dc.SetBrush(wxBrush(wxColour(c.Red(), c.Green(), c.Blue(), 255), BrushStyle(style)));
}

bool wxGraphicProcessor::Follow(GraphicObjectBase& o) {
  // Going through Accept draws the whole chain recursively, one level deeper per follower. The
  // follower's result is dropped: a failure cuts the chain there but does not fail the object in
  // front of it.
  if (GraphicObjectBase* next = o.GetNext()) next->Accept(this);
  return true;
}


bool wxGraphicProcessor::Process(GraphicObjectPoint& o) {
  SetPen(o, 1, 1);
  const int x = DX(o, m_infos), y = DY(o, m_infos);
  if (o.IsCrossed()) {
    // DrawLine leaves out its end point, hence +6 against -5: at x = 100 the horizontal stroke
    // covers 95 to 105, eleven pixels centred on the point.
    m_dc.DrawLine(x, y - 5, x, y + 6);
    m_dc.DrawLine(x - 5, y, x + 6, y);
  } else {
    m_dc.DrawPoint(x, y);
  }
  // Selects the pen out of the context, so the follower must set its own.
  m_dc.SetPen(wxNullPen);
  return Follow(o);
}

bool wxGraphicProcessor::Process(GraphicObjectLine& o) {
  SetPen(o, m_infos.ScaleForOutputDpi(o.GetPenWidth()), o.GetPenStyle());
  const GraphicObjectPoint a = o.GetPoint1(), b = o.GetPoint2();
  m_dc.DrawLine(DX(a, m_infos), DY(a, m_infos), DX(b, m_infos), DY(b, m_infos));
  m_dc.SetPen(wxNullPen);
  return Follow(o);
}

bool wxGraphicProcessor::Process(GraphicObjectPolyLine& o) {
  SetPen(o, m_infos.ScaleForOutputDpi(o.GetPenWidth()), o.GetPenStyle());
  std::vector<wxPoint> points;
  if (!DevicePoints(o, m_infos, points)) return false;
  // The offsets are passed on unconverted, so they shift the line in device pixels whatever the
  // object's unit.
  m_dc.DrawLines(static_cast<int>(points.size()), points.data(), o.GetOffsetX(), o.GetOffsetY());
  m_dc.SetPen(wxNullPen);
  return Follow(o);
}

bool wxGraphicProcessor::Process(GraphicObjectPolygon& o) {
  SetPen(o, m_infos.ScaleForOutputDpi(o.GetPenWidth()), o.GetPenStyle());
  SetBrush(o, o.GetBrushStyle());
  std::vector<wxPoint> points;
  if (!DevicePoints(o, m_infos, points)) return false;
  // The rule matters where the outline crosses itself: the middle of a five-pointed star is filled
  // by the winding rule (1) and left open by the odd-even rule.
  m_dc.DrawPolygon(static_cast<int>(points.size()), points.data(), o.GetOffsetX(), o.GetOffsetY(),
                   o.GetFillingRule() == 1 ? wxWINDING_RULE : wxODDEVEN_RULE);
  m_dc.SetPen(wxNullPen);
  m_dc.SetBrush(wxNullBrush);
  return Follow(o);
}

bool wxGraphicProcessor::Process(GraphicObjectSpline& o) {
  SetPen(o, m_infos.ScaleForOutputDpi(o.GetPenWidth()), o.GetPenStyle());
  std::vector<wxPoint> points;
  if (!DevicePoints(o, m_infos, points)) return false;
  m_dc.DrawSpline(static_cast<int>(points.size()), points.data());
  m_dc.SetPen(wxNullPen);
  return Follow(o);
}

bool wxGraphicProcessor::Process(GraphicObjectRectangle& o) {
  SetPen(o, m_infos.ScaleForOutputDpi(o.GetPenWidth()), o.GetPenStyle());
  SetBrush(o, o.GetBrushStyle());
  // The radius is not scaled. wxDC reads a negative one as a share of the smaller side: -0.25 on a
  // 100 by 40 rectangle rounds by 10.
  m_dc.DrawRoundedRectangle(DX(o, m_infos), DY(o, m_infos), DW(o, m_infos), DH(o, m_infos),
                            o.GetCornerRadius());
  m_dc.SetPen(wxNullPen);
  m_dc.SetBrush(wxNullBrush);
  return Follow(o);
}

bool wxGraphicProcessor::Process(GraphicObjectEllipse& o) {
  SetPen(o, m_infos.ScaleForOutputDpi(o.GetPenWidth()), o.GetPenStyle());
  SetBrush(o, o.GetBrushStyle());
  // Position and size describe the bounding box, not a centre and radii.
  m_dc.DrawEllipse(DX(o, m_infos), DY(o, m_infos), DW(o, m_infos), DH(o, m_infos));
  m_dc.SetPen(wxNullPen);
  m_dc.SetBrush(wxNullBrush);
  return Follow(o);
}

bool wxGraphicProcessor::Process(GraphicObjectArc& o) {
  SetPen(o, m_infos.ScaleForOutputDpi(o.GetPenWidth()), o.GetPenStyle());
  SetBrush(o, o.GetBrushStyle());
  // The second and third coordinate pairs are the arc's start and end, and the object's own
  // position is its centre. wxDC draws counter-clockwise from start to end.
  const wxPoint a = DevicePoint(o.GetX2(), o.GetY2(), o.GetUnit(), m_infos);
  const wxPoint b = DevicePoint(o.GetX3(), o.GetY3(), o.GetUnit(), m_infos);
  m_dc.DrawArc(a, b, wxPoint(DX(o, m_infos), DY(o, m_infos)));
  m_dc.SetPen(wxNullPen);
  m_dc.SetBrush(wxNullBrush);
  return Follow(o);
}

bool wxGraphicProcessor::Process(GraphicObjectText& o) {
  const GraphicObjectColor c = DrawingColour(o);
  // Style 1 is italic; weight 1 is light and 2 bold, and other values are normal. The font is set
  // before the text is drawn because DrawRotatedText uses the context's current font.
  m_dc.SetFont(MakeAnnotationFont(m_infos.DeviceFontSize(o.GetFontSize()),
                                  FontFamily(o.GetFontFamily()),
                                  o.GetFontStyle() == 1 ? wxFONTSTYLE_ITALIC : wxFONTSTYLE_NORMAL,
                                  o.GetFontWeight() == 1   ? wxFONTWEIGHT_LIGHT
                                  : o.GetFontWeight() == 2 ? wxFONTWEIGHT_BOLD
                                                           : wxFONTWEIGHT_NORMAL,
                                  o.IsUnderlined(), o.GetFaceName(), o.GetEncoding()));
  m_dc.SetTextForeground(wxColour(c.Red(), c.Green(), c.Blue(), 255));
  // The angle is in degrees, counter-clockwise, and turns the text about its top left corner.
  m_dc.DrawRotatedText(wxString::FromUTF8(o.GetText().c_str()), DX(o, m_infos), DY(o, m_infos),
                       o.GetAngle());
  return Follow(o);
}

bool wxGraphicProcessor::Process(GraphicObjectGrid& o) {
  SetPen(o, m_infos.ScaleForOutputDpi(1), 1);
  const GraphicObjectColor c = DrawingColour(o);
  m_dc.SetFont(MakeAnnotationFont(m_infos.DeviceFontSize(o.GetFontSize()),
                                  FontFamily(o.GetFontFamily()), wxFONTSTYLE_NORMAL,
                                  wxFONTWEIGHT_NORMAL));
  m_dc.SetTextForeground(wxColour(c.Red(), c.Green(), c.Blue(), 255));
  // The result is ignored: a grid with unusable tick counts draws nothing, yet its followers and
  // the later objects are still drawn.
  DrawGrid(m_infos, o, m_dc);
  m_dc.SetPen(wxNullPen);
  return Follow(o);
}

bool wxGraphicProcessor::Process(GraphicObjectGridOrient& o) {
  SetPen(o, m_infos.ScaleForOutputDpi(1), 1);
  const GraphicObjectColor c = DrawingColour(o);
  m_dc.SetFont(MakeAnnotationFont(m_infos.DeviceFontSize(o.GetFontSize()),
                                  FontFamily(o.GetFontFamily()), wxFONTSTYLE_NORMAL,
                                  wxFONTWEIGHT_NORMAL));
  m_dc.SetTextForeground(wxColour(c.Red(), c.Green(), c.Blue(), 255));
  // As with the plain grid, a refusal does not stop the drawing.
  DrawGridOrient(m_infos, o, m_dc);
  m_dc.SetPen(wxNullPen);
  return Follow(o);
}

bool wxGraphicProcessor::Process(GraphicObjectRuler& o) {
  SetPen(o, m_infos.ScaleForOutputDpi(1), 1);
  // The override colour goes into a copy, so the stored ruler keeps its own. The copy's link is
  // cut, and Follow uses the original's.
  GraphicObjectRuler shown = o;
  shown.SetNext(nullptr);
  if (m_infos.hasColor && m_infos.color.IsOk()) shown.SetColor(m_infos.color);
  DrawRuler(m_infos, shown, m_dc);
  m_dc.SetPen(wxNullPen);
  return Follow(o);
}

// ---- rulers and grids ------------------------------------------------------------------------

bool DrawRuler(const AnnotationDrawingInfos& infos, const GraphicObjectRuler& o, wxDC& dc) {
  // A new ruler per call means that its labels are measured on this very context.
  Ruler ruler;
  // Signed: a negative size is the labels' character-cell height.
  const int size = infos.DeviceFontSize(o.GetFontSize());
  // Secondary labels get about two thirds of the main size: 12 gives 8, and a cell height of -11
  // gives -6.
  ruler.SetFonts(static_cast<int>(size * 0.66 + 0.5), size, FontFamily(o.GetFontFamily()));
  const GraphicObjectColor c = o.GetColor();
  ruler.SetColour(c.Red(), c.Green(), c.Blue());
  ruler.SetShowLabels(o.GetShowLabels());
  ruler.SetShowSecondaryLabels(o.GetShowSecondaryLabels());
  ruler.SetShowBaseline(o.GetShowBaseline());
  ruler.SetShowZero(o.GetShowZero());
  ruler.SetShowFirstUnitOnly(o.GetShowFirstUnitOnly());
  // The bounds start at 0 because the device origin set below carries the picture's offset.
  ruler.SetBounds(0, 0, infos.GetScaledWidth(), infos.GetScaledHeight());
  ruler.SetUnits("mm");
  ruler.SetLineWidth(infos.ScaleForOutputDpi(1));
  ruler.SetFormat(Ruler::kReal);
  ruler.SetSpacing(1);
  ruler.SetLabelEdges(false);
  // The ticks are 16 long at equal resolutions and 50 for 96 to 600.
  ruler.SetTickLength(std::max(1, infos.ScaleForOutputDpi(16)));
  // Drawn unmirrored in device space; the ruler mirrors its own vertical layout.
  int originX = 0, originY = 0;
  bool leftToRight = true, bottomUp = false;
  // Both are worked out before the context is changed: a failure leaves it as it was, and the
  // results put the shared mapping back at the end.
  if (!ComputeDeviceOrigin(infos, originX, originY) ||
      !ComputeAxisOrientation(infos, leftToRight, bottomUp))
    return false;
  dc.SetAxisOrientation(true, false);
  dc.SetDeviceOrigin(infos.offsetX, infos.offsetY);
  ruler.SetMirrorX(infos.orientation == 1 || infos.orientation == 3);
  ruler.SetMirrorY(infos.orientation == 2 || infos.orientation == 3);
  bool drawn = false;
  const int placement = o.GetPlacement();
  if (placement >= 0 && placement <= 3) {
    // 0 is the left edge, 1 the top, 2 the right and 3 the bottom. Another number draws nothing
    // and returns false.
    const bool vertical = placement == 0 || placement == 2;
    // The range is the picture's real extent in millimetres: 512 pixels of 0.2 mm give 0 to 102.4.
    ruler.SetRange(0, vertical ? infos.height * infos.pixelSizeY : infos.width * infos.pixelSizeX);
    ruler.SetPlacement(placement);
    drawn = ruler.Draw(dc);
  }
  // Done even when nothing was drawn, since the objects that follow rely on this mapping.
  dc.SetAxisOrientation(leftToRight, bottomUp);
  dc.SetDeviceOrigin(originX, originY);
  return drawn;
}

bool DrawGrid(const AnnotationDrawingInfos& infos, const GraphicObjectGrid& o, wxDC& dc) {
  const int n = o.GetTickCount(), p = o.GetTicksPerUnit();
  // An odd count puts the middle tick on the anchor: with 5 ticks they lie at -2 to +2 spacings. A
  // zero p would divide by zero in the loop.
  if (n % 2 == 0 || p == 0) return false;
  const int unit = o.GetUnit();
  const int x0 = DevicePoint(o.GetX(), 0, unit, infos).x;
  const int y0 = DevicePoint(0, o.GetY(), unit, infos).y;
  const int spacing = DevicePoint(o.GetTickStep(), 0, unit, infos).x;
  const int branch = DevicePoint(0, o.GetTickBranch(), unit, infos).y;
  // The ticks stand at right angles to the grid's angle: 0 gives 90 degrees, so hx is 0 and hy is
  // half the branch.
  const double a = (o.GetAngle() + 90.0) * 3.141592653589793 / 180.0;
  const int hx = static_cast<int>(std::cos(a) * branch / 2);
  const int hy = static_cast<int>(std::sin(a) * branch / 2);
  const bool flipped = infos.orientation == 2;
  int value = o.GetTickStart();
  for (int i = 0; i < n; ++i, value += o.GetTickStep()) {
    const int cx = x0 - spacing * (n / 2) + i * spacing;
    const wxPoint E(cx + hx, flipped ? y0 + hy : y0 - hy);
    const wxPoint S(cx - hx, flipped ? y0 - hy : y0 + hy);
    // Ticks shorter than a full one keep the E end, so they line up there. With p = 10, tick 10
    // runs from S to E, tick 5 takes the last quarter and tick 3 the last eighth. An odd p has no
    // half tick, and testing that first keeps p / 2 from being a zero divisor when p is 1.
    if (i % p == 0)
      dc.DrawLine(S, E);
    else if (p % 2 != 0 || i % (p / 2) != 0)
      dc.DrawLine((7 * E.x + S.x) >> 3, (7 * E.y + S.y) >> 3, E.x, E.y);
    else
      dc.DrawLine((S.x + 3 * E.x) >> 2, (S.y + 3 * E.y) >> 2, E.x, E.y);
    if (o.GetShowLabels() && (o.GetShowSecondaryLabels() || i % p == 0)) {
      const wxString text = wxString::Format("%d", value);
      wxCoord w = 0, h = 0;
      dc.GetTextExtent(text, &w, &h);
      // The label is centred on the tick's E end; in the flipped case its y moves by one text
      // height.
      dc.DrawText(text, E.x - w / 2, flipped ? E.y + h : E.y);
    }
  }
  return true;
}

bool DrawGridOrient(const AnnotationDrawingInfos& infos, const GraphicObjectGridOrient& o,
                    wxDC& dc) {
  const int n = o.GetTickCount(), p = o.GetTicksPerUnit();
  if (p == 0) return false;
  const int unit = o.GetUnit();
  const int x0 = DevicePoint(o.GetX(), 0, unit, infos).x;
  const int y0 = DevicePoint(0, o.GetY(), unit, infos).y;
  const int branch = DevicePoint(0, o.GetTickBranch(), unit, infos).y;
  // DevicePoint takes whole numbers, so the spacing is converted a thousandfold and divided again:
  // 2.5 goes in as 2500, keeping fractions of a pixel that would otherwise add up along the grid.
  const int milli = static_cast<int>(o.GetTickSpacing() * 1000);
  const double sx = DevicePoint(milli, 0, unit, infos).x / 1000.0;
  const double sy = DevicePoint(0, milli, unit, infos).y / 1000.0;
  float ox, oy, dx, dy;
  o.GetOrientation(ox, oy);
  o.GetDirection(dx, dy);
  const double lo = std::hypot(ox, oy), ld = std::hypot(dx, dy);
  // A vector without length cannot be normalised. The first gives the direction of the ticks, the
  // second the direction in which they follow one another.
  if (lo == 0 || ld == 0) return false;
  const double ux = ox / lo, uy = oy / lo, vx = dx / ld, vy = dy / ld;
  int value = o.GetTickStart();
  auto round = [](double v) { return static_cast<int>(v + 0.5); };
  for (int i = 0; i < n; ++i, value += o.GetTickLabelStep()) {
    // With a branch of 64 and p = 10, the first and last ticks are 64 long, tick 10 is 8, tick 5
    // is 4 and the others 2.
    int length = branch >> 5;
    if (i == 0 || i == n - 1)
      length = branch;
    else if (i % p == 0)
      length = branch >> 3;
    else if (p % 2 == 0 && i % (p / 2) == 0)
      length = branch >> 4;
    const double px = x0 + i * vx * sx, py = y0 + i * vy * sy;
    // The common end of the ticks lies half a branch off the axis. The full-length end ticks are
    // thus centred on the axis, while the shorter ones stay at one side.
    const double axp = px + (branch >> 1) * ux, ayp = py + (branch >> 1) * uy;
    dc.DrawLine(round(axp - length * ux), round(ayp - length * uy), round(axp), round(ayp));
    if (o.GetShowLabels() && (o.GetShowSecondaryLabels() || i % p == 0)) {
      const int lx = round(axp - (branch >> 3) * ux), ly = round(ayp - (branch >> 3) * uy);
      const wxString text = wxString::Format("%d", value);
      wxCoord w = 0, h = 0;
      dc.GetTextExtent(text, &w, &h);
      // The labels of the first and last ticks end at the label point, clear of those long ticks;
      // the others are centred on it.
      dc.DrawText(text, (i == 0 || i == n - 1) ? lx - w : lx - w / 2, ly);
    }
  }
  return true;
}
