#pragma once
// Decides whether a row read anew describes the same thing as a row already held, so that the
// adapters merge instead of adding duplicates.

namespace ZenaraDental {
namespace DataModule {

class DataRow;

class DataSetComparer {
 public:
  virtual ~DataSetComparer() = default;
  virtual bool Equals(const DataRow* candidate, const DataRow* existing) const = 0;
};

}  // namespace DataModule
}  // namespace ZenaraDental
