// A store that an adapter reads and writes through: a file, a folder, a database, a server.
// The adapter opens and closes it inside each Fill and Update.
#pragma once

#include <cstdint>

#include "dataaccess/adapters/DataAdapterError.h"
#include "datamodel/DataSetDisposer.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {

namespace DataConnectionMode {
enum Enum : int32_t { Write = 0, Read = 1 };
}  // namespace DataConnectionMode

class DataConnection : public IDisposer {
 public:
  explicit DataConnection(int32_t kind) : m_kind(kind) {}
  DataConnection(const DataConnection&) = delete;
  DataConnection& operator=(const DataConnection&) = delete;
  // Derived connections release what they hold in their own destructor.
  ~DataConnection() override { DataConnection::Dispose(false); }

  using IDisposer::Dispose;
  void Dispose(bool disposing) override;
  // The connection's data (path, server record) is set.
  virtual bool IsValid() = 0;
  // DataConnectionMode::Read or Write.
  virtual bool Open(const int32_t& mode) = 0;
  virtual bool Close() = 0;
  // Prepares the store for that mode.
  virtual bool Load(const int32_t& mode) = 0;

  int32_t GetKind() const { return m_kind; }
  const DataAdapterError& GetError() const { return m_error; }
  DataAdapterError& GetError() { return m_error; }

 protected:
  int32_t m_kind;
  DataAdapterError m_error;
  // Left to the derived connections.
  int32_t m_state = 0;
};

// What an adapter without a store answers: never valid, never open.
class DummyDataConnection : public DataConnection {
 public:
  DummyDataConnection() : DataConnection(-1) {}
  bool IsValid() override { return false; }
  bool Open(const int32_t&) override { return false; }
  bool Close() override { return false; }
  bool Load(const int32_t&) override { return false; }
};

}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
