/*
 * Shows a modal message box and answers with the Win32 id of the pressed button. MessageBox picks
 * the installed service or the Qt one, guards the owner during the nested loop, gives the focus
 * back and overrides the answer if the owner went. The Qt service translates the type bits into an
 * icon and buttons, and the pressed button back into an id.
 */
#include "port/ui/message_box.h"

#include <utility>

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

#include "port/main_thread.h"
#include "port/ui/winuser.h"
#include "port/ui/wnd.h"

namespace port::ui {

// The answer of a box closed without a choice. MB_YESNO has no Cancel button, so closing it counts
// as No; MB_YESNOCANCEL falls to the default, IDCANCEL.
int ClosedBoxAnswer(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OK:
      return IDOK;
    case MB_YESNO:
      return IDNO;
    default:
      return IDCANCEL;
  }
}

namespace {

class QtMessageBoxService : public MessageBoxService {
 public:
  int Show(HWND owner, const QString& text, const QString& caption, UINT type) override {
    CWnd* window = CWnd::FromHandle(owner);
    // On the heap: the owner's widget deletes the box with itself when it goes while open.
    const QPointer<QMessageBox> box = new QMessageBox(window ? window->Widget() : nullptr);
    box->setText(text);
    box->setWindowTitle(caption);
    switch (type & MB_ICONMASK) {
      case MB_ICONERROR:
        box->setIcon(QMessageBox::Critical);
        break;
      case MB_ICONQUESTION:
        box->setIcon(QMessageBox::Question);
        break;
      case MB_ICONWARNING:
        box->setIcon(QMessageBox::Warning);
        break;
      case MB_ICONINFORMATION:
        box->setIcon(QMessageBox::Information);
        break;
      default:
        break;
    }
    struct Choice {
      QMessageBox::StandardButton button;
      int answer;
    };
    // One table serves both directions: which buttons to show, and which id a pressed one stands
    // for.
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
    box->setStandardButtons(buttons);
    const int pressed = box->exec();
    // The box went with its owner during exec, so `pressed` means nothing.
    if (!box) return ClosedBoxAnswer(type);
    // Otherwise the boxes would pile up under the owner's widget until it goes.
    delete box.data();
    for (const Choice& c : choices)
      if (pressed == c.button) return c.answer;
    return ClosedBoxAnswer(type);
  }
};

MessageBoxService* g_installed = nullptr;

}  // namespace

// Passing null brings the Qt service back.
MessageBoxService* SetMessageBoxService(MessageBoxService* service) { return std::exchange(g_installed, service); }

}  // namespace port::ui

port::ui::LoopResult<int> MessageBox(HWND owner, const QString& text, const QString& caption, UINT type) {
  port::AssertMainThread();
  static port::ui::QtMessageBoxService qtService;
  port::ui::MessageBoxService* service = port::ui::g_installed ? port::ui::g_installed : &qtService;
  // The control that had the focus gets it back when the box goes.
  const QPointer<QWidget> focus = QApplication::focusWidget();
  // Noted before the box opens, so that a handle that was no window to begin with does not count
  // as an owner lost meanwhile.
  const bool owned = owner && IsWindow(owner);
  const port::ui::LoopGuard guard(CWnd::FromHandle(owner));
  const int answer = service->Show(owner, text, caption, type);
  // Null if the control was deleted while the box was open.
  if (focus) {
    focus->activateWindow();
    focus->setFocus(Qt::ActiveWindowFocusReason);
  }
  // A box whose owner went answers as closed, so a caller that goes on anyway acts on nothing.
  if (!guard.OwnerAlive() || (owned && !IsWindow(owner))) return {port::ui::ClosedBoxAnswer(type), false};
  return {answer, true};
}
