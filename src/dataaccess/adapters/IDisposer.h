// The release protocol of the framework's error records, connections, commands and parameters:
// Dispose(true) lets go of what the object holds while the object itself stays usable.
#pragma once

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
