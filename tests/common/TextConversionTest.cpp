// Re-encoding through iconv and the Japanese tables, encoded strings and segment lists.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "common/StringConversionUtils.h"
#include "common/TextConverter.h"

using namespace ZenaraDental;

namespace {

// Checks text re-encoding at three levels: the plain ConvertText and ConvertedText calls on byte
// strings, EncodingString with its failure reporter, and the EncodedString and EncodedStringList
// objects that keep a text together with its encoding. Texts beyond ASCII are spelled as escapes,
// so the expected bytes do not depend on how this source is saved. The tests stand alone except
// for g_reports, which Record fills while it is installed as the reporter. A failing call is
// judged both by its result and by what it leaves in the output.
struct NamedEncoding {
  int32_t encoding;
  const char* name;
};

// Numbers outside the list fall back to ASCII: 26 is one past the last entry and -1 lies below the
// first, and both give the same name as 0.
TEST(TextEncodingNames, EveryNumberHasItsConversionName) {
  const NamedEncoding cases[] = {
      {0, "ASCII"},       {1, "UTF-8"},       {3, "UTF-16LE"},    {8, "CP1252"},
      {9, "ISO-IR-6"},    {10, "ISO-IR-100"}, {19, "ISO-IR-166"}, {20, "EUC-KR"},
      {21, "GB18030"},    {22, "JIS_X0201"},  {23, "ISO-IR-14"},  {24, "JIS_X0208"},
      {25, "ISO-IR-159"}, {26, "ASCII"},      {-1, "ASCII"},
  };
  for (const auto& c : cases) EXPECT_STREQ(GetTextEncodingName(c.encoding), c.name) << c.encoding;
  // Every name of the list is one that the conversion opens.
  for (int32_t e = 0; e < 26; ++e) EXPECT_TRUE(IsKnownEncoding(GetTextEncodingName(e))) << e;
}

TEST(ConvertText, EmptyTextConvertsAndUnknownNamesFailWithTheirNote) {
  // Starts with old content to show that the output is overwritten in both outcomes, by the empty
  // text on success and by the message on failure.
  std::string out = "stale";
  EXPECT_TRUE(ConvertText("", "UTF-8", out, "ISO-IR-100"));
  EXPECT_EQ(out, "");

  EXPECT_FALSE(ConvertText("abc", "UTF-8", out, "NO-SUCH-SET"));
  EXPECT_EQ(out, "Cannot convert 'abc' from 'UTF-8' to 'NO-SUCH-SET' (invalid code)");
  // E9 opens a three-byte UTF-8 sequence that is not continued, so the text is at fault and not a
  // name. The message then lacks the "(invalid code)" note that an unknown name brings.
  EXPECT_FALSE(ConvertText("\xE9", "UTF-8", out, "ISO-IR-100"));
  EXPECT_EQ(out, "Cannot convert '\xE9' from 'UTF-8' to 'ISO-IR-100'");
}

TEST(ConvertText, TheReturningFormGivesTheTextOrTheFailureMessage) {
  EXPECT_EQ(ConvertedText("J\xC3\xA9", "UTF-8", "ISO-IR-100"), "J\xE9");
  EXPECT_EQ(ConvertedText("\xE2\x82\xAC", "UTF-8", "ISO-IR-100"),
            "Cannot convert '\xE2\x82\xAC' from 'UTF-8' to 'ISO-IR-100'");
  // The options reach the conversion: a character the target lacks is approximated or dropped.
  EXPECT_NE(ConvertedText("a\xE2\x82\xAC" "b", "UTF-8", "ASCII", true, false).rfind("Cannot", 0), 0u);
  // The literal is split because a hex escape takes in every hex digit that follows, so the letter
  // b would become part of the escape. With the last option set, the euro sign is dropped and its
  // neighbours stay.
  EXPECT_EQ(ConvertedText("a\xE2\x82\xAC" "b", "UTF-8", "ASCII", false, true), "ab");
}

TEST(ConvertText, GrowsTheOutputForTextsLongerThanFourBytesPerInputByte) {
  // Four bytes per character plus a byte-order mark overflow a buffer of 4 n + 1 bytes.
  const std::string text(10000, 'a');
  std::string out;
  ASSERT_TRUE(ConvertText(text, "UTF-8", out, "UTF-32"));
  // 10,000 letters take 40,000 bytes in UTF-32 and the mark 4 more, so 40,004 in total, while 4 n
  // + 1 gives 40,001. The exact size shows that nothing was lost when the space ran out.
  EXPECT_EQ(out.size(), 4 * text.size() + 4);
}

TEST(ConvertText, EndsAStatefulTargetInItsInitialState) {
  // ISO-2022-JP must return to ASCII at the end of the text.
  std::string out;
  ASSERT_TRUE(ConvertText("\xE5\xB1\xB1", "UTF-8", out, "ISO-2022-JP"));
  // ESC $ B switches to the two-byte set, 3B 33 is the character, and ESC ( B switches back.
  // Without the closing escape, text appended later would be read as two-byte characters.
  EXPECT_EQ(out, "\x1B$B;3\x1B(B");
  // And the next text on the same converter starts afresh.
  ASSERT_TRUE(ConvertText("a", "UTF-8", out, "ISO-2022-JP"));
  EXPECT_EQ(out, "a");
}

// One text in a Japanese set and in UTF-8. The round trip compares both fields; the refusal cases
// leave the bytes empty, since a failing conversion has no expected bytes.
struct JapaneseCase {
  const char* encoding;
  std::string bytes;
  std::string utf8;
};

TEST(ConvertText, JapaneseRepertoiresMissingFromTheCLibraryRoundTrip) {
  const JapaneseCase cases[] = {
      // Half-width katakana in the upper half, and the two Romaji places that differ from ASCII.
      {"JIS_X0201", "\xD4\xCF\xC0\xDE", "\xEF\xBE\x94\xEF\xBE\x8F\xEF\xBE\x80\xEF\xBE\x9E"},
      {"JIS_X0201", "a\x5C" "b\x7E", "a\xC2\xA5" "b\xE2\x80\xBE"},
      {"JIS_X0208", ";3ED", "\xE5\xB1\xB1\xE7\x94\xB0"},
      {"JIS_X0208", "$d$^$@", "\xE3\x82\x84\xE3\x81\xBE\xE3\x81\xA0"},
      {"ISO-IR-159", "0!", "\xE4\xB8\x82"},
  };
  for (const auto& c : cases) {
    std::string out;
    // Katakana map by a fixed distance: A1 is U+FF61, so D4, which is 33 hex further, is U+FF94,
    // the first character of the first case. The JIS X 0208 texts are bare two-byte codes without
    // escapes: ";3ED" is 3B 33 and 45 44, two characters.
    ASSERT_TRUE(ConvertText(c.bytes, c.encoding, out, "UTF-8")) << c.encoding << ": " << out;
    EXPECT_EQ(out, c.utf8) << c.encoding;
    ASSERT_TRUE(ConvertText(c.utf8, "UTF-8", out, c.encoding)) << c.encoding << ": " << out;
    EXPECT_EQ(out, c.bytes) << c.encoding;
  }
  // Latin-1 bytes reach the same sets without UTF-8 in between.
  std::string out;
  // A5 is the yen sign in Latin-1, and JIS X 0201 keeps that sign at 5C, where ASCII has the
  // backslash.
  ASSERT_TRUE(ConvertText("\xA5", "ISO-IR-100", out, "JIS_X0201"));
  EXPECT_EQ(out, "\x5C");
}

TEST(ConvertText, JapaneseRepertoiresRefuseWhatTheyCannotHold) {
  const JapaneseCase cases[] = {
      {"JIS_X0208", "", "A"},                 // ASCII is not in the two-byte set
      {"JIS_X0208", "", "\xEF\xBD\xB1"},      // nor half-width katakana
      {"ISO-IR-159", "", "\xE5\xB1\xB1"},     // a JIS X 0208 kanji is not in JIS X 0212
      {"JIS_X0201", "", "\\"},                // the yen sign's place
      {"JIS_X0201", "", "\xE5\xB1\xB1"},
  };
  for (const auto& c : cases) {
    std::string out;
    EXPECT_FALSE(ConvertText(c.utf8, "UTF-8", out, c.encoding)) << c.encoding << " " << c.utf8;
  }
  std::string out;
  // 80 lies above the seven-bit half and below the katakana, which start at A1, so it stands for
  // no character.
  EXPECT_FALSE(ConvertText("\x80", "JIS_X0201", out, "UTF-8"));
  EXPECT_FALSE(ConvertText(";3E", "JIS_X0208", out, "UTF-8"));  // half a character
}

TEST(IsKnownEncoding, IgnoresLetterCaseAndRejectsOptions) {
  EXPECT_TRUE(IsKnownEncoding("utf-8"));
  EXPECT_TRUE(IsKnownEncoding("iso-ir-100"));
  EXPECT_TRUE(IsKnownEncoding("jis_x0208"));
  EXPECT_FALSE(IsKnownEncoding("NO-SUCH-SET"));
  // The suffix is an iconv option and not part of a name, so a name carrying one does not count as
  // known.
  EXPECT_FALSE(IsKnownEncoding("UTF-8//TRANSLIT"));
  EXPECT_FALSE(IsKnownEncoding(""));
}

// Global because Record is a plain function and has nowhere else to leave what it receives.
std::vector<std::string> g_reports;
void Record(const char* component, const std::string& message) {
  g_reports.push_back(std::string(component) + ": " + message);
}

TEST(EncodingString, FailureEmptiesTheTextAndIsReported) {
  g_reports.clear();
  const ConversionFailureReporter previous = SetConversionFailureReporter(&Record);
  std::string out = "stale";
  // The target encoding comes first and the source last. ISO-IR-6 has no accented letters, so the
  // call fails, and the report quotes the whole input, not just the character that failed.
  EXPECT_FALSE(EncodingString(TextEncoding::IsoIr6, out, "J\xC3\xA9r\xC3\xB4me", TextEncoding::Utf8));
  EXPECT_EQ(out, "");
  ASSERT_EQ(g_reports.size(), 1u);
  EXPECT_EQ(g_reports[0],
            "EncodingString: Cannot convert 'J\xC3\xA9r\xC3\xB4me' from 'UTF-8' to 'ISO-IR-6'");

  // Quiet tries report nothing.
  EXPECT_FALSE(TryEncodingString(TextEncoding::IsoIr6, out, "\xC3\xA9", TextEncoding::Utf8));
  EXPECT_EQ(g_reports.size(), 1u);
  SetConversionFailureReporter(previous);
}

TEST(EncodedString, ConvertsAndKeepsTheTargetOnFailure) {
  const EncodedString latin("J\xE9r\xF4me", TextEncoding::IsoIr100);
  const EncodedString utf8 = latin.Converted(TextEncoding::Utf8);
  EXPECT_EQ(utf8.GetText(), "J\xC3\xA9r\xC3\xB4me");
  EXPECT_EQ(utf8.GetEncoding(), TextEncoding::Utf8);

  EncodedString out("stale", TextEncoding::Utf8);
  // What the failed conversion leaves is the encoding asked for, not the old content: out began as
  // "stale" in UTF-8 and ends empty in ASCII.
  EXPECT_FALSE(utf8.ConvertTo(out, TextEncoding::Ascii));
  EXPECT_EQ(out.GetText(), "");
  EXPECT_EQ(out.GetEncoding(), TextEncoding::Ascii);

  EncodedString cleared = latin;
  cleared.Clear();
  EXPECT_EQ(cleared.GetText(), "");
  EXPECT_EQ(cleared.GetEncoding(), TextEncoding::Ascii);
}

TEST(EncodedString, WideFormsAreLittleEndianUnits) {
  // Two bytes make one unit, low byte first: 41 00 42 gives the unit 0041 and a lone 42. The
  // length is passed because a zero byte would otherwise end the string.
  EXPECT_EQ(EncodedString(std::string("A\0B", 3), TextEncoding::Ascii).ToWString(), u"A");  // odd byte dropped
  EXPECT_EQ(EncodedString(std::string("A\0B\0C", 5), TextEncoding::Ascii).ToWString(), u"AB");
  EXPECT_EQ(Utf8ToWideString("J\xC3\xA9"), u"J\u00E9");
  EXPECT_EQ(ToWideString("\xE9", TextEncoding::IsoIr100), u"\u00E9");
  // U+1F600 does not fit in 16 bits and becomes the units D83D DE00.
  EXPECT_EQ(ToWideString("\xF0\x9F\x98\x80", TextEncoding::Utf8), u"\U0001F600");  // a pair
  // The byte-order mark of plain UTF-16 stays in front.
  EXPECT_EQ(EncodedString("a", TextEncoding::Utf8).ToWString(false), u"\uFEFFa");
}

TEST(EncodedStringList, JoinsConvertedSegmentsOrStopsAtTheFirstFailure) {
  EncodedStringList list;
  EncodedString out("untouched", TextEncoding::Ascii);
  // An empty list still succeeds and still writes the result: the old text goes and the encoding
  // becomes the one asked for.
  EXPECT_TRUE(list.JoinTo(out, EncodedString(), TextEncoding::Utf8));
  EXPECT_EQ(out.GetText(), "");
  EXPECT_EQ(out.GetEncoding(), TextEncoding::Utf8);

  list.Add(EncodedString("Buc", TextEncoding::Ascii));
  list.Add(EncodedString("J\xE9r\xF4me", TextEncoding::IsoIr100));
  ASSERT_TRUE(list.JoinTo(out, EncodedString("^", TextEncoding::Ascii), TextEncoding::Utf8));
  EXPECT_EQ(out.GetText(), "Buc^J\xC3\xA9r\xC3\xB4me");

  // The second segment has no ASCII form.
  out.Assign("untouched", TextEncoding::Ascii);
  // On failure JoinTo leaves its output alone, while Join returns what it had gathered: "Buc" and
  // the separator, which was added before the second segment failed.
  EXPECT_FALSE(list.JoinTo(out, EncodedString("^", TextEncoding::Ascii), TextEncoding::Ascii));
  EXPECT_EQ(out.GetText(), "untouched");
  EXPECT_EQ(list.Join(EncodedString("^", TextEncoding::Ascii), TextEncoding::Ascii).GetText(),
            "Buc^");

  EncodedStringList copy(list);
  EXPECT_EQ(copy.GetCount(), 2u);
  // The counts go 2, 4, 2: AppendTo adds to what the target already holds, and assignment replaces
  // it.
  list.AppendTo(copy);
  EXPECT_EQ(copy.GetCount(), 4u);
  copy = list;
  EXPECT_EQ(copy.GetCount(), 2u);
}

TEST(ConvertText, ThreadsConvertAtTheSameTime) {
  std::vector<std::thread> threads;
  std::vector<int> failures(8, 0);
  for (int t = 0; t < 8; ++t) {
    // Even threads use the Japanese tables and odd ones go from Latin-1 to UTF-8, so both paths
    // run side by side. Each thread counts in its own element of a vector that is not resized
    // meanwhile, which needs no lock.
    threads.emplace_back([t, &failures] {
      for (int i = 0; i < 200; ++i) {
        std::string out;
        const bool ok = (t % 2 == 0)
                            ? ConvertText("$d$^$@", "JIS_X0208", out, "UTF-8") &&
                                  out == "\xE3\x82\x84\xE3\x81\xBE\xE3\x81\xA0"
                            : EncodingString(TextEncoding::Utf8, out, "\xE9", TextEncoding::IsoIr100) &&
                                  out == "\xC3\xA9";
        if (!ok) ++failures[t];
      }
    });
  }
  // The counters may be read once the threads have ended; join also makes their writes visible
  // here.
  for (auto& thread : threads) thread.join();
  for (int t = 0; t < 8; ++t) EXPECT_EQ(failures[t], 0) << t;
}

}  // namespace
