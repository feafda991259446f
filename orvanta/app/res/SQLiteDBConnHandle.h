// DBConnHandle on SQLCipher (SQLite with sqlite3_key). A keyed connection runs inside one
// transaction from open to close.
#pragma once

#include <string>
#include <vector>

#include "orvanta/app/core/SetupConfig.h"
#include "orvanta/app/res/DBConnHandle.h"

inline constexpr size_t kRcDbKeyLength = kRcDbKeyBytes;

class SQLiteDBConnHandle : public DBConnHandle {
 public:
  SQLiteDBConnHandle() = default;
  // Closes the connection (committing a keyed one's transaction).
  ~SQLiteDBConnHandle() override;
  SQLiteDBConnHandle(const SQLiteDBConnHandle&) = delete;
  SQLiteDBConnHandle& operator=(const SQLiteDBConnHandle&) = delete;

  bool isClosed() override;
  bool open(const char* utf8Path, bool withKey) override;
  bool close() override;
  void freeResult() override;
  bool createTableWithKeys(const std::string& table, const std::vector<DBColumn>& columns,
                           const std::vector<std::string>& keys) override;
  bool createTable(const std::string& table, const std::vector<DBColumn>& columns,
                   const std::string& keyName) override;
  bool listTables(const char* schema) override;
  bool tableExists(const std::string& table, const char* schema = nullptr) override;
  bool hasRows(const std::string& table, const std::string& condition, bool defaultValue) override;
  uint64_t countRows(const std::string& table, const std::string& condition) override;
  bool execSelectBlob(const std::string& table, const std::string& keyColumn, const std::string& keyValue,
                      int column, uint8_t* buffer, uint32_t bufferSize) override;
  bool selectColumnsWhere(const std::string& table, const std::string& columns,
                          const std::string& condition) override;
  bool selectAllWhere(const std::string& table, const std::string& condition) override;
  bool selectAll(const std::string& table) override;
  bool selectOrdered(const std::string& table, const std::vector<std::string>& columns,
                     const std::string& condition, const std::string& orderColumn, bool descending) override;
  bool execSelect(const std::string& table, const std::vector<std::string>& columns,
                  const std::string& keyColumn, const std::string& keyValue) override;
  bool insertBound(const std::string& table, const std::vector<std::string>& columns,
                   const std::vector<DBValue>& values) override;
  bool insertValues(const std::string& table, const std::vector<std::string>& valueTexts) override;
  bool insertRows(std::vector<std::vector<std::string>>* rows) override;
  bool updateBound(const std::string& table, const std::vector<std::string>& columns,
                   const std::vector<DBValue>& values, const std::string& condition) override;
  bool updateFieldBound(const std::string& table, const std::string& column, const DBValue& value,
                        const std::string& condition) override;
  bool updateValues(const std::string& table, const std::vector<std::string>& columns,
                    const std::vector<std::string>& valueTexts, const std::string& condition) override;
  bool updateField(const std::string& table, const std::string& column, const std::string& valueText,
                   const std::string& condition) override;
  bool deleteRows(const std::string& table, const std::string& condition) override;
  bool dropTable(const std::string& table) override;
  bool copyTable(const std::string& source, const std::string& target, const char* schema,
                 const char* orderColumn, bool descending) override;
  bool createTableAs(const std::string& schema, const std::string& table, const std::string& source) override;
  bool attachDb(const std::string& utf8Path, const std::string& schema) override;
  bool detachDb(const std::string& schema) override;
  bool execSql(const char* sql, bool wantRows) override;
  bool beginTransaction() override;
  bool commitTransaction() override;
  bool batchCommit(bool force) override;
  bool stopBatching() override;
  bool startBatching() override;
  char** getResult() override;
  const char* getErrMsg() override;
  int getRowCount() override;
  int getColumnCount() override;
  sqlite3* getDb() override;

  // The store's connect: open the file (path in the ANSI code page) and make sure the table exists.
  bool connectDb(bool withKey, const std::string& ansiPath, const std::string& table);
  // Bytes of the resource `name` in "table1"; 0 when absent or when the lookup fails.
  int32_t getResSize(const std::string& name);
  // A new buffer of size + 1 bytes (the last one 0) with the resource's bytes.
  bool getResData(std::vector<uint8_t>* data, uint32_t* size, const std::string& name);

  bool isKeyed() const { return m_pDb != nullptr && !m_bNoTransaction; }
  const std::string& path() const { return m_strPath; }
  // SQLite's result code of the last statement.
  int lastResult() const { return m_nLastResult; }

 private:
  // Runs `sql` with the texts of `binds` bound in order; rows go to the result table when asked.
  int Run(const std::string& sql, const std::vector<DBValue>& binds, bool wantRows);
  int Exec(const char* sql);
  void SetError(const char* text);
  void ClearError();

  sqlite3* m_pDb = nullptr;
  // The result in the layout of sqlite3_get_table: column names, then the rows, cell by cell.
  std::vector<std::string> m_vecCells;
  std::vector<char*> m_vecResult;
  bool m_bHasResult = false;
  std::string m_strErrMsg;
  bool m_bHasErrMsg = false;
  int m_nRowCount = 0;
  int m_nColumnCount = 0;
  uint16_t m_wBatchCounter = 0;
  bool m_bBatching = true;
  bool m_bNoTransaction = false;
  std::string m_strTable;
  std::string m_strPath;
  int m_nLastResult = 0;
  int m_nLastBlobBytes = -1;  // bytes of the blob the last execSelectBlob found
};
