/*
 * Opens a shared library once, on the first symbol lookup, and aborts the process if the library
 * or a symbol is not found.
 */
#include "orvanta/app/DeferredLibrary.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

#include "orvanta/app/core/LogFile.h"

namespace {

[[noreturn]] void Fail(const char* what, const char* name, const char* error) {
  WriteLog("[CDeferredLibrary] 无法加载%s %s：%s\n", what, name, error ? error : "");
  fprintf(stderr, "Orvanta: cannot load %s %s: %s\n", what, name, error ? error : "");
  std::abort();
}

}  // namespace

void* CDeferredLibrary::Symbol(const char* name) {
  // Concurrent first callers wait here until m_handle is set, so dlsym gets an open library.
  std::call_once(m_opened, [this] {
    m_handle = dlopen(m_soname, RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) Fail("library", m_soname, dlerror());
  });
  void* address = dlsym(m_handle, name);
  if (!address) Fail("function", name, dlerror());
  return address;
}
