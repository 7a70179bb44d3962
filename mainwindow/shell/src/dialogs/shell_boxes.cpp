/*
 * Builds the manager's three boxes on CMessageDlg: two run modally through the services and die on
 * return, while the notice lives on the heap and ends up owning itself.
 */
#include "dialogs/shell_boxes.h"

#include "dialogs/message_dlg.h"
#include "manager/dialog_templates.h"

namespace homedeck::dialogs {

INT_PTR RunMessageBox(const std::shared_ptr<DialogServices>& services, const QString& caption, const QString& text,
                      UINT kind, CWnd* parent) {
  CMessageDlg box(parent, services);
  box.SetContent(caption, text, BYTE(kind), 0);
  return services->RunModal(box);
}

INT_PTR RunInputBox(const std::shared_ptr<DialogServices>& services, const QString& caption, const QString& text,
                    LONG kind, QString* typed) {
  CMessageDlg box(nullptr, services);
  box.SetContent(caption, text, BYTE(kind), 1);
  const INT_PTR result = services->RunModal(box);
  // On any result but IDOK the caller's string stays untouched.
  if (typed && result == IDOK) *typed = box.GetInputText();
  return result;
}

void OpenPopupNotice(const std::shared_ptr<DialogServices>& services, const QString& caption, const QString& text,
                     const QString& third, LONG kind) {
  auto popup = std::make_unique<CMessageDlg>(nullptr, services);
  popup->SetPopupContent(caption, text, third, int(kind));
  // The unique_ptr still owns the notice here, so a failed Create frees it; only after
  // DeleteOnClose is set may release() give it up.
  if (!popup->Create(templates::kMessageBox, nullptr)) return;
  popup->DeleteOnClose();
  CMessageDlg* shown = popup.release();
  (void)shown->ShowWindow(SW_SHOW);
  (void)shown->SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

}  // namespace homedeck::dialogs
