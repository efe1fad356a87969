// Byte-string helpers of the data model: trimming, cutting, splitting, case mapping and
// number <-> text conversions that never depend on the user's locale.
#pragma once

#include <cstdint>
#include <ios>
#include <locale>
#include <string>
#include <vector>

namespace ZenaraDental {
namespace DataModule {

// Blank, tab, carriage return and line feed: the usual set for trimming.
extern const char* const kWhiteSpaces;

std::string Left(const std::string& text, std::size_t count);
std::string Right(const std::string& text, std::size_t count);
// The caller keeps position within the text.
std::string Mid(const std::string& text, std::size_t position, std::size_t count);

std::string TrimLeft(const std::string& text, const std::string& set);
std::string TrimLeft(const std::string& text, char c);
std::string TrimRight(const std::string& text, const std::string& set);
// A null set stands for kWhiteSpaces.
std::string TrimRight(const std::string& text, const char* set);
std::string TrimRight(const std::string& text, char c);
std::string Trim(const std::string& text, const std::string& set);
std::string TrimChar(const std::string& text, char c);

std::string RemovePrefix(const std::string& text, const std::string& prefix);
std::string AppendChars(const std::string& text, char c, std::size_t count);
std::string ReplaceChar(const std::string& text, char from, char to);
std::string RemoveChar(const std::string& text, char c);
std::string ToUpper(const std::string& text);
std::string ToLower(const std::string& text);

bool StartsWith(const std::string& text, const std::string& prefix);
bool EndsWith(const std::string& text, const std::string& suffix);
bool StringEquals(const std::string& a, const std::string& b);

// Both fill `pieces` (cleared first) and return their number. The separator is never empty.
std::size_t SplitString(const std::string& text, const std::string& separator,
                        std::vector<std::string>& pieces);
// Cuts in front of every separator, so every piece but the first starts with it.
std::size_t SplitBefore(const std::string& text, const std::string& separator,
                        std::vector<std::string>& pieces);
std::size_t SplitBefore(const std::string& text, const char* separator,
                        std::vector<std::string>& pieces);

std::string IntToString(int32_t value, bool hex = false, bool prefix = false);
std::string UIntToString(uint32_t value, bool hex = false, bool prefix = false);
std::string ToDecimalString(int32_t value);
// Zero-padded to `width`; with hex and flag a "0x" precedes the digits (not counted in the
// width); in decimal, flag adds "+" to non-negative values and the sign counts in the width.
std::string IntToPaddedString(int32_t value, int width, bool hex = false, bool flag = false);
// Upper case, precision 8 and "." as decimal point are always applied on top of `flags`.
std::string DoubleToString(double value, std::ios_base::fmtflags flags = std::ios_base::fmtflags());
// One line of a hex dump: the offset index*16, then up to 16 bytes of `bytes`.
std::string HexDumpLine(int32_t index, const unsigned char* bytes, uint32_t size,
                        const std::string& prefix);

// Accepts "." or "," as decimal point; `out` is 0 for anything that is not a whole number.
// Always true.
bool StringToDouble(const std::string& text, double& out);
// Reads a leading decimal integer (blanks skipped, reading stops at the first byte that
// cannot continue it); 0 when the text does not begin with a number. Always true.
bool StringToInt(const std::string& text, int32_t& out);
bool StringToUnsigned(const std::string& text, uint32_t& out);

// Imbues the stream with the classic locale whose decimal point is `point`.
void ImbueDecimalPoint(std::ios_base& stream, char point);

namespace ParserInternal {

// Reads a double that must run to the end of the text (leading blanks skipped), first with
// "." then with "," as decimal point; `defaultValue` when neither reading succeeds.
double StringToDouble(const std::string& text, double defaultValue);

}  // namespace ParserInternal

}  // namespace DataModule
}  // namespace ZenaraDental
