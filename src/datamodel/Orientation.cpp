/*
 * Holds one image direction as up to three letters and turns it into and out of its compact text,
 * such as "FL". The enumeration table gives each letter its code and description, and the set
 * keeps the letters in a map by rank. Clear, AssignLetters and SetCode leave an item at each of
 * the three ranks, while the reading methods go through Get, which inserts nothing.
 */
#include "datamodel/Orientation.h"

#include "datamodel/EnumTableDefinition.h"

namespace ZenaraDental {
namespace DataModule {

// clang-format off
ZD_DEFINE_ENUM_TABLE(PatientOrientation, EnumTable::Options().OutsideCode(""),
    {0, nullptr, nullptr, "Unknown", 0},
    {1, nullptr, "A", "Anterior", 0},
    {2, nullptr, "P", "Posterior", 0},
    {3, nullptr, "R", "Right", 0},
    {4, nullptr, "L", "Left", 0},
    {5, nullptr, "H", "Head", 0},
    {6, nullptr, "F", "Foot", 0})
// clang-format on

namespace {

constexpr int32_t kRankCount = 3;

PatientOrientationRank::Enum Rank(int32_t rank) {
  return static_cast<PatientOrientationRank::Enum>(rank);
}

}  // namespace

PatientOrientationSetDataType::PatientOrientationSetDataType(
    const PatientOrientationSetDataType& other) {
  AssignLetters(other);
}

PatientOrientationSetDataType& PatientOrientationSetDataType::operator=(
    const PatientOrientationSetDataType& other) {
  // Without this test a self-assignment would clear the letters before copying them.
  if (this != &other) AssignLetters(other);
  return *this;
}

void PatientOrientationSetDataType::AssignLetters(const PatientOrientationSetDataType& other) {
  Clear();
  // A rank the other set lacks reads as an unset letter.
  for (int32_t rank = 0; rank < kRankCount; ++rank)
    letters[Rank(rank)] = other.letters.Get(Rank(rank));
}

void PatientOrientationSetDataType::Clear() {
  for (int32_t rank = 0; rank < kRankCount; ++rank) letters[Rank(rank)].Reset();
}

bool PatientOrientationSetDataType::IsEmpty() const {
  for (int32_t rank = 0; rank < kRankCount; ++rank)
    if (!letters.Get(Rank(rank)).IsUnset()) return false;
  return true;
}

std::string PatientOrientationSetDataType::ToString() const {
  std::string text;
  for (int32_t rank = 0; rank < kRankCount; ++rank) {
    const Letter& letter = letters.Get(Rank(rank));
    // An unset rank is skipped without a gap, so a set first and third letter come out as two
    // adjacent characters.
    if (!letter.IsUnset()) text += letter.ToString();
  }
  return text;
}

std::string PatientOrientationSetDataType::Describe() const {
  std::string descriptions;
  for (int32_t rank = 0; rank < kRankCount; ++rank) {
    const Letter& letter = letters.Get(Rank(rank));
    if (letter.IsUnset()) continue;
    if (!descriptions.empty()) descriptions += ", ";
    descriptions += letter.Describe();
  }
  return "'" + ToString() + "' (" + descriptions + ")";
}

void PatientOrientationSetDataType::SetCode(const std::string& text) {
  Clear();
  // "FL" sets rank 0 to F and rank 1 to L and leaves rank 2 unset from Clear; in "FLHA" the A is
  // dropped.
  for (std::size_t rank = 0; rank < text.size() && rank < kRankCount; ++rank)
    letters[Rank(static_cast<int32_t>(rank))].SetCode(text.substr(rank, 1));
}

}  // namespace DataModule
}  // namespace ZenaraDental
