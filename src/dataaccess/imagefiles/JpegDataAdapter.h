// A JPEG image file (adapter kind 13): one chain of rows whose single frame is the whole file as
// lossy JPEG pixel data; one image row written back as a baseline JPEG file.
#pragma once

#include <string>
#include <vector>

#include "dataaccess/adapters/DataAdapter.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {
namespace JpegCodecModule {

class JpegDataAdapter : public DataAdapter {
 public:
  explicit JpegDataAdapter(std::string path) : m_path(std::move(path)) {}
  ~JpegDataAdapter() override = default;

  static DataAdapter* Make(const std::string& path) { return new JpegDataAdapter(path); }

  // optionA: fill flags (0x100 or 0x200 take and decode the frame); optionB: frame index (only
  // 0); optionC, optionD: the decoder's row alignment and interlacing; sopClass: the class of
  // the rows, 0 for secondary capture.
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

}  // namespace JpegCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
