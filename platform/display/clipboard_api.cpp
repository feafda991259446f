/*
 * Lays the Win32 sequence of open, read or write, and close over the display's text clipboard. A
 * thread claims the clipboard by opening it, and the other calls fail unless that same thread
 * still holds it. Text travels in global memory blocks: setting copies the characters out and
 * frees the caller's block, getting builds a new block that stays owned here.
 */
#include "platform/display/clipboard_api.h"

#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "platform/display/display.h"
#include "platform/gfx/global_memory.h"

namespace {

// One opener at a time, as on Windows; the last block handed out by GetClipboardData.
std::mutex g_mutex;
std::thread::id g_opener;
bool g_open = false;
HGLOBAL g_readBlock = nullptr;

// Callers hold g_mutex.
bool OpenedHere() { return g_open && g_opener == std::this_thread::get_id(); }

}  // namespace

BOOL OpenClipboard(HWND) {
  std::lock_guard<std::mutex> lock(g_mutex);
  // Refused even when the calling thread is the one that has it open.
  if (g_open) return FALSE;
  g_open = true;
  g_opener = std::this_thread::get_id();
  return TRUE;
}

BOOL CloseClipboard() {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!OpenedHere()) return FALSE;
  g_open = false;
  return TRUE;
}

BOOL EmptyClipboard() {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!OpenedHere()) return FALSE;
  return platform::display::SetClipboardText(u"") ? TRUE : FALSE;
}

HANDLE SetClipboardData(UINT format, HANDLE block) {
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!OpenedHere() || format != CF_UNICODETEXT || !block) return nullptr;
  }
  const auto* text = static_cast<const char16_t*>(GlobalLock(block));
  if (!text) return nullptr;
  // The block's size bounds the search for the NUL: an 8-byte block has 4 units, and all 4 are
  // taken if none is zero.
  const size_t units = GlobalSize(block) / sizeof(char16_t);
  size_t length = 0;
  while (length < units && text[length] != 0) ++length;
  const bool set = platform::display::SetClipboardText(std::u16string_view(text, length));
  GlobalUnlock(block);
  // On failure the block is not freed and still belongs to the caller.
  if (!set) return nullptr;
  GlobalFree(block);  // the text now lives in the display's clipboard, which owns it
  return block;
}

HANDLE GetClipboardData(UINT format) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!OpenedHere() || format != CF_UNICODETEXT) return nullptr;
  const std::optional<std::u16string> text = platform::display::GetClipboardText();
  if (!text) return nullptr;
  // A block handed out earlier is valid only until the next read that finds text.
  if (g_readBlock) GlobalFree(g_readBlock);
  // The extra zeroed unit is the terminator: "hi" allocates 6 bytes and copies 4.
  g_readBlock = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (text->size() + 1) * sizeof(char16_t));
  if (!g_readBlock) return nullptr;
  std::memcpy(GlobalLock(g_readBlock), text->data(), text->size() * sizeof(char16_t));
  GlobalUnlock(g_readBlock);
  return g_readBlock;
}
