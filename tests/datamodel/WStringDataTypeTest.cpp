// Text values of any character set: reading raw DICOM text, the UTF-8 view, writing back for
// a target set, and the multi-valued text container.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "RowTestSupport.h"
#include "datamodel/WStringDataType.h"

using namespace ZenaraDental;
using namespace ZenaraDental::DataModule;
using dmtest::kEsc;

namespace {

// The same six letters in two encodings: the accented ones take two bytes each in UTF-8 (C3 A9, C3
// B4) and one each in Latin-1 (E9, F4), so eight bytes stand against six.
const std::string kJeromeUtf8 = "J\xC3\xA9r\xC3\xB4me";
const std::string kJeromeLatin1 = "J\xE9r\xF4me";
const std::string kYamadaUtf8 = "\xE5\xB1\xB1\xE7\x94\xB0";  // two kanji

TEST(WStringDataType, Utf8AndLatin1Views) {
  WStringDataType value;
  value.SetValue(kJeromeUtf8);
  EXPECT_FALSE(value.IsUnset());
  EXPECT_EQ(value.GetEncodedValue(TextEncoding::Utf8), kJeromeUtf8);
  EXPECT_EQ(value.GetEncodedValue(TextEncoding::IsoIr100), kJeromeLatin1);

  WStringDataType read;
  read.SetDicomValue(dmtest::CharSets("ISO_IR 100"), kJeromeLatin1);
  EXPECT_EQ(read.GetEncodedValue(TextEncoding::Utf8), kJeromeUtf8);
  EXPECT_EQ(read.ToString(), kJeromeLatin1);  // the stored text is the raw text
  EXPECT_EQ(read.Describe(), "'" + kJeromeLatin1 + "'");
}

TEST(WStringDataType, JapaneseTextReadAndWrittenForSeveralTargets) {
  // The empty first term means the default repertoire is active at the start, and the kanji set
  // becomes reachable by escape sequence.
  const MultiCharSetDataType japanese = dmtest::CharSets("\\ISO 2022 IR 87");
  // ESC $B switches to two-byte kanji, so ";3" and "ED" are one character each, and ESC (B returns
  // to ASCII before the value ends.
  const std::string raw = "ABCDEF" + kEsc + "$B;3ED" + kEsc + "(B";
  WStringDataType value;
  value.SetDicomValue(japanese, raw);
  // One segment for the ASCII letters and one for the kanji; the closing return to ASCII opens no
  // third, as no text follows it.
  ASSERT_EQ(value.GetSegments().GetCount(), 2u);
  EXPECT_EQ(value.GetEncodedValue(TextEncoding::Utf8), "ABCDEF" + kYamadaUtf8);

  EXPECT_EQ(value.GetDicomValue(japanese), raw);
  EXPECT_EQ(value.GetDicomValue(dmtest::CharSets("ISO_IR 192")), "ABCDEF" + kYamadaUtf8);
  MultiCharSetDataType none;
  // After a reset the set names no target, and the text comes back as it was read, escapes
  // included. A default-constructed set behaves differently: a later test uses it as a target that
  // cannot hold accented letters.
  none.Reset();
  EXPECT_EQ(value.GetDicomValue(none), raw);
}

TEST(WStringDataType, NoSegmentsGiveNoText) {
  const WStringDataType value;
  EXPECT_EQ(value.GetEncodedValue(TextEncoding::Utf8), "");
  std::string out = "untouched";
  // On failure the output keeps its old content, so a caller must look at the result before using
  // the string.
  EXPECT_FALSE(value.TryGetEncodedValue(out, TextEncoding::Utf8));
  EXPECT_EQ(out, "untouched");
}

TEST(WStringDataType, TextTheTargetCannotHoldIsReportedNotSilentlyEmptied) {
  WStringDataType value(kJeromeUtf8);
  std::string out;
  // A single-repertoire target: nothing can be written.
  EXPECT_FALSE(value.TryGetDicomValue(MultiCharSetDataType(), out));
  EXPECT_EQ(out, "");
  EXPECT_EQ(value.GetDicomValue(MultiCharSetDataType()), "");
  // Sets with code extensions write what they can.
  EXPECT_FALSE(value.TryGetDicomValue(dmtest::CharSets("\\ISO 2022 IR 87"), out));
  EXPECT_EQ(out, "Jrme");
  // And a target that holds it all says so.
  EXPECT_TRUE(value.TryGetDicomValue(dmtest::CharSets("ISO_IR 100"), out));
  EXPECT_EQ(out, kJeromeLatin1);
}

// One text in two forms: utf8 is the value, raw the exact bytes expected when it is written for
// the sets named in term. The test uses the pair in both directions.
struct WriteCase {
  const char* term;
  std::string utf8;
  std::string raw;
};

TEST(WStringDataType, TextOfSeveralScriptsSwitchesSetsWhereNeeded) {
  // In the second case the katakana letter is the single byte D4, needs no escape, and the kanji
  // end with ESC (J because the first set starts with JIS X 0201 in G0, not ASCII. In the Latin
  // and Greek case the last letter needs ESC -A first, since E9 would otherwise still be read as
  // Greek.
  const WriteCase cases[] = {
      {"\\ISO 2022 IR 87", "Yamada " + kYamadaUtf8 + " Taro",
       "Yamada " + kEsc + "$B;3ED" + kEsc + "(B Taro"},
      {"ISO 2022 IR 13\\ISO 2022 IR 87", "\xEF\xBE\x94" + kYamadaUtf8,
       "\xD4" + kEsc + "$B;3ED" + kEsc + "(J"},
      // Katakana in a set that does not start with them: designated to G1.
      {"\\ISO 2022 IR 13", "a\xEF\xBD\xB1", "a" + kEsc + ")I\xB1"},
      // Latin and Greek: G1 switched back and forth, G0 untouched.
      {"ISO 2022 IR 100\\ISO 2022 IR 126", "M\xC3\xBCller \xCE\x94 \xC3\xA9",
       "M\xFCller " + kEsc + "-F\xC4 " + kEsc + "-A\xE9"},
      // Hangul in G1: no return to ASCII needed.
      {"\\ISO 2022 IR 149", "\xEA\xB9\x80", kEsc + "$)C\xB1\xE8"},
      {"ISO 2022 IR 100", kJeromeUtf8, kJeromeLatin1},
  };
  for (const WriteCase& c : cases) {
    const MultiCharSetDataType set = dmtest::CharSets(c.term);
    WStringDataType value(c.utf8);
    std::string out;
    EXPECT_TRUE(value.TryGetDicomValue(set, out)) << c.term;
    EXPECT_EQ(out, c.raw) << c.term;
    // Reading the written bytes back with the same sets checks that writer and reader agree, not
    // just that the writer matches the table.
    WStringDataType read;
    read.SetDicomValue(set, out);
    EXPECT_EQ(read.GetEncodedValue(TextEncoding::Utf8), c.utf8) << c.term;
  }
}

TEST(WStringDataType, ResetForgetsTheOldText) {
  WStringDataType value;
  value.SetDicomValue(dmtest::CharSets("ISO_IR 100"), kJeromeLatin1);
  value.Reset();
  EXPECT_TRUE(value.IsUnset());
  EXPECT_EQ(value.ToString(), "");
  // Read again, as the adapters do: only the new text.
  value.SetDicomValue(dmtest::CharSets("ISO_IR 100"), "Buc");
  EXPECT_EQ(value.GetEncodedValue(TextEncoding::Utf8), "Buc");
  // No Reset this time: a new read replaces "Buc" and does not append a segment to it.
  value.SetDicomValue(dmtest::CharSets("ISO_IR 100"), "Paul");
  EXPECT_EQ(value.GetEncodedValue(TextEncoding::Utf8), "Paul");
}

TEST(WStringDataType, EqualityComparesStoredTextAndCharacterSet) {
  WStringDataType latin;
  latin.SetDicomValue(dmtest::CharSets("ISO_IR 100"), "Buc");
  WStringDataType utf8;
  utf8.SetDicomValue(dmtest::CharSets("ISO_IR 192"), "Buc");
  // The bytes of "Buc" are identical in both sets and decode to the same letters, so only the
  // differing character set makes these values unequal.
  EXPECT_FALSE(latin == utf8);
  WStringDataType copy(latin);
  EXPECT_TRUE(copy == latin);
  EXPECT_EQ(copy.GetEncodedValue(TextEncoding::Utf8), "Buc");
  WStringDataType assigned;
  assigned = latin;
  EXPECT_TRUE(assigned == latin);
  EXPECT_EQ(assigned.GetSegments().GetCount(), 1u);
  const WStringDataType unset;
  // An unset value does not even equal itself, so this comparison cannot be used to find out that
  // two values are both unset.
  EXPECT_FALSE(unset == unset);
}

TEST(MultiCodedWStringDataType, ItemsByPositionAndTheirTexts) {
  MultiCodedWStringDataType<unsigned int> list;
  // The result counts positions, three here, while GetCount counts stored items. The empty middle
  // one is not stored, yet "b" keeps position 2.
  EXPECT_EQ(list.SetDicomValue(dmtest::CharSets("ISO_IR 100"), "a\\\\b", "\\"), 3);
  EXPECT_EQ(list.GetCount(), 2u);
  EXPECT_EQ(list.Get(0).ToString(), "a");
  EXPECT_EQ(list.Get(2).ToString(), "b");
  EXPECT_EQ(list.Describe("\\"), "a\\\\b");

  list.SetDicomValue(dmtest::CharSets("ISO_IR 100"), "eggs\\" + kJeromeLatin1, "\\");
  EXPECT_EQ(list.GetEncodedValue("\\", TextEncoding::Utf8), "eggs\\" + kJeromeUtf8);
  // Describe on a list converts to UTF-8 and adds no quotes, unlike Describe on a single value,
  // which quotes the stored bytes. ToString on the list gives the stored bytes.
  EXPECT_EQ(list.Describe("|"), "eggs|" + kJeromeUtf8);
  EXPECT_EQ(list.ToString("\\"), "eggs\\" + kJeromeLatin1);
  EXPECT_EQ(list.GetDicomValue(dmtest::CharSets("ISO_IR 192"), "\\"), "eggs\\" + kJeromeUtf8);
  std::string out;
  EXPECT_FALSE(list.TryGetDicomValue(MultiCharSetDataType(), "\\", out));
  // One item that cannot be written makes the whole call return false, but "eggs" and the
  // separator are still delivered, with the second place left empty.
  EXPECT_EQ(out, "eggs\\");

  // Without a character set the text is UTF-8.
  EXPECT_EQ(list.SetCode(kJeromeUtf8 + "\\x"), 2);
  EXPECT_EQ(list.GetEncodedValue("\\", TextEncoding::IsoIr100), kJeromeLatin1 + "\\x");
}

TEST(WStringDataType, LoaderThreadsDecodeAtTheSameTime) {
  const std::string raw = "Yamada " + kEsc + "$B;3ED" + kEsc + "(B";
  // One slot per thread, so the counters need no lock, and the expectations can wait until the
  // main thread reads them.
  std::vector<int> failures(8, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([t, &raw, &failures] {
      // Odd threads decode Japanese and even ones Latin-1, so different sets are in use at once
      // and any state shared between conversions could show up as wrong text.
      const MultiCharSetDataType set = dmtest::CharSets(t % 2 ? "\\ISO 2022 IR 87" : "ISO_IR 100");
      for (int i = 0; i < 200; ++i) {
        WStringDataType value;
        value.SetDicomValue(set, t % 2 ? raw : kJeromeLatin1);
        if (value.GetEncodedValue(TextEncoding::Utf8) != (t % 2 ? "Yamada " + kYamadaUtf8 : kJeromeUtf8) ||
            value.GetDicomValue(set) != (t % 2 ? raw : kJeromeLatin1))
          ++failures[t];
      }
    });
  // All threads must have ended before the counters are read, and before raw and failures, which
  // they hold by reference, go out of scope.
  for (auto& thread : threads) thread.join();
  for (int t = 0; t < 8; ++t) EXPECT_EQ(failures[t], 0) << t;
}

}  // namespace
