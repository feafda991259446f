// The error dialog of a crash: the program's apology and the whole log of the run, closed with its
// button, Enter or Esc. Each program has its own layout and title.
#pragma once

#include <utility>
#include <vector>

#include "platform/mfc/afx.h"

enum class CrashDialogKind { kOrvanta, kGame };

inline constexpr UINT IDOK = 1;
inline constexpr UINT IDCANCEL = 2;

// A dialog template: sizes and positions in dialog units, as the resource gives them.
struct DumpErrorDlgTemplate {
  UINT resourceId;
  const WCHAR* title;
  SIZE size;
  const WCHAR* message;
  RECT messageRect;
  const WCHAR* reportLabel;
  RECT reportLabelRect;
  UINT editId;
  RECT editRect;
  const WCHAR* okText;
  RECT okRect;
  bool rejectInvalidText;  // the text is converted with invalid characters rejected
};

const DumpErrorDlgTemplate& GetDumpErrorDlgTemplate(CrashDialogKind kind);

// Pixels of a rectangle in dialog units, for the dialog font ("MS Shell Dlg" 8: 6 by 13 pixels).
RECT DialogUnitsToPixels(const RECT& units);

class CDumpErrorDlg : public CWnd {
 public:
  // `text` is in the ANSI code page; it is copied, converted, when it is not empty.
  CDumpErrorDlg(const DumpErrorDlgTemplate& dialogTemplate, const char* text);
  ~CDumpErrorDlg() override;

  // Creates the dialog and its controls, centred and hidden; WM_INITDIALOG has run when it returns.
  BOOL Create(HWND owner = nullptr);
  // Shows the dialog and runs its modal loop; the button pressed (IDOK, or IDCANCEL for Esc).
  INT_PTR RunModal();
  void EndDialog(int result);
  // The control with `id` (IDOK, the edit control); null when there is none.
  CWnd* GetDlgItem(UINT id) const;

  const DumpErrorDlgTemplate& m_template;
  CString m_strText;
  CWnd m_edit;  // bound to the template's edit control

 protected:
  virtual BOOL OnInitDialog();
  BOOL PreTranslateMessage(MSG* msg) override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  HWND CreateControl(const WCHAR* className, const WCHAR* text, DWORD style, const RECT& units, UINT id);
  bool HandleKey(UINT key);

  std::vector<std::pair<UINT, HWND>> m_controls;
};
