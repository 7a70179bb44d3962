// The message boxes the manager opens for other modules: the modal box, the input box and
// the self-deleting pop-up notice.
#pragma once

#include <memory>

#include <QString>

#include "dialogs/dialog_services.h"
#include "port/visibility.h"

class CWnd;

namespace homedeck::dialogs {

// The modal box with `parent`; kind 1 OK only, 2 "是"/"否", 3 OK and Cancel. IDOK for OK
// or "是", IDCANCEL otherwise.
ZV_TEST_API INT_PTR RunMessageBox(const std::shared_ptr<DialogServices>& services, const QString& caption,
                                  const QString& text, UINT kind, CWnd* parent);
// The box with a one-line input; after IDOK the typed text (at most 50 characters) is in
// *typed.
ZV_TEST_API INT_PTR RunInputBox(const std::shared_ptr<DialogServices>& services, const QString& caption,
                                const QString& text, LONG kind, QString* typed);
// A modeless, top-most pop-up notice without a parent; it closes and deletes itself 30
// seconds after it was last shown or hidden.
ZV_TEST_API void OpenPopupNotice(const std::shared_ptr<DialogServices>& services, const QString& caption,
                                 const QString& text, const QString& third, LONG kind);

}  // namespace homedeck::dialogs
