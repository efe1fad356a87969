/*
 * Lays out and draws a ruler along one edge of a rectangle. The setters store a value and, if it
 * changed, discard the computed ticks. Draw remembers the context, has Update rebuild the tick
 * records if they are out of date, and then draws the baseline, the major ticks and, if wanted,
 * the minor ones. Update walks the ruler pixel by pixel to find the ticks, and Tick measures and
 * places each label on the remembered context, so the layout needs a context before it can be
 * built.
 */
#include "visu/annotations/AnnotationRuler.h"

#include <wx/dc.h>
#include <wx/font.h>
#include <wx/pen.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
template <typename T>
bool Change(T& field, const T& value) {
  // Reports whether the value differed, so that setting the same value again keeps the finished
  // layout.
  if (field == value) return false;
  field = value;
  return true;
}
}  // namespace

void Ruler::Invalidate() {
  // The length depends on the orientation as well as the bounds, so both must be stored before
  // this is called.
  m_length = m_horizontal ? m_right - m_left : m_bottom - m_top;
  m_major.clear();
  m_minor.clear();
  m_valid = false;
}

void Ruler::SetBounds(int left, int top, int right, int bottom) {
  // The results are joined with |= rather than ||, which would skip the remaining assignments
  // after the first change.
  bool changed = Change(m_left, left);
  changed |= Change(m_top, top);
  changed |= Change(m_right, right);
  changed |= Change(m_bottom, bottom);
  if (changed) Invalidate();
}

void Ruler::SetRange(double minimum, double maximum) {
  bool changed = Change(m_minimum, minimum);
  changed |= Change(m_maximum, maximum);
  if (changed) Invalidate();
}

void Ruler::SetPlacement(int placement) {
  if (placement < 0 || placement > 3 || placement == m_placement) return;
  m_placement = placement;
  // Placements 1 and 3 run horizontally. For 0 and 1 the labels are measured from the left or top
  // bound, for 2 and 3 from the right or bottom one.
  m_horizontal = placement == 1 || placement == 3;
  m_labelsNearEdge = placement == 0 || placement == 1;
  Invalidate();
}

void Ruler::SetFormat(int format) {
  if (Change(m_format, format)) Invalidate();
}
void Ruler::SetUnits(const std::string& units) {
  if (Change(m_units, units)) Invalidate();
}
wxFont MakeAnnotationFont(int size, int family, int style, int weight, bool underlined,
                          const std::string& face, int encoding) {
  const auto f = static_cast<wxFontFamily>(family);
  const auto s = static_cast<wxFontStyle>(style);
  const auto w = static_cast<wxFontWeight>(weight);
  const wxString name = wxString::FromUTF8(face.c_str());
  const wxFontEncoding e = encoding == 1 ? wxFONTENCODING_SYSTEM : wxFONTENCODING_DEFAULT;
  // A negative size asks for a height in pixels, so -11 gives 11 pixels; a positive one is a point
  // size, with 0 raised to 1.
  if (size < 0) return wxFont(wxSize(0, -size), f, s, w, underlined, name, e);
  return wxFont(std::max(size, 1), f, s, w, underlined, name, e);
}

wxFont Ruler::LabelFont(bool major) const {
  // Used both for measuring in Tick and for drawing in DrawRecords; the two must agree or the
  // labels would be placed for another text size. A negative family means Swiss.
  return MakeAnnotationFont(major ? m_majorFontSize : m_minorFontSize,
                            m_fontFamily < 0 ? wxFONTFAMILY_SWISS : m_fontFamily,
                            wxFONTSTYLE_NORMAL, major ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL);
}

void Ruler::SetFonts(int minorSize, int majorSize, int family) {
  bool changed = Change(m_minorFontSize, minorSize);
  changed |= Change(m_majorFontSize, majorSize);
  changed |= Change(m_fontFamily, family);
  if (changed) Invalidate();
}
void Ruler::SetColour(unsigned char r, unsigned char g, unsigned char b) {
  const bool changed = m_colour[0] != r || m_colour[1] != g || m_colour[2] != b;
  m_colour[0] = r;
  m_colour[1] = g;
  m_colour[2] = b;
  if (changed) Invalidate();
}
void Ruler::SetLineWidth(int width) {
  if (Change(m_lineWidth, width)) Invalidate();
}
bool Ruler::SetTickLength(int length) {
  // A length below 1 is refused and the earlier one kept.
  if (length < 1) return false;
  if (Change(m_tickLength, length)) Invalidate();
  return true;
}
void Ruler::SetSpacing(int spacing) {
  m_spacingSet = true;
  if (Change(m_spacing, spacing)) Invalidate();
}
void Ruler::SetLabelEdges(bool on) {
  if (Change(m_labelEdges, on)) Invalidate();
}
void Ruler::SetShowLabels(bool on) {
  if (Change(m_showLabels, on)) Invalidate();
}
void Ruler::SetShowSecondaryLabels(bool on) {
  if (Change(m_showSecondaryLabels, on)) Invalidate();
}
void Ruler::SetShowBaseline(bool on) {
  if (Change(m_showBaseline, on)) Invalidate();
}
void Ruler::SetShowZero(bool on) {
  if (Change(m_showZero, on)) Invalidate();
}
void Ruler::SetShowFirstUnitOnly(bool on) {
  if (Change(m_showFirstUnitOnly, on)) Invalidate();
}
void Ruler::SetMirrorX(bool on) {
  if (Change(m_mirrorX, on)) Invalidate();
}
void Ruler::SetMirrorY(bool on) {
  if (Change(m_mirrorY, on)) Invalidate();
}

std::string Ruler::LabelString(double value, bool major) const {
  // A value less than one minor spacing below zero is taken as zero: with a spacing of 1, -0.6
  // gives 0 instead of -1.
  if (value < 0 && value + m_minorSpacing > 0) value = 0;
  char text[64] = "";
  if (m_format == kTime) {
    // In the time format only major ticks get a number.
    if (major) {
      std::string sign;
      if (value < 0) {
        sign = "-";
        value = -value;
      }
      // Rounded to whole seconds first: 45 prints as 45, 65 as 1:05 and 3725 as 1:02:05.
      const int s = static_cast<int>(value + 0.5);
      if (s >= 3600)
        std::snprintf(text, sizeof text, "%s%d:%02d:%02d", sign.c_str(), s / 3600, s / 60 % 60,
                      s % 60);
      else if (s < 60)
        std::snprintf(text, sizeof text, "%s%d", sign.c_str(), s);
      else
        std::snprintf(text, sizeof text, "%s%d:%02d", sign.c_str(), s / 60, s % 60);
    }
  } else {
    // Floor after adding a half rounds negative values to the nearest whole number too, where a
    // plain cast would cut towards zero.
    std::snprintf(text, sizeof text, "%d", static_cast<int>(std::floor(value + 0.5)));
  }
  std::string label = text;
  if (!m_units.empty()) label += " " + m_units;
  return label;
}

void Ruler::Tick(int tickLength, int position, double value, bool major, bool withLabel) {
  TickRecord record;
  record.position = position;
  record.length = tickLength;
  int w = 0, h = 0;
  if (withLabel) {
    record.text = LabelString(value, major);
    if (m_dc && m_dc->IsOk() && !record.text.empty()) {
      const wxFont font = LabelFont(major);
      wxCoord tw = 0, th = 0;
      m_dc->GetTextExtent(wxString::FromUTF8(record.text.c_str()), &tw, &th, nullptr, nullptr,
                          &font);
      w = tw;
      h = th;
    }
  }
  // The label's extent along the ruler: its width on a horizontal one, its height on a vertical
  // one.
  const int d = m_horizontal ? w : h;
  const int t = m_tickLength;
  int a = position - d / 2;
  // The scales of the neighbouring edges have their ticks in the picture's corners: a label
  // keeps out of their band (as wide as a tick is long, with the gap the labels keep from their
  // own ticks) where the ruler is long enough, else it only stays within the ruler.
  const int corner = t + (m_horizontal ? 5 : 4);
  // The test also guarantees that the lower limit of clamp does not exceed the upper. On a
  // horizontal ruler 200 long with ticks of 16, the corner is 21, so a label 20 wide starts
  // between 21 and 159.
  if (m_length - 2 * corner >= d) {
    a = std::clamp(a, corner, m_length - corner - d);
  } else {
    if (a < 0) a = 0;
    if (a + d >= m_length) {
      a = m_length - d;
      // A label longer than the ruler starts at its beginning and runs over the far end.
      if (a < 0) a = 0;
    }
  }
  // The labels lie beyond the longest ticks (a label beside the ticks' ends is crossed by them
  // once the ticks are long, as on a printer's page).
  if (m_horizontal) {
    record.labelX = m_left + a;
    record.labelY = m_labelsNearEdge ? m_top + t + 4 : m_bottom - t - 4 - h;
  } else {
    record.labelY = m_top + a;
    record.labelX = m_labelsNearEdge ? m_left + t + 5 : m_right - t - 5 - w;
  }
  (major ? m_major : m_minor).push_back(record);
}

void Ruler::Update() {
  // Returns with m_valid still false, so the next Draw tries again.
  if (m_minimum == 0 && m_maximum == 0 && m_length == 0) return;
  m_major.clear();
  m_minor.clear();
  // The value covered by one pixel; it is negative when the range runs downwards. Multiplying by
  // the sign below makes the walk count upwards in either case.
  const double step = m_length != 0 ? (m_maximum - m_minimum) / m_length : 0.0;
  const double sign = step > 0 ? 1.0 : -1.0;
  const int L = m_tickLength;
  if (m_labelEdges) {
    Tick(L, 0, m_minimum, true, true);
    Tick(L, m_length, m_maximum, true, true);
  }
  // A range that crosses zero gets a tick at its exact place: -20 to 80 over 200 pixels puts it at
  // 40.
  if (m_minimum * m_maximum < 0)
    Tick(L, static_cast<int>((m_minimum / (m_minimum - m_maximum)) * m_length + 0.5), 0.0, true,
         true);
  // Starting half a pixel early centres each pixel on its value. For 0 to 100 over 200 pixels, u
  // is -0.25 before the loop and 0.25 at pixel 0, so zero is crossed there; 10 is crossed at pixel
  // 20, where u is 10.25.
  double u = m_minimum - step / 2;
  double lastMajor = std::floor(sign * u / m_majorSpacing);
  double lastMinor = std::floor(sign * u / m_minorSpacing);
  const long halfMajor = static_cast<long>(m_majorSpacing / 2);
  const long major = static_cast<long>(m_majorSpacing);
  for (int i = 0; i <= m_length; ++i) {
    u += step;
    const double v = sign * u;
    const double k = std::floor(v / m_minorSpacing);
    // A tick falls where the count of whole spacings rises. If one pixel spans several spacings,
    // they share a single tick.
    if (k > lastMinor) {
      lastMinor = k;
      const long K = static_cast<long>(std::floor(k * sign * m_minorSpacing + 0.5));
      // The zero test guards the remainder when the major spacing is below 2. With a major spacing
      // of 10, multiples of 5 get three quarters of the tick length and the others half.
      const bool half = halfMajor != 0 && K % halfMajor == 0;
      // A multiple of the major spacing stays without a minor label, as the major tick at that
      // place has its own.
      const bool labelled = m_showSecondaryLabels && (major == 0 || K % major != 0);
      Tick(half ? 3 * L / 4 : L / 2, i, static_cast<double>(K), false, labelled);
    }
    const double j = std::floor(v / m_majorSpacing);
    if (j > lastMajor) {
      lastMajor = j;
      Tick(L, i, j * sign * m_majorSpacing, true, true);
    }
  }
  if (m_labelEdges) {
    Tick(L, 0, m_minimum, true, true);
    Tick(L, m_length, m_maximum, true, true);
  }
  m_valid = true;
}

void Ruler::DrawRecords(const std::vector<TickRecord>& records, bool major) {
  const int W = m_right - m_left, H = m_bottom - m_top;
  m_dc->SetFont(LabelFont(major));
  for (size_t i = 0; i < records.size(); ++i) {
    const TickRecord& r = records[i];
    // The first minor record is always left out, and the first major one unless the zero is shown.
    // For a range that starts at 0 without edge labels, these are the ticks at zero.
    if (i == 0 && (!major || !m_showZero)) continue;
    bool label;
    if (major)
      label = m_showLabels && (i == 0 || !m_showFirstUnitOnly || i == 1);
    else
      label = m_showLabels && !m_showFirstUnitOnly;
    // Mirroring counts from the last pixel row: with a height of 200, position 0 becomes 199. Only
    // the vertical placements use y.
    const int y = m_mirrorY ? H - r.position - 1 : r.position;
    switch (m_placement) {
      case 0:
        m_dc->DrawLine(0, y, r.length, y);
        break;
      case 2:
        m_dc->DrawLine(W - r.length, y, W, y);
        break;
      case 1:
        m_dc->DrawLine(r.position, 0, r.position, r.length);
        break;
      case 3:
        m_dc->DrawLine(r.position, H - r.length, r.position, H);
        break;
      default:
        break;
    }
    if (!label || r.text.empty()) continue;
    const wxString text = wxString::FromUTF8(r.text.c_str());
    int ly = r.labelY;
    if ((m_placement == 0 || m_placement == 2) && m_mirrorY) {
      wxCoord tw = 0, th = 0;
      m_dc->GetTextExtent(text, &tw, &th);
      // The label's y is the top of the text, so its height is taken off as well: with a height of
      // 200, text 10 high at 50 moves to 140 and ends at 150, the mirror of its old top.
      ly = H - r.labelY - th;
    }
    m_dc->DrawText(text, r.labelX, ly);
  }
}

bool Ruler::Draw(wxDC& dc) {
  // Must come before Update, which measures the labels through this pointer.
  m_dc = &dc;
  if (!dc.IsOk()) return false;
  if (!m_valid) Update();
  const wxColour colour(m_colour[0], m_colour[1], m_colour[2]);
  dc.SetPen(wxPen(colour, m_lineWidth, wxPENSTYLE_SOLID));
  dc.SetTextForeground(colour);
  const int W = m_right - m_left, H = m_bottom - m_top;
  if (m_showBaseline) {
    switch (m_placement) {
      case 0:
        dc.DrawLine(0, 0, 0, H);
        break;
      case 1:
        dc.DrawLine(0, 0, W, 0);
        break;
      case 2:
        // The last pixel column inside the bounds, since W itself already lies outside.
        dc.DrawLine(W - 1, 0, W - 1, H);
        break;
      case 3:
        dc.DrawLine(0, H - 1, W, H - 1);
        break;
      default:
        break;
    }
  }
  DrawRecords(m_major, true);
  // The flag governs the minor ticks themselves, not just their labels.
  if (m_showSecondaryLabels) DrawRecords(m_minor, false);
  return true;
}
