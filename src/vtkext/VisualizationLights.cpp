/*
 * Loads the texture renderer's ambient colour and texel budget from a small XML file into two
 * file-local variables that the getters hand out. Reading works on local copies and stores both at
 * the end, so an unreadable value costs only its own setting. Numbers are parsed in the C locale,
 * whatever the user's language, and decimals may use a point or a comma.
 */
#include "vtkext/VisualizationLights.h"

#include <tinyxml.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sstream>

#include "common/ProgramPaths.h"
#include "common/XmlText.h"

namespace VtkExtensionsAPI {
namespace {

double g_ambient[4] = {20.0 / 255.0, 18.0 / 255.0, 15.0 / 255.0, 1.0};
int g_texelBudget = 16777216;
constexpr int kDefaultBudget = 16777216;
// The largest lights file read: it holds a few lines of settings.
constexpr uint64_t kMaxLightsFileBytes = 64 * 1024;

// Whole-text reading with one decimal separator: the C locale's "." after replacing `separator`.
bool ParseWhole(std::string text, char separator, double& out) {
  // Blank text fails here. `out` is written only on success, so the caller's value survives a
  // failure.
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return false;
  text = text.substr(first);
  if (separator == ',') {
    // Refusing a point in comma mode makes mixed text such as "1,234.5" fail with both separators.
    if (text.find('.') != std::string::npos) return false;
    std::replace(text.begin(), text.end(), ',', '.');
  }
  std::istringstream in(text);
  in.imbue(std::locale::classic());
  double value = 0.0;
  in >> value;
  if (in.fail()) return false;
  // peek shows whether the number was the last thing in the text: "0.5x", or even a trailing
  // blank, fails.
  in.peek();
  if (!in.eof()) return false;
  out = value;
  return true;
}

// Takes the first direct text child, passing over comments and nested elements. Null gives an
// empty string, so FirstChild results can be handed in unchecked.
std::string FirstText(const TiXmlNode* element) {
  if (!element) return std::string();
  for (const TiXmlNode* child = element->FirstChild(); child; child = child->NextSibling()) {
    if (child->ToText()) return child->Value() ? child->Value() : "";
  }
  return std::string();
}

}  // namespace

int StringToInt(int defaultValue, const std::string& text) {
  std::istringstream in(text);
  in.imbue(std::locale::classic());
  long long value = 0;
  in >> value;
  if (in.fail() || value < INT_MIN || value > INT_MAX) return defaultValue;
  return static_cast<int>(value);
}

double StringToDouble(const std::string& text, double defaultValue) {
  double result = defaultValue;
  double value;
  // "0,5" stops at the comma in the first reading and gives 0.5 in the second; a whole number
  // passes both with the same value.
  if (ParseWhole(text, '.', value)) result = value;
  if (ParseWhole(text, ',', value)) result = value;
  return result;
}

void ReadVisualizationLights(const std::string& path) {
  double work[4];
  std::copy(g_ambient, g_ambient + 4, work);
  int budget = kDefaultBudget;

  TiXmlDocument document;
  if (!path.empty() &&
      ZenaraDental::LoadXmlFile(document, path, kMaxLightsFileBytes, TIXML_ENCODING_UTF8)) {
    const TiXmlElement* root = document.RootElement();
    const TiXmlNode* texture = root ? root->FirstChild("Texture3D") : nullptr;
    if (texture) {
      // "LightCount" is read for completeness; the light count comes from the 3D view.
      (void)StringToInt(3, FirstText(texture->FirstChild("LightCount")));
      if (const TiXmlNode* ambientNode = texture->FirstChild("GlobalAmbiant")) {
        if (const TiXmlElement* ambient = ambientNode->ToElement()) {
          int i = 0;
          // Attributes count by position, not by name; one that cannot be parsed keeps its
          // component's current value.
          for (const TiXmlAttribute* a = ambient->FirstAttribute(); a && i < 4; a = a->Next(), ++i) {
            work[i] = static_cast<double>(
                static_cast<float>(StringToDouble(a->Value() ? a->Value() : "", work[i])));
          }
        }
      }
      if (const TiXmlNode* sizeNode = texture->FirstChild("MaxTextureSize")) {
        // Texels and mebi-texels both work: 16777216 is shifted to 16384 and then 16, while 16
        // stays as it is, and both end as 16777216. Zero and negative values are raised to
        // 1048576; 512 is cut to 268435456.
        long long value = StringToInt(kDefaultBudget, FirstText(sizeNode));
        while (value > 1024) value >>= 10;
        value *= 1048576;  // mebi-texels
        budget = static_cast<int>(std::clamp<long long>(value, 1048576, 268435456));
      }
    }
  }
  std::copy(work, work + 4, g_ambient);
  g_texelBudget = budget;
}

void ReadProgramVisualizationLights() {
  ReadVisualizationLights(ZenaraDental::ProgramDataFile(kVisualizationLightsFile));
}

void GetGlobalAmbient(double rgba[4]) { std::copy(g_ambient, g_ambient + 4, rgba); }
int GetTexelBudget() { return g_texelBudget; }

}  // namespace VtkExtensionsAPI
