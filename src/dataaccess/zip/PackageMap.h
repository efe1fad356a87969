// A whole package kept in memory as entry name -> entry bytes, and its zip file form: loading
// reads every entry, saving writes a new zip file beside the package and puts it in its place
// once complete, keeping the previous one as "<path>.old" (a failed save leaves the package and
// its previous backup as they were). Saves of one package are made one after the other.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class PackageMap {
 public:
  // Receives the entries of ForEach in ascending name order.
  class CallbackHandler {
   public:
    virtual ~CallbackHandler() = default;
    virtual bool Begin() { return true; }
    virtual bool OnEntry(const std::string& name, const std::string& content) = 0;
    virtual bool End() { return true; }
  };

  virtual ~PackageMap() = default;
  virtual bool Load(const std::string& path) = 0;
  virtual bool Save(const std::string& path) = 0;

  bool Has(const std::string& name) const { return m_entries.count(name) != 0; }
  // False (and `content` empty) for a name that is absent.
  bool Get(const std::string& name, std::string& content) const;
  bool Set(const std::string& name, const std::string& content);
  bool GetNames(std::vector<std::string>& names) const;
  // Begin, each entry in name order, End; stops at the first refusal (End is still called
  // after a refused entry).
  bool ForEach(CallbackHandler& handler) const;
  void Clear() { m_entries.clear(); }

 private:
  std::map<std::string, std::string> m_entries;
};

class ZipMap : public PackageMap {
 public:
  // An entry larger than this is refused before anything is allocated for it.
  static constexpr uint64_t kMaxEntryBytes = 64ull << 20;
  // What all entries of one package may hold together.
  static constexpr uint64_t kMaxPackageBytes = 1ull << 30;

  // Replaces the entries by those of the zip file; the entries read before a failure stay. An
  // archive whose entries overlap or declare more than the limits is refused whole.
  bool Load(const std::string& path) override;
  // Stored entries in name order. An empty map writes no file (the previous package stays as
  // the backup only).
  bool Save(const std::string& path) override;
};
