// The error record that adapters, connections and commands keep: a code (1 = no error, 2 to 82
// with the texts of DataAdapterErrorText), a second number for the store's own error number, and
// a message. Adapters copy the record whole from the connection or command that failed.
#pragma once

#include <cstdint>
#include <string>

#include "datamodel/DataSetDisposer.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {

namespace DataAdapterErrorCode {
enum Enum : int32_t {
  NoError = 1,
  UpdateNoConnection = 3,
  UpdateNoAffectedRows = 4,
  UpdateWrongRowState = 5,
  FillNoConnection = 8,
  OutOfMemory = 9,
  // A source the reader refuses (not readable as what it should be, or damaged): a code of its
  // own, outside the table of texts, so that no text says something false about it; the
  // record's text gives the reason.
  FillRefused = 83,
};
}  // namespace DataAdapterErrorCode

class DataAdapterError : public IDisposer {
 public:
  DataAdapterError();
  DataAdapterError(const DataAdapterError& other) = default;
  DataAdapterError& operator=(const DataAdapterError& other);
  ~DataAdapterError() override = default;

  using IDisposer::Dispose;
  // Resets, whatever the flag.
  void Dispose(bool disposing) override;

  void Set(int32_t code, int32_t detail, const std::string& text);
  // Code 1, the base detail and no text.
  void Reset();

  int32_t GetCode() const { return m_code; }
  int32_t GetDetail() const { return m_detail; }
  const std::string& GetText() const { return m_text; }
  bool IsError() const { return m_code != DataAdapterErrorCode::NoError; }

 private:
  int32_t m_baseDetail = 0;
  int32_t m_code = DataAdapterErrorCode::NoError;
  int32_t m_detail = 0;
  std::string m_text;
};

// The English message of a code; empty for 0, 1, negative codes and codes above 82.
std::string DataAdapterErrorText(int32_t code);

}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
