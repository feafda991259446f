// libcurl, opened on the first call into it instead of at exec (see DeferredLibrary.h): the web
// requests' worker threads are the first to need it, and the library's set-up runs on a thread of
// its own at start-up, so its 25 dependent libraries do not hold up the UI thread. Every
// function the program calls is defined here and forwards to the library's definition.
//
// The options' and infos' variadic argument is read with the type libcurl gives each range of
// option numbers (long, pointer, curl_off_t) and passed on as that type.
#define CURL_DISABLE_TYPECHECK  // the type-checking macros would rename the definitions below
#include <curl/curl.h>

#include <cstdarg>

#include "orvanta/app/DeferredLibrary.h"

namespace {

CDeferredLibrary &Curl() {
  static CDeferredLibrary library("libcurl.so.4");
  return library;
}

}  // namespace

CURLcode curl_global_init(long flags) {
  DEFERRED_CALL(Curl, curl_global_init, flags);
}
void curl_global_cleanup() {
  DEFERRED_CALL(Curl, curl_global_cleanup);
}
CURL *curl_easy_init() {
  DEFERRED_CALL(Curl, curl_easy_init);
}
CURLcode curl_easy_perform(CURL *curl) {
  DEFERRED_CALL(Curl, curl_easy_perform, curl);
}
void curl_easy_cleanup(CURL *curl) {
  DEFERRED_CALL(Curl, curl_easy_cleanup, curl);
}
curl_slist *curl_slist_append(curl_slist *list, const char *text) {
  DEFERRED_CALL(Curl, curl_slist_append, list, text);
}
void curl_slist_free_all(curl_slist *list) {
  DEFERRED_CALL(Curl, curl_slist_free_all, list);
}

CURLcode curl_easy_setopt(CURL *curl, CURLoption option, ...) {
  static const auto real = reinterpret_cast<decltype(&curl_easy_setopt)>(Curl().Symbol("curl_easy_setopt"));
  va_list args;
  va_start(args, option);
  CURLcode result;
  if (option < CURLOPTTYPE_OBJECTPOINT)
    result = real(curl, option, va_arg(args, long));
  else if (option >= CURLOPTTYPE_OFF_T && option < CURLOPTTYPE_BLOB)
    result = real(curl, option, va_arg(args, curl_off_t));
  else  // objects, strings, lists, callbacks and blobs: a pointer
    result = real(curl, option, va_arg(args, void *));
  va_end(args);
  return result;
}

CURLcode curl_easy_getinfo(CURL *curl, CURLINFO info, ...) {
  static const auto real = reinterpret_cast<decltype(&curl_easy_getinfo)>(Curl().Symbol("curl_easy_getinfo"));
  va_list args;
  va_start(args, info);
  void *out = va_arg(args, void *);  // every info is written through a pointer
  va_end(args);
  return real(curl, info, out);
}
