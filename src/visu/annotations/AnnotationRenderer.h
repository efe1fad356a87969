// Draws annotation layers on a toolkit device context (gallery overlays, printed pages): how
// model coordinates become device pixels, what is drawn (override colour, unit mask, hidden
// layers, font scale), and the renderer that loads the layers once and draws them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "image/gui/DrawingInfos.h"
#include "visu/annotations/AnnotationLayer.h"
#include "visu/annotations/AnnotationModel.h"

class TiXmlElement;
class wxColour;
class wxDC;

// The drawing properties of the annotations: the picture's scale (device pixels per image
// pixel), size, pixel spacing (millimetres per image pixel, `pixelSizeX/Y`), the reference and
// output resolutions (`resolutionX/Y`), the mirror mode (`orientation`: 0 none, 1 horizontal,
// 2 vertical, 3 both) and which units are drawn (`drawFlags`), with what only the annotations
// need besides: an override colour, hidden layers and a font scale.
struct AnnotationDrawingInfos : DrawingInfos {
  bool hasColor = false;
  GraphicObjectColor color;  // drawn instead of every object's own colour when set
  std::vector<int> hiddenLayers;
  float fontScale = -1;

  // Both resolutions, and the font scale to output / reference.
  void SetDpis(int reference, int output);
  bool SetColor(const GraphicObjectColor& c);
  void ClearColor() { hasColor = false; }
  bool SetUnitMask(int mask);
  bool SetFontScale(float scale);
  int GetScaledWidth() const { return static_cast<int>(width * scaleX + 0.5f); }
  int GetScaledHeight() const { return static_cast<int>(height * scaleY + 0.5f); }
  AnnotationDrawingArea Area() const { return {width, height, scaleX, scaleY}; }
  // Sizes that follow the output resolution (pens, tick lengths).
  int ScaleForOutputDpi(int value) const;
  // An annotation's font size on the device: size x font scale plus a half, truncated (negative
  // with the callers' scale of -1: a character-cell height).
  int DeviceFontSize(int size) const;
  bool operator==(const AnnotationDrawingInfos& o) const;
};

class wxRenderer {
 public:
  explicit wxRenderer(const AnnotationDrawingInfos& infos) : m_infos(infos) {}
  virtual ~wxRenderer() = default;

  // Once: a second load keeps the first layers. False for invalid drawing information.
  bool Load(const TiXmlElement* layersElement);
  bool LoadFile(const std::string& pathUtf8);
  void SetColor(const wxColour& colour);
  void ClearColor() { m_infos.ClearColor(); }
  bool GetColor(wxColour* colour) const;
  void SetFontScale(float scale) { m_infos.SetFontScale(scale); }
  double GetFontScale() const { return m_infos.fontScale; }
  bool SetUnitMask(int mask) { return m_infos.SetUnitMask(mask); }
  bool HideLayer(int id);
  bool HideLayers(const std::vector<int>& ids);
  bool HideAllLayers();
  bool ShowLayer(int id);
  bool ShowAllLayers();
  bool IsLoaded() const { return m_loaded; }
  bool SetDrawingInfos(const AnnotationDrawingInfos& infos);
  const AnnotationDrawingInfos& GetDrawingInfos() const { return m_infos; }
  const AnnotationLayerList& GetLayers() const { return m_layers; }
  // Draws every shown layer in one pass bracketed by the drawing context's set-up and restore:
  // the context's user scale becomes the drawing scale, its user scale, layout direction and map
  // mode come back afterwards, with the device origin at the restore origin.
  bool Draw(wxDC& dc, const int* offsetX = nullptr, const int* offsetY = nullptr,
            const int* restoreX = nullptr, const int* restoreY = nullptr,
            const bool* clear = nullptr);

 private:
  AnnotationDrawingInfos m_infos;
  AnnotationLayerList m_layers;
  bool m_loaded = false;
};

// Draws one object (and its followers) in device pixels on a prepared context.
class wxGraphicProcessor : public GraphicProcessor {
 public:
  wxGraphicProcessor(const AnnotationDrawingInfos& infos, wxDC& dc) : m_infos(infos), m_dc(dc) {}
  bool Process(GraphicObjectArc&) override;
  bool Process(GraphicObjectEllipse&) override;
  bool Process(GraphicObjectRectangle&) override;
  bool Process(GraphicObjectText&) override;
  bool Process(GraphicObjectGridOrient&) override;
  bool Process(GraphicObjectGrid&) override;
  bool Process(GraphicObjectRuler&) override;
  bool Process(GraphicObjectSpline&) override;
  bool Process(GraphicObjectPolygon&) override;
  bool Process(GraphicObjectPolyLine&) override;
  bool Process(GraphicObjectLine&) override;
  bool Process(GraphicObjectPoint&) override;

 private:
  GraphicObjectColor DrawingColour(const GraphicObjectBase& o) const;
  void SetPen(const GraphicObjectBase& o, int width, int style);
  void SetBrush(const GraphicObjectBase& o, int style);
  bool Follow(GraphicObjectBase& o);
  const AnnotationDrawingInfos& m_infos;
  wxDC& m_dc;
};

// The scales of the drawing (after the pen, font and text colour are set).
bool DrawRuler(const AnnotationDrawingInfos& infos, const GraphicObjectRuler& ruler, wxDC& dc);
bool DrawGrid(const AnnotationDrawingInfos& infos, const GraphicObjectGrid& grid, wxDC& dc);
bool DrawGridOrient(const AnnotationDrawingInfos& infos, const GraphicObjectGridOrient& grid,
                    wxDC& dc);
