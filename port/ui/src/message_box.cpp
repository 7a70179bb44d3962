#include "port/ui/message_box.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

#include "port/main_thread.h"
#include "port/ui/winuser.h"
#include "port/ui/wnd.h"

namespace port::ui {
namespace {

class QtMessageBoxService : public MessageBoxService {
 public:
  int show(HWND owner, const QString& text, const QString& caption, UINT type) override {
    CWnd* window = CWnd::FromHandle(owner);
    QMessageBox box(window ? window->widget() : nullptr);
    box.setText(text);
    box.setWindowTitle(caption);
    switch (type & MB_ICONMASK) {
      case MB_ICONERROR:
        box.setIcon(QMessageBox::Critical);
        break;
      case MB_ICONQUESTION:
        box.setIcon(QMessageBox::Question);
        break;
      case MB_ICONWARNING:
        box.setIcon(QMessageBox::Warning);
        break;
      case MB_ICONINFORMATION:
        box.setIcon(QMessageBox::Information);
        break;
      default:
        break;
    }
    struct Choice {
      QMessageBox::StandardButton button;
      int answer;
    };
    std::vector<Choice> choices;
    switch (type & MB_TYPEMASK) {
      case MB_OKCANCEL:
        choices = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
        break;
      case MB_YESNOCANCEL:
        choices = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
        break;
      case MB_YESNO:
        choices = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
        break;
      case MB_RETRYCANCEL:
        choices = {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
        break;
      default:
        choices = {{QMessageBox::Ok, IDOK}};
        break;
    }
    QMessageBox::StandardButtons buttons;
    for (const Choice& c : choices) buttons |= c.button;
    box.setStandardButtons(buttons);
    const int pressed = box.exec();
    for (const Choice& c : choices)
      if (pressed == c.button) return c.answer;
    // Closed without a button: the cancel answer when there is one.
    return (type & MB_TYPEMASK) == MB_OK ? IDOK : ((type & MB_TYPEMASK) == MB_YESNO ? IDNO : IDCANCEL);
  }
};

MessageBoxService* g_installed = nullptr;

}  // namespace

MessageBoxService* setMessageBoxService(MessageBoxService* service) {
  MessageBoxService* previous = g_installed;
  g_installed = service;
  return previous;
}

}  // namespace port::ui

int MessageBox(HWND owner, const QString& text, const QString& caption, UINT type) {
  port::AssertMainThread();
  static port::ui::QtMessageBoxService qtService;
  port::ui::MessageBoxService* service = port::ui::g_installed ? port::ui::g_installed : &qtService;
  // The control that had the focus gets it back when the box goes.
  const QPointer<QWidget> focus = QApplication::focusWidget();
  const int answer = service->show(owner, text, caption, type);
  if (focus) {
    focus->activateWindow();
    focus->setFocus(Qt::ActiveWindowFocusReason);
  }
  return answer;
}
