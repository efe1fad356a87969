// A small dBase table engine, kept in memory: the table file (dBase III / FoxPro layout), its
// memo file (FoxPro .fpt or dBase III .dbt) and the code page named by the header's language
// driver byte (CP1252 when it names none). Texts cross this class as UTF-8; the file keeps its
// own code page, and a text longer than its field is cut on a character boundary.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {
namespace CodebaseCodecModule {

struct DbfField {
  std::string name;
  char type = 'C';  // C text, D date (YYYYMMDD), M memo, N number, L logical
  uint8_t width = 0;
  uint8_t decimals = 0;
  uint32_t offset = 0;  // within the record, after the deletion flag
};

class DbfTable {
 public:
  // Reads the whole table and its memo file. False with `error` set when it cannot be read.
  bool Open(const std::string& path, std::string& error);
  // A new empty FoxPro table with a memo file when a field is a memo; language driver 0x03
  // (CP1252). An existing table is replaced.
  static bool Create(const std::string& path, const std::vector<DbfField>& fields,
                     std::string& error);

  int32_t FieldIndex(const std::string& name) const;
  const std::vector<DbfField>& GetFields() const { return m_fields; }
  std::size_t GetRecordCount() const { return m_records.size(); }
  bool IsDeleted(std::size_t record) const { return m_records[record][0] == '*'; }
  // The text of a field in UTF-8: padding kept for texts, the whole memo for memos.
  std::string GetText(std::size_t record, int32_t field) const;
  // The field's bytes as stored (code page, padded).
  std::string GetRaw(std::size_t record, int32_t field) const;
  // The UTF-8 text in the file's code page, cut to the field's width on a character boundary
  // and padded with spaces; `fits` tells whether the whole text went in.
  std::string Encode(int32_t field, const std::string& utf8, bool* fits = nullptr) const;
  // Sets a field; false when the text had to be cut (the cut text is stored all the same).
  bool SetText(std::size_t record, int32_t field, const std::string& utf8);
  // A blank record at the end; its index.
  std::size_t AppendBlank();
  void RemoveLast() { m_records.pop_back(); }
  void MarkDeleted(std::size_t record) { m_records[record][0] = '*'; }
  // Writes the table and memo files. Both are written out before either is replaced; a failure
  // leaves the old pair.
  bool Flush(std::string& error);

  // A compound index beside the table (the legacy program's tags), which this engine does not
  // maintain.
  bool HasCompoundIndex() const { return m_hasCompoundIndex; }
  const std::string& GetCodePage() const { return m_codePage; }
  uint8_t GetLanguageDriver() const { return m_languageDriver; }

 private:
  bool ReadMemo(const std::string& bytes, uint32_t block, std::string& text) const;
  std::string ToUtf8(const std::string& raw) const;
  bool ReplacePair(const std::string& tableBytes, bool hasMemo, const std::string& memoBytes,
                   std::string& error) const;

  std::string m_path;
  std::string m_memoPath;
  bool m_foxMemo = true;
  uint8_t m_version = 0x03;
  uint8_t m_languageDriver = 0x03;
  std::string m_codePage = "CP1252";
  uint16_t m_headerLength = 0;
  uint16_t m_recordLength = 1;
  std::vector<DbfField> m_fields;
  std::vector<std::string> m_records;                              // deletion flag + field bytes
  std::map<std::pair<std::size_t, int32_t>, std::string> m_memos;  // code-page bytes
  bool m_hasCompoundIndex = false;
};

}  // namespace CodebaseCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
