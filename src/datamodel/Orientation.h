// The patient orientation of an image (Patient Orientation (0020,0020)): for the row and the
// column direction, up to three direction letters, most significant first (P\FL).
#pragma once

#include <cstdint>
#include <string>

#include "datamodel/CodedDataType.h"
#include "datamodel/EnumTable.h"
#include "datamodel/MultiDataType.h"

namespace ZenaraDental {
namespace DataModule {

// One direction letter; an unrecognised letter is kept and written back as read.
namespace PatientOrientation {
enum Enum : int32_t {
  Unknown = 0,
  Anterior = 1,
  Posterior = 2,
  Right = 3,
  Left = 4,
  Head = 5,
  Foot = 6,
};
ZD_TEXT_ENUM_FUNCTIONS(Unknown)
}  // namespace PatientOrientation

// The rank of a letter within one direction.
namespace PatientOrientationRank {
enum Enum : int32_t { First = 0, Second = 1, Third = 2 };
}  // namespace PatientOrientationRank

// The two directions of an image.
namespace DirectionAxes {
enum Enum : int32_t { Row = 0, Column = 1 };
}  // namespace DirectionAxes

// The letters of one direction ("FL": F first, then L).
class PatientOrientationSetDataType {
 public:
  using Letter = CodedStringDataType<PatientOrientation::Enum>;

  PatientOrientationSetDataType() = default;
  PatientOrientationSetDataType(const PatientOrientationSetDataType& other);
  virtual ~PatientOrientationSetDataType() = default;

  PatientOrientationSetDataType& operator=(const PatientOrientationSetDataType& other);

  // Leaves three unset letters.
  virtual void Clear();
  bool IsEmpty() const;
  // The codes of the set letters in rank order, without separator.
  std::string ToString() const;
  // 'AF' ('A' (Anterior), 'F' (Foot))
  std::string Describe() const;
  // One letter per character, at most three; a character that is no letter code is kept as
  // the raw code of an Unknown letter.
  void SetCode(const std::string& text);

  MultiCodedStringDataType<Letter, PatientOrientationRank::Enum> letters;

 private:
  void AssignLetters(const PatientOrientationSetDataType& other);
};

// In the orientation list an empty direction is an empty value.
template <>
struct MultiItemTraits<PatientOrientationSetDataType> {
  static void Reset(PatientOrientationSetDataType& item) { item.Clear(); }
  static bool IsNull(const PatientOrientationSetDataType& item) { return item.IsEmpty(); }
  static std::string Describe(const PatientOrientationSetDataType& item) { return item.Describe(); }
  static std::string ToString(const PatientOrientationSetDataType& item) { return item.ToString(); }
  static void SetCode(PatientOrientationSetDataType& item, const std::string& piece) {
    item.SetCode(piece);
  }
};

using PatientOrientationDataType =
    MultiCodedStringDataType<PatientOrientationSetDataType, DirectionAxes::Enum>;

}  // namespace DataModule
}  // namespace ZenaraDental
