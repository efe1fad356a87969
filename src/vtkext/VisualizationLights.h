// The light set file "VisualizationLights.xml" of the texture renderer: the global ambient
// colour added to every shaded sample and the texel budget that limits the volume texture.
#pragma once

#include <string>

namespace VtkExtensionsAPI {

constexpr const char* kVisualizationLightsFile = "VisualizationLights.xml";

// Reads the file at `path` and sets the two process-wide values. A missing or malformed file
// keeps the ambient colour and resets the budget to 16,777,216 texels; missing elements keep
// their defaults; attributes beyond the four colour components are ignored.
void ReadVisualizationLights(const std::string& path);
// The program's own file (beside the program's data, never the current folder); read whenever
// a texture strategy's volume mapper is made.
void ReadProgramVisualizationLights();

void GetGlobalAmbient(double rgba[4]);
int GetTexelBudget();

// Parsing helpers of the file: a leading decimal integer (default when none or out of range),
// and a number with "." or "," as decimal separator that must use the whole text.
int StringToInt(int defaultValue, const std::string& text);
double StringToDouble(const std::string& text, double defaultValue);

}  // namespace VtkExtensionsAPI
