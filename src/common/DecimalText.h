// Reading a number stored in the program's own files: a finite decimal, as the program writes
// it, and nothing else.
#pragma once

#include <string>
#include <string_view>

namespace ZenaraDental {

// Reads the whole of `text` as a finite decimal in the form the program's writers give: an
// optional sign, digits with at most one decimal point ("." or ","), an optional exponent ("e" or
// "E", an optional sign, digits). True with `value` set to the correctly rounded value; false,
// `value` untouched and the reason in `why` when given, for anything else: no number ("", "abc"),
// a number followed by more ("1.5abc", "1 "), "nan", "inf", "infinity", hexadecimal ("0x1p3"),
// and a number out of a double's range ("1e400"). A number the toolkits read as NaN or infinity
// left the views grey and the 3D view empty; a half-read one ("1" of "1 ") moved a point.
bool ReadFiniteDecimal(std::string_view text, double& value, std::string* why = nullptr);

}  // namespace ZenaraDental
