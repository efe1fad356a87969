// Manufacturer data that places the class boundaries of the realistic model (nine threshold
// factors, the LUT type and whether the anisotropic pre-filter runs), read from the "Constructor"
// document of the model description text, and the three histogram landmarks they multiply.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace R3D {

struct HistogramLandmarks {
  double peak = 900.0;   // L0
  double knee = 1200.0;  // L1
  double top = 3000.0;   // L2
};

class ManufacturerThresholds {
 public:
  // Names of the nine factor attributes of "Thresholds", in order.
  static const char* const kFactorNames[9];
  static const double kDefaultFactors[9];

  ManufacturerThresholds() { SetDefaults(); }
  void SetDefaults();
  // Reads the first top-level "Constructor" of the text (several XML documents in a row);
  // defaults when there is none.
  void ReadFromDescription(const std::string& descriptionText);

  std::string name;
  std::vector<double> factors;
  const HistogramLandmarks* landmarks = nullptr;  // not owned
  bool enableFilter = false;
  int32_t lutType = 0;
};

// True when the manufacturer name contains "Zedidu" (the maker's own devices, already 12 bits).
bool IsZediduManufacturer(const ManufacturerThresholds& thresholds);

}  // namespace R3D
