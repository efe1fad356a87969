/*
 * Builds the damaged, protected and hand-made inputs that the catalogue tests feed to the library,
 * and looks into its databases from outside. The file helpers write straight to a path, while the
 * record and text builders only return values. The database helpers share one pattern: OpenKeyed
 * gives a connection, one piece of SQL runs on it, and the connection is closed before returning,
 * so no state passes from one call to the next except through the file.
 */
#include "ImplantTestSupport.h"

// Must stand before the include: the header declares sqlite3_key only when this is defined.
#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>
#include <zip.h>
#include <zlib.h>

#include <cstdio>

namespace zdtest {

bool DamageBytes(const std::string& path, uint64_t offset, std::size_t count) {
  // This mode needs an existing file and does not truncate it, so bytes outside the range survive.
  std::FILE* file = std::fopen(path.c_str(), "r+b");
  if (file == nullptr) return false;
  bool done = std::fseek(file, static_cast<long>(offset), SEEK_SET) == 0;
  // The pattern depends only on i, so damage is repeatable: 11, 48, 85, and at i = 7 270 wraps to
  // 14.
  for (std::size_t i = 0; done && i < count; ++i)
    done = std::fputc(static_cast<int>((i * 37u + 11u) & 0xffu), file) != EOF;
  // Closing comes first so that it happens even after a failed write; it also flushes, so a late
  // write error shows here.
  return std::fclose(file) == 0 && done;
}

bool MakeZip(const std::string& path,
             const std::vector<std::pair<std::string, std::string>>& entries,
             const std::string& password) {
  zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
  if (zip == nullptr) return false;
  for (const auto& entry : entries) {
    // Minizip wants the checksum before the data because the encryption header of a protected
    // entry is made from it.
    const unsigned long crc = crc32(0, reinterpret_cast<const Bytef*>(entry.second.data()),
                                    static_cast<uInt>(entry.second.size()));
    zip_fileinfo info{};
    if (zipOpenNewFileInZip3(zip, entry.first.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                             Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                             Z_DEFAULT_STRATEGY, password.empty() ? nullptr : password.c_str(),
                             crc) != ZIP_OK)
      return false;
    zipWriteInFileInZip(zip, entry.second.data(), static_cast<unsigned>(entry.second.size()));
    zipCloseFileInZip(zip);
  }
  return zipClose(zip, nullptr) == ZIP_OK;
}

std::string ScrambleUpdateData(const std::string& text, const std::string& key) {
  std::string out;
  out.reserve(text.size() * 2);
  // Key "k3" turns "AB" into 2a 6b 71 33 (hex): 41^6b, 6b, 42^33, 33. Each mask travels with its
  // character, so decoding needs no key.
  for (std::size_t k = 0; k < text.size(); ++k) {
    const char mask = key.empty() ? '\x5a' : key[k % key.size()];
    out += static_cast<char>(text[k] ^ mask);
    out += mask;
  }
  return out;
}

ZenaraDental::sImplant Implant(const std::string& manufacturer, const std::string& brand,
                               const std::string& model, double length, double diameter,
                               double apical, bool system, const std::string& version) {
  ZenaraDental::sImplant implant;
  implant.manufacturerName = manufacturer;
  implant.brandName = brand;
  implant.modelName = model;
  implant.length = length;
  implant.diameter = diameter;
  implant.apicalDiameter = apical;
  implant.isSystem = system;
  implant.version = version;
  implant.red = 10;
  implant.green = 20;
  implant.blue = 30;
  implant.templateName = "cyl";
  return implant;
}

std::string CatalogueText(const std::string& manufacturer, const std::string& version,
                          const std::string& brand, const std::vector<std::string>& implants,
                          bool system) {
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<implantfile issystem=\"";
  text += system ? "1" : "0";
  text += "\"><manufacturer name=\"" + manufacturer + "\"";
  if (!version.empty()) text += " version=\"" + version + "\"";
  text += "><brand name=\"" + brand + "\" r=\"1\" g=\"2\" b=\"3\">";
  // Attributes and names go in as given, without escaping, so callers pass text that is already
  // valid XML.
  for (const std::string& implant : implants) text += "<implant " + implant + "/>";
  return text + "</brand></manufacturer></implantfile>";
}

namespace {
// The caller closes the returned connection. A wrong key is not noticed here but by the first
// statement that reads the file.
sqlite3* OpenKeyed(const std::string& path, const std::string& key) {
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
    // SQLite usually hands out a connection even when opening fails, and it has to be released
    // too.
    sqlite3_close(db);
    return nullptr;
  }
  if (!key.empty()) sqlite3_key(db, key.data(), static_cast<int>(key.size()));
  return db;
}
}  // namespace

bool RawExecute(const std::string& path, const std::string& key, const std::string& sql) {
  sqlite3* db = OpenKeyed(path, key);
  if (db == nullptr) return false;
  const bool ok = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return ok;
}

std::string RawScalar(const std::string& path, const std::string& key, const std::string& sql) {
  sqlite3* db = OpenKeyed(path, key);
  if (db == nullptr) return "<error>";
  sqlite3_stmt* statement = nullptr;
  std::string result = "<error>";
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
      sqlite3_step(statement) == SQLITE_ROW) {
    const unsigned char* text = sqlite3_column_text(statement, 0);
    // Copied now because finalizing frees the text. SQL NULL becomes "", which keeps it apart from
    // "<error>" for no row.
    result = text != nullptr ? reinterpret_cast<const char*>(text) : "";
  }
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return result;
}

bool DropColumn(const std::string& path, const std::string& key, const std::string& table,
                const std::string& column) {
  sqlite3* db = OpenKeyed(path, key);
  if (db == nullptr) return false;
  sqlite3_stmt* statement = nullptr;
  std::string kept;
  bool found = false;
  if (sqlite3_prepare_v2(db, ("PRAGMA table_info(" + table + ");").c_str(), -1, &statement,
                         nullptr) == SQLITE_OK)
    while (sqlite3_step(statement) == SQLITE_ROW) {
      const std::string name = reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
      if (name == column) {
        found = true;
        continue;
      }
      // Keeps table order: id, name, age without name gives "id, age".
      kept += (kept.empty() ? "" : ", ") + name;
    }
  sqlite3_finalize(statement);
  // The copy carries rows and column names but no primary key, constraints or indexes. If a
  // statement fails, COMMIT is not reached and closing rolls everything back.
  const std::string sql = "BEGIN; CREATE TABLE damaged_copy AS SELECT " + kept + " FROM " + table +
                          "; DROP TABLE " + table + "; ALTER TABLE damaged_copy RENAME TO " +
                          table + "; COMMIT;";
  // An unknown column, or one that is the table's only column, leaves the file untouched.
  const bool ok = found && !kept.empty() &&
                  sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return ok;
}

}  // namespace zdtest
