/*
 * Builds the source text of a fragment program by filling placeholders in constant templates.
 * GenerateProgram joins the head with its light declarations, the texture lookups, a shading block
 * per light and the tail that combines the colours. The order matters: the lookups set normal and
 * sampleColor for the shading, and the shading sets the lightResult registers that the tail reads.
 * Parameter slots are computed from the light number, so the code that fills the local parameters
 * must use the same numbering.
 */
#include "vtkext/ARBProgramGenerator.h"

namespace VtkExtensionsAPI {
namespace {

// The "!!ARBfp1.0" header has to be the very first characters of a program, so nothing may be put
// before this piece. Local parameters 0 to 2 are shared by the lights.
const char* const kHead =
    "!!ARBfp1.0\n"
    "TEMP index, normal, finalColor;\n"
    "TEMP scalmag, normval, temp3;\n"
    "TEMP sampleColor;\n"
    "TEMP ndotl, ndoth, ndotv;\n"
    "TEMP lightInfo;\n"
    "\n"
    "# We are going to use the first\n"
    "# texture coordinate\n"
    "ATTRIB tex0 = fragment.texcoord[0];\n"
    "\n"
    "# This is the lighting information\n"
    "PARAM viewVector     = program.local[0];\n"
    "PARAM constants      = program.local[1];\n"
    "PARAM globalAmbient  = program.local[2];\n"
    "\n"
    "@@Lights@@\n";

// Each light has its own lightResult register, because the tail reads the results after the
// shading blocks of all lights have run.
const char* const kLightDeclaration =
    "# - Light @@N@@\n"
    "TEMP lightResult@@N@@;\n"
    "PARAM lightDirection@@N@@ = program.local[@@L@@];\n"
    "PARAM halfwayVector@@N@@  = program.local[@@H@@];\n"
    "PARAM coefficient@@N@@    = program.local[@@C@@];\n"
    "PARAM lightDiffColor@@N@@ = program.local[@@D@@];\n"
    "PARAM lightSpecColor@@N@@ = program.local[@@S@@];\n";

const char* const kTexture =
    "##### Texture Operations\n"
    "#\n"
    "\n"
    "# This is our output color\n"
    "OUTPUT out = result.color;\n"
    "\n"
    "# Look up the scalar value / gradient\n"
    "# magnitude in the first volume\n"
    "TEX scalmag, tex0, texture[0], 3D;\n"
    "\n"
    "# Look up the gradient direction\n"
    "# in the third volume\n"
    "TEX normval, tex0, texture[2], 3D;\n"
    "\n"
    "# stored 0 to 1, change to -1 to 1\n"
    "# by multiplying by 2.0 then adding -1.0.\n"
    "MAD normal, normval, constants.x, constants.y;\n"
    "\n"
    "# Swizzle this to use (a,r) as texture\n"
    "# coordinates\n"
    "SWZ index, scalmag, a, r, 1, 1;\n"
    "\n"
    "# Use this coordinate to look up a\n"
    "# final color in the third texture\n"
    "# (this is a 2D texture)\n"
    "TEX sampleColor, index, texture[1], 2D;\n"
    "\n"
    "#\n"
    "##### End of Texture Operations\n";

// With constants.y = -1, CMP keeps a dot product where ndotv is negative and takes its negation
// otherwise, so surfaces facing either way are lit: ndotv 0.5 and ndotl -0.8 give 0.8. LIT then
// puts the clamped diffuse factor in y and the specular power in z, which is 0 when the diffuse
// input is not positive.
const char* const kShading =
    "### Light @@N@@ Shading\n"
    "  DP3 ndotl, normal, lightDirection@@N@@;\n"
    "  DP3 ndoth, normal, halfwayVector@@N@@;\n"
    "  DP3 ndotv, normal, viewVector;\n"
    "\n"
    "# Flip\n"
    "  MUL temp3, ndotl, constants.y;\n"
    "  CMP ndotl, ndotv, ndotl, temp3;\n"
    "  MUL temp3, ndoth, constants.y;\n"
    "  CMP ndoth, ndotv, ndoth, temp3;\n"
    "\n"
    "# LIT\n"
    "  MOV lightInfo.x, ndotl.x;\n"
    "  MOV lightInfo.y, ndoth.x;\n"
    "  MOV lightInfo.w, coefficient1.w;\n"
    "  LIT lightResult@@N@@, lightInfo;\n";

// This block sets finalColor, while the diffuse and specular blocks add to it, so it has to come
// before them.
const char* const kAmbient =
    "### Light @@N@@ Ambient\n"
    "MUL finalColor, coefficient@@N@@.x, sampleColor;\n";

const char* const kDiffuse =
    "### Light @@N@@ Diffuse\n"
    "  MUL temp3, lightDiffColor@@N@@, sampleColor;\n"
    "  MUL temp3, temp3, lightResult@@N@@.y;\n"
    "  ADD finalColor, finalColor, temp3;\n";

const char* const kSpecular =
    "### Light @@N@@ Specular\n"
    "  MUL temp3, lightSpecColor@@N@@, lightResult@@N@@.z;\n"
    "  ADD finalColor, finalColor, temp3;\n";

// Alpha is written last: the MOV before it copies all four components, and the opacity has to come
// from the colour lookup, untouched by the lighting.
const char* const kTail =
    "@@Ambients@@\n"
    "@@Diffuses@@\n"
    "@@Speculars@@\n"
    "#\n"
    "  ADD finalColor, finalColor, globalAmbient;\n"
    "  MOV out, finalColor;\n"
    "  MOV out.w, sampleColor.w;\n"
    "#\n"
    "##### End\n"
    "END";

// Uses texture units 0 and 1 like the shaded program, but no normals and no local parameters.
// There are no placeholders in it, so it needs no generation step.
const char* const kNoShade =
    "!!ARBfp1.0\n"
    "TEMP temp1;\n"
    "TEMP temp2;\n"
    "TEMP temp3;\n"
    "ATTRIB tex0 = fragment.texcoord[0];\n"
    "OUTPUT out = result.color;\n"
    "TEX temp1, tex0, texture[0], 3D;\n"
    "SWZ temp2, temp1, a, r, 1, 1;\n"
    "TEX temp3, temp2, texture[1], 2D;\n"
    "MOV out, temp3;\n"
    "END";

}  // namespace

std::string ARBProgramGenerator::ReplaceAll(std::string text, const std::string& needle,
                                            const std::string& replacement) {
  // An empty needle would be found at the same position forever, because `from` would not advance.
  if (needle.empty()) return text;
  std::string result;
  size_t from = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, from)) {
    result.append(text, from, at - from);
    result += replacement;
    from = at + needle.size();
  }
  // Adds what follows the last match, or the whole text when there was none.
  result.append(text, from, std::string::npos);
  return result;
}

std::string ARBProgramGenerator::NumberText(int number) { return std::to_string(number); }

std::string ARBProgramGenerator::ReplaceByNumber(std::string text, const std::string& needle,
                                                 int number) {
  return ReplaceAll(std::move(text), needle, NumberText(number));
}

std::string ARBProgramGenerator::RepeatPerLight(const std::string& pattern, int first,
                                                int count) {
  std::string result;
  for (int i = 0; i < count; ++i) result += ReplaceByNumber(pattern, "@@N@@", first + i);
  return result;
}

std::string ARBProgramGenerator::GenerateLightCode(int lightCount) {
  std::string code;
  for (int n = 1; n <= lightCount; ++n) {
    std::string light = ReplaceByNumber(kLightDeclaration, "@@N@@", n);
    // Five slots per light, starting behind the shared ones: light 1 takes 3 to 7 and light 2
    // takes 8 to 12, without gap or overlap.
    light = ReplaceByNumber(light, "@@L@@", 5 * n - 2);
    light = ReplaceByNumber(light, "@@H@@", 5 * n - 1);
    light = ReplaceByNumber(light, "@@C@@", 5 * n);
    light = ReplaceByNumber(light, "@@D@@", 5 * n + 1);
    light = ReplaceByNumber(light, "@@S@@", 5 * n + 2);
    code += light;
  }
  return code;
}

std::string ARBProgramGenerator::GenerateProgram(int lightCount) {
  std::string program = ReplaceAll(kHead, "@@Lights@@", GenerateLightCode(lightCount));
  program += kTexture;
  program += RepeatPerLight(kShading, 1, lightCount);
  // The parts are grouped by kind, so with two lights the diffuse blocks of both come before the
  // first specular block.
  std::string tail = ReplaceAll(kTail, "@@Ambients@@", RepeatPerLight(kAmbient, 1, lightCount));
  tail = ReplaceAll(tail, "@@Diffuses@@", RepeatPerLight(kDiffuse, 1, lightCount));
  tail = ReplaceAll(tail, "@@Speculars@@", RepeatPerLight(kSpecular, 1, lightCount));
  return program + tail;
}

// Points to a constant literal that lasts as long as the process, so the caller must not free it.
const char* NoShadeProgramText() { return kNoShade; }

}  // namespace VtkExtensionsAPI
