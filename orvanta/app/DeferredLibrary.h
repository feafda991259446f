// A shared library the program opens when it first calls into it instead of at exec. The stream
// player's libraries (FFmpeg, SDL2) bring over a hundred dependent libraries whose loading and
// relocation was most of the time before the program registered with the host; only a room whose
// performer goes on the air needs them. The HTTP library brings 25 more; its requests run on
// threads of their own, so it is opened there.
#pragma once

#include <mutex>

class CDeferredLibrary {
 public:
  explicit CDeferredLibrary(const char* soname) : m_soname(soname) {}
  CDeferredLibrary(const CDeferredLibrary&) = delete;
  CDeferredLibrary& operator=(const CDeferredLibrary&) = delete;

  // The address of `name`, opening the library on the first call (any thread). A library or
  // symbol that is missing is an installation fault: it is logged and the program ends.
  void* Symbol(const char* name);

 private:
  const char* m_soname;
  void* m_handle = nullptr;
  std::once_flag m_opened;
};

// The body of a function the program defines in place of the library's: the library's definition
// of `name`, found on the first call, called with the arguments.
#define DEFERRED_CALL(library, name, ...)                                              \
  static const auto real = reinterpret_cast<decltype(&name)>(library().Symbol(#name)); \
  return real(__VA_ARGS__)
