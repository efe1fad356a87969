// Annotation layers as XML: the standard annotations document ("zedidu" of type
// "StandardAnnotations") and the "Layers" element that overlay exports carry. Word values are
// read without regard to case; element and attribute names are exact.
#pragma once

#include <memory>
#include <string>

#include "visu/annotations/AnnotationLayer.h"
#include "visu/annotations/AnnotationModel.h"

class TiXmlDocument;
class TiXmlElement;

// The list is emptied first. False for an empty path, an unreadable file, a syntax error, a
// document of another type or a malformed layer; the layers read before a failure stay.
bool LoadLayersFromFile(const std::string& pathUtf8, AnnotationLayerList& layers);
bool LoadLayersFromNode(const TiXmlElement* layersElement, AnnotationLayerList& layers);
// Appends one "Layers" element under `parent`; nothing is linked when a layer cannot be written.
bool WriteLayersToNode(const AnnotationLayerList& layers, TiXmlElement* parent);

class XMLParser {
 public:
  XMLParser();
  ~XMLParser();
  XMLParser(const XMLParser&) = delete;
  XMLParser& operator=(const XMLParser&) = delete;

  // Create: a new standard annotations document to be saved under `path`. Otherwise the file is
  // read and its "Layers" element found.
  bool Open(const std::string& path, bool create);
  bool ReadLayers(AnnotationLayerList& layers);
  bool WriteLayers(const AnnotationLayerList& layers);
  // With save: printed with two-blank indentation and CR LF line ends and written to the path.
  bool Close(bool save);

  void SetElement(TiXmlElement* element) { m_element = element; }
  TiXmlDocument* GetDocument() const { return m_document.get(); }

 private:
  std::string m_path;
  std::unique_ptr<TiXmlDocument> m_document;
  TiXmlElement* m_element = nullptr;
};

// Writes the attributes and points of one object (and of its followers) into a "GraphicObject"
// element.
class XmlDumper : public Dumper {
 public:
  explicit XmlDumper(TiXmlElement* element) : m_element(element) {}
  bool Dump(const GraphicObjectArc&) override;
  bool Dump(const GraphicObjectEllipse&) override;
  bool Dump(const GraphicObjectRectangle&) override;
  bool Dump(const GraphicObjectText&) override;
  bool Dump(const GraphicObjectGridOrient&) override;
  bool Dump(const GraphicObjectGrid&) override;
  bool Dump(const GraphicObjectRuler&) override;
  bool Dump(const GraphicObjectSpline&) override;
  bool Dump(const GraphicObjectPolygon&) override;
  bool Dump(const GraphicObjectPolyLine&) override;
  bool Dump(const GraphicObjectLine&) override;
  bool Dump(const GraphicObjectPoint&) override;

 private:
  bool Begin(const GraphicObjectBase& object);
  bool End(const GraphicObjectBase& object);
  void Point(int x, int y);
  TiXmlElement* m_element;
};

// The word and number conversions of the format. The Parse functions of the word attributes
// return the fallback of their table for an unknown word; type and unit return -1.
int ParseGraphicObjectType(const std::string& word);
int ParseUnit(const std::string& word);
int ParsePenStyle(const std::string& word);
int ParseBrushStyle(const std::string& word);
int ParseFillingRule(const std::string& word);
int ParsePlacement(const std::string& word);
int ParseFontFamily(const std::string& word);
int ParseFontStyle(const std::string& word);
int ParseFontWeight(const std::string& word);
// 1 true, 0 false, -1 another word.
int ParseBool(const std::string& word);
// Clamped to 1..20; 1 for a text that is no number.
int ParsePenWidth(const std::string& text);
// "r,g,b" (decimal) or "#rrggbb"; the fallback for anything else.
GraphicObjectColor ParseColor(const std::string& text, const GraphicObjectColor& fallback);
std::string FormatColor(const GraphicObjectColor& color);
// Fixed notation with two decimals and a point, whatever the locale.
std::string FormatFixed2(double value);
