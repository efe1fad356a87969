// Text of the ARB fragment programs ("!!ARBfp1.0") that shade a one-component volume texture
// lit by N lights, with the program-local parameter scheme the texture renderer fills.
#pragma once

#include <string>

namespace VtkExtensionsAPI {

class ARBProgramGenerator {
 public:
  virtual ~ARBProgramGenerator() = default;

  // Light declarations of lights 1..lightCount (empty for lightCount <= 0).
  static std::string GenerateLightCode(int lightCount);
  static std::string GenerateProgram(int lightCount);
  // Each occurrence replaced once, left to right; replacements are not scanned again.
  static std::string ReplaceAll(std::string text, const std::string& needle,
                                const std::string& replacement);
  static std::string NumberText(int number);
  static std::string ReplaceByNumber(std::string text, const std::string& needle, int number);
  // The template with "@@N@@" replaced by first + i for i = 0..count-1, concatenated.
  static std::string RepeatPerLight(const std::string& pattern, int first, int count);
};

// The no-shading program of the texture renderer (one component).
const char* NoShadeProgramText();

}  // namespace VtkExtensionsAPI
