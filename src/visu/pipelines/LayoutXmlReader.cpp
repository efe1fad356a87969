#include "visu/pipelines/LayoutXmlReader.h"

#include <charconv>
#include <cstring>

double ReadLayoutDouble(const char* text) {
  if (!text) return 0.0;
  std::string s(text);
  const size_t start = s.find_first_not_of(" \t\r\n");
  if (start == std::string::npos) return 0.0;
  s.erase(0, start);
  if (!s.empty() && s[0] == '+') s.erase(0, 1);
  double value = 0;
  auto parse = [&](const std::string& t) {
    // The number must take the whole text (trailing blanks aside).
    const auto result = std::from_chars(t.data(), t.data() + t.size(), value);
    if (result.ec != std::errc() || result.ptr == t.data()) return false;
    for (const char* p = result.ptr; p < t.data() + t.size(); ++p)
      if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') return false;
    return true;
  };
  if (parse(s)) return value;
  std::string comma = s;
  for (char& c : comma)
    if (c == ',') c = '.';
  if (parse(comma)) return value;
  return 0.0;
}

std::string WriteLayoutDouble(double value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}
