// A TIFF image file (adapter kind 14): one chain of rows whose single frame is the whole file,
// completed from the product family's private metadata record; one image row written back.
#pragma once

#include <string>
#include <vector>

#include "dataaccess/adapters/DataAdapter.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {
namespace TiffCodecModule {

class TiffDataAdapter : public DataAdapter {
 public:
  explicit TiffDataAdapter(std::string path) : m_path(std::move(path)) {}
  ~TiffDataAdapter() override = default;

  static DataAdapter* Make(const std::string& path) { return new TiffDataAdapter(path); }

  // optionA: fill flags (0x100 or 0x200 take and decode the frame); optionB: frame index (only
  // 0); optionC, optionD: the decoder's row alignment and interlacing.
  bool Fill(DataSet& dataSet, DataRowCollection& rows, const int32_t* optionA,
            const int32_t* optionB, const int32_t* optionC, const int32_t* optionD,
            const int32_t* sopClass) override;
  using DataAdapter::Fill;
  bool WriteRows(DataRowCollection& rows) override;
  bool Update(DataSet& dataSet) override;

  const std::string& GetPath() const { return m_path; }

 private:
  std::string m_path;
};

}  // namespace TiffCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
