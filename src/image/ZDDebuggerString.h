// Diagnostic messages of the image library and the data layer: built on the spot with the
// reporting location, then called like printf. The plain class is the debug channel: silent
// unless the environment variable ZD_DEBUG is set (to anything but "" or "0"), in which case each
// message goes to standard error with its file and line; a silent channel formats nothing.
// ZDDebuggerMessageBox always shows its message.
#pragma once

#include <cstdint>
#include <string>

class ZDDebuggerString {
 public:
  // Longest formatted message, terminating zero included; longer text is cut and noted.
  static constexpr int kMessageBytes = 2048;

  // Null texts are taken as empty; a negative line means there is no location.
  ZDDebuggerString(const char* file, int32_t line, const char* name);
  virtual ~ZDDebuggerString() = default;

  // "file(line)", the file cut to its last path component when `shorten`; empty without a line.
  std::string FormatLocation(bool shorten) const;

  // Emits "location : name : message", then a truncation note when the message was cut, then
  // a line break when there was a location or name. Does nothing while the record is silent.
  void operator()(const char* format, ...) __attribute__((format(printf, 2, 3)));

  // Whether the debug channel writes: ZD_DEBUG as read at first use, unless a test has set it.
  static bool IsChannelEnabled();
  static void SetChannelEnabled(bool enabled);

 protected:
  // Whether this record emits at all; the plain channel asks IsChannelEnabled().
  virtual bool IsEnabled() const;
  // Receives each piece of the message in order; the plain channel writes it to standard error.
  virtual void Output(const std::string& piece);

  const std::string& GetName() const { return name_; }

 private:
  std::string file_;
  int32_t line_;
  std::string name_;
};

// Shows every piece to the user. Library code cannot know whether it runs on the GUI thread,
// so the showing goes through one replaceable hook: the GUI installs one that shows a modal
// box on its own thread and logs otherwise; the default writes to standard error and never
// blocks.
class ZDDebuggerMessageBox : public ZDDebuggerString {
 public:
  using ZDDebuggerString::ZDDebuggerString;

  typedef void (*Hook)(const std::string& caption, const std::string& text);
  // Installs `hook` (null restores the default) and returns the previous one.
  static Hook SetHook(Hook hook);
  static void WriteToStandardError(const std::string& caption, const std::string& text);

 protected:
  // Always shown, whatever the debug channel.
  bool IsEnabled() const override { return true; }
  // Caption: the name (or "ZDDebugger") followed by " : " and the shortened location.
  void Output(const std::string& piece) override;
};
