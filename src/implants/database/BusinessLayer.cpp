/*
 * Keeps the implant library in an SQLite file: it opens or creates the file, checks and migrates
 * its schema, and turns implant records and filters into SQL text. Connect has to come first; it
 * accepts or rejects the file and then arms the guard that makes Execute refuse statements once
 * damage is known. Single-implant changes first resolve names into keys, from manufacturer through
 * brand, user and model to selection. List and count queries share one joined row statement, to
 * which filter, range, order and paging fragments are appended, and rows pass through a callback
 * to the caller's destination.
 */
#include "implants/database/BusinessLayer.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <iterator>

#include "implants/database/SqlValues.h"

namespace ZenaraDental {

namespace fs = std::filesystem;
using namespace SqlValue;

// The same version stands as the default of status.dbversion in the schema and as a literal in the
// migration's last statement. All of them have to change together, or a new or migrated file would
// carry another version than this one.
const char* const CBusinessLayer::kSchemaVersion = "1.0.1";
const char* const CBusinessLayer::kPreviousSchemaVersion = "1.0.0";

namespace {

// SQLite's smallest page: a data base, under any key, holds at least one page, so a shorter file
// is a damaged one (cut, or written over) whatever the key, never one made under another key.
constexpr uint64_t kSmallestDataBaseBytes = 512;

// Builds the key column from its name: ZD_PKEY(brand_pkey) gives "brand_pkey integer PRIMARY KEY
// ...". SQLite treats such a column as the row id and fills in a free number when it gets NULL or
// no value, which the inserts here rely on.
#define ZD_PKEY(name) #name " integer PRIMARY KEY NOT NULL ON CONFLICT FAIL UNIQUE DEFAULT 1"

// Used by both the new schema and the migration, so a migrated file ends up with the same table as
// a new one. A row ties one model to one user and holds that user's favourite mark.
const char kSelectionTable[] =
    "CREATE TABLE selection (" ZD_PKEY(selection_pkey) ", favorite boolean DEFAULT 'false', "
    "counter integer NOT NULL ON CONFLICT FAIL DEFAULT 0, model_fkey integer NOT NULL, "
    "user_fkey integer NOT NULL, /* custom data */ selection_customdata TEXT DEFAULT '', "
    "selection_updatetime datetime DEFAULT CURRENT_TIMESTAMP, "
    "selection_inserttime datetime DEFAULT CURRENT_TIMESTAMP, "
    "/* Foreign keys */ FOREIGN KEY (model_fkey) REFERENCES model(model_pkey), "
    "FOREIGN KEY (user_fkey) REFERENCES user(user_pkey));";
const char kSelectionUpdateIndex[] =
    "CREATE INDEX selection_updatetime_ID ON selection(selection_updatetime);";
const char kSelectionInsertIndex[] =
    "CREATE INDEX selection_inserttime_ID ON selection(selection_inserttime);";
// Fires on changes to model, not to selection. UpdateModel therefore renews the update time, while
// setting a favourite leaves it alone.
const char kSelectionTrigger[] =
    "CREATE TRIGGER update_selection_updatetime AFTER UPDATE ON model FOR EACH ROW BEGIN "
    "UPDATE selection SET selection_updatetime = DATETIME('NOW') "
    "WHERE model_fkey = old.model_pkey; END;";

// The schema, in creation order. The user's default password is empty: the login secret is
// installation data and is never stored in the file.
const char* const kSchema[] = {
    "CREATE TABLE manufacturer (" ZD_PKEY(manufacturer_pkey) ", "
    "manufacturer_name varchar(256) NOT NULL ON CONFLICT FAIL UNIQUE, "
    "/* custom data */ manufacturer_customdata TEXT DEFAULT '');",
    "CREATE UNIQUE INDEX manufacturer_name_ID ON manufacturer(manufacturer_name);",
    "CREATE TABLE brand (" ZD_PKEY(brand_pkey) ", "
    "brand_name varchar(256) NOT NULL ON CONFLICT FAIL, manufacturer_fkey integer, "
    "/* custom data */ brand_customdata TEXT DEFAULT '', "
    "/* Foreign keys */ FOREIGN KEY (manufacturer_fkey) REFERENCES "
    "manufacturer(manufacturer_pkey));",
    "CREATE INDEX brand_name_ID ON brand(brand_name);",
    "CREATE TABLE model (" ZD_PKEY(model_pkey) ", "
    "model_name varchar(256) NOT NULL ON CONFLICT FAIL, "
    "brand_fkey integer NOT NULL ON CONFLICT FAIL, "
    "builder_user_fkey integer NOT NULL ON CONFLICT FAIL, "
    "apicaldiameter float(1) NOT NULL ON CONFLICT FAIL, "
    "diameter float(1) NOT NULL ON CONFLICT FAIL, "
    "issystem boolean NOT NULL ON CONFLICT FAIL DEFAULT 'false', red integer DEFAULT 255, "
    "green integer DEFAULT 255, blue integer DEFAULT 255, template varchar(256), "
    "length float(1) NOT NULL ON CONFLICT FAIL, model_version varchar(256) DEFAULT '0', "
    "/* custom data */ model_customdata1 TEXT DEFAULT '', "
    "/* custom data */ model_customdata2 TEXT DEFAULT '', "
    "/* Foreign keys */ FOREIGN KEY (brand_fkey) REFERENCES brand(brand_pkey), "
    "FOREIGN KEY (builder_user_fkey) REFERENCES user(user_pkey));",
    "CREATE INDEX model_dimension_ID ON model(apicaldiameter, diameter, length);",
    "CREATE INDEX model_name_ID ON model(model_name);",
    "CREATE TABLE user (" ZD_PKEY(user_pkey) ", "
    "user_name varchar(256) UNIQUE ON CONFLICT FAIL DEFAULT 'anonymous', "
    "user_comment varchar(256) DEFAULT 'anonymous', localization varchar(256) DEFAULT '0000', "
    "read boolean DEFAULT 'true', write boolean DEFAULT 'true', "
    "supprime boolean DEFAULT 'true', password varchar(256) DEFAULT '', "
    "/* custom data */ user_customdata TEXT DEFAULT '');",
    kSelectionTable,
    kSelectionUpdateIndex,
    kSelectionInsertIndex,
    kSelectionTrigger,
    "CREATE TABLE status (" ZD_PKEY(status_pkey) ", "
    "dbversion varchar(256) NOT NULL ON CONFLICT FAIL DEFAULT '1.0.1', "
    "ovisaversion varchar(256) NOT NULL DEFAULT '1.5.0', "
    "status_comment varchar(256) NOT NULL DEFAULT 'implant library database', "
    "/* custom data */ status_customdata TEXT DEFAULT '');",
};

// The migration from the previous version, run in one transaction.
const char* const kMigration[] = {
    "ALTER TABLE selection RENAME TO oldselection;",
    kSelectionTable,
    kSelectionUpdateIndex,
    kSelectionInsertIndex,
    "INSERT INTO selection(selection_pkey,favorite,counter,model_fkey,user_fkey,"
    "selection_customdata) SELECT selection_pkey,favorite,counter,model_fkey,user_fkey,"
    "selection_customdata FROM oldselection;",
    "DROP TABLE oldselection;",
    kSelectionTrigger,
    "UPDATE status SET dbversion='1.0.1' WHERE dbversion='1.0.0';",
};

#undef ZD_PKEY

// Indexes of the join columns, made on every connection when missing: without them each
// selection look-up of an import and each joined page scans whole tables.
const char* const kJoinIndexes[] = {
    "CREATE INDEX IF NOT EXISTS selection_model_ID ON selection(model_fkey, user_fkey);",
    "CREATE INDEX IF NOT EXISTS model_brand_ID ON model(brand_fkey, builder_user_fkey);",
    "CREATE INDEX IF NOT EXISTS brand_manufacturer_ID ON brand(manufacturer_fkey);",
};

// The tables and columns the statements of this layer name. A file that lacks one of them is
// damaged: its statements would fail one by one long after it opened.
struct UsedTable {
  const char* name;
  std::vector<const char*> columns;
};
// Connect rejects a file that lacks an entry listed here, after any migration has run, so a newly
// listed column needs a migration step for older files. FindTablesGone also counts these tables,
// six at present.
const UsedTable kUsedTables[] = {
    {"manufacturer", {"manufacturer_pkey", "manufacturer_name", "manufacturer_customdata"}},
    {"brand", {"brand_pkey", "brand_name", "manufacturer_fkey"}},
    {"model",
     {"model_pkey", "model_name", "brand_fkey", "builder_user_fkey", "apicaldiameter", "diameter",
      "issystem", "red", "green", "blue", "template", "length", "model_version"}},
    {"user", {"user_pkey", "user_name", "read", "write", "supprime", "password"}},
    {"selection",
     {"selection_pkey", "favorite", "model_fkey", "user_fkey", "selection_updatetime",
      "selection_inserttime"}},
    {"status", {"dbversion"}},
};

// Ends inside its WHERE clause, so each fragment added to it has to begin with " AND" or follow
// the conditions. Because selection is joined like the other tables, a model without a selection
// row does not appear, and one selected by two users appears twice.
const char kRowStatement[] =
    "SELECT manufacturer_name, brand_name,model_name, "
    "length, apicaldiameter, diameter, issystem, "
    "red, green, blue, template, "
    "favorite, "
    "model_version, "
    "selection_updatetime, "
    "selection_inserttime, "
    "manufacturer_pkey, brand_pkey, model_pkey, selection_pkey "
    "FROM manufacturer, brand, model, selection "
    "WHERE manufacturer_pkey = manufacturer_fkey AND "
    "brand_pkey = brand_fkey AND model_pkey = model_fkey ";

// An exact name becomes an equality; otherwise Like builds the whole condition from the same
// column and value.
std::string NameCondition(const char* column, bool exact, const std::string& value) {
  return exact ? std::string(" AND ") + column + " = " + Quoted(value) : Like(column, value);
}

// Each dimension that is not ignored must match exactly; with all three ignored the result is
// empty and restricts nothing.
std::string ExactValues(const sImplantFilter& filter) {
  std::string sql;
  if (!filter.ignoreLength) sql += " AND length = " + Number(filter.length);
  if (!filter.ignoreApicalDiameter)
    sql += " AND apicaldiameter = " + Number(filter.apicalDiameter);
  if (!filter.ignoreDiameter) sql += " AND diameter = " + Number(filter.diameter);
  return sql;
}

// Either bound may be ignored, which leaves the range open on that side. Bounds 3 and 5 give a
// ">=" and a "<=" condition, while a lower bound above the upper one gives two conditions that no
// row meets.
void AppendRange(std::string& sql, const char* column, double lo, bool ignoreLo, double hi,
                 bool ignoreHi) {
  if (!ignoreLo) {
    // Equal bounds, say 4 and 4, become one equality, and the return keeps the upper condition
    // from being added as well.
    if (!ignoreHi && lo == hi) {
      sql += std::string(" AND ") + column + " = " + Number(lo);
      return;
    }
    sql += std::string(" AND ") + column + " >= " + Number(lo);
  }
  if (!ignoreHi) sql += std::string(" AND ") + column + " <= " + Number(hi);
}

// Lets the vector overloads reuse the destination queries. It holds a reference only, so the
// vector has to outlive it.
class VectorDestination : public IDataDestImplant {
 public:
  explicit VectorDestination(ImplantVector& implants) : m_implants(implants) {}
  bool Add(const sImplant& implant) override {
    m_implants.push_back(implant);
    return true;
  }
  void Clear() override { m_implants.clear(); }

 private:
  ImplantVector& m_implants;
};

}  // namespace

// --- connection -----------------------------------------------------------------------------

bool CBusinessLayer::Connect(sSession& session) {
  // The guard is off while the file is examined, so a failing probe or a recorded problem does not
  // block the probes that follow.
  m_schemaProblem.clear();
  m_guarded = false;
  // A file that is there already holds a data base or is a damaged one: the schema is made
  // only in a file this connection creates, never in one cut to a few bytes.
  std::error_code error;
  // Asked before Open, since opening may create the file and an old one could then no longer be
  // told from a new one. The link itself is examined, so a link whose target is absent still
  // counts as existing.
  const bool existed = fs::exists(fs::symlink_status(session.databasePath, error));
  // Compared below with the smallest page and with the page size. A file of 10000 bytes with
  // 4096-byte pages leaves a rest of 1808, so it does not end on a page boundary.
  const uint64_t size = existed ? fs::file_size(session.databasePath, error) : 0;
  std::string version;
  bool result = false;
  const bool opened = Open(session);
  // The checks run in this order and stop at the first failure. CheckVersion may migrate the file,
  // and CheckSchema comes after it so that the migrated tables are the ones judged.
  if (opened && ReadVersion(version)) {
    // Checked before the migration writes anything.
    result = CheckIntegrity() && CheckVersion(version) && CheckSchema();
  } else if (opened && HasAnyTable()) {
    // Tables without a version record: a damaged file, never one to make the schema in.
    if (CheckSchema()) m_schemaProblem = "the table \"status\" holds no version";
    result = false;
  } else if (opened && FoundDamage() == Damage::Malformed) {
    // Reached when no table could be read and SQLite itself reported the malformation, so its own
    // message is the best explanation.
    m_schemaProblem = "SQLite finds it malformed (" + DamageMessage() + ")";
  } else if (opened && existed &&
             (FoundDamage() == Damage::None || size < kSmallestDataBaseBytes)) {
    // Two cases meet here: SQLite reports no damage yet there are no tables, or the file is
    // shorter than 512 bytes. An existing file of 0 bytes is refused here and gets no schema.
    m_schemaProblem = "it holds no implant data base (the file is " + std::to_string(size) +
                      (size == 1 ? " byte long)" : " bytes long)");
  } else if (const uint64_t page = opened && existed ? PageBytes() : 0;
             page != 0 && size % page != 0) {
    // Every key writes whole pages: a file that ends inside one was cut or written over, and
    // is never one made under another key.
    m_schemaProblem = "the file is " + std::to_string(size) +
                      " bytes long, not a whole number of the data base's " + std::to_string(page) +
                      "-byte pages";
  } else if (!existed) {
    // Only a path that held nothing before Open gets here. A failed Open needs no test of its own,
    // because CreateSchema returns false when nothing is open.
    result = CreateSchema();
  }
  if (result) {
    // The results are not checked: a missing index slows queries down but does not change their
    // rows.
    for (const char* statement : kJoinIndexes) ExecuteOnly(statement);
  }
  // The login does not affect the return value. The caller's session receives the rights read from
  // the user row only when a row matched.
  if (result && Login()) session = m_session;
  // Armed last, once the file is accepted. After a refused file it stays off, so ReadableImplants
  // can still run its queries although a problem is recorded.
  m_guarded = result;
  return result;
}

// On a guarded connection, known damage or a recorded problem stops a statement before it reaches
// SQLite. A plain error leads to a check whether the tables are still there; the failed statement
// still returns false, and a problem found by the check blocks the next one.
bool CBusinessLayer::Execute(const std::string& sql) {
  if (m_guarded && (FoundDamage() != Damage::None || !m_schemaProblem.empty())) return false;
  if (cPhysicalLyr::Execute(sql)) return true;
  if (m_guarded && LastFailedWithPlainError()) FindTablesGone();
  return false;
}

void CBusinessLayer::FindTablesGone() {
  // Every table the catalogue uses was there when the file opened. A file cut or written over
  // under the open connection reads as another data base (one cut to nothing as an empty one),
  // whose statements name tables it does not hold.
  std::string names;
  for (const UsedTable& table : kUsedTables)
    names += (names.empty() ? "" : ", ") + Quoted(table.name);
  const std::string count =
      "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name IN (" + names + ");";
  // Calls the physical layer directly. Going through Execute would start this check again if the
  // count failed with a plain error too.
  int64_t held = 0;
  const bool counted = cPhysicalLyr::Execute(count) && NextRow() && GetInt64(held);
  ReleaseResult();
  // With all six tables present the error had another cause, and a count that failed proves
  // nothing, so neither case records a problem.
  if (!counted || held == static_cast<int64_t>(std::size(kUsedTables))) return;
  std::error_code error;
  // If the size cannot be read, the message just leaves it out.
  const uintmax_t size = fs::file_size(m_session.databasePath, error);
  m_schemaProblem = "the tables it held when it opened are gone" +
                    (error ? std::string()
                           : " (the file is now " + std::to_string(size) +
                                 (size == 1 ? " byte long)" : " bytes long)"));
}

// A recorded problem takes precedence; otherwise damage found since the file was accepted is put
// into words. An empty result means that no problem is known.
std::string CBusinessLayer::GetSchemaProblem() const {
  if (!m_schemaProblem.empty() || !m_guarded || FoundDamage() == Damage::None)
    return m_schemaProblem;
  return "SQLite finds it malformed (" + DamageMessage() + ")";
}

// The argument 1 makes SQLite stop at the first finding. Only a row reading "ok" passes; anything
// else leaves an explanation in m_schemaProblem.
bool CBusinessLayer::CheckIntegrity() {
  std::string finding;
  const bool ran = Execute("PRAGMA integrity_check(1);") && NextRow() && GetText(finding);
  ReleaseResult();
  if (ran && finding == "ok") return true;
  // SQLite heads its findings with the schema's name, on lines of their own.
  const std::string heading = "*** in database main ***";
  // Turns the answer into one line: the heading is cut off, line breaks become spaces and leading
  // spaces go. A heading, a line break and "X" thus end up as "X".
  if (finding.compare(0, heading.size(), heading) == 0) finding.erase(0, heading.size());
  std::replace(finding.begin(), finding.end(), '\n', ' ');
  while (!finding.empty() && finding.front() == ' ') finding.erase(0, 1);
  // Tells a real finding apart from a check that gave no usable answer, where the damage message
  // is shown if there is one.
  m_schemaProblem = ran && !finding.empty()
                        ? "its integrity check finds: " + finding
                        : "its integrity check cannot read it (" +
                              (FoundDamage() != Damage::None ? DamageMessage()
                                                             : std::string("no answer")) +
                              ")";
  return false;
}

// Asks the schema table, so a missing table is an empty answer and not an SQL error. A failed
// query also gives false.
bool CBusinessLayer::HasTable(const std::string& name) {
  bool found = false;
  if (Execute("SELECT name FROM sqlite_master WHERE type = 'table' AND name = " + Quoted(name) +
              ";"))
    found = NextRow();
  ReleaseResult();
  return found;
}

// False can mean an empty data base or one that cannot be read, which is why Connect looks at
// FoundDamage next.
bool CBusinessLayer::HasAnyTable() {
  bool found = false;
  if (Execute("SELECT name FROM sqlite_master WHERE type = 'table' LIMIT 1;")) found = NextRow();
  ReleaseResult();
  return found;
}

// SQLite answers table_info for an unknown table with no rows, so an empty list stands for a
// missing table. A failed statement gives an empty list too.
std::vector<std::string> CBusinessLayer::TableColumns(const std::string& table) {
  std::vector<std::string> columns;
  if (Execute("PRAGMA table_info(" + Quoted(table) + ");")) {
    while (NextRow()) {
      std::string name;
      GetText(name, "name");
      columns.push_back(name);
    }
  }
  ReleaseResult();
  return columns;
}

// Stops at the first missing table or column and names it in m_schemaProblem. Additional tables
// and columns do not matter.
bool CBusinessLayer::CheckSchema() {
  m_schemaProblem.clear();
  for (const UsedTable& table : kUsedTables) {
    const std::vector<std::string> columns = TableColumns(table.name);
    if (columns.empty()) {
      m_schemaProblem = std::string("the table \"") + table.name + "\" is missing";
      return false;
    }
    for (const char* column : table.columns) {
      // SQLite compares column names without regard to case.
      const auto same = [column](const std::string& name) {
        // The lengths are compared first because std::equal reads as many characters from `column`
        // as `name` has. The casts to unsigned char are needed since tolower is undefined for
        // negative char values.
        return name.size() == std::strlen(column) &&
               std::equal(name.begin(), name.end(), column, [](char a, char b) {
                 return std::tolower(static_cast<unsigned char>(a)) ==
                        std::tolower(static_cast<unsigned char>(b));
               });
      };
      if (std::none_of(columns.begin(), columns.end(), same)) {
        m_schemaProblem =
            std::string("the table \"") + table.name + "\" has no column \"" + column + "\"";
        return false;
      }
    }
  }
  return true;
}

bool CBusinessLayer::ReadVersion(std::string& version) {
  // A new, empty file has no tables yet: asked first, so that no failing query is reported.
  if (!HasTable("status")) return false;
  if (!Execute("SELECT * FROM status;")) return false;
  // Only the first status row counts. A table without rows gives false, which Connect reports as a
  // table holding no version.
  const bool found = NextRow() && GetText(version, "dbversion");
  ReleaseResult();
  return found;
}

// Tables, indexes, trigger and first rows are made in one transaction, so a failure on the way
// leaves the new file without any of them.
bool CBusinessLayer::CreateSchema() {
  if (!IsOpen()) return false;
  if (!ExecuteOnly("BEGIN;")) return false;
  for (const char* statement : kSchema) {
    if (!ExecuteOnly(statement)) {
      // Leave no half-made schema behind.
      ExecuteOnly("ROLLBACK;");
      return false;
    }
  }
  // NULL lets SQLite choose the key, and the other columns take their defaults. Both rows are
  // needed later: ReadVersion reads the version from status, and Login and UserKey look for a row
  // in user.
  const bool done = ExecuteOnly("INSERT INTO status(status_pkey) VALUES(NULL);") &&
                    ExecuteOnly("INSERT INTO user(user_pkey) VALUES(NULL);");
  if (!done) {
    ExecuteOnly("ROLLBACK;");
    return false;
  }
  return ExecuteOnly("COMMIT;");
}

// Only the previous version is migrated. Any other version passes unchanged, and CheckSchema then
// decides whether its tables and columns will do.
bool CBusinessLayer::CheckVersion(const std::string& version) {
  if (version == kSchemaVersion) return true;
  if (version != kPreviousSchemaVersion) return true;
  if (!ExecuteOnly("BEGIN;")) return false;
  // The order matters: the old table is renamed to free its name, the new one is made and filled,
  // and only then is the old one dropped. Keys are copied, so selections keep theirs, but the two
  // times are not, so they start at the moment of migration. The version changes last.
  for (const char* statement : kMigration) {
    if (!ExecuteOnly(statement)) {
      ExecuteOnly("ROLLBACK;");
      return false;
    }
  }
  // A COMMIT that fails can leave the transaction open, so it is ended explicitly before giving
  // up.
  if (!ExecuteOnly("COMMIT;")) {
    ExecuteOnly("ROLLBACK;");
    return false;
  }
  // Outside the transaction: VACUUM cannot run inside one.
  ExecuteOnly("VACUUM;");
  // The migration is already committed here, so a failed VACUUM does not turn it into a failure.
  return true;
}

// Name and password must both match one user row, whose three rights are then read into m_session.
// Without a match nothing is read and the result is false.
bool CBusinessLayer::Login() {
  const std::string sql = "SELECT * FROM user WHERE ( user.user_name = " +
                          Quoted(m_session.userName) + " ) AND ( user.password = " +
                          Quoted(m_session.password) + " );";
  if (!Execute(sql)) return false;
  bool found = false;
  if (NextRow()) {
    GetBool(m_session.canRead, "read");
    GetBool(m_session.canWrite, "write");
    GetBool(m_session.canDelete, "supprime");
    found = true;
  }
  ReleaseResult();
  return found;
}

// --- look-ups -------------------------------------------------------------------------------

bool CBusinessLayer::ManufacturerKey(const std::string& name, int64_t& key) {
  bool found = false;
  if (Execute("SELECT manufacturer_pkey FROM manufacturer WHERE manufacturer_name = " +
              Quoted(name) + ";") &&
      NextRow())
    found = GetUInt64(key, "manufacturer_pkey");
  ReleaseResult();
  return found;
}

// The schema does not make brand names unique, so the manufacturer's key is part of the search:
// the same brand name under two manufacturers gives two different keys.
bool CBusinessLayer::BrandKey(int64_t manufacturer, const std::string& name, int64_t& key) {
  bool found = false;
  if (Execute("SELECT brand_pkey FROM brand WHERE manufacturer_fkey = " + Key(manufacturer) +
              " AND brand_name = " + Quoted(name) + ";") &&
      NextRow())
    found = GetUInt64(key, "brand_pkey");
  ReleaseResult();
  return found;
}

// Key of the session's user. Models and selections are looked up under it, which keeps equally
// named models of different users apart.
bool CBusinessLayer::UserKey(int64_t& key) {
  bool found = false;
  if (Execute("SELECT user_pkey FROM user WHERE user_name = " + Quoted(m_session.userName) +
              ";") &&
      NextRow())
    found = GetUInt64(key, "user_pkey");
  ReleaseResult();
  return found;
}

// A model is identified by brand, builder and name together. `key` and `stored` are left as the
// caller set them when there is no such row, so callers start with -1 or a fresh record.
bool CBusinessLayer::ModelRow(int64_t brand, int64_t user, const std::string& name,
                              int64_t& key, sImplant& stored) {
  bool found = false;
  if (Execute("SELECT model_pkey, model_name, apicaldiameter, diameter, issystem, red, green, "
              "blue, template, length , model_version FROM model WHERE brand_fkey = " +
              Key(brand) + " AND builder_user_fkey = " + Key(user) +
              " AND model_name = " + Quoted(name) + ";") &&
      NextRow()) {
    GetUInt64(key, "model_pkey");
    GetText(stored.modelName, "model_name");
    GetDouble(stored.apicalDiameter, "apicaldiameter");
    GetDouble(stored.diameter, "diameter");
    GetBool(stored.isSystem, "issystem");
    GetInt(stored.red, "red");
    GetInt(stored.green, "green");
    GetInt(stored.blue, "blue");
    GetText(stored.templateName, "template");
    GetDouble(stored.length, "length");
    GetText(stored.version, "model_version");
    found = true;
  }
  ReleaseResult();
  return found;
}

// Expects at most one row for a model and user; AddImplant keeps to this by looking here before it
// inserts one.
bool CBusinessLayer::SelectionRow(int64_t model, int64_t user, int64_t& key, bool& favorite) {
  bool found = false;
  if (Execute("SELECT selection_pkey, favorite FROM selection WHERE model_fkey = " +
              Key(model) + " AND user_fkey = " + Key(user) + ";") &&
      NextRow()) {
    GetUInt64(key, "selection_pkey");
    GetBool(favorite, "favorite");
    found = true;
  }
  ReleaseResult();
  return found;
}

// Succeeds only when every step down to the selection row is found. On failure the keys found so
// far stay in `keys`, so the return value has to be tested before they are used.
bool CBusinessLayer::FindImplantKeys(const sImplant& implant, ImplantKeys& keys) {
  sImplant stored;
  bool favorite = false;
  if (!ManufacturerKey(implant.manufacturerName, keys.manufacturer)) return false;
  if (!BrandKey(keys.manufacturer, implant.brandName, keys.brand)) return false;
  if (!UserKey(keys.user)) return false;
  if (!ModelRow(keys.brand, keys.user, implant.modelName, keys.model, stored)) return false;
  // Taken from the stored row, not from the caller's record, so a record with a wrong flag cannot
  // pass a system model off as a personal one.
  keys.isSystem = stored.isSystem;
  return SelectionRow(keys.model, keys.user, keys.selection, favorite);
}

// Does not look for an existing model, and the schema would accept a second one of the same name;
// AddImplant therefore calls ModelRow first. The values must stay in the order of the column list.
bool CBusinessLayer::InsertModel(const sImplant& m, int64_t brand, int64_t user) {
  return ExecuteOnly(
      "INSERT INTO model(model_name, brand_fkey, builder_user_fkey, apicaldiameter, "
      "diameter, issystem, red, green, blue, template, length, model_version) VALUES(" +
      Quoted(m.modelName) + ", " + Key(brand) + ", " + Key(user) + ", " +
      Number(m.apicalDiameter) + ", " + Number(m.diameter) + ", " + Boolean(m.isSystem) + ", " +
      Integer(m.red) + ", " + Integer(m.green) + ", " + Integer(m.blue) + ", " +
      Quoted(m.templateName) + ", " + Number(m.length) + ", " + Quoted(m.version) + ");");
}

// Brand, builder and the system flag are not in the SET list, so an update cannot move a model or
// change its kind. The trigger on model renews the selection's update time.
bool CBusinessLayer::UpdateModel(const sImplant& m, int64_t model) {
  return ExecuteOnly("UPDATE model SET model_name = " + Quoted(m.modelName) +
                     ", apicaldiameter = " + Number(m.apicalDiameter) +
                     ", diameter = " + Number(m.diameter) + ", length = " + Number(m.length) +
                     ", red = " + Integer(m.red) + ", green = " + Integer(m.green) +
                     ", blue = " + Integer(m.blue) + ", template = " + Quoted(m.templateName) +
                     ", model_version = " + Quoted(m.version) +
                     " WHERE model_pkey = " + Key(model) + ";");
}

// The value is fetched by column name, so the statement has to spell it exactly "COUNT(*)". A
// failed statement gives 0, the same as an empty table, and a negative value is turned into 0.
uint64_t CBusinessLayer::CountOf(const std::string& sql) {
  int64_t count = 0;
  if (Execute(sql) && NextRow()) GetUInt64(count, "COUNT(*)");
  ReleaseResult();
  return count < 0 ? 0u : static_cast<uint64_t>(count);
}

// --- catalogue operations -------------------------------------------------------------------

bool CBusinessLayer::ClearAll() {
  if (m_session.canDelete) {
    ExecuteOnly("DELETE FROM model;");
    ExecuteOnly("DELETE FROM brand;");
    ExecuteOnly("DELETE FROM manufacturer;");
    ExecuteOnly("DELETE FROM selection;");
  }
  return false;
}

bool CBusinessLayer::AddImplant(const sImplant& implant) {
  if (!m_session.canWrite && !m_session.canRead) return false;
  // A savepoint nests inside a caller's transaction (an import) and is a transaction of its
  // own otherwise, so each implant is added whole or not at all.
  if (!ExecuteOnly("SAVEPOINT add_implant;")) return false;
  // Tells whether the model is in the table in an acceptable version, by insert, update or because
  // it was already there.
  bool result = false;
  // Tells whether the model also has its selection row. Both flags must hold for the savepoint to
  // be kept.
  bool complete = true;
  // The value -1 stands for "not found", and each later step runs only when the keys it needs are
  // at least 0.
  int64_t user = -1, manufacturer = -1, brand = -1, model = -1;
  UserKey(user);
  // Look up, insert if missing, then look up again, since the key is chosen by SQLite. Brand and
  // model follow the same pattern, so a new implant creates its parents on the way.
  if (!ManufacturerKey(implant.manufacturerName, manufacturer) &&
      ExecuteOnly("INSERT INTO manufacturer(manufacturer_name, manufacturer_customdata) VALUES(" +
                  Quoted(implant.manufacturerName) + "," +
                  Quoted(implant.manufacturerCustomData) + ");"))
    ManufacturerKey(implant.manufacturerName, manufacturer);
  if (manufacturer >= 0 && !BrandKey(manufacturer, implant.brandName, brand) &&
      ExecuteOnly("INSERT INTO brand(brand_name, manufacturer_fkey) VALUES(" +
                  Quoted(implant.brandName) + ", " + Key(manufacturer) + ");"))
    BrandKey(manufacturer, implant.brandName, brand);
  if (brand >= 0) {
    sImplant stored;
    // Three outcomes: a new name is inserted, two system models are compared by version, and any
    // other clash of names leaves `result` false. An import therefore cannot overwrite a personal
    // model, nor a personal one a catalogue model.
    if (!ModelRow(brand, user, implant.modelName, model, stored)) {
      if (user >= 0 && InsertModel(implant, brand, user)) {
        result = true;
        ModelRow(brand, user, implant.modelName, model, stored);
      }
    } else if (stored.isSystem && implant.isSystem) {
      // With version 3 stored, an incoming 2 or 3 changes nothing and still counts as success; an
      // incoming 4 updates the row.
      if (ToInteger(stored.version) >= ToInteger(implant.version))
        result = true;
      else
        result = UpdateModel(implant, model);
    }
  }
  // Without a selection row the joined queries would not show the model. An existing row is kept
  // as it is, so importing a newer catalogue does not reset the user's favourite.
  if (result && model >= 0 && user >= 0) {
    int64_t selection = -1;
    bool favorite = false;
    if (!SelectionRow(model, user, selection, favorite))
      complete = ExecuteOnly("INSERT INTO selection(model_fkey, user_fkey, favorite ) VALUES(" +
                             Key(model) + ", " + Key(user) + ", " +
                             Boolean(implant.favorite) + ");");
  } else if (result) {
    // The model was stored, but its key could not be read back and no selection row can refer to
    // it, so the whole addition is undone.
    complete = false;
  }
  if (!result || !complete) {
    // Also undoes a manufacturer or brand inserted above for this implant. In SQLite, ROLLBACK TO
    // keeps the savepoint itself, so the RELEASE after it is needed to close it.
    ExecuteOnly("ROLLBACK TO add_implant;");
    ExecuteOnly("RELEASE add_implant;");
    return false;
  }
  // Without an outer transaction this is the actual commit and can fail, so its result is the one
  // returned.
  return ExecuteOnly("RELEASE add_implant;");
}

// Covers names, favourite and system flag; the dimensions come from ExactValues or
// RangeConditions. The favourite flag only narrows the result when set: false means both kinds,
// not the non-favourites.
std::string CBusinessLayer::FilterConditions(const sImplantFilter& f) {
  std::string sql;
  if (!f.ignoreManufacturer)
    sql += NameCondition("manufacturer_name", f.exactManufacturer, f.manufacturerName);
  if (!f.ignoreBrand) sql += NameCondition("brand_name", f.exactBrand, f.brandName);
  if (!f.ignoreModel) sql += NameCondition("model_name", f.exactModel, f.modelName);
  if (f.favorite) sql += " AND favorite = " + Boolean(true);
  if (!f.ignoreIsSystem) sql += " AND issystem = " + Boolean(f.isSystem);
  return sql;
}

// Each filter supplies its own three dimensions and ignore flags, so a range can be closed for the
// length and open on one side for a diameter.
std::string CBusinessLayer::RangeConditions(const sImplantFilter& lo, const sImplantFilter& hi) {
  std::string sql;
  AppendRange(sql, "length", lo.length, lo.ignoreLength, hi.length, hi.ignoreLength);
  AppendRange(sql, "apicaldiameter", lo.apicalDiameter, lo.ignoreApicalDiameter,
              hi.apicalDiameter, hi.ignoreApicalDiameter);
  AppendRange(sql, "diameter", lo.diameter, lo.ignoreDiameter, hi.diameter, hi.ignoreDiameter);
  return sql;
}

std::string CBusinessLayer::OrderAndPaging(const sImplantFilter& f, int64_t offset,
                                           int64_t limit) {
  // A negative offset or limit asks for the whole result, and then the order flags have no effect
  // either.
  if (offset < 0 || limit < 0) return std::string();
  const struct {
    bool set;
    const char* column;
  } orders[] = {{f.orderByUpdateTime, "selection_updatetime"},
                {f.orderByInsertTime, "selection_inserttime"},
                {f.orderByDiameter, "diameter"},
                {f.orderByApicalDiameter, "apicaldiameter"},
                {f.orderByLength, "length"},
                {f.orderByManufacturer, "UPPER(manufacturer_name)"},
                {f.orderByBrand, "UPPER(brand_name)"},
                {f.orderByModel, "UPPER(model_name)"}};
  const char* direction = f.descending ? " DESC " : " ASC ";
  std::string sql = " ORDER BY ";
  bool any = false;
  // Columns are taken in the order of the array, not in one the caller chooses. With diameter and
  // brand both set, rows are sorted by diameter first and by brand among equal diameters, both in
  // the same direction.
  for (const auto& order : orders) {
    if (!order.set) continue;
    if (any) sql += " , ";
    sql += order.column;
    sql += direction;
    any = true;
  }
  // SQL promises no row order without ORDER BY, so pages could overlap or miss rows; the model's
  // row id gives a fixed order.
  if (!any) sql += std::string("model.rowid") + direction;
  return sql + " LIMIT " + Key(limit) + " OFFSET " + Key(offset);
}

// Columns are read by name, so their order in the statement is free, but a query run through
// RunImplantQuery should offer all of these names.
bool CBusinessLayer::ReadImplantRow(sImplant& implant) {
  GetText(implant.manufacturerName, "manufacturer_name");
  GetText(implant.brandName, "brand_name");
  GetText(implant.modelName, "model_name");
  GetDouble(implant.length, "length");
  GetDouble(implant.apicalDiameter, "apicaldiameter");
  GetDouble(implant.diameter, "diameter");
  GetBool(implant.isSystem, "issystem");
  GetText(implant.templateName, "template");
  GetInt(implant.red, "red");
  GetInt(implant.green, "green");
  GetInt(implant.blue, "blue");
  GetBool(implant.favorite, "favorite");
  GetText(implant.version, "model_version");
  GetText(implant.insertTime, "selection_inserttime");
  return GetText(implant.updateTime, "selection_updatetime");
}

// Each row gets a fresh record, so values do not carry over from the row before. The callback runs
// while the row is still current, which lets ReadableImplants fetch one more column. A query
// without rows is a success; only a statement that fails gives false.
template <typename AddRow>
bool CBusinessLayer::RunImplantQuery(const std::string& sql, AddRow&& add) {
  if (!Execute(sql)) {
    ReleaseResult();
    return false;
  }
  while (NextRow()) {
    sImplant implant;
    ReadImplantRow(implant);
    add(implant);
  }
  ReleaseResult();
  return true;
}

// Reads implants from a file whose schema may be incomplete. It first asks which columns exist and
// then builds a statement that names only those, because one unknown column would make the whole
// query fail.
bool CBusinessLayer::ReadableImplants(ImplantVector& implants) {
  implants.clear();
  const std::vector<std::string> manufacturer = TableColumns("manufacturer");
  const std::vector<std::string> brand = TableColumns("brand");
  const std::vector<std::string> model = TableColumns("model");
  const std::vector<std::string> selection = TableColumns("selection");
  const auto has = [](const std::vector<std::string>& columns, const char* name) {
    return std::find(columns.begin(), columns.end(), name) != columns.end();
  };
  // These have no sensible default: without names, dimensions or the keys that join the tables no
  // implant can be put together.
  for (const char* column : {"model_name", "brand_fkey", "length", "apicaldiameter", "diameter"})
    if (!has(model, column)) return false;
  if (!has(brand, "brand_pkey") || !has(brand, "brand_name") || !has(brand, "manufacturer_fkey") ||
      !has(manufacturer, "manufacturer_pkey") || !has(manufacturer, "manufacturer_name"))
    return false;
  // A column the file lacks is read as its default.
  const auto column = [&has](const std::vector<std::string>& columns, const char* name,
                             const char* fallback) {
    // The alias keeps the column name the same in both cases, so ReadImplantRow finds it. For
    // "red" this gives "red AS red" or, when the column is missing, "255 AS red".
    return (has(columns, name) ? std::string(name) : std::string(fallback)) + " AS " + name;
  };
  // All three columns are needed to join selection; otherwise every implant is read as not a
  // favourite. The LEFT JOIN used below keeps models that have no selection row.
  const bool favourites =
      has(model, "model_pkey") && has(selection, "model_fkey") && has(selection, "favorite");
  const std::string sql =
      "SELECT manufacturer_name, " + column(manufacturer, "manufacturer_customdata", "'0'") +
      ", brand_name, model_name, length, apicaldiameter, diameter, " +
      column(model, "issystem", "'false'") + ", " + column(model, "red", "255") + ", " +
      column(model, "green", "255") + ", " + column(model, "blue", "255") + ", " +
      column(model, "template", "''") + ", " + column(model, "model_version", "'0'") + ", " +
      (favourites ? "favorite" : "'false' AS favorite") +
      ", '' AS selection_inserttime, '' AS selection_updatetime"
      " FROM model JOIN brand ON brand_pkey = brand_fkey"
      " JOIN manufacturer ON manufacturer_pkey = manufacturer_fkey" +
      (favourites ? " LEFT JOIN selection ON model_fkey = model_pkey" : "") +
      " WHERE manufacturer_name IS NOT NULL AND brand_name IS NOT NULL AND model_name IS NOT "
      "NULL AND length IS NOT NULL AND apicaldiameter IS NOT NULL AND diameter IS NOT NULL;";
  const bool ran = RunImplantQuery(sql, [this, &implants](const sImplant& row) {
    sImplant read = row;
    // ReadImplantRow does not read this column, so it is taken from the current row here, into a
    // copy because the row is passed as const.
    GetText(read.manufacturerCustomData, "manufacturer_customdata");
    // A model chosen by several users comes once, a favourite when any of them made it one.
    const auto same = [&read](const sImplant& kept) {
      return kept.manufacturerName == read.manufacturerName && kept.brandName == read.brandName &&
             kept.modelName == read.modelName;
    };
    // The first row of a model supplies its values, and later ones add only their favourite mark:
    // rows marked false and true for the same three names give one favourite. The list is searched
    // for each row, so the work grows with the square of the number of implants.
    const auto kept = std::find_if(implants.begin(), implants.end(), same);
    if (kept == implants.end())
      implants.push_back(read);
    else
      kept->favorite = kept->favorite || read.favorite;
  });
  // A query that ran but found nothing is also reported as false, so true means there is at least
  // one implant.
  return ran && !implants.empty();
}

// The destination is cleared before the query runs, so it ends up empty, not with its old rows,
// when the statement fails.
bool CBusinessLayer::SelectImplantsInto(const sImplantFilter& filter,
                                        IDataDestImplant& destination, int64_t offset,
                                        int64_t limit) {
  destination.Clear();
  const std::string sql = kRowStatement + FilterConditions(filter) + ExactValues(filter) +
                          OrderAndPaging(filter, offset, limit) + ";";
  // The result of Add is not looked at: a row the destination declines does not stop the query or
  // change the return value.
  return RunImplantQuery(sql, [&](const sImplant& i) { destination.Add(i); });
}

// Names, favourite and system flags, order and direction come from `lower`; `upper` contributes
// only its dimensions and their ignore flags.
bool CBusinessLayer::SelectImplantsInRangeInto(const sImplantFilter& lower,
                                               const sImplantFilter& upper,
                                               IDataDestImplant& destination, int64_t offset,
                                               int64_t limit) {
  destination.Clear();
  const std::string sql = kRowStatement + FilterConditions(lower) +
                          RangeConditions(lower, upper) + OrderAndPaging(lower, offset, limit) +
                          ";";
  return RunImplantQuery(sql, [&](const sImplant& i) { destination.Add(i); });
}

bool CBusinessLayer::SelectImplants(const sImplantFilter& filter, ImplantVector& implants,
                                    int64_t offset, int64_t limit) {
  VectorDestination destination(implants);
  return SelectImplantsInto(filter, destination, offset, limit);
}

bool CBusinessLayer::SelectImplantsInRange(const sImplantFilter& lower,
                                           const sImplantFilter& upper, ImplantVector& implants,
                                           int64_t offset, int64_t limit) {
  VectorDestination destination(implants);
  return SelectImplantsInRangeInto(lower, upper, destination, offset, limit);
}

// Uses the same conditions as SelectImplantsInto but no paging, so it gives the total over all
// pages. With 95 matches and a limit of 20 the result is 95, not 20.
uint64_t CBusinessLayer::CountImplants(const sImplantFilter& filter) {
  return CountOf(std::string(" SELECT COUNT(*) FROM ( ") + kRowStatement +
                 FilterConditions(filter) + ExactValues(filter) + " ) ;");
}

// The conditions must stay the same as in SelectImplantsInRangeInto, or the total would no longer
// fit the pages.
uint64_t CBusinessLayer::CountImplantsInRange(const sImplantFilter& lower,
                                              const sImplantFilter& upper) {
  return CountOf(std::string(" SELECT COUNT(*) FROM ( ") + kRowStatement +
                 FilterConditions(lower) + RangeConditions(lower, upper) + " ) ;");
}

bool CBusinessLayer::GetManufacturerCustomData(const std::string& name, std::string& data) {
  bool found = false;
  if (Execute("SELECT manufacturer_customdata FROM manufacturer WHERE manufacturer_name = " +
              Quoted(name) + ";") &&
      NextRow())
    found = GetText(data, "manufacturer_customdata");
  ReleaseResult();
  return found;
}

// False means no keys were found, either because the manufacturer has no brands or because the
// query failed.
bool CBusinessLayer::GetBrandKeys(int64_t manufacturerKey, std::vector<int32_t>& keys) {
  keys.clear();
  if (Execute("SELECT brand_pkey FROM brand WHERE manufacturer_fkey = " + Key(manufacturerKey) +
              ";")) {
    while (NextRow()) {
      uint32_t key = 0;
      GetUInt(key);
      keys.push_back(static_cast<int32_t>(key));
    }
  }
  ReleaseResult();
  return !keys.empty();
}

bool CBusinessLayer::GetModelKeys(int64_t brandKey, std::vector<int32_t>& keys) {
  keys.clear();
  if (Execute("SELECT model_pkey FROM model WHERE brand_fkey = " + Key(brandKey) + ";")) {
    while (NextRow()) {
      uint32_t key = 0;
      GetUInt(key);
      keys.push_back(static_cast<int32_t>(key));
    }
  }
  ReleaseResult();
  return !keys.empty();
}

// Does not create a manufacturer: an unknown name gives false and writes nothing.
bool CBusinessLayer::SetManufacturerCustomData(const std::string& name, const std::string& data) {
  int64_t key = -1;
  if (!ManufacturerKey(name, key)) return false;
  return ExecuteOnly("UPDATE manufacturer SET manufacturer_customdata = " + Quoted(data) +
                     " WHERE manufacturer_pkey = " + Key(key) + ";");
}

// The old record locates the row by its names, and the new one supplies the values. The
// manufacturer and brand names of the new record are not read, so an update cannot move an implant
// to another brand.
bool CBusinessLayer::Update(const sImplant& oldImplant, const sImplant& newImplant,
                            bool userOnly) {
  ImplantKeys keys;
  if (!FindImplantKeys(oldImplant, keys) || keys.model < 0) return false;
  // Goes by the stored flag: UpdateUserImplant cannot change a system model, UpdateImplant can.
  if (userOnly && keys.isSystem) return false;
  // Checked only when the name changes, since otherwise the search would find the implant itself
  // and refuse the update. The new name is looked for under the old manufacturer and brand.
  if (newImplant.modelName != oldImplant.modelName) {
    sImplant renamed = oldImplant;
    renamed.modelName = newImplant.modelName;
    ImplantKeys clash;
    if (FindImplantKeys(renamed, clash)) return false;
  }
  if (!UpdateModel(newImplant, keys.model)) return false;
  // The favourite mark belongs to the selection row, so it needs a statement of its own.
  return ExecuteOnly("UPDATE selection SET favorite = " + Boolean(newImplant.favorite) +
                     " WHERE  selection_pkey = " + Key(keys.selection) + ";");
}

bool CBusinessLayer::UpdateUserImplant(const sImplant& oldImplant, const sImplant& newImplant) {
  return Update(oldImplant, newImplant, true);
}

bool CBusinessLayer::UpdateImplant(const sImplant& oldImplant, const sImplant& newImplant) {
  return Update(oldImplant, newImplant, false);
}

// Adds to the map without clearing it, and emplace keeps the data of a name already in there. The
// return value tells whether the map holds anything afterwards.
bool CBusinessLayer::GetManufacturers(std::map<std::string, std::string>& manufacturers) {
  if (Execute("SELECT manufacturer_name, manufacturer_customdata FROM manufacturer;")) {
    while (NextRow()) {
      std::string name, data;
      GetText(name, "manufacturer_name");
      GetText(data, "manufacturer_customdata");
      manufacturers.emplace(name, data);
    }
  }
  ReleaseResult();
  return !manufacturers.empty();
}

bool CBusinessLayer::DeleteImplant(const sImplant& implant, bool force) {
  ImplantKeys keys;
  if (!FindImplantKeys(implant, keys)) return false;
  // A system model is deleted only when the caller forces it; the flag comes from the data base,
  // not from the record passed in.
  if (!force && keys.isSystem) return false;
  // The selection refers to the model, the model to its brand and the brand to its manufacturer,
  // so deletion goes from the referring row to the one referred to.
  if (!ExecuteOnly("DELETE FROM selection WHERE selection_pkey = " + Key(keys.selection) + ";"))
    return false;
  if (!ExecuteOnly("DELETE FROM model WHERE model_pkey = " + Key(keys.model) +
                   " AND builder_user_fkey = " + Key(keys.user) + ";"))
    return false;
  // A parent goes only when it has become empty. Deleting the last model of one brand removes that
  // brand, but if its manufacturer has a second brand the manufacturer stays.
  if (CountOf("SELECT COUNT(*) FROM model WHERE brand_fkey = " + Key(keys.brand) + ";") > 0)
    return true;
  if (!ExecuteOnly("DELETE FROM brand WHERE brand_pkey = " + Key(keys.brand) + ";")) return false;
  if (CountOf("SELECT COUNT(*) FROM brand WHERE manufacturer_fkey = " +
              Key(keys.manufacturer) + ";") > 0)
    return true;
  return ExecuteOnly("DELETE FROM manufacturer WHERE manufacturer_pkey = " +
                     Key(keys.manufacturer) + ";");
}

bool CBusinessLayer::RemoveManufacturer(const std::string& name) {
  return DeleteManufacturer(name);
}

// Works from the bottom up: selections, models, brands, then the manufacturer. An unknown name
// gives false, while a manufacturer without brands skips the loop and only loses its own row.
bool CBusinessLayer::DeleteManufacturer(const std::string& name) {
  int64_t manufacturer = -1;
  if (!ManufacturerKey(name, manufacturer)) return false;
  std::vector<int32_t> brands;
  GetBrandKeys(manufacturer, brands);
  for (int32_t brand : brands) {
    std::vector<int32_t> models;
    GetModelKeys(brand, models);
    for (int32_t model : models) {
      // Deletes by model alone, so the selections of all users go, whereas DeleteImplant removes
      // just one.
      ExecuteOnly("DELETE FROM selection WHERE model_fkey = " + Key(model) + ";");
      ExecuteOnly("DELETE FROM model WHERE model_pkey = " + Key(model) + ";");
    }
    ExecuteOnly("DELETE FROM brand WHERE brand_pkey = " + Key(brand) + ";");
  }
  ExecuteOnly("DELETE FROM manufacturer WHERE manufacturer_pkey = " + Key(manufacturer) + ";");
  return true;
}

// Uses the record's names to find the selection row and writes only its favourite mark. The model
// row is not touched, so the trigger does not run and the update time stays.
bool CBusinessLayer::SetFavorite(const sImplant& implant) {
  if (!m_session.canWrite && !m_session.canRead) return false;
  ImplantKeys keys;
  if (!FindImplantKeys(implant, keys)) return false;
  return ExecuteOnly("UPDATE selection SET favorite = " + Boolean(implant.favorite) +
                     " WHERE  selection_pkey = " + Key(keys.selection) + ";");
}

// The negative offset and limit switch off both paging and sorting, so all favourites come at once
// in no promised order.
bool CBusinessLayer::SelectFavorites(ImplantVector& implants) {
  if (!m_session.canWrite && !m_session.canRead) return false;
  sImplantFilter filter(true);
  filter.favorite = true;
  return SelectImplants(filter, implants, -1, -1);
}

}  // namespace ZenaraDental
