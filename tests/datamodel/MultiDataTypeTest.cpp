/*
 * Exercises the containers that hold several values under an index, and the pointer value that
 * shares a block of bytes. The container tests move between backslash-separated text and items,
 * with attention to gaps, null items, walking, and the present flag. A container may have missing
 * positions, so the number of items, the number of text pieces and the highest index can all
 * differ. The pointer tests follow the ownership of bytes through copies, resets and assignments,
 * then check the text and dump forms. The final test puts both together in a map with names as
 * keys.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>

#include "datamodel/CodedDataType.h"
#include "datamodel/EnumTable.h"
#include "datamodel/MultiDataType.h"
#include "datamodel/PointerDataType.h"

using namespace ZenaraDental::DataModule;

namespace TestShape {
enum Enum : int32_t { Unknown = 0, Round = 1, Square = 2 };
ZD_TEXT_ENUM_FUNCTIONS(Unknown)

const EnumTable& Table() {
  static const EnumRow kRows[] = {
      {0, nullptr, nullptr, "Unknown", 0},
      {1, nullptr, "ROUND", "Round shape", 0},
      {2, nullptr, "SQUARE", "Square shape", 0},
  };
  static const EnumTable table(kRows);
  return table;
}
}  // namespace TestShape

namespace TestAxes {
// Shows that an enumeration can serve as the index type, so positions are addressed by name.
enum Enum : int32_t { Row = 0, Column = 1 };
}

using Doubles = MultiCodedStringDataType<NumberDataType<double>, unsigned int>;
using Ints = MultiCodedStringDataType<NumberDataType<int>, unsigned int>;
using Unsigneds = MultiCodedStringDataType<NumberDataType<unsigned int>, unsigned int>;
using Shapes = MultiCodedStringDataType<CodedStringDataType<TestShape::Enum>, unsigned int>;

TEST(MultiDataType, SetCodeAndToStringOfNumbers) {
  Doubles doubles;
  // SetCode returns the number of pieces in the text. The numbers are written back in exponent
  // form with eight decimals, not as they were typed.
  EXPECT_EQ(doubles.SetCode("1.5\\2.5\\3"), 3);
  ASSERT_EQ(doubles.GetCount(), 3u);
  EXPECT_DOUBLE_EQ(doubles[0].GetValue(), 1.5);
  EXPECT_DOUBLE_EQ(doubles[2].GetValue(), 3.0);
  EXPECT_EQ(doubles.ToString("\\"), "1.50000000E+00\\2.50000000E+00\\3.00000000E+00");

  MultiCodedStringDataType<NumberDataType<double>, TestAxes::Enum> spacing;
  // A comma is accepted as decimal sign, so "0,25" is read as 0.25.
  EXPECT_EQ(spacing.SetCode("0,25\\0.5"), 2);
  EXPECT_DOUBLE_EQ(spacing[TestAxes::Row].GetValue(), 0.25);
  EXPECT_DOUBLE_EQ(spacing[TestAxes::Column].GetValue(), 0.5);

  Ints ints;
  // Text that is no number still makes an item: it counts as set and has the value 0.
  EXPECT_EQ(ints.SetCode("x"), 1);
  EXPECT_FALSE(ints[0].IsUnset());
  EXPECT_EQ(ints[0].GetValue(), 0);
  // The earlier item is replaced, not appended to, and the blank before 7 is skipped. Reading and
  // writing may use different separators.
  EXPECT_EQ(ints.SetCode("-3\\ 7", "\\"), 2);
  EXPECT_EQ(ints.ToString("/"), "-3/7");

  Unsigneds unsigneds;
  // The value is above 2147483647, the largest signed 32-bit number, so it must not pass through a
  // signed int on the way.
  unsigneds.SetCode("4000000000");
  EXPECT_EQ(unsigneds.Describe("\\"), "4000000000");
}

TEST(MultiDataType, EmptyValuesAndSeparatorCounts) {
  // Pieces are the separators plus one, while items are made only for pieces with text.
  // "ROUND\\SQUARE" has three pieces but two items, at 0 and 2, and the gap is written back. The
  // empty piece after "ROUND\" leaves no item and nothing behind it, so that final separator is
  // lost.
  struct Case {
    const char* text;
    int pieces;
    uint32_t items;
    const char* written;
  };
  const Case cases[] = {
      {"", 1, 0, ""},
      {"ROUND\\", 2, 1, "ROUND"},
      {"ROUND\\\\SQUARE", 3, 2, "ROUND\\\\SQUARE"},
      {"\\SQUARE", 2, 1, "\\SQUARE"},
      {"OVAL\\ROUND", 2, 2, "OVAL\\ROUND"},  // the unknown code is kept and written back
  };
  for (const Case& c : cases) {
    Shapes shapes;
    EXPECT_EQ(shapes.SetCode(c.text), c.pieces) << c.text;
    EXPECT_EQ(shapes.GetCount(), c.items) << c.text;
    EXPECT_EQ(shapes.ToString("\\"), c.written) << c.text;
  }
  Shapes shapes;
  shapes.SetCode("ROUND\\\\SQUARE");
  EXPECT_EQ(shapes.Describe("\\"), "'ROUND' (Round shape)\\\\'SQUARE' (Square shape)");

  Shapes empty;
  empty.SetCode("");
  EXPECT_TRUE(empty.IsNull());
}

TEST(MultiDataType, NullItemsTakeNoPositionInTheDicomText) {
  Ints ints;
  ints[0] = 1;
  ints[1];  // an item made by a read: unset, so null
  ints[2] = 3;
  // The null item at 1 exists. Describe gives it an empty place, but ToString drops it together
  // with its separator, moving 3 up to the second position.
  EXPECT_EQ(ints.Describe("\\"), "1\\\\3");
  EXPECT_EQ(ints.ToString("\\"), "1\\3");

  // Here index 1 was never created, and the writer does keep an empty place for it. A missing item
  // and a null item therefore give different text.
  Ints gap;
  gap[0] = 1;
  gap[2] = 3;
  EXPECT_EQ(gap.ToString("\\"), "1\\\\3");

  Ints unsetOnly;
  unsetOnly[4];
  // Null means that no item has a value, not that there are no items: the container holds one at
  // index 4.
  EXPECT_TRUE(unsetOnly.IsNull());
  EXPECT_EQ(unsetOnly.GetCount(), 1u);
  EXPECT_TRUE(Ints().IsNull());
}

TEST(MultiDataType, GetDoesNotInsertButTheIndexDoes) {
  Ints ints;
  EXPECT_TRUE(ints.Get(5).IsUnset());
  EXPECT_EQ(ints.GetCount(), 0u);
  ints[5];
  EXPECT_EQ(ints.GetCount(), 1u);
  ints.Remove(5);
  // Removing an index that is not there has no effect.
  ints.Remove(6);
  EXPECT_EQ(ints.GetCount(), 0u);
}

TEST(MultiDataType, WalkWithGetFirstAndGetNext) {
  Ints ints;
  // Starts with a value, so the checks show that a failed GetFirst or GetNext also resets the
  // output.
  NumberDataType<int> out(9);
  EXPECT_FALSE(ints.GetFirst(out));
  EXPECT_TRUE(out.IsUnset());

  ints.SetCode("1\\2\\3");
  EXPECT_TRUE(ints.GetFirst(out));
  EXPECT_EQ(out.GetValue(), 1);
  // Removing the item the walk stands on lets it go on with the next one.
  ints.Remove(1);
  // The walk stood on index 1, now removed. The next item is at index 2 and holds 3.
  EXPECT_TRUE(ints.GetNext(out));
  EXPECT_EQ(out.GetValue(), 3);
  EXPECT_FALSE(ints.GetNext(out));
  EXPECT_TRUE(out.IsUnset());
}

TEST(MultiDataType, AssignmentKeepsPresentFlagCopyTakesIt) {
  Ints source;
  source.SetCode("4\\5");
  source.SetPresent(true);
  // There are two kinds of flag, one on the container and one on each item. Copy construction
  // takes the container's flag and assignment leaves it alone, but the flag of item 0 travels with
  // the item either way.
  source[0].SetPresent(true);

  Ints copy(source);
  EXPECT_TRUE(copy.IsPresent());
  EXPECT_EQ(copy.ToString("\\"), "4\\5");

  Ints target;
  target.SetCode("9\\9\\9");
  target = source;
  EXPECT_FALSE(target.IsPresent());
  EXPECT_EQ(target.ToString("\\"), "4\\5");
  EXPECT_TRUE(target[0].IsPresent());

  // An assignment that cleared the target before reading the source would lose both items here.
  target = target;
  EXPECT_EQ(target.ToString("\\"), "4\\5");

  target.SetPresent(true);
  target.Reset();
  EXPECT_EQ(target.GetCount(), 0u);
  // Reset removes the items but not the present flag, so a sequence can be present and empty.
  EXPECT_TRUE(target.IsPresent());
}

TEST(MultiDataType, MatrixKeepsItsShape) {
  MatrixDataType<NumberDataType<double>, 3, 3> matrix;
  EXPECT_EQ(matrix.GetRowCount(), 3);
  EXPECT_EQ(matrix.GetColumnCount(), 3);
  EXPECT_EQ(matrix.SetCode("1\\0\\0\\0\\1"), 5);  // the count is not checked
  MatrixDataType<NumberDataType<double>, 3, 3> other;
  other = matrix;
  EXPECT_EQ(other.GetCount(), 5u);
  CoreMultiDataType<NumberDataType<double>, unsigned int> plain;
  plain[0] = 2.0;
  // Assigning from a container without a shape replaces the items, five becoming one. The row
  // count comes from the template arguments and stays 3.
  other = plain;
  EXPECT_EQ(other.GetCount(), 1u);
  EXPECT_EQ(other.GetRowCount(), 3);
}

TEST(MultiDataType, SingleSequenceItem) {
  SingleSequenceItemDataType<NumberDataType<int>> sequence;
  // The one element exists from construction, so index 0 can be read before anything is stored,
  // and the size does not depend on whether it is set.
  EXPECT_EQ(sequence.Size(), 1u);
  EXPECT_FALSE(sequence.IsPresent());
  EXPECT_TRUE(sequence[0].IsUnset());
  sequence[0] = 4;
  sequence.SetPresent(true);
  SingleSequenceItemDataType<NumberDataType<int>> copy(sequence);
  EXPECT_EQ(copy[0].GetValue(), 4);
  EXPECT_TRUE(copy.IsPresent());
}

namespace {

// Byte i holds the value i, so later checks can name a byte by its position: byte 19 is 19. The
// caller must pass the array on to an owner.
unsigned char* NewBytes(std::size_t count) {
  unsigned char* bytes = new unsigned char[count];
  for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<unsigned char>(i);
  return bytes;
}

}  // namespace

TEST(PointerDataType, SharedBytesLiveWithTheLastSharer) {
  PointerDataType first;
  EXPECT_TRUE(first.IsNull());
  first.SetBufferWithSize(NewBytes(20), 20);
  first.SetPresent(true);
  first.SetIsWords(true);
  EXPECT_TRUE(first.IsUnique());
  PointerDataType second(first);
  EXPECT_FALSE(first.IsUnique());
  // Copying shares the address instead of duplicating the bytes, which is why neither value is
  // unique while both hold them.
  EXPECT_EQ(second.GetData(), first.GetData());
  EXPECT_TRUE(second.IsPresent());
  EXPECT_TRUE(second.IsWords());

  first.Reset();
  EXPECT_TRUE(first.IsNull());
  // A value without bytes is not unique, although nobody else shares them. The remaining holder
  // becomes unique as soon as the other lets go.
  EXPECT_FALSE(first.IsUnique());
  EXPECT_TRUE(second.IsUnique());
  EXPECT_EQ(second.GetSize(), 20u);
  EXPECT_EQ(second.GetData()[19], 19);

  PointerDataType third;
  third = second;
  // Releasing the old bytes before taking the new ones would be wrong for a self-assignment if
  // this were the last holder.
  third = third;
  EXPECT_EQ(third.GetData()[5], 5);
  // The leak checker proves the bytes are deleted with the last of second and third.
}

TEST(PointerDataType, OwnershipGivenAwayKeepsTheBytes) {
  unsigned char outside[4] = {1, 2, 3, 4};
  {
    PointerDataType value;
    value.SetBufferWithSize(outside, 4);
    // The array lives on the stack, so deleting it would be an error. Both the value and its copy
    // end with the inner block, and the last byte is read after that.
    value.SetOwnership(false);
    // Bytes owned elsewhere are never this value's alone to hand on.
    EXPECT_FALSE(value.IsUnique());
    PointerDataType copy(value);
  }
  EXPECT_EQ(outside[3], 4);
}

TEST(PointerDataType, TextBlocksAndDump) {
  PointerDataType text;
  text.SetFromString("AB");
  EXPECT_EQ(text.GetSize(), 2u);
  EXPECT_EQ(text.ToString(), "AB");
  // A zero byte follows the text at index 2 and is not counted in the size of 2.
  EXPECT_EQ(text.GetData()[2], 0);
  EXPECT_TRUE(text.IsBuffer());
  EXPECT_FALSE(text.IsPresent());

  PointerDataType empty;
  empty.SetFromString("");
  // An empty text gives a null value that is nevertheless marked as a buffer, so IsBuffer does not
  // promise that there are bytes.
  EXPECT_TRUE(empty.IsNull());
  EXPECT_EQ(empty.GetSize(), 0u);
  EXPECT_TRUE(empty.IsBuffer());
  EXPECT_EQ(empty.ToString(), "");
  EXPECT_EQ(empty.Dump(1, ""), "0 bytes @ 0x0");

  PointerDataType bytes;
  bytes.SetBufferWithSize(NewBytes(20), 20);
  // The address changes from run to run, so the expected text is put together from the actual one.
  std::ostringstream address;
  address << std::hex << reinterpret_cast<uintptr_t>(bytes.GetData());
  EXPECT_EQ(bytes.Dump(1, ""), "20 bytes @ 0x" + address.str() +
                                   " : 00000000  00 01 02 03 04 05 06 07  08 09 0a 0b 0c 0d 0e 0f ");
  // The first argument limits the number of lines, 16 bytes to a line. The 20 bytes fill one line
  // and 4 places of the second, and the third shows only its offset, 0x20. With a limit of one,
  // the line follows the header directly without a break.
  const std::string three = bytes.Dump(3, "  ");
  // Cutting the text at the end of the header leaves out the address and size.
  EXPECT_EQ(three.substr(three.find(" :\n")),
            " :\n  00000000  00 01 02 03 04 05 06 07  08 09 0a 0b 0c 0d 0e 0f \n"
            "  00000010  10 11 12 13 \n"
            "  00000020  ");
}

TEST(PointerDataType, NamedMapDescription) {
  CoreMultiDataType<PointerDataType, std::string> blocks;
  EXPECT_EQ(blocks.Describe(", "), "");
  // The index alone creates the entry, which stays without bytes and is described as "[b] []".
  // Entries come out in key order, so "a" leads although it was added later; its byte 78 is the
  // letter x in hexadecimal.
  blocks["b"];
  blocks["a"].SetFromString("x");
  const std::string text = blocks.Describe(", ");
  EXPECT_EQ(text.substr(0, 4), "[a] ");
  EXPECT_NE(text.find(" : 00000000  78 ], [b] []"), std::string::npos) << text;
  blocks.Remove("a");
  EXPECT_EQ(blocks.GetCount(), 1u);
}
