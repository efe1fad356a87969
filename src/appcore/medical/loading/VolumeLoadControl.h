// What one load shares between the loading thread and the GUI thread: its cancel flag and the
// receiver of its progress messages. Each load has its own, so a cancel stops only that load,
// and a cancel that comes before the reader starts is not lost.
#pragma once

#include <atomic>
#include <functional>
#include <string>

class VolumeLoadControl {
 public:
  // English text (the GUI translates it), and a fraction, or -1 for a status without progress.
  using MessageSink = std::function<void(const std::string& text, double value)>;

  void Cancel() { m_cancelled.store(true); }
  bool IsCancelled() const { return m_cancelled.load(); }
  const std::atomic<bool>* CancelFlag() const { return &m_cancelled; }
  void SetMessageSink(MessageSink sink) { m_sink = std::move(sink); }
  void Post(const std::string& text, double value) const {
    if (m_sink) m_sink(text, value);
  }

 private:
  std::atomic<bool> m_cancelled{false};
  MessageSink m_sink;
};
