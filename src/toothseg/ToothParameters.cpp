#include "toothseg/ToothParameters.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <vector>

#include "common/ProgramPaths.h"

namespace toothseg {
namespace {

// The value of each token read as a number from its start, as the C library's text
// conversions read it: a token without a leading number is 0, and so is one the file does not
// have. Infinities and not-a-numbers are taken as 0 as well, since the values become sizes and
// divisors.
class Tokens {
 public:
  explicit Tokens(const std::string& path) : opened_(false) {
    std::ifstream in(path);
    if (!in) return;
    opened_ = true;
    std::string text;
    while (in >> text) texts_.push_back(text);
  }

  bool Opened() const { return opened_; }

  double Real(size_t index) const {
    if (index >= texts_.size()) return 0;
    const std::string& text = texts_[index];
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && std::isfinite(value) ? value : 0;
  }

  long long Integer(size_t index) const {
    if (index >= texts_.size()) return 0;
    const std::string& text = texts_[index];
    long long value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() ? value : 0;
  }

 private:
  bool opened_;
  std::vector<std::string> texts_;
};

}  // namespace

ToothParameters ReadToothParameters(const std::string& path) {
  ToothParameters p;
  const Tokens tokens(path);
  if (!tokens.Opened()) return p;
  // A negative radius would make no window, a huge one a window of more pixels than can be
  // counted: those keep the default.
  const long long radius = tokens.Integer(0);
  if (radius >= 0 && radius <= 50) p.searchRadius = static_cast<int>(radius);
  p.continuityWeight = tokens.Real(1);
  p.normalWeight = tokens.Real(2);
  p.imageWeight = tokens.Real(3);
  // The spread divisors divide: a zero keeps the default.
  if (const double d = tokens.Real(4); d != 0) p.backwardSpreadDivisor = d;
  if (const double d = tokens.Real(5); d != 0) p.forwardSpreadDivisor = d;
  p.distanceWeight = tokens.Real(6);
  p.edgeWeight = tokens.Real(7);
  p.allowSplit = tokens.Integer(8) != 0;
  p.smoothingLength = tokens.Real(9);
  return p;
}

ToothInitParameters ReadInitParameters(const std::string& path) {
  ToothInitParameters p;
  const Tokens tokens(path);
  if (!tokens.Opened()) return p;
  p.halfX = tokens.Real(0);
  p.halfY = tokens.Real(1);
  p.halfZ = tokens.Real(2);
  return p;
}

std::string ToothParametersFile() {
  return ZenaraDental::ProgramDataFile("toothseg/paramsTooth.txt");
}

std::string InitParametersFile() {
  return ZenaraDental::ProgramDataFile("toothseg/paramsInit.txt");
}

}  // namespace toothseg
