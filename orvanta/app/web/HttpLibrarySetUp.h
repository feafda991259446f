// The HTTP library's life in the process: its global set-up, which loads it, and its clean-up.
#pragma once

// The HTTP library's global state, set up at start-up on a thread of its own (again after a
// clean-up); requests wait until it is ready, and false means it failed. Stopping waits for the
// set-up, and so does the process's exit where nothing stopped it; the clean-up is then skipped
// (and logged) while a request thread still runs, since it would pull the state from under that
// thread.
void StartHttpLibrary();
bool WaitForHttpLibrary();
void StopHttpLibrary();

// While one lives, the HTTP library is not loaded and requests wait: no thread of the process can
// be created while a library loads, and the program's start creates many.
class CHttpLibraryHold {
 public:
  CHttpLibraryHold();
  ~CHttpLibraryHold();
  CHttpLibraryHold(const CHttpLibraryHold&) = delete;
  CHttpLibraryHold& operator=(const CHttpLibraryHold&) = delete;
};
