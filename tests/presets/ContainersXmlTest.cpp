// Preset containers, their dump and the colour-set and rendering documents.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <locale>
#include <sstream>
#include <string>

#include "presets/Containers.h"
#include "presets/PresetXml.h"

using namespace R3D;
using namespace R3D::Container;

namespace {

// The limits default to -1, the value a reset class also holds, so a class made without them
// counts as having none.
AnatomicClass MakeClass(AnatomicClassType type, double h, double s, double v, double a,
                        double min = -1.0, double max = -1.0) {
  AnatomicClass c(type);
  c.H = h;
  c.S = s;
  c.V = v;
  c.A = a;
  c.Min = min;
  c.Max = max;
  return c;
}

// Runs the scope under a comma-decimal locale when one is installed.
class CommaLocale {
 public:
  // The name is copied into a string because the next setlocale call may overwrite the buffer it
  // points to.
  CommaLocale() {
    const char* old = std::setlocale(LC_ALL, nullptr);
    m_old = old ? old : "C";
    m_active = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    if (m_active) {
      // The C locale above governs printf and strtod, while streams follow the global C++ locale,
      // so both are switched. Constructing a named std::locale throws when the name is unknown;
      // the scope then goes on with the C locale alone.
      try {
        m_previousGlobal = std::locale::global(std::locale("de_DE.UTF-8"));
      } catch (...) {
      }
    }
  }
  ~CommaLocale() {
    std::setlocale(LC_ALL, m_old.c_str());
    std::locale::global(m_previousGlobal);
  }
  // Lets a test skip itself when the locale is missing, since its checks would then prove nothing
  // about commas.
  bool Active() const { return m_active; }

 private:
  std::string m_old;
  bool m_active = false;
  // Starts as the current global locale, so the destructor has a valid one to put back even when
  // the switch was not made.
  std::locale m_previousGlobal = std::locale();
};

}  // namespace

TEST(PresetContainers, DumpsOnOneLineInTheFixedForm) {
  EXPECT_EQ(MakeClass(kClassDentin, 44.5, 80.5, 86.7, 85).Dump(),
            "<AnatomicClass><Type value=\"Dentin\"/><Colour><H value=\"44.5\"/><S value=\"80.5\"/>"
            "<V value=\"86.7\"/></Colour><Opacity value=\"85\"/><Limits><Min value=\"-1\"/>"
            "<Max value=\"-1\"/></Limits></AnatomicClass>");
  // An untouched set shows -1 for every number and has no class elements at all, so unset values
  // stay visible in a dump.
  EXPECT_EQ(ColorSet().Dump(),
            "<ColorSet><UID value=\"\"/><Opacity value=\"-1\"/><Gradient value=\"-1\"/>"
            "<LightParameters><Ambient value=\"-1\"/><Specular value=\"-1\"/><Diffu value=\"-1\"/>"
            "<SuperSpecular value=\"-1\"/></LightParameters></ColorSet>");
  Rendering rendering;
  rendering.name = "Zarirav";
  EXPECT_EQ(rendering.Dump(), "Zarirav " + ColorSet().Dump());
  CommaLocale comma;
  // Looks for the comma form because a formatter that follows the locale would write 0.25 that way
  // here. Where the locale is not installed the check still runs, but passes either way.
  EXPECT_EQ(MakeClass(kClassSkin, 0.25, 0, 0, 0).Dump().find("0,25"), std::string::npos);
}

TEST(PresetContainers, ClassTypeNamesAreExact) {
  EXPECT_EQ(GetClassTypeFromName("Bone"), kClassBone);
  // Matching is case sensitive, and a name that is not known gives type 0. In the other direction
  // an unknown number gives an empty name.
  EXPECT_EQ(GetClassTypeFromName("bone"), 0u);
  EXPECT_EQ(GetClassTypeFromName(""), 0u);
  EXPECT_EQ(GetClassTypeName(7), "");
  EXPECT_EQ(GetClassTypeName(kClassAmalgam), "Amalgam");
}

TEST(PresetContainers, ResetAndCopy) {
  ColorSet source;
  source.Id = "ID";
  source.Name = "N";
  source.Opacity = 0.5;
  source.Gradient = 0.2;
  source.light.Ambient = 0.3;
  source.classes = {MakeClass(kClassSkin, 1, 2, 3, 4), MakeClass(kClassBone, 5, 6, 7, 8)};
  ColorSet target;
  // The target starts with a class of its own, to show that copying replaces the list and does not
  // append to it.
  target.classes = {MakeClass(kClassEnamel, 9, 9, 9, 9)};
  target.CopyFrom(source);
  EXPECT_EQ(target.Dump(), source.Dump());
  ASSERT_EQ(target.classes.size(), 2u);
  EXPECT_EQ(target.classes[1].type, kClassBone);
  // Copying an empty set must empty the target too, not leave the old classes behind.
  target.CopyFrom(ColorSet());
  EXPECT_TRUE(target.classes.empty());
  ColorSet assigned = source;
  EXPECT_EQ(assigned.Dump(), source.Dump());

  // The name identifies the rendering and is not part of what CopyFrom and Reset touch: only the
  // colour set changes, so "first" survives both.
  Rendering a, b;
  a.name = "first";
  b.name = "second";
  b.colorSet = source;
  a.CopyFrom(b);
  EXPECT_EQ(a.name, "first");
  EXPECT_EQ(a.colorSet.Id, "ID");
  a.Reset();
  EXPECT_EQ(a.name, "first");
  EXPECT_TRUE(a.colorSet.classes.empty());
  EXPECT_EQ(a.colorSet.Opacity, -1.0);

  AnatomicClass c = MakeClass(kClassFlesh, 1, 2, 3, 4, 5, 6);
  // Resetting a class clears its type as well, so it no longer belongs to any named tissue.
  c.Reset();
  EXPECT_EQ(c.type, 0u);
  EXPECT_EQ(c.Max, -1.0);
}

TEST(PresetXml, NumbersAreLocaleFree) {
  CommaLocale comma;
  if (!comma.Active()) GTEST_SKIP() << "de_DE.UTF-8 locale not installed";
  // The fallback -7 appears in no input, so getting it back proves the text was rejected. One
  // comma counts as a decimal point, but text with both separators is refused, as are trailing
  // characters, even a space.
  struct Case {
    const char* text;
    double expected;
  } cases[] = {{"1.5", 1.5},   {"1,5", 1.5},   {"0,25", 0.25},    {"-2e3", -2000.0},
               {"1.5 ", -7.0}, {"1.5x", -7.0}, {"1.234,5", -7.0}, {"", -7.0},
               {"abc", -7.0},  {"1,234.5", -7.0}};
  for (const Case& c : cases) EXPECT_EQ(StringToDouble(c.text, -7.0), c.expected) << c.text;
  EXPECT_EQ(FormatDouble(0.25), "0.25");
  EXPECT_EQ(FormatDouble(70.0), "70");
  EXPECT_EQ(FormatDouble(1.0), "1");
  // Six significant digits are kept, so values with more do not survive a write and read:
  // 0.1234567 becomes 0.123457, and 1234567 switches to exponent form.
  EXPECT_EQ(FormatDouble(0.1234567), "0.123457");
  EXPECT_EQ(FormatDouble(1234567.0), "1.23457e+06");
  EXPECT_EQ(FormatDouble(0.5, ','), "0,5");
  TiXmlElement e("E");
  SetDoubleAttribute(&e, "a", 0.6);
  EXPECT_STREQ(e.Attribute("a"), "0.6");
  EXPECT_EQ(GetDoubleAttribute(&e, "a", -1), 0.6);
  // A missing attribute and a null element both give the caller's default, so callers need not
  // check for either first.
  EXPECT_EQ(GetDoubleAttribute(&e, "missing", -3), -3);
  EXPECT_EQ(GetDoubleAttribute(nullptr, "a", -4), -4);
}

// Plain decimals, as every writer of the program gives them, read without a stream: the value is
// the one the stream reads, to the last bit, with "." or "," and a sign; other forms still read.
TEST(PresetXml, PlainDecimalsReadAsTheStreamReadsThem) {
  // The reference reader is pinned to the classic locale, so the expected value does not depend on
  // the global one.
  auto streamRead = [](const std::string& text) {
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    double value = 0.0;
    in >> value;
    return value;
  };
  // Compares bits because == treats -0 and 0 as equal, and "%.0f" turns a small negative such as
  // -0.3 into "-0".
  auto sameBits = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  // A fixed seed makes every run use the same numbers. It must not be zero, since the shifts and
  // xors below would then yield zero for ever.
  uint64_t state = 88172645463325252ull;
  char text[64];
  int mismatches = 0;
  // Stops after a few mismatches so that a broken reader does not flood the log.
  for (int i = 0; i < 20000 && mismatches < 5; ++i) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    // The top 53 bits give a fraction from 0 up to but not including 1 that a double holds
    // exactly. It is then scaled by a power of ten from -4 to 7, so the longest text fits the
    // buffer easily.
    const double magnitude = std::ldexp(static_cast<double>(state >> 11), -53) *
                             std::pow(10.0, static_cast<int>(state % 12) - 4);
    const char* formats[] = {"%.17f", "%.17g", "%g", "%.3f", "%.0f"};
    // Five formats and two signs share no factor, so every ten rounds cover all ten combinations.
    std::snprintf(text, sizeof text, formats[i % 5], i % 2 ? -magnitude : magnitude);
    const std::string dotted = text;
    // The "g" formats switch to an exponent for small or large values; those are not plain
    // decimals and are left out here.
    if (dotted.find_first_of("eE") != std::string::npos) continue;
    std::string comma = dotted;
    std::replace(comma.begin(), comma.end(), '.', ',');
    const double expected = streamRead(dotted);
    for (const std::string& form : {dotted, comma})
      if (!sameBits(StringToDouble(form, -7.0), expected)) {
        ++mismatches;
        ADD_FAILURE() << form << " reads " << StringToDouble(form, -7.0) << ", not " << expected;
      }
  }
  // A digit on one side of the point is enough, but a sign alone is not a number. Repeated
  // separators or signs, a trailing sign and hexadecimal all give the fallback.
  struct Case {
    const char* text;
    double expected;
  } cases[] = {{"1.", 1.0},    {".5", 0.5},  {"-.5", -0.5},  {"+2", 2.0},     {"1e-2", 0.01},
               {"007", 7.0},   {"-", -7.0},  {"1.2.3", -7.0}, {"1,,2", -7.0}, {"--1", -7.0},
               {"0x10", -7.0}, {"1.5-", -7.0}};
  for (const Case& c : cases) EXPECT_EQ(StringToDouble(c.text, -7.0), c.expected) << c.text;
  // The sign bit is tested because an equality check would accept plain 0. The fallback is
  // positive, so a rejected text fails here too.
  EXPECT_TRUE(std::signbit(StringToDouble("-0", 1.0)));
  EXPECT_TRUE(std::signbit(StringToDouble("-0,0", 1.0)));
}

TEST(PresetXml, ColorSetDocumentHasTheFixedLayout) {
  // The whole document is written and read under the comma locale, so any number formatted through
  // it would break the exact comparison.
  CommaLocale comma;
  ColorSet set;
  set.Name = "Mine";
  set.Id = "X1";
  set.Opacity = 0.75;
  set.Gradient = 0.25;
  set.light.Ambient = 0.25;
  set.light.Diffu = 0.6;
  set.light.Specular = 0.15;
  set.light.SuperSpecular = 70;
  set.classes = {MakeClass(kClassSkin, 10, 20, 30, 40), MakeClass(kClassBone, 1.5, 2, 3, 4)};
  std::string text;
  ASSERT_TRUE(ColorSetToXml(text, set));
  // The text is compared character by character, so attribute order and the space before each
  // closing slash are part of the layout. Class limits are not written here; they belong to the
  // rendering document.
  EXPECT_EQ(text,
            "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><ColorSet Name=\"Mine\" Version=\"1.0\" "
            "Id=\"X1\"><Opacity Value=\"0.75\" /><Gradient Value=\"0.25\" /><ClassColor>"
            "<Skin H=\"10\" S=\"20\" V=\"30\" A=\"40\" /><Bone H=\"1.5\" S=\"2\" V=\"3\" A=\"4\" />"
            "</ClassColor><LightParameters Ambient=\"0.25\" Diffu=\"0.6\" Specular=\"0.15\" "
            "SuperSpecular=\"70\" /></ColorSet>");
  ColorSet back;
  // The dumps can match although limits are not stored, because these classes carry the default -1
  // that reading also leaves.
  ASSERT_TRUE(ColorSetFromXml(text, back));
  EXPECT_EQ(back.Dump(), set.Dump());

  // The text still holds the document from above, so this also shows that a refused set clears the
  // output and leaves no stale XML.
  ColorSet empty;
  EXPECT_FALSE(ColorSetToXml(text, empty));
  EXPECT_TRUE(text.empty());
}

// Reading fills the set as it goes. On failure the parts already read stay in it, so a caller must
// not take false to mean that the set is unchanged.
TEST(PresetXml, ColorSetReadingStopsAtTheFirstMissingChild) {
  ColorSet set;
  EXPECT_FALSE(ColorSetFromXml("<ColorSet Name=\"n\" Id=\"i\"><Opacity Value=\"0,5\"/></ColorSet>",
                               set));
  EXPECT_EQ(set.Name, "n");
  EXPECT_EQ(set.Id, "i");
  EXPECT_EQ(set.Opacity, 0.5);
  // Gradient is the missing child here, so it keeps its unset value while the name, id and opacity
  // before it are already stored.
  EXPECT_EQ(set.Gradient, -1.0);
  EXPECT_FALSE(ColorSetFromXml("", set));
  EXPECT_FALSE(ColorSetFromXml("not xml", set));

  // Only missing children stop the reading. The root's name is not checked, and an unreadable or
  // absent number stays at -1.
  ColorSet odd;
  ASSERT_TRUE(ColorSetFromXml(
      "<Anything><Opacity Value=\"x\"/><Gradient/><ClassColor><Tooth H=\"1\" S=\"2\" V=\"3\" "
      "A=\"4\"/></ClassColor><LightParameters/></Anything>",
      odd));
  EXPECT_EQ(odd.Opacity, -1.0);
  ASSERT_EQ(odd.classes.size(), 1u);
  // A class with an unknown name is kept with type 0 and its colours, not dropped, so the list
  // keeps its length.
  EXPECT_EQ(odd.classes[0].type, 0u);
  EXPECT_EQ(odd.classes[0].A, 4.0);
  EXPECT_EQ(odd.light.Ambient, -1.0);
}

TEST(PresetXml, BuiltInDefaultColorSetRoundTrips) {
  ColorSet set;
  ASSERT_TRUE(ColorSetFromXml(kDefaultColorSetXml, set));
  EXPECT_EQ(set.Name, "Bone");
  EXPECT_EQ(set.Id, "BONE_200907011613");
  EXPECT_EQ(set.Opacity, 1.0);
  EXPECT_EQ(set.Gradient, 0.0);
  // The entries checked by index below also fix the order of the classes in the built-in text.
  ASSERT_EQ(set.classes.size(), 6u);
  EXPECT_EQ(set.classes[3].type, kClassDentin);
  EXPECT_EQ(set.classes[3].H, 44.5);
  EXPECT_EQ(set.classes[2].V, 49.8);
  EXPECT_EQ(set.light.Diffu, 0.6);
  EXPECT_EQ(set.light.SuperSpecular, 70.0);
  std::string text;
  ASSERT_TRUE(ColorSetToXml(text, set));
  ColorSet back;
  ASSERT_TRUE(ColorSetFromXml(text, back));
  EXPECT_EQ(back.Dump(), set.Dump());
}

TEST(PresetXml, RenderingDocumentRoundTripsAndMerges) {
  Rendering rendering;
  rendering.name = "Zarirav";
  rendering.colorSet.Name = "S";
  rendering.colorSet.Id = "I";
  rendering.colorSet.Opacity = 1;
  rendering.colorSet.Gradient = 0;
  // The limits have at most six significant digits, as many as the writer keeps, so the dumps can
  // be compared exactly after the round trip.
  rendering.colorSet.classes = {MakeClass(kClassSkin, 0, 0, 0, 0, 0, 0.0834961),
                                MakeClass(kClassFlesh, 0, 100, 39.2, 0, 0.0834961, 0.351562)};
  std::string text;
  ASSERT_TRUE(RenderingToXml(text, rendering));
  // Only the start of the document is compared: the limits come first, then the colour set, both
  // written from the same list of classes.
  EXPECT_EQ(text.find("<?xml version=\"1.0\" encoding=\"UTF-8\" ?><Model name=\"Zarirav\" "
                      "version=\"2.0\"><ClassesLimits Version=\"1.0\"><Skin min=\"0\" "
                      "max=\"0.0834961\" /><Flesh min=\"0.0834961\" max=\"0.351562\" />"
                      "</ClassesLimits><ColorSet Name=\"S\" Version=\"1.0\" Id=\"I\">"),
            0u)
      << text;
  Rendering back;
  ASSERT_TRUE(RenderingFromXml(text, back));
  EXPECT_EQ(back.name, "Zarirav");
  EXPECT_EQ(back.colorSet.Dump(), rendering.colorSet.Dump());

  // Without limits the classes are those of the colour set.
  std::string colorSetText;
  ASSERT_TRUE(ColorSetToXml(colorSetText, rendering.colorSet));
  // The colour set text starts with its own XML declaration, which may not stand inside another
  // element, so the copy begins at its root tag.
  const std::string noLimits =
      "<Model name=\"m\" version=\"2.0\">" + colorSetText.substr(colorSetText.find("<ColorSet")) +
      "</Model>";
  Rendering onlyColours;
  ASSERT_TRUE(RenderingFromXml(noLimits, onlyColours));
  ASSERT_EQ(onlyColours.colorSet.classes.size(), 2u);
  EXPECT_EQ(onlyColours.colorSet.classes[1].Min, -1.0);
  Rendering noColorSet;
  // The colour set is required, but the name has already been read by the time its absence is
  // found.
  EXPECT_FALSE(RenderingFromXml("<Model name=\"m\"><ClassesLimits/></Model>", noColorSet));
  EXPECT_EQ(noColorSet.name, "m");
}

// A "Model" element read where it stands gives what its text read again gives: the classes in
// their order, repeated kinds included, with their limits and colours.
TEST(PresetXml, RenderingReadFromTheElementIsTheRenderingOfItsText) {
  const std::string text =
      "<Model name=\"Many\" version=\"2.0\"><ClassesLimits Version=\"1.0\">"
      "<Bone min=\"0.5\" max=\"0.6\"/><Skin min=\"0,1\" max=\"0.2\"/><Bone min=\"0.7\" max=\"0.8\"/>"
      "<Unknown min=\"1\" max=\"2\"/><Flesh min=\"x\"/></ClassesLimits>"
      "<ColorSet Name=\"S\" Version=\"1.0\" Id=\"I\"><Opacity Value=\"0.75\"/>"
      "<Gradient Value=\"0.25\"/><ClassColor><Skin H=\"1\" S=\"2\" V=\"3\" A=\"4\"/>"
      "<Enamel H=\"5\" S=\"6\" V=\"7\" A=\"8\"/><Bone H=\"9\" S=\"10\" V=\"11\" A=\"12\"/>"
      "<Bone H=\"13\" S=\"14\" V=\"15\" A=\"16\"/></ClassColor><LightParameters Ambient=\"0.2\" "
      "Diffu=\"0.8\" Specular=\"0.3\" SuperSpecular=\"10\"/></ColorSet></Model>";
  Rendering fromText;
  ASSERT_TRUE(RenderingFromXml(text, fromText));
  // The document owns its elements, so it must outlive every use of the root pointer passed on
  // below.
  TiXmlDocument document;
  document.Parse(text.c_str());
  Rendering fromElement;
  ASSERT_TRUE(RenderingFromElement(document.RootElement(), fromElement));
  EXPECT_EQ(fromElement.name, "Many");
  EXPECT_EQ(fromElement.colorSet.Dump(), fromText.colorSet.Dump());
  // Five limits entries, the unknown one included, plus Enamel, which has colours only. The Skin
  // and Bone colours join existing limits entries and add none.
  ASSERT_EQ(fromElement.colorSet.classes.size(), 6u);
  EXPECT_EQ(fromElement.colorSet.classes[0].type, kClassEnamel);  // colours without limits first
  EXPECT_EQ(fromElement.colorSet.classes[1].H, 9.0);              // the first Bone takes both
  EXPECT_EQ(fromElement.colorSet.classes[3].Min, 0.7);
  // The second Bone keeps its own limits but gets no colours, so its hue stays unset.
  EXPECT_EQ(fromElement.colorSet.classes[3].H, -1.0);
  EXPECT_EQ(fromElement.colorSet.classes[2].Min, 0.1);
  EXPECT_FALSE(RenderingFromElement(nullptr, fromElement));
}

TEST(PresetXml, MergeClassListsPutsClassesWithoutLimitsFirst) {
  // Each list leaves the other's values at -1, so the checks below show which list every merged
  // value came from.
  std::vector<AnatomicClass> limits = {MakeClass(kClassSkin, -1, -1, -1, -1, 0.1, 0.2),
                                       MakeClass(kClassBone, -1, -1, -1, -1, 0.3, 0.4)};
  std::vector<AnatomicClass> colours = {
      MakeClass(kClassSkin, 1, 1, 1, 1), MakeClass(kClassFlesh, 2, 2, 2, 2),
      MakeClass(kClassBone, 3, 3, 3, 3), MakeClass(kClassDentin, 4, 4, 4, 4)};
  std::vector<AnatomicClass> merged = MergeClassLists(limits, colours);
  ASSERT_EQ(merged.size(), 4u);
  // Flesh and Dentin have no limits and lead in the order of the colour list; Skin and Bone follow
  // in the order of the limits list.
  const AnatomicClassType order[] = {kClassFlesh, kClassDentin, kClassSkin, kClassBone};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(merged[i].type, order[i]);
  EXPECT_EQ(merged[2].Min, 0.1);
  EXPECT_EQ(merged[2].H, 1.0);
  EXPECT_EQ(merged[3].Max, 0.4);
  EXPECT_EQ(merged[0].Min, -1.0);
}
