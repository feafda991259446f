/*
 * Keeps one SQLite or SQLCipher connection and the rows of its last query. Statements go through
 * Exec, which runs plain text, or Run, which binds values and can collect rows as text;
 * execSelectBlob steps its own statement to get raw bytes. They leave SQLite's code in
 * m_nLastResult, and the retry loops and connectDb read it to choose between waiting, using the
 * key and giving up. connectDb has to succeed before a resource can be read; getResData then asks
 * for the size, reads the blob and compares the two.
 */
#include "orvanta/app/res/SQLiteDBConnHandle.h"

#include <sqlcipher/sqlite3.h>

#include <cstdlib>
#include <cstring>

#include "orvanta/app/core/LogFile.h"
#include "orvanta/app/core/SetupConfig.h"
#include "platform/display/message_box.h"
#include "platform/win/win32.h"

namespace {

constexpr int kOpenAttempts = 5;
// The first run has no pause, so 101 runs wait 100 times: about 3 seconds at 30 ms, or 1 second at
// the 10 ms of createTable.
constexpr int kSchemaRuns = 101;
// With pauses of 10 ms a locked file holds up a lookup for about 0.3 seconds.
constexpr int kLookupAttempts = 30;
constexpr size_t kMaxShortStatement = 255;
// Far above any picture the programs ship; a SIZE beyond it is a damaged row, not a reason to
// reserve gigabytes.
constexpr int32_t kMaxResourceBytes = 64 * 1024 * 1024;

// Another connection holds a lock: worth waiting for. Anything else does not change by waiting.
bool IsTransient(int rc) {
  return rc == SQLITE_BUSY || rc == SQLITE_LOCKED;
}

// What SQLite and SQLCipher say about a keyed file read without its key.
bool MeansKeyNeeded(int rc) {
  return rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT;
}

// The separator goes before every item but the first, so "a" and "b" with ", " give "a, b" and an
// empty list gives an empty string.
std::string Join(const std::vector<std::string>& items, const char* separator) {
  std::string out;
  for (size_t i = 0; i < items.size(); ++i) out += (i ? separator : "") + items[i];
  return out;
}

// For 3 this gives "?, ?, ?".
std::string Placeholders(size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out += i ? ", ?" : "?";
  return out;
}

DBValue Text(const std::string& s) {
  return DBValue{DBValue::kText, s};
}

// The system's plain box without owner; the log keeps the text too, since a run without a screen
// shows the box to nobody.
void ShowOpenFailureBox() {
  WriteLog("[MessageBox] 错误: 创建数据库失败\n");
  MessageBoxW(nullptr, u"创建数据库失败", u"错误", MB_OK);
}

}  // namespace

bool SQLiteDBConnHandle::isClosed() {
  return m_pDb == nullptr;
}

void SQLiteDBConnHandle::ClearError() {
  m_strErrMsg.clear();
  m_bHasErrMsg = false;
}

// sqlite3_exec leaves its message pointer null when nothing went wrong, so null clears the error.
// The text is copied because Exec frees the original straight afterwards.
void SQLiteDBConnHandle::SetError(const char* text) {
  m_bHasErrMsg = text != nullptr;
  m_strErrMsg = text ? text : "";
}

// True means that a connection object exists, not that the file can be read: SQLite puts off
// reading it until a statement needs its contents, so a missing key shows only in the first real
// query. A null path skips the attempts and ends in the failure box.
bool SQLiteDBConnHandle::open(const char* utf8Path, bool withKey) {
  // An earlier connection is let go first, which also commits its transaction if it had one.
  if (m_pDb) close();
  m_pDb = nullptr;
  ClearError();
  m_nRowCount = m_nColumnCount = 0;
  for (int attempt = 0; utf8Path && attempt < kOpenAttempts; ++attempt) {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open(utf8Path, &db);
    if (rc == SQLITE_OK) {
      m_pDb = db;
      break;
    }
    sqlite3_close(db);  // a failed open still hands out a connection object
    Sleep(10);
  }
  if (!m_pDb) {
    ShowOpenFailureBox();
    return false;
  }
  if (withKey) {
    sqlite3_key(m_pDb, GetSetupConfig()->byRcDbKey, static_cast<int>(kRcDbKeyLength));
    m_bNoTransaction = false;
  } else {
    m_bNoTransaction = true;
  }
  // This affects LIKE only. Comparison with "=" already tells upper from lower case in SQLite
  // unless a column says otherwise, which is why getResData makes a second try in lower case.
  Exec("PRAGMA case_sensitive_like = 1;");
  // Pictures are read once and kept decoded by whoever shows them; the cache need hold little more
  // than the table's index pages. SQLite's default 2 MB fills as a mount's strip is read, and stays.
  Exec("PRAGMA cache_size = -512;");
  // A plain "begin" takes no file lock until the first read or write. The transaction then stays
  // open until close or one of the batch methods commits it.
  if (!m_bNoTransaction) beginTransaction();
  return true;
}

SQLiteDBConnHandle::~SQLiteDBConnHandle() {
  if (m_pDb && !close()) sqlite3_close_v2(m_pDb);  // closes once its last statement is gone
}

bool SQLiteDBConnHandle::close() {
  if (!m_pDb) return false;
  // The commit has to come before sqlite3_close, which rolls back a transaction that is still
  // open.
  if (!m_bNoTransaction) commitTransaction();
  freeResult();
  // SQLite refuses to close while a statement is unfinished. The pointer is kept in that case, so
  // the handle still owns the connection and the destructor can deal with it.
  if (sqlite3_close(m_pDb) != SQLITE_OK) return false;
  m_pDb = nullptr;
  return true;
}

// m_vecResult points into the strings of m_vecCells, so both are emptied together and pointers
// taken from getResult end here. The row and column counts keep their values; they describe a
// result only after a query that succeeded.
void SQLiteDBConnHandle::freeResult() {
  m_vecCells.clear();
  m_vecResult.clear();
  m_bHasResult = false;
}

int SQLiteDBConnHandle::Exec(const char* sql) {
  char* error = nullptr;
  // Runs every statement in the text up to the first error. There is no callback, so rows are
  // dropped.
  const int rc = sqlite3_exec(m_pDb, sql, nullptr, nullptr, &error);
  SetError(error);
  sqlite3_free(error);
  m_nLastResult = rc;
  return rc;
}

// Runs the first statement in the text, with the values bound to its "?" marks in order. Success
// returns SQLITE_OK, although m_nLastResult then holds SQLITE_DONE, the code that ends the
// stepping; callers compare the return value and use m_nLastResult to judge failures.
int SQLiteDBConnHandle::Run(const std::string& sql, const std::vector<DBValue>& binds, bool wantRows) {
  ClearError();
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(m_pDb, sql.c_str(), -1, &stmt, nullptr);
  if (rc != SQLITE_OK) {
    SetError(sqlite3_errmsg(m_pDb));
    // The statement is null after a failed prepare, and finalizing null does nothing.
    sqlite3_finalize(stmt);
    return m_nLastResult = rc;
  }
  for (size_t i = 0; i < binds.size(); ++i) {
    const DBValue& v = binds[i];
    // SQLite counts parameters from 1, so binds[0] goes to the first "?". Integers arrive as
    // decimal text and are parsed here; SQLITE_TRANSIENT makes SQLite copy text and blobs.
    const int at = static_cast<int>(i + 1);
    if (v.kind == DBValue::kInteger)
      sqlite3_bind_int64(stmt, at, strtoll(v.bytes.c_str(), nullptr, 10));
    else if (v.kind == DBValue::kBlob)
      sqlite3_bind_blob(stmt, at, v.bytes.data(), static_cast<int>(v.bytes.size()), SQLITE_TRANSIENT);
    else
      sqlite3_bind_text(stmt, at, v.bytes.data(), static_cast<int>(v.bytes.size()), SQLITE_TRANSIENT);
  }
  // Runs in step with m_vecCells and marks the NULL cells, since a NULL and an empty text are both
  // stored as an empty string.
  std::vector<bool> isNull;
  int rows = 0;
  int columns = 0;
  if (wantRows) freeResult();
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    // Unwanted rows are still stepped through, so that the statement runs to its end.
    if (!wantRows) continue;
    // The column names are stored once, ahead of the first row. Two columns and three rows make 8
    // cells: 0 and 1 are the names, 2 and 3 the first row. A query without rows stores no names
    // and reports 0 columns.
    if (rows == 0) {
      columns = sqlite3_column_count(stmt);
      for (int c = 0; c < columns; ++c) {
        const char* name = sqlite3_column_name(stmt, c);
        m_vecCells.emplace_back(name ? name : "");
        isNull.push_back(false);
      }
    }
    for (int c = 0; c < columns; ++c) {
      // SQLite's pointer lasts only until the next step, so the text is copied. The copy ends at
      // the first 0 byte, which makes this path unfit for pictures.
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
      m_vecCells.emplace_back(text ? text : "");
      isNull.push_back(text == nullptr);
    }
    ++rows;
  }
  // The message is fetched before the statement is finalized, because a later SQLite call may
  // replace it.
  if (rc != SQLITE_DONE) SetError(sqlite3_errmsg(m_pDb));
  sqlite3_finalize(stmt);
  m_nLastResult = rc;
  if (rc != SQLITE_DONE) {
    // Rows gathered before the failure are thrown away, so a caller never gets half a result. This
    // also drops the rows of an earlier query when the failed statement wanted none.
    freeResult();
    return rc;
  }
  if (wantRows) {
    // The pointers are taken only now that the vector has stopped growing: growth moves the
    // strings, and a short string keeps its text inside itself, so an earlier pointer would
    // dangle.
    for (size_t i = 0; i < m_vecCells.size(); ++i)
      m_vecResult.push_back(isNull[i] ? nullptr : m_vecCells[i].data());
    m_bHasResult = true;
    m_nRowCount = rows;
    m_nColumnCount = columns;
  }
  return SQLITE_OK;
}

bool SQLiteDBConnHandle::createTableWithKeys(const std::string& table, const std::vector<DBColumn>& columns,
                                             const std::vector<std::string>& keys) {
  if (!m_pDb) return false;
  std::string sql = "CREATE TABLE " + table + "(";
  // Every column is followed by a comma because the key clause comes last: columns a and b of type
  // TEXT with key a give "(a TEXT, b TEXT, PRIMARY KEY(a))".
  for (const auto& [name, type] : columns) sql += name + " " + type + ", ";
  sql += "PRIMARY KEY(" + Join(keys, ", ") + "))";
  int rc = SQLITE_OK;
  for (int run = 0; run < kSchemaRuns; ++run) {
    if (run) Sleep(30);
    if (!IsTransient(rc = Exec(sql.c_str()))) break;
  }
  // A table that is already there counts as success, so another connection may create it first
  // without harm. SQLite has no separate code for this, hence the comparison with its exact
  // wording.
  return rc == SQLITE_OK || (m_bHasErrMsg && m_strErrMsg == "table " + table + " already exists");
}

// Here the key is marked on its own column, so it can be one column only. A keyName that matches
// no column gives a table without a primary key.
bool SQLiteDBConnHandle::createTable(const std::string& table, const std::vector<DBColumn>& columns,
                                     const std::string& keyName) {
  if (!m_pDb) return false;
  std::vector<std::string> parts;
  for (const auto& [name, type] : columns)
    parts.push_back(name + " " + type + (name == keyName ? " PRIMARY KEY" : ""));
  const std::string sql = "CREATE TABLE " + table + "(" + Join(parts, ", ") + ")";
  int rc = SQLITE_OK;
  for (int run = 0; run < kSchemaRuns; ++run) {
    if (run) Sleep(10);
    if (!IsTransient(rc = Exec(sql.c_str()))) break;
  }
  return rc == SQLITE_OK || (m_bHasErrMsg && m_strErrMsg == "table " + table + " already exists");
}

bool SQLiteDBConnHandle::listTables(const char* schema) {
  if (!m_pDb) return false;
  // A schema name selects the catalogue of an attached database; without one SQLite reads that of
  // the main database.
  const std::string master = schema ? "\"" + std::string(schema) + "\".sqlite_master" : "sqlite_master";
  return Run("SELECT name FROM " + master + " WHERE type = 'table' ORDER BY name", {}, true) == SQLITE_OK;
}

// False can also mean that the query failed; connectDb looks at m_nLastResult to tell the two
// apart. The count replaces the rows of any earlier query.
bool SQLiteDBConnHandle::tableExists(const std::string& table, const char* schema) {
  if (!m_pDb) return false;
  const std::string master = schema ? "\"" + std::string(schema) + "\".sqlite_master" : "sqlite_master";
  const std::string sql = "SELECT count(*) FROM " + master + " WHERE name = ?";
  int rc = SQLITE_OK;
  for (int run = 0; run < kSchemaRuns; ++run) {
    if (run) Sleep(30);
    freeResult();
    if (!IsTransient(rc = Run(sql, {Text(table)}, true))) break;
  }
  // count(*) gives one row of one column, so the number sits at index 1, just after the column's
  // name.
  if (rc != SQLITE_OK || m_nRowCount < 1 || !m_vecResult[m_nColumnCount]) return false;
  return static_cast<int32_t>(strtoll(m_vecResult[m_nColumnCount], nullptr, 10)) > 0;
}

// The default comes back when there is no connection or the query fails, so the caller decides
// which way an error falls.
bool SQLiteDBConnHandle::hasRows(const std::string& table, const std::string& condition, bool defaultValue) {
  if (!m_pDb) return defaultValue;
  if (Run("SELECT count(*) FROM " + table + " WHERE " + condition, {}, true) != SQLITE_OK || m_nRowCount < 1)
    return defaultValue;
  return strtoull(m_vecResult[m_nColumnCount], nullptr, 10) != 0;
}

// Failure gives 0 just as an empty match does; after a failed query getErrMsg has the message.
uint64_t SQLiteDBConnHandle::countRows(const std::string& table, const std::string& condition) {
  if (!m_pDb) return 0;
  if (Run("SELECT count(*) FROM " + table + " WHERE " + condition, {}, true) != SQLITE_OK || m_nRowCount < 1)
    return 0;
  return strtoull(m_vecResult[m_nColumnCount], nullptr, 10);
}

// Copies one cell of the first matching row; column counts from 0 in the table's own order. A cell
// larger than the buffer is cut and the call still returns true, so the caller has to compare
// m_nLastBlobBytes, the full length, with what it expected.
bool SQLiteDBConnHandle::execSelectBlob(const std::string& table, const std::string& keyColumn,
                                        const std::string& keyValue, int column, uint8_t* buffer,
                                        uint32_t bufferSize) {
  // Stays -1 unless a row is read; a NULL cell gives 0.
  m_nLastBlobBytes = -1;
  if (!m_pDb) return false;
  ClearError();
  const std::string sql = "SELECT * FROM " + table + " WHERE " + keyColumn + " = ?";
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(m_pDb, sql.c_str(), -1, &stmt, nullptr);
  if (rc != SQLITE_OK) {
    SetError(sqlite3_errmsg(m_pDb));
    m_nLastResult = rc;
    WriteLog("[%s] sqlite3_prepare(%s) error, ret(%d)\n", "SQLiteDBConnHandle::execSelectBlob", sql.c_str(),
             rc);
    sqlite3_finalize(stmt);
    return false;
  }
  sqlite3_bind_text(stmt, 1, keyValue.data(), static_cast<int>(keyValue.size()), SQLITE_TRANSIENT);
  rc = sqlite3_step(stmt);
  m_nLastResult = rc;
  if (rc != SQLITE_ROW) {
    // SQLITE_DONE at the first step means no such row: the call fails, but without an error
    // message.
    if (rc != SQLITE_DONE) SetError(sqlite3_errmsg(m_pDb));
    sqlite3_finalize(stmt);
    return false;
  }
  // The bytes belong to the statement, so they are copied before it is finalized. Asking for the
  // blob first and its length second is the order SQLite advises.
  const void* blob = sqlite3_column_blob(stmt, column);
  const int bytes = sqlite3_column_bytes(stmt, column);
  m_nLastBlobBytes = bytes;
  uint32_t copy = static_cast<uint32_t>(bytes);
  if (copy > bufferSize) {
    WriteLog("[%s]读数据库时异常，用户申请的内存大小不足\n", "SQLiteDBConnHandle::execSelectBlob");
    copy = bufferSize;
  }
  if (blob && copy && buffer) memcpy(buffer, blob, copy);
  sqlite3_finalize(stmt);
  return true;
}

namespace {

// The short statements of slots 12 and 13 are written in the ANSI code page.
bool ShortStatement(const std::string& ansi, std::string* utf8) {
  // The limit counts the bytes of the whole statement, keywords included, before conversion: 255
  // pass and 256 are refused.
  if (ansi.size() > kMaxShortStatement) {
    WriteLog("[SQLiteDBConnHandle] 语句超过%d个字符，未执行\n", static_cast<int>(kMaxShortStatement));
    return false;
  }
  *utf8 = platform::Utf16ToUtf8(platform::AnsiToWide(ansi));
  return true;
}

}  // namespace

bool SQLiteDBConnHandle::selectColumnsWhere(const std::string& table, const std::string& columns,
                                            const std::string& condition) {
  std::string sql;
  if (!m_pDb || !ShortStatement("SELECT " + columns + " FROM " + table + " WHERE " + condition, &sql))
    return false;
  return Run(sql, {}, true) == SQLITE_OK;
}

bool SQLiteDBConnHandle::selectAllWhere(const std::string& table, const std::string& condition) {
  return selectColumnsWhere(table, "*", condition);
}

bool SQLiteDBConnHandle::selectAll(const std::string& table) {
  return m_pDb && Run("SELECT * FROM " + table, {}, true) == SQLITE_OK;
}

// Column names and condition go into the statement as they are. SQL needs something after WHERE,
// so a caller that wants all rows passes a condition such as "1".
bool SQLiteDBConnHandle::selectOrdered(const std::string& table, const std::vector<std::string>& columns,
                                       const std::string& condition, const std::string& orderColumn,
                                       bool descending) {
  if (!m_pDb) return false;
  const std::string sql = "SELECT " + Join(columns, ", ") + " FROM " + table + " WHERE " + condition +
                          " ORDER BY " + orderColumn + (descending ? " DESC" : " ASC");
  return Run(sql, {}, true) == SQLITE_OK;
}

bool SQLiteDBConnHandle::execSelect(const std::string& table, const std::vector<std::string>& columns,
                                    const std::string& keyColumn, const std::string& keyValue) {
  if (!m_pDb) {
    // This code is neither a lock nor a sign of a missing key, so getResSize gives up at once
    // instead of acting on the code of an earlier call.
    m_nLastResult = SQLITE_MISUSE;
    return false;
  }
  // Run leaves old rows in place when a statement can't be prepared, so they are dropped here to
  // keep an earlier answer from passing for this one.
  freeResult();
  const std::string sql = "SELECT " + Join(columns, ", ") + " FROM " + table + " WHERE " + keyColumn + " = ?";
  // The value is bound, so quotes in a resource name need no escaping.
  return Run(sql, {Text(keyValue)}, true) == SQLITE_OK;
}

// Values pair with columns by position, and unequal counts are refused before any SQL is built.
bool SQLiteDBConnHandle::insertBound(const std::string& table, const std::vector<std::string>& columns,
                                     const std::vector<DBValue>& values) {
  if (!m_pDb || columns.size() != values.size()) return false;
  const std::string sql =
      "INSERT INTO " + table + "(" + Join(columns, ", ") + ") VALUES(" + Placeholders(values.size()) + ")";
  return Run(sql, values, false) == SQLITE_OK;
}

// The texts become part of the SQL, so a string must come with its quotes. No columns are named,
// so there has to be one value for each column of the table, in its order.
bool SQLiteDBConnHandle::insertValues(const std::string& table, const std::vector<std::string>& valueTexts) {
  return m_pDb &&
         Exec(("INSERT INTO " + table + " VALUES(" + Join(valueTexts, ", ") + ")").c_str()) == SQLITE_OK;
}

bool SQLiteDBConnHandle::insertRows(std::vector<std::vector<std::string>>* rows) {
  if (rows) rows->clear();
  return false;
}

// Only the new values are bound. The condition is plain text and must not contain a "?" of its
// own, which would stay unbound and count as NULL.
bool SQLiteDBConnHandle::updateBound(const std::string& table, const std::vector<std::string>& columns,
                                     const std::vector<DBValue>& values, const std::string& condition) {
  if (!m_pDb || columns.size() != values.size()) return false;
  std::vector<std::string> sets;
  for (const std::string& c : columns) sets.push_back(c + " = ?");
  return Run("UPDATE " + table + " SET " + Join(sets, ", ") + " WHERE " + condition, values, false) ==
         SQLITE_OK;
}

bool SQLiteDBConnHandle::updateFieldBound(const std::string& table, const std::string& column,
                                          const DBValue& value, const std::string& condition) {
  return updateBound(table, {column}, {value}, condition);
}

bool SQLiteDBConnHandle::updateValues(const std::string& table, const std::vector<std::string>& columns,
                                      const std::vector<std::string>& valueTexts,
                                      const std::string& condition) {
  if (!m_pDb || columns.size() != valueTexts.size()) return false;
  std::vector<std::string> sets;
  // Columns a and b with the texts 1 and 'x' give "a = 1, b = 'x'"; the quotes have to come from
  // the caller.
  for (size_t i = 0; i < columns.size(); ++i) sets.push_back(columns[i] + " = " + valueTexts[i]);
  return Exec(("UPDATE " + table + " SET " + Join(sets, ", ") + " WHERE " + condition).c_str()) == SQLITE_OK;
}

bool SQLiteDBConnHandle::updateField(const std::string& table, const std::string& column,
                                     const std::string& valueText, const std::string& condition) {
  return updateValues(table, {column}, {valueText}, condition);
}

bool SQLiteDBConnHandle::deleteRows(const std::string& table, const std::string& condition) {
  return m_pDb && Exec(("DELETE FROM " + table + " WHERE " + condition).c_str()) == SQLITE_OK;
}

bool SQLiteDBConnHandle::dropTable(const std::string& table) {
  return m_pDb && Exec(("DROP TABLE " + table).c_str()) == SQLITE_OK;
}

// Appends to a target that exists and creates it from the query otherwise. A table created this
// way gets the columns and rows but no primary key or other constraints.
bool SQLiteDBConnHandle::copyTable(const std::string& source, const std::string& target, const char* schema,
                                   const char* orderColumn, bool descending) {
  if (!m_pDb) return false;
  std::string select = "SELECT * FROM " + (schema ? std::string(schema) + "." : std::string()) + source;
  if (orderColumn) select += " ORDER BY " + std::string(orderColumn) + (descending ? " DESC" : " ASC");
  // This check is a query of its own and replaces any rows still held.
  const std::string sql = tableExists(target) ? "INSERT INTO " + target + " " + select
                                              : "CREATE TABLE " + target + " AS " + select;
  return Exec(sql.c_str()) == SQLITE_OK;
}

bool SQLiteDBConnHandle::createTableAs(const std::string& schema, const std::string& table,
                                       const std::string& source) {
  return m_pDb &&
         Exec(("CREATE TABLE " + schema + "." + table + " AS SELECT * FROM " + source).c_str()) == SQLITE_OK;
}

// The path is bound as a value, so it may contain quotes; the schema name is placed between double
// quotes and must not contain one.
bool SQLiteDBConnHandle::attachDb(const std::string& utf8Path, const std::string& schema) {
  return m_pDb && Run("ATTACH DATABASE ? AS \"" + schema + "\"", {Text(utf8Path)}, false) == SQLITE_OK;
}

bool SQLiteDBConnHandle::detachDb(const std::string& schema) {
  return m_pDb && Exec(("DETACH DATABASE \"" + schema + "\"").c_str()) == SQLITE_OK;
}

bool SQLiteDBConnHandle::execSql(const char* sql, bool wantRows) {
  if (!m_pDb || !sql) return false;
  // Run keeps the rows but executes only the first statement of the text; Exec executes them all
  // and keeps no rows.
  return (wantRows ? Run(sql, {}, true) : Exec(sql)) == SQLITE_OK;
}

// SQLite does not nest transactions, so this fails while one is open.
bool SQLiteDBConnHandle::beginTransaction() {
  return m_pDb && Exec("begin transaction") == SQLITE_OK;
}
bool SQLiteDBConnHandle::commitTransaction() {
  return m_pDb && Exec("commit transaction") == SQLITE_OK;
}

// Counting from 0, ten calls only raise the counter and the eleventh commits and opens the next
// transaction. Outside batching the call does nothing and still returns true.
bool SQLiteDBConnHandle::batchCommit(bool force) {
  if (!m_bBatching) return true;
  if (force || m_wBatchCounter >= 10) {
    m_wBatchCounter = 0;
    commitTransaction();
    beginTransaction();
  } else {
    ++m_wBatchCounter;
  }
  return true;
}

bool SQLiteDBConnHandle::stopBatching() {
  m_bBatching = false;
  // No new transaction follows, so later statements commit one by one.
  commitTransaction();
  return true;
}

bool SQLiteDBConnHandle::startBatching() {
  // A keyed connection already has a transaction from open, and a second begin would fail inside
  // it. Without one this commit fails, which is ignored, and the begin that follows resets the
  // error text.
  commitTransaction();
  beginTransaction();
  m_bBatching = true;
  return true;
}

// The cells run row after row with the column names first, and the pointers last until the next
// query that collects rows or a freeResult. A result without rows has no cells at all, so look at
// the row count before reading.
char** SQLiteDBConnHandle::getResult() {
  return m_bHasResult ? m_vecResult.data() : nullptr;
}
const char* SQLiteDBConnHandle::getErrMsg() {
  return m_bHasErrMsg ? m_strErrMsg.c_str() : nullptr;
}
int SQLiteDBConnHandle::getRowCount() {
  return m_nRowCount;
}
int SQLiteDBConnHandle::getColumnCount() {
  return m_nColumnCount;
}
sqlite3* SQLiteDBConnHandle::getDb() {
  return m_pDb;
}

bool SQLiteDBConnHandle::connectDb(bool withKey, const std::string& ansiPath, const std::string& table) {
  if (ansiPath.empty() || table.empty()) return false;
  // Path and table are kept so that getResSize can connect again with the key.
  m_strPath = ansiPath;
  m_strTable = table;
  const std::string utf8 = platform::NativePathAnsi(m_strPath);
  if (!open(utf8.c_str(), withKey)) return false;
  // This is the first statement that has to read the file's contents, so a missing key shows here
  // and not in open.
  if (tableExists(m_strTable)) return true;
  if (!withKey && MeansKeyNeeded(m_nLastResult)) {
    // SQLCipher reads a keyed file without its key as "not a database": that is the sign to use the key.
    WriteLog("[SQLiteDBConnHandle::connectDb] 数据库(%s)无法直接读取(%d)，使用密钥重新连接\n",
             m_strPath.c_str(), m_nLastResult);
    if (!open(utf8.c_str(), true)) return false;
    if (tableExists(m_strTable)) return true;
  }
  // Reached when the table was not found, as in a file that sqlite3_open has just created. The
  // order matters: getResData reads IMAGE by its position, 3 counted from 0.
  return createTableWithKeys(
      m_strTable, {{"PATH", "TEXT"}, {"MD5", "TEXT"}, {"SIZE", "INTEGER"}, {"IMAGE", "BLOB"}}, {"PATH"});
}

// Missing, empty and failed all give 0, and a negative SIZE does too, so a caller can take any
// other value as a byte count.
int32_t SQLiteDBConnHandle::getResSize(const std::string& name) {
  int32_t size = 0;
  bool reconnected = false;
  int attempts = 0;
  while (attempts < kLookupAttempts) {
    if (execSelect("table1", {"SIZE"}, "PATH", name)) {
      // A query that worked but found no row is a final answer, so it is not repeated.
      if (m_nRowCount < 1) {
        WriteLog("Failed to get rcfile(%s) size ,maybe the file does not exist, Error:%s\n", name.c_str(),
                 m_bHasErrMsg ? m_strErrMsg.c_str() : "");
        return 0;
      }
      const char* cell = m_vecResult[m_nColumnCount];
      size = cell ? platform::Atoi32(cell) : 0;
      return size > 0 ? size : 0;
    }
    ++attempts;
    if (MeansKeyNeeded(m_nLastResult) && !reconnected && !isKeyed() && !m_strPath.empty()) {
      // A file that reads as damaged or as no database without the key is tried once with it.
      reconnected = true;
      close();
      // The strings are passed as copies because connectDb assigns to the very members its
      // parameters would otherwise refer to. Its result is not needed: if it left no connection,
      // the next execSelect fails with SQLITE_MISUSE and the loop ends.
      connectDb(true, std::string(m_strPath), std::string(m_strTable));
      WriteLog("Retry(times%d) connecting rcdb because database disk image is malformed\n", attempts);
      continue;
    }
    // Only a lock held by another connection may pass with time; other errors end the loop here.
    if (!IsTransient(m_nLastResult)) break;
    Sleep(10);
  }
  WriteLog("Failed to get rcfile(%s) size, Error:%s\n", name.c_str(),
           m_bHasErrMsg ? m_strErrMsg.c_str() : "");
  return 0;
}

bool SQLiteDBConnHandle::getResData(std::vector<uint8_t>* data, uint32_t* size, const std::string& name) {
  std::string key = name;
  // The name is tried as given first, so a row stored with capitals is found before the lower-case
  // form is looked up. From here on key holds the form that matched.
  int32_t bytes = getResSize(key);
  if (bytes == 0) {
    for (char& c : key)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    bytes = getResSize(key);
    if (bytes == 0) return false;
  }
  // Checked before the buffer is reserved, since the number comes straight from the row.
  if (bytes > kMaxResourceBytes) {
    WriteLog("rcfile(%s) SIZE(%d)超出上限，已放弃读取\n", key.c_str(), bytes);
    return false;
  }
  std::vector<uint8_t> buffer(static_cast<size_t>(bytes) + 1, 0);
  for (int attempt = 1; attempt <= kLookupAttempts; ++attempt) {
    // The size passed leaves out the buffer's extra byte, so the 0 at the end survives even when
    // the blob is longer than SIZE.
    if (execSelectBlob("table1", "PATH", key, 3, buffer.data(), static_cast<uint32_t>(bytes))) {
      // With SIZE 100 and a blob of 120 bytes, 100 were copied, but m_nLastBlobBytes says 120 and
      // the row is refused. A blob that is too short is caught in the same way.
      if (m_nLastBlobBytes != bytes) {
        // The stored size is what readers trust; a row whose bytes disagree with it is damaged.
        WriteLog("rcfile(%s) SIZE(%d)与数据长度(%d)不符，读取失败\n", key.c_str(), bytes, m_nLastBlobBytes);
        return false;
      }
      // A first byte of 0 is only logged; the data is still handed over.
      if (buffer[0] == 0)
        WriteLog("rcfile(%s) data is null, Error:%s\n", key.c_str(), m_bHasErrMsg ? m_strErrMsg.c_str() : "");
      *data = std::move(buffer);
      *size = static_cast<uint32_t>(bytes);
      return true;
    }
    // A row that has vanished since the size was read gives SQLITE_DONE, which is not a lock, so
    // the search ends without another try.
    const bool retry = IsTransient(m_nLastResult) && attempt < kLookupAttempts;
    if (!retry) {
      WriteLog("Failed to get rcfile(%s) data, Error:%s\n", key.c_str(),
               m_bHasErrMsg ? m_strErrMsg.c_str() : "");
      return false;
    }
    Sleep(10);
  }
  return false;
}
