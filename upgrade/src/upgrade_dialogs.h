// The upgrade program's dialogs: the message box behind message 1062 and the notice that
// asks the user to close the client before installing.
#pragma once

#include <functional>

#include "port/ui/static.h"
#include "skinned_dialog.h"

namespace renewkit {

class CModulesManage;

inline constexpr char16_t kProgramTitle[] = u"Zorvik在线升级";

// Puts the standard push button bitmaps on a dialog's button.
void SkinPushButton(CButtonEx& button);

class CDlgMyMsgBoxNew : public CMyBaseDlg {
 public:
  static constexpr UINT kTemplate = 141;

  CDlgMyMsgBoxNew(const QString& text, int type, CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  int Result() const { return m_result; }

 protected:
  void PaintOver(CDC* dc) override;

 private:
  QString m_text;
  int m_type;
  int m_result = 7;
  CButtonEx m_yes;
  CButtonEx m_no;
  CStatic m_message;
};

// Shows the skinned message box modally and returns its result.
int ShowUpgradeMessageBox(CWnd* owner, const QString& text, int type);

class CNoticeDlg : public CMyBaseDlg {
 public:
  static constexpr UINT kTemplate = 140;
  static constexpr UINT_PTR kCloseCheckTimer = 100;

  CNoticeDlg(CModulesManage& manager, std::function<void(int ms)> sleep, CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnCancel() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  bool InstallNextTime() const { return m_nextTime; }

 protected:
  void PaintOver(CDC* dc) override;

 private:
  void Retry();
  void OnCloseCheck();

  CModulesManage& m_manager;
  std::function<void(int ms)> m_sleep;
  bool m_nextTime = false;
  CButtonEx m_autoClose;
  CButtonEx m_retry;
  CButtonEx m_later;
  CButtonEx m_cancel;
  CStatic m_message;
};

}  // namespace renewkit
