#pragma once
// The disposal interface of the data-access objects (commands, connections): Dispose() releases
// what the object holds before it is destroyed.

namespace ZenaraDental {
namespace DataModule {

class IDisposer {
 public:
  virtual ~IDisposer() = default;
  virtual void Dispose(bool disposing) = 0;
  void Dispose() { Dispose(true); }
};

}  // namespace DataModule
}  // namespace ZenaraDental
