#include "appcore/text/Units.h"

#include <algorithm>
#include <cmath>

namespace ZenaraDental {
namespace {

// Whole units by truncation, forgiving the last bits of a product that should be exact
// (25.4 mm in mils is 1000, not 999.9999999999999) and of a length that came through single
// precision, as a volume's voxel size does (0.7 mm is 699.99998 µm there, and read "699 µm"): a
// millionth of the value, far below the ten-thousandth that truncation is meant to drop (0.9999 mm
// reads 999 µm).
long long TruncateUnits(double value) {
  return static_cast<long long>(std::trunc(value + 1e-6 * std::fmax(1.0, std::fabs(value))));
}

// `value` (at least 0) with three significant digits, whole from 100 on, without trailing zeros.
wxString ThreeDigits(double value) {
  int decimals = 0;
  if (value > 0.0 && std::isfinite(value)) {
    decimals = std::max(0, 2 - static_cast<int>(std::floor(std::log10(value))));
    // Rounding up into the next power of ten (9.996 to 10.0) leaves a digit fewer after the
    // point.
    const double rounded = std::round(value * std::pow(10.0, decimals)) / std::pow(10.0, decimals);
    decimals = std::max(0, 2 - static_cast<int>(std::floor(std::log10(rounded))));
  }
  wxString text = wxString::Format(wxS("%.*f"), decimals, value);
  if (decimals > 0) {
    while (text.EndsWith(wxS("0"))) text.RemoveLast();
    if (text.EndsWith(wxS(".")) || text.EndsWith(wxS(","))) text.RemoveLast();
  }
  return text;
}

}  // namespace

// The inch is 25.4 mm exactly: a rounded factor such as 0.0394 would make 254 mm read
// 10 007 mil and every printed inch length 0.08 % long.
double GetInchPerMillimetre() { return 1.0 / 25.4; }

double MillimetresToUnit(int unit, double millimetres) {
  // Dividing by the inch in millimetres (the factor's reciprocal is 25.4 again) keeps 25.4 mm at
  // exactly one inch, where multiplying would give 0.9999999999999999 and show "1000 mil".
  const double millimetresPerInch = 1.0 / GetInchPerMillimetre();
  switch (unit) {
    case 1: return millimetres * 1000.0 / millimetresPerInch;
    case 2: return millimetres / millimetresPerInch;
    default: return millimetres;
  }
}

wxString FormatLength(const int& unit, const double& value) {
  if (!(value >= 0.0)) return wxString();
  switch (unit) {
    case 0:
      if (value < 1.0)
        return wxString::Format(wxS("%lld \u00B5m"), TruncateUnits(value * 1000.0));
      return wxString::Format(wxS("%.1f %s"), value, wxS("mm"));
    case 1:
      return wxString::Format(wxS("%lld %s"), TruncateUnits(value), wxS("mil"));
    case 2:
      if (value < 1.0)
        return wxString::Format(wxS("%lld %s"),
                                static_cast<long long>(std::trunc(value * 1000.0 + 0.5)),
                                wxS("mil"));
      return wxString::Format(wxS("%.3g %s"), value, wxS("in"));
    default:
      return wxString::Format(wxS("%lld %s"), TruncateUnits(value), wxS("UnDef"));
  }
}

wxString FormatNoteLength(int unit, double value) {
  if (!(value >= 0.0)) return wxString();
  // Below a millimetre or an inch, in the thousandths the display form takes too, unless they
  // round to a whole one (999.7 µm reads 1 mm).
  const bool thousandths = value * 1000.0 < 999.5;
  switch (unit) {
    case 0:
      return thousandths ? ThreeDigits(value * 1000.0) + wxS(" \u00B5m")
                         : ThreeDigits(value) + wxS(" mm");
    case 1:
      return ThreeDigits(value) + wxS(" mil");
    case 2:
      return thousandths ? ThreeDigits(value * 1000.0) + wxS(" mil")
                         : ThreeDigits(value) + wxS(" in");
    default:
      return ThreeDigits(value) + wxS(" UnDef");
  }
}

}  // namespace ZenaraDental
