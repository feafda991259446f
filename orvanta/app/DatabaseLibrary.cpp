// SQLCipher (and with it libcrypto), opened on the first call into it instead of at exec (see
// DeferredLibrary.h): the resource database's first file is connected on a thread of its own, so
// that thread loads the library while the UI thread opens the skin. Every function the program
// calls is defined here and forwards to the library's definition.
#define SQLITE_HAS_CODEC  // declares sqlite3_key
#include <sqlcipher/sqlite3.h>

#include "orvanta/app/DeferredLibrary.h"

namespace {

CDeferredLibrary &Database() {
  static CDeferredLibrary library("libsqlcipher.so.0");
  return library;
}

}  // namespace

int sqlite3_open(const char *filename, sqlite3 **db) {
  DEFERRED_CALL(Database, sqlite3_open, filename, db);
}
int sqlite3_key(sqlite3 *db, const void *key, int length) {
  DEFERRED_CALL(Database, sqlite3_key, db, key, length);
}
int sqlite3_close(sqlite3 *db) {
  DEFERRED_CALL(Database, sqlite3_close, db);
}
int sqlite3_close_v2(sqlite3 *db) {
  DEFERRED_CALL(Database, sqlite3_close_v2, db);
}
const char *sqlite3_errmsg(sqlite3 *db) {
  DEFERRED_CALL(Database, sqlite3_errmsg, db);
}
int sqlite3_exec(sqlite3 *db, const char *sql, int (*callback)(void *, int, char **, char **), void *user,
                 char **error) {
  DEFERRED_CALL(Database, sqlite3_exec, db, sql, callback, user, error);
}
void sqlite3_free(void *memory) {
  DEFERRED_CALL(Database, sqlite3_free, memory);
}
int sqlite3_prepare_v2(sqlite3 *db, const char *sql, int bytes, sqlite3_stmt **statement, const char **tail) {
  DEFERRED_CALL(Database, sqlite3_prepare_v2, db, sql, bytes, statement, tail);
}
int sqlite3_bind_blob(sqlite3_stmt *statement, int index, const void *value, int bytes,
                      void (*destructor)(void *)) {
  DEFERRED_CALL(Database, sqlite3_bind_blob, statement, index, value, bytes, destructor);
}
int sqlite3_bind_int64(sqlite3_stmt *statement, int index, sqlite3_int64 value) {
  DEFERRED_CALL(Database, sqlite3_bind_int64, statement, index, value);
}
int sqlite3_bind_text(sqlite3_stmt *statement, int index, const char *value, int bytes,
                      void (*destructor)(void *)) {
  DEFERRED_CALL(Database, sqlite3_bind_text, statement, index, value, bytes, destructor);
}
int sqlite3_step(sqlite3_stmt *statement) {
  DEFERRED_CALL(Database, sqlite3_step, statement);
}
int sqlite3_column_count(sqlite3_stmt *statement) {
  DEFERRED_CALL(Database, sqlite3_column_count, statement);
}
const char *sqlite3_column_name(sqlite3_stmt *statement, int column) {
  DEFERRED_CALL(Database, sqlite3_column_name, statement, column);
}
const void *sqlite3_column_blob(sqlite3_stmt *statement, int column) {
  DEFERRED_CALL(Database, sqlite3_column_blob, statement, column);
}
int sqlite3_column_bytes(sqlite3_stmt *statement, int column) {
  DEFERRED_CALL(Database, sqlite3_column_bytes, statement, column);
}
const unsigned char *sqlite3_column_text(sqlite3_stmt *statement, int column) {
  DEFERRED_CALL(Database, sqlite3_column_text, statement, column);
}
int sqlite3_finalize(sqlite3_stmt *statement) {
  DEFERRED_CALL(Database, sqlite3_finalize, statement);
}
