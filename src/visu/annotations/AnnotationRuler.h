// A millimetre scale along one edge of an image: major and minor ticks laid out for a value
// range over a pixel length, with their labels, drawn on a device context.
#pragma once

#include <string>
#include <vector>

class wxDC;
class wxFont;

// The font of an annotation text or scale: `size` points, or for a negative size a font whose
// character cell is |size| pixels high (the toolkit's meaning of a negative height). `family`,
// `style` and `weight` are the toolkit's values; `encoding` is the annotation's (1 the
// system's encoding, else the default).
wxFont MakeAnnotationFont(int size, int family, int style, int weight, bool underlined = false,
                          const std::string& face = std::string(), int encoding = 0);

class Ruler {
 public:
  struct TickRecord {
    int position = 0;  // pixel index along the ruler
    int labelX = 0, labelY = 0;
    int length = 0;
    std::string text;
  };
  enum Format { kInteger = 0, kReal = 1, kTime = 2, kRealLog = 3 };

  virtual ~Ruler() = default;

  void SetBounds(int left, int top, int right, int bottom);
  void SetRange(double minimum, double maximum);
  // 0 left, 1 top, 2 right, 3 bottom; others and repeats are ignored.
  void SetPlacement(int placement);
  void SetFormat(int format);
  void SetUnits(const std::string& units);
  // Sizes (points, or negative: character-cell heights in pixels) and the toolkit family of the
  // minor and major label fonts.
  void SetFonts(int minorSize, int majorSize, int family);
  void SetColour(unsigned char r, unsigned char g, unsigned char b);
  void SetLineWidth(int width);
  bool SetTickLength(int length);
  void SetSpacing(int spacing);
  void SetLabelEdges(bool on);
  void SetShowLabels(bool on);
  void SetShowSecondaryLabels(bool on);
  void SetShowBaseline(bool on);
  void SetShowZero(bool on);
  void SetShowFirstUnitOnly(bool on);
  void SetMirrorX(bool on);
  void SetMirrorY(bool on);

  // Lays out the tick records (labels measured on the device context of the last Draw, or as
  // empty boxes without one).
  void Update();
  std::string LabelString(double value, bool major) const;
  bool Draw(wxDC& dc);

  bool IsHorizontal() const { return m_horizontal; }
  int GetLength() const { return m_length; }
  const std::vector<TickRecord>& GetMajorTicks() const { return m_major; }
  const std::vector<TickRecord>& GetMinorTicks() const { return m_minor; }

 private:
  void Invalidate();
  void Tick(int tickLength, int position, double value, bool major, bool withLabel);
  void DrawRecords(const std::vector<TickRecord>& records, bool major);
  wxFont LabelFont(bool major) const;

  int m_left = -1, m_top = -1, m_right = -1, m_bottom = -1;
  int m_length = 0;
  wxDC* m_dc = nullptr;
  int m_minorFontSize = 8, m_majorFontSize = 8, m_fontFamily = -1;
  unsigned char m_colour[3] = {255, 255, 255};
  int m_lineWidth = 1;
  double m_minimum = 0, m_maximum = 100;
  double m_majorSpacing = 10, m_minorSpacing = 1;
  std::vector<TickRecord> m_major, m_minor;
  bool m_horizontal = true;
  int m_spacing = 6;
  bool m_spacingSet = false;
  bool m_labelEdges = false;
  int m_format = kReal;
  bool m_labelsNearEdge = false;
  std::string m_units;
  int m_placement = -1;
  bool m_showLabels = true, m_showSecondaryLabels = false, m_showBaseline = false;
  bool m_showZero = true, m_mirrorX = false, m_mirrorY = false;
  int m_tickLength = 16;
  bool m_showFirstUnitOnly = false;
  bool m_valid = false;
};
