#pragma once
// Row-added events of the data sets: an event owns its handlers and calls each one once per
// raise, in the order of their addresses.

#include <cstdint>
#include <memory>
#include <set>

namespace ZenaraDental {

class EventArgs {
 public:
  virtual ~EventArgs() = default;
};

template <typename Args>
class EventHandler {
 public:
  virtual ~EventHandler() = default;
  virtual void Invoke(Args* args) = 0;
};

template <typename Args>
class event {
 public:
  event() = default;
  virtual ~event() {
    for (EventHandler<Args>* handler : handlers_) delete handler;
  }

  event(const event&) = delete;
  event& operator=(const event&) = delete;

  // Takes the handler over; false for null.
  bool Add(std::unique_ptr<EventHandler<Args>> handler) {
    if (!handler) return false;
    handlers_.insert(handler.release());
    return true;
  }

  bool IsEmpty() const { return handlers_.empty(); }
  std::size_t Count() const { return handlers_.size(); }

  void Raise(Args* args) const {
    for (EventHandler<Args>* handler : handlers_) handler->Invoke(args);
  }

 private:
  std::set<EventHandler<Args>*> handlers_;
};

namespace DataModule {

template <typename Row>
class DataRowEventArgs : public EventArgs {
 public:
  explicit DataRowEventArgs(Row* row, int32_t extra = 0) : row(row), extra(extra) {}

  Row* row;       // not owned
  int32_t extra;  // every raiser in this program passes 0
};

}  // namespace DataModule
}  // namespace ZenaraDental
