// Helpers of the implant catalogue tests: a database in a temporary folder, implant records
// and catalogue texts.
#pragma once

#include <wx/log.h>
#include <wx/thread.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "implants/database/ImplantRecords.h"

namespace zdtest {

// While it lives, the toolkit's log lines (the catalogue's error lines among them) are kept here
// in order instead of being shown; the previous log target comes back when it goes.
class ImplantLogCapture : public wxLog {
 public:
  ImplantLogCapture()
      : m_wasEnabled(wxLog::EnableLogging(true)), m_previous(SetActiveTarget(this)) {}
  ~ImplantLogCapture() override {
    // Lines other threads logged while it lived come here too, not into a later target.
    if (wxThread::IsMain()) FlushActive();
    SetActiveTarget(m_previous);
    wxLog::EnableLogging(m_wasEnabled);
  }
  std::vector<std::string> lines;

 protected:
  void DoLogRecord(wxLogLevel, const wxString& text, const wxLogRecordInfo&) override {
    lines.push_back(std::string(text.utf8_str()));
  }

 private:
  bool m_wasEnabled;
  wxLog* m_previous;
};

// The key the tests' catalogue databases are made with.
inline constexpr char kTestDatabaseKey[] =
    "x'00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff'";

ZenaraDental::sImplant Implant(const std::string& manufacturer, const std::string& brand,
                               const std::string& model, double length = 10.0,
                               double diameter = 4.0, double apical = 3.5, bool system = true,
                               const std::string& version = "1");

// A catalogue document: one manufacturer (with version when not empty) and its implants,
// each given as attributes of an <implant> element, under one brand.
std::string CatalogueText(const std::string& manufacturer, const std::string& version,
                          const std::string& brand, const std::vector<std::string>& implants,
                          bool system = true);

// The inverse of the update-data transform, as the server side makes its texts: each data
// character xor the key's character, followed by that key character.
std::string ScrambleUpdateData(const std::string& text, const std::string& key);

// A zip archive of the entries (name, text), each protected with the password when it is not
// empty.
bool MakeZip(const std::string& path,
             const std::vector<std::pair<std::string, std::string>>& entries,
             const std::string& password);

// Overwrites `count` bytes of the file from `offset` on, as a failing disk or a cut copy would;
// false when the file cannot be written.
bool DamageBytes(const std::string& path, uint64_t offset, std::size_t count);

// Runs raw SQL on a keyed file (outside the program's layers); false on any failure.
bool RawExecute(const std::string& path, const std::string& key, const std::string& sql);
// The first column of the first row, or "<error>".
std::string RawScalar(const std::string& path, const std::string& key, const std::string& sql);
// Damages a keyed file as an old or foreign tool might: the table is made anew with its rows
// but without the column (SQLite of this age cannot drop one). False on any failure.
bool DropColumn(const std::string& path, const std::string& key, const std::string& table,
                const std::string& column);

}  // namespace zdtest
