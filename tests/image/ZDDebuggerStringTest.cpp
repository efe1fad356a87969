/*
 * Checks how a debug record is put together, cut to length and delivered, either to a plain
 * channel or to a message box hook. A record is built from a file, a line and a name, and calling
 * it with a printf-style format sends the text out in pieces. Two recorder classes capture those
 * pieces by overriding the output step; they differ in whether the channel switch still applies.
 * The hook and the switch are shared by the whole process, so the tests that borrow them put the
 * earlier value back.
 */
#include "image/ZDDebuggerString.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Answers that it is enabled whatever the channel switch says, so the piece tests do not depend on
// shared state.
class Recorder : public ZDDebuggerString {
 public:
  using ZDDebuggerString::ZDDebuggerString;
  std::vector<std::string> pieces;

 protected:
  bool IsEnabled() const override { return true; }
  void Output(const std::string& piece) override { pieces.push_back(piece); }
};

// Must match the emitted note character for character, since the test compares the whole piece.
const std::string kNote =
    "... (truncated by ZDDebuggerString::operator() when longer than 2048 bytes";

TEST(ZDDebuggerString, FormatLocation) {
  // Line -1 means there is no location and yields an empty string, while 0 is a real line. The
  // short form cuts after a backslash if the path has one: cutting the mixed path at its slash
  // would leave dir\name.cpp.
  struct Case {
    const char* file;
    int line;
    const char* full;
    const char* shortened;
  } cases[] = {
      {"C:\\src\\zdcodec\\jpeg.cpp", 102, "C:\\src\\zdcodec\\jpeg.cpp(102)", "jpeg.cpp(102)"},
      {"/home/dev/src/image/tiff.cpp", 7, "/home/dev/src/image/tiff.cpp(7)", "tiff.cpp(7)"},
      {"mixed/dir\\name.cpp", 1, "mixed/dir\\name.cpp(1)", "name.cpp(1)"},  // backslash first
      {"plain.cpp", 0, "plain.cpp(0)", "plain.cpp(0)"},
      {nullptr, 3, "(3)", "(3)"},
      {"any.cpp", -1, "", ""},
  };
  for (const auto& c : cases) {
    const ZDDebuggerString d(c.file, c.line, "N");
    EXPECT_EQ(d.FormatLocation(false), c.full);
    EXPECT_EQ(d.FormatLocation(true), c.shortened);
  }
}

TEST(ZDDebuggerString, Pieces) {
  Recorder located("F", 102, "N");
  located("M %d", 5);
  // The closing newline is a piece of its own and is sent only when a location or name stands in
  // front of the message. A bare message therefore arrives as a single piece.
  EXPECT_EQ(located.pieces, (std::vector<std::string>{"F(102) : N : M 5", "\n"}));

  Recorder atZero("F", 0, nullptr);
  atZero("M");
  EXPECT_EQ(atZero.pieces, (std::vector<std::string>{"F(0) : M", "\n"}));

  Recorder bare("F", -1, "");
  bare("just %s", "this");
  EXPECT_EQ(bare.pieces, (std::vector<std::string>{"just this"}));

  Recorder nameOnly(nullptr, -1, "N");
  nameOnly("m");
  EXPECT_EQ(nameOnly.pieces, (std::vector<std::string>{"N : m", "\n"}));

  Recorder nullFormat("F", 9, "N");
  // A null format counts as an empty message, so the prefix and newline still go out.
  nullFormat(nullptr);
  EXPECT_EQ(nullFormat.pieces, (std::vector<std::string>{"F(9) : N : ", "\n"}));
}

TEST(ZDDebuggerString, LongMessagesAreCutWithANote) {
  // 2047 characters is the longest message that passes whole; 2048 is the first that is cut.
  const std::string fits(2047, 'a');
  Recorder exact(nullptr, -1, nullptr);
  exact("%s", fits.c_str());
  EXPECT_EQ(exact.pieces, (std::vector<std::string>{fits}));

  for (size_t length : {2048u, 5000u}) {
    const std::string text(length, 'b');
    Recorder cut("F", 1, "N");
    cut("%s", text.c_str());
    ASSERT_EQ(cut.pieces.size(), 3u) << length;
    // The limit applies to the message alone: the prefix comes on top of the 2047 characters kept.
    // The note follows as a separate piece, before the newline.
    EXPECT_EQ(cut.pieces[0], "F(1) : N : " + std::string(2047, 'b'));
    EXPECT_EQ(cut.pieces[1], kNote);
    EXPECT_EQ(cut.pieces[2], "\n");
  }
}

struct Shown {
  std::string caption, text;
};
// The hook receives just a caption and a text, with no user pointer, so Capture finds its list
// through this global. It must be set before the hook can run.
std::vector<Shown>* g_shown = nullptr;

void Capture(const std::string& caption, const std::string& text) {
  g_shown->push_back({caption, text});
}

TEST(ZDDebuggerMessageBox, ShowsEachPieceThroughTheHook) {
  std::vector<Shown> shown;
  g_shown = &shown;
  // SetHook returns the hook it replaces; handing that back below restores it and also confirms
  // that Capture was the one installed.
  const ZDDebuggerMessageBox::Hook previous = ZDDebuggerMessageBox::SetHook(&Capture);
  ZDDebuggerMessageBox("C:\\build\\src\\F.cpp", 102, "N")("M");
  ZDDebuggerMessageBox(nullptr, -1, nullptr)("alone");
  EXPECT_EQ(ZDDebuggerMessageBox::SetHook(previous), &Capture);
  g_shown = nullptr;

  // The first record has a prefix and so gives two pieces, message and newline, each with its
  // caption. The second gives one, under the fallback caption used when neither name nor location
  // is known.
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].caption, "N : F.cpp(102)");
  EXPECT_EQ(shown[0].text, "C:\\build\\src\\F.cpp(102) : N : M");
  EXPECT_EQ(shown[1].caption, "N : F.cpp(102)");
  EXPECT_EQ(shown[1].text, "\n");
  EXPECT_EQ(shown[2].caption, "ZDDebugger : ");
  EXPECT_EQ(shown[2].text, "alone");
}

TEST(ZDDebuggerMessageBox, DefaultWritesToStandardErrorWithoutBlocking) {
  // A null hook selects the default output. There the caption is written once, in front of the
  // message, and the newline follows without one.
  ZDDebuggerMessageBox::SetHook(nullptr);
  testing::internal::CaptureStderr();
  ZDDebuggerMessageBox("src/x.cpp", 4, "BufferTools")("Cannot create BufferTools instance");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "BufferTools : x.cpp(4): src/x.cpp(4) : BufferTools : "
                 "Cannot create BufferTools instance\n");
}

}  // namespace

namespace {

// A record that keeps the plain channel's switch but captures what it would write.
class ChannelRecorder : public ZDDebuggerString {
 public:
  using ZDDebuggerString::ZDDebuggerString;
  std::vector<std::string> pieces;

 protected:
  void Output(const std::string& piece) override { pieces.push_back(piece); }
};

TEST(ZDDebuggerString, ChannelIsSilentUnlessSwitchedOnAndThenNamesTheRealLocation) {
  // Remembered so that later tests find the switch as it was.
  const bool before = ZDDebuggerString::IsChannelEnabled();

  ZDDebuggerString::SetChannelEnabled(false);
  ChannelRecorder silent(__FILE__, __LINE__, "Test");
  // Silence is checked twice: here no piece may reach Output, and below nothing may reach standard
  // error.
  silent("dropped %d", 1);
  EXPECT_TRUE(silent.pieces.empty());
  testing::internal::CaptureStderr();
  ZDDebuggerString(__FILE__, __LINE__, "Test")("nothing %s", "here");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

  ZDDebuggerString::SetChannelEnabled(true);
  testing::internal::CaptureStderr();
  // Keep this directly above the call. The value is the row that follows, so anything put in
  // between would make the record name the wrong place.
  const int line = __LINE__ + 1;
  ZDDebuggerString(__FILE__, line, "Test")("shown %d", 7);
  const std::string written = testing::internal::GetCapturedStderr();
  EXPECT_EQ(written, std::string(__FILE__) + "(" + std::to_string(line) + ") : Test : shown 7\n");

  ZDDebuggerString::SetChannelEnabled(before);
}

}  // namespace
