// Formatting of the values put into the implant database's statements, and the reading of a
// version text as a number.
#pragma once

#include <cstdint>
#include <string>

namespace ZenaraDental {
namespace SqlValue {

// Decimal text of a row key ("-1" for none).
std::string Key(int64_t key);
// Between single quotes, inner single quotes doubled.
std::string Quoted(const std::string& text);
// A LIKE pattern matching texts that contain `text` literally: '%', '_' and the escape
// character itself are escaped; use with Like().
std::string ContainsPattern(const std::string& text);
// " LIKE '<pattern>' ESCAPE '\'" for the column.
std::string Like(const std::string& column, const std::string& text);
std::string Integer(int32_t value);
// Six significant digits, '.' as decimal point whatever the locale.
std::string Number(double value);
// "'true'" or "'false'".
std::string Boolean(bool value);
// The decimal integer at the start of the text (leading blanks skipped); 0 when none.
int64_t ToInteger(const std::string& text);

}  // namespace SqlValue
}  // namespace ZenaraDental
