#include "toothseg/ToothParameters.h"

#include <charconv>
#include <fstream>
#include <vector>

#include "common/ProgramPaths.h"

namespace toothseg {
namespace {

// The tokens of a file, each parsed in the C locale; unparsable tokens are empty slots.
struct Token {
  bool isNumber = false;
  double value = 0;
  long long integer = 0;
  bool isInteger = false;
};

std::vector<Token> ReadTokens(const std::string& path) {
  std::vector<Token> tokens;
  std::ifstream in(path);
  if (!in) return tokens;
  std::string text;
  while (in >> text) {
    Token t;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    auto [end, ec] = std::from_chars(first, last, t.value);
    t.isNumber = ec == std::errc() && end == last;
    auto [iend, iec] = std::from_chars(first, last, t.integer);
    t.isInteger = iec == std::errc() && iend == last;
    tokens.push_back(t);
  }
  return tokens;
}

void Take(const std::vector<Token>& tokens, size_t index, double& field, bool positive) {
  if (index >= tokens.size() || !tokens[index].isNumber) return;
  if (positive && !(tokens[index].value > 0)) return;
  field = tokens[index].value;
}

}  // namespace

ToothParameters ReadToothParameters(const std::string& path) {
  ToothParameters p;
  const std::vector<Token> tokens = ReadTokens(path);
  if (!tokens.empty() && tokens[0].isInteger && tokens[0].integer >= 0 && tokens[0].integer <= 50)
    p.searchRadius = static_cast<int>(tokens[0].integer);
  Take(tokens, 1, p.continuityWeight, false);
  Take(tokens, 2, p.normalWeight, false);
  Take(tokens, 3, p.imageWeight, false);
  // The spread divisors divide: zero or negative values keep the defaults.
  Take(tokens, 4, p.backwardSpreadDivisor, true);
  Take(tokens, 5, p.forwardSpreadDivisor, true);
  Take(tokens, 6, p.distanceWeight, false);
  Take(tokens, 7, p.edgeWeight, false);
  if (tokens.size() > 8 && tokens[8].isInteger) p.allowSplit = tokens[8].integer != 0;
  Take(tokens, 9, p.smoothingLength, false);
  return p;
}

ToothInitParameters ReadInitParameters(const std::string& path) {
  ToothInitParameters p;
  const std::vector<Token> tokens = ReadTokens(path);
  // Half sizes become voxel counts: only positive sizes are taken.
  Take(tokens, 0, p.halfX, true);
  Take(tokens, 1, p.halfY, true);
  Take(tokens, 2, p.halfZ, true);
  return p;
}

std::string ToothParametersFile() {
  return ZenaraDental::ProgramDataFile("toothseg/paramsTooth.txt");
}

std::string InitParametersFile() {
  return ZenaraDental::ProgramDataFile("toothseg/paramsInit.txt");
}

}  // namespace toothseg
