// The error dialog of a crash: the program's apology and the whole log of the run, closed with its
// button, Enter or Esc. Each program has its own layout and title. The controls paint themselves,
// so the dialog shows on a real screen as well as headless.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/CrashReport.h"
#include "platform/mfc/afx.h"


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
};

const DumpErrorDlgTemplate& GetDumpErrorDlgTemplate(CrashDialogKind kind);

// Pixels of a rectangle in dialog units, for the dialog font ("MS Shell Dlg" 8: 6 by 13 pixels).
RECT DialogUnitsToPixels(const RECT& units);

// The read-only, multi-line edit control that holds the log: it draws the lines from its first
// visible one and scrolls with the arrow and page keys and the mouse wheel.
class CCrashLogEdit : public CWnd {
 public:
  int GetFirstVisibleLine() const { return m_nFirstLine; }
  int GetLineCount() const { return static_cast<int>(m_lines.size()); }

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  void SplitLines();
  void Paint();
  int VisibleLines();
  void ScrollTo(int line);

  std::vector<std::u16string> m_lines;
  int m_nFirstLine = 0;
  HFONT m_font = nullptr;
};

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
  CCrashLogEdit m_edit;  // bound to the template's edit control

 protected:
  virtual BOOL OnInitDialog();
  BOOL PreTranslateMessage(MSG* msg) override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void OnPaint() override;

 private:
  bool HandleKey(UINT key);

  BOOL AddControl(CWnd& control, const WCHAR* className, const WCHAR* text, DWORD style, const RECT& units,
                  UINT id);

  HFONT m_font = nullptr;
  std::vector<std::pair<UINT, std::unique_ptr<CWnd>>> m_controls;  // the statics and the button
};
