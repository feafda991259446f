/*
 * Resolves the host's process when its window is set, and lets callers read the context without
 * checking that it exists.
 */
#include "orvanta/app/core/ProgramContext.h"

#include "platform/win/win32.h"

void CProgramContext::SetHostWindow(HWND host) {
  m_hHostWnd = host;
  // Cleared first, so a null window does not keep the previous host's id.
  m_dwHostProcessId = 0;
  if (host) GetWindowThreadProcessId(host, &m_dwHostProcessId);
}

HWND ProgramHostWindow() {
  const CProgramContext* context = CProgramContext::GetInstance();
  return context ? context->HostWindow() : nullptr;
}

HMODULE ProgramPack(int index) {
  const CProgramContext* context = CProgramContext::GetInstance();
  if (!context || index < 0 || index >= kResourceDllCount) return nullptr;
  return context->m_hResourceDlls[index];
}
