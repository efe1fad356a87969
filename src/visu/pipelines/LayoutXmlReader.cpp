#include "visu/pipelines/LayoutXmlReader.h"

#include <charconv>
#include <cstring>
#include <string>
#include <string_view>

#include "common/DecimalText.h"

double ReadLayoutDouble(const char* text, const char* field, std::string* why) {
  if (why) why->clear();
  if (!text) return 0.0;
  // Blanks around the number are read past, as they always were; the number itself must be a
  // finite decimal (a view placed at NaN or infinity is drawn nowhere).
  std::string_view s(text);
  const std::size_t start = s.find_first_not_of(" \t\r\n");
  if (start != std::string_view::npos) {
    s.remove_prefix(start);
    s = s.substr(0, s.find_last_not_of(" \t\r\n") + 1);
    double value = 0.0;
    if (ZenaraDental::ReadFiniteDecimal(s, value)) return value;
  }
  if (why) {
    constexpr std::size_t kShown = 40;
    const std::string_view whole(text);
    *why = std::string("the view's ") + field + " \"" + std::string(whole.substr(0, kShown)) +
           "\" is not a finite number";
  }
  return 0.0;
}

std::string WriteLayoutDouble(double value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}
