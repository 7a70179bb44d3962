// The client's skinned message box: one button, "是"/"否" or OK and Cancel; the same box with
// a one-line input; and the modeless notice that pops up above the task bar, offers "查看"
// and closes itself 30 seconds after it was last shown or hidden.
#pragma once

#include <memory>

#include <QString>

#include "dialogs/dialog_services.h"
#include "lookkit/button_ex.h"
#include "lookkit/common_dlg.h"
#include "lookkit/flat_edit.h"
#include "lookkit/statics.h"
#include "port/visibility.h"

namespace homedeck::dialogs {

// Controls of the box.
inline constexpr int kIdMessageText = 6093;
inline constexpr int kIdInputEdit = 6304;
inline constexpr int kIdInputPrompt = 6305;
// The pop-up's closing timer and its period.
inline constexpr UINT_PTR kPopupTimer = 4626;
inline constexpr UINT kPopupLifeMs = 30000;
// The most characters the input takes.
inline constexpr UINT kInputLimit = 50;

// Button layouts.
inline constexpr BYTE kKindOk = 1;
inline constexpr BYTE kKindYesNo = 2;
inline constexpr BYTE kKindOkCancel = 3;

// The task bar's rectangle on the primary screen: the part below the available area.
ZV_TEST_API CRect TaskBarRect();
// Where a pop-up of `dialog` size goes above `taskBar`: its bottom-right corner on the task
// bar's top edge, 20 pixels left of its right end (60 × 20 pixels smaller than the box).
ZV_TEST_API CRect PopupRect(const CRect& taskBar, CSize dialog);

}  // namespace homedeck::dialogs

class ZV_TEST_API CMessageDlg : public CCommonDlg {
 public:
  explicit CMessageDlg(CWnd* parent = nullptr, std::shared_ptr<homedeck::dialogs::DialogServices> services =
                                                   homedeck::dialogs::CoreDialogServices());
  ~CMessageDlg() override;

  // Stored for the next run.
  void SetContent(const QString& caption, const QString& text, BYTE kind, int inputMode);
  // Makes the box a pop-up notice of `popupKind` (1 answer notice, 2 question notice).
  void SetPopupContent(const QString& caption, const QString& text, const QString& thirdText, int popupKind);
  // The text of the input after OK.
  QString GetInputText() const { return m_result; }

  // A pop-up made on the heap deletes itself once its closing timer has run.
  void DeleteOnClose() { m_deleteOnClose = true; }

  // What the box shows, for owners and tests.
  const QString& Caption() const { return m_caption; }
  const QString& Text() const { return m_text; }
  BYTE Kind() const { return m_kind; }
  int InputMode() const { return m_inputMode; }
  bool IsPopup() const { return m_popup != 0; }

  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  void CloseDialog() override { OnCancel(); }

 private:
  void PlaceButtons();
  void PlacePopup();
  void ClosePopup();

  std::shared_ptr<homedeck::dialogs::DialogServices> m_services;
  QString m_caption;
  QString m_text;
  BYTE m_kind = homedeck::dialogs::kKindOkCancel;
  int m_inputMode = 0;
  QString m_thirdText;
  int m_popup = 0;
  int m_popupKind = 0;
  QString m_result;
  bool m_deleteOnClose = false;
  CStaticText m_message;
  CStaticText m_prompt;
  CFlatEdit m_input;
  CButtonEx m_ok;
  CButtonEx m_cancel;
};
