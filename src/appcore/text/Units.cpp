#include "appcore/text/Units.h"

#include <cmath>

namespace ZenaraDental {
namespace {

// Whole units by truncation, forgiving the last bits of a product that should be exact
// (25.4 mm in mils is 1000, not 999.9999999999999).
long long TruncateUnits(double value) {
  return static_cast<long long>(std::trunc(value + 1e-9 * std::fmax(1.0, std::fabs(value))));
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

}  // namespace ZenaraDental
