/*
 * Lays one custom number-punctuation facet over the classic locale, so that everything else in the
 * locale stays classic.
 */
#include "common/DecimalPoint.h"

#include <string>

namespace ZenaraDental {

namespace {

class DecimalPunct : public std::numpunct<char> {
 public:
  explicit DecimalPunct(char point) : m_point(point) {}

 protected:
  char do_decimal_point() const override { return m_point; }
  std::string do_grouping() const override { return std::string(); }

 private:
  char m_point;
};

}  // namespace

std::locale ClassicLocaleWithDecimalPoint(char point) {
  // The locale owns the facet made with new and deletes it when the last locale using it goes.
  static const std::locale dot(std::locale::classic(), new DecimalPunct('.'));
  static const std::locale comma(std::locale::classic(), new DecimalPunct(','));
  if (point == '.') return dot;
  if (point == ',') return comma;
  return std::locale(std::locale::classic(), new DecimalPunct(point));
}

}  // namespace ZenaraDental
