// Base of the process-wide single-instance classes of the data access layer. The instance
// itself lives in a function-local static of the derived class; this base only makes the
// class polymorphic.
#pragma once

namespace ZenaraDental {

template <class T>
class MeyersSingleton {
 public:
  virtual ~MeyersSingleton() {}
};

}  // namespace ZenaraDental
