// Numbers read and written whatever the user's locale: the classic locale with a chosen decimal
// point and no digit grouping.
#pragma once

#include <locale>

namespace ZenaraDental {

// The locales for "." and "," are made once and shared by every thread (a file of thousands of
// objects reads tens of thousands of numbers, and a locale is costly to build); any other decimal
// point gets one of its own.
std::locale ClassicLocaleWithDecimalPoint(char point);

}  // namespace ZenaraDental
