/*
 * Turns values into the text of SQL statements, with quotes and LIKE wildcards escaped so that
 * they match literally, and reads a leading integer back from a text.
 */
#include "implants/database/SqlValues.h"

#include <cstdio>
#include <cstdlib>
#include <cctype>

namespace ZenaraDental {
namespace SqlValue {

std::string Key(int64_t key) { return std::to_string(key); }

// O'Neil becomes 'O''Neil'.
std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') quoted += '\'';
    quoted += c;
  }
  return quoted + "'";
}

// The text 5%_a gives the pattern %5\%\_a%.
std::string ContainsPattern(const std::string& text) {
  std::string pattern = "%";
  for (char c : text) {
    if (c == '%' || c == '_' || c == '\\') pattern += '\\';
    pattern += c;
  }
  return pattern + "%";
}

// Starts with AND, so it must follow an earlier condition. The pattern is escaped first, then
// quoted.
std::string Like(const std::string& column, const std::string& text) {
  return " AND " + column + " LIKE " + Quoted(ContainsPattern(text)) + " ESCAPE '\\'";
}

std::string Integer(int32_t value) { return std::to_string(value); }

// 3.25 gives "3.25", while 1234567 gives "1.23457e+06".
std::string Number(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%g", value);
  std::string text = buffer;
  for (char& c : text)
    if (c == ',') c = '.';
  return text;
}

std::string Boolean(bool value) { return value ? "'true'" : "'false'"; }

// " -7b" gives -7 and "2.10" gives 2; a value past the 64-bit range is clamped by strtoll.
int64_t ToInteger(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  std::size_t start = i;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return 0;
  return std::strtoll(text.c_str() + start, nullptr, 10);
}

}  // namespace SqlValue
}  // namespace ZenaraDental
