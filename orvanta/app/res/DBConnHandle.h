// One database connection behind an abstract interface. The resource store is its only user; the
// interface keeps the full set of operations in their slot order.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Describes what a database connection must offer, with no implementation of its own: opening and
// closing, table handling, selects, inserts, updates, deletes, attached databases and
// transactions. Most operations answer with a bool, and error text is fetched separately through
// getErrMsg. Selects return no rows themselves; these are reached through getResult, getRowCount
// and getColumnCount, and freeResult is the call for letting them go. The library's connection
// type is only declared here, so users of the interface need not include its header.
struct sqlite3;

// (column name, column type)
using DBColumn = std::pair<std::string, std::string>;

// A value bound to a statement parameter.
struct DBValue {
  // There is no kind for SQL NULL: a default DBValue is an empty text.
  enum Kind : int { kInteger = 0, kBlob = 1, kText = 2 };
  int kind = kText;
  // The string carries its own length, so a blob may contain zero bytes. The integer 42 is held as
  // the two characters "42", not as eight raw bytes.
  std::string bytes;  // kInteger: the 64-bit value as decimal text
};

// Everything but the destructor is pure, so a class must implement the whole set before it can be
// created. New operations inserted between existing ones would move the slots after them.
class DBConnHandle {
 public:
  virtual ~DBConnHandle() = default;
  virtual bool isClosed() = 0;
  virtual bool open(const char* utf8Path, bool withKey) = 0;
  virtual bool close() = 0;
  virtual void freeResult() = 0;
  virtual bool createTableWithKeys(const std::string& table, const std::vector<DBColumn>& columns,
                                   const std::vector<std::string>& keys) = 0;
  virtual bool createTable(const std::string& table, const std::vector<DBColumn>& columns,
                           const std::string& keyName) = 0;
  virtual bool listTables(const char* schema) = 0;
  // The default for schema comes from the static type of the pointer used in the call, so an
  // override should repeat the same default.
  virtual bool tableExists(const std::string& table, const char* schema = nullptr) = 0;
  // A plain bool cannot tell "no rows" from "could not ask", which is where the caller's
  // defaultValue comes in.
  virtual bool hasRows(const std::string& table, const std::string& condition, bool defaultValue) = 0;
  virtual uint64_t countRows(const std::string& table, const std::string& condition) = 0;
  // The caller supplies the buffer and its size, and no length comes back, so the blob's size has
  // to be known by other means.
  virtual bool execSelectBlob(const std::string& table, const std::string& keyColumn,
                              const std::string& keyValue, int column, uint8_t* buffer,
                              uint32_t bufferSize) = 0;
  virtual bool selectColumnsWhere(const std::string& table, const std::string& columns,
                                  const std::string& condition) = 0;
  virtual bool selectAllWhere(const std::string& table, const std::string& condition) = 0;
  virtual bool selectAll(const std::string& table) = 0;
  virtual bool selectOrdered(const std::string& table, const std::vector<std::string>& columns,
                             const std::string& condition, const std::string& orderColumn,
                             bool descending) = 0;
  virtual bool execSelect(const std::string& table, const std::vector<std::string>& columns,
                          const std::string& keyColumn, const std::string& keyValue) = 0;
  // The two vectors are parallel: values[i] belongs to columns[i], so they need the same length.
  virtual bool insertBound(const std::string& table, const std::vector<std::string>& columns,
                           const std::vector<DBValue>& values) = 0;
  virtual bool insertValues(const std::string& table, const std::vector<std::string>& valueTexts) = 0;
  virtual bool insertRows(std::vector<std::vector<std::string>>* rows) = 0;
  // Only the new values are passed as DBValue. The condition is plain text with no values beside
  // it, so literals in it must already be written out by the caller.
  virtual bool updateBound(const std::string& table, const std::vector<std::string>& columns,
                           const std::vector<DBValue>& values, const std::string& condition) = 0;
  virtual bool updateFieldBound(const std::string& table, const std::string& column, const DBValue& value,
                                const std::string& condition) = 0;
  virtual bool updateValues(const std::string& table, const std::vector<std::string>& columns,
                            const std::vector<std::string>& valueTexts, const std::string& condition) = 0;
  virtual bool updateField(const std::string& table, const std::string& column, const std::string& valueText,
                           const std::string& condition) = 0;
  virtual bool deleteRows(const std::string& table, const std::string& condition) = 0;
  virtual bool dropTable(const std::string& table) = 0;
  virtual bool copyTable(const std::string& source, const std::string& target, const char* schema,
                         const char* orderColumn, bool descending) = 0;
  virtual bool createTableAs(const std::string& schema, const std::string& table,
                             const std::string& source) = 0;
  virtual bool attachDb(const std::string& utf8Path, const std::string& schema) = 0;
  virtual bool detachDb(const std::string& schema) = 0;
  virtual bool execSql(const char* sql, bool wantRows) = 0;
  virtual bool beginTransaction() = 0;
  virtual bool commitTransaction() = 0;
  virtual bool batchCommit(bool force) = 0;
  virtual bool stopBatching() = 0;
  virtual bool startBatching() = 0;
  virtual char** getResult() = 0;
  virtual const char* getErrMsg() = 0;
  virtual int getRowCount() = 0;
  virtual int getColumnCount() = 0;
  virtual sqlite3* getDb() = 0;
};
