// The exported helpers over the platform core's services.
#include "sundrix/app_util.h"

#include <QApplication>
#include <QWidget>

#include "frame/chat_helpers.h"
#include "frame/shell_helpers.h"
#include "frame/stock_helpers.h"
#include "port/ui/wnd.h"
#include "shared/misc_util.h"
#include "widgetry/self_stock_search_list.h"

using sundrix::ModuleEnvironment;

namespace AppUtil {

// Deletes the list, so the caller must not use the pointer again; null does nothing.
void ReleaseHeldObject(CSelfStockSearchList* list) { delete list; }

// Moves the focus as the Tab key would, but only among the widgets inside the dialog.
void FocusNextTabItem(HWND dialog) {
  CWnd* window = CWnd::FromHandle(dialog);
  QWidget* root = window ? window->Widget() : nullptr;
  QWidget* focused = QApplication::focusWidget();
  // The focus must already be on a descendant of the dialog; when it is on the dialog itself or in
  // another window, nothing moves.
  if (!root || !focused || focused == root || !root->isAncestorOf(focused)) return;
  // Qt's focus chain is a ring, so the walk stops on coming back to the starting widget. Without
  // that test it would run forever when no other widget qualifies.
  for (QWidget* next = focused->nextInFocusChain(); next && next != focused; next = next->nextInFocusChain()) {
    // The chain also runs through widgets outside the dialog, hence the ancestor test. Visibility
    // is asked relative to root, so the answer does not depend on whether the dialog itself is
    // shown.
    if (root->isAncestorOf(next) && (next->focusPolicy() & Qt::TabFocus) && next->isEnabled() &&
        next->isVisibleTo(root)) {
      next->setFocus(Qt::TabFocusReason);
      return;
    }
  }
}

DWORD QueryExitState() { return sundrix::shell::ExitState(ModuleEnvironment::Platform()); }

}  // namespace AppUtil

namespace ChatAppUtil {

void FlashChatSessionWnd(DWORD id, LONG kind) {
  CWnd* window = CWnd::FromHandle(GetChatSessionWnd(id, kind));
  QWidget* widget = window ? window->Widget() : nullptr;
  // The top-level window counts here, not the session widget: if the user is already in it, there
  // is no need to alert.
  if (!widget || widget->window()->isActiveWindow()) return;
  constexpr int kFlashes = 3;
  constexpr int kFlashIntervalMs = 400;
  // alert takes a duration, not a number of flashes: 3 * 400 gives 1200 ms.
  QApplication::alert(widget->window(), kFlashes * kFlashIntervalMs);
}

HWND GetChatSessionWnd(DWORD id, LONG kind) {
  return sundrix::chat::SessionWindow(ModuleEnvironment::Platform(), id, kind);
}

// The value is the window pointer held by the session, as an integer; 0 when there is no session.
DWORD_PTR GetChatSessionState(DWORD id, LONG kind) {
  return sundrix::chat::SessionState(ModuleEnvironment::Platform(), id, kind);
}

DWORD IsChatSessionOpen(DWORD id, LONG kind) {
  return sundrix::chat::FindSession(ModuleEnvironment::Platform(), id, kind) ? 1 : 0;
}

void OpenChatSession(DWORD id, LONG kind) {
  sundrix::chat::OpenSession(ModuleEnvironment::Platform(), id, kind, nullptr);
}

// Unlike OpenChatSession, this works out the kind from the contact's relation and opens nothing
// for the user's own number.
void OpenContactChatSession(DWORD uin, IBaseData* context) {
  sundrix::chat::OpenContactSession(ModuleEnvironment::Platform(), uin, context);
}

// The entries searched are the message chains; 1 means that one has this main type and key.
DWORD FindListEntry(const QString& mainType, const QString& key) {
  return sundrix::chat::HasChain(ModuleEnvironment::Platform(), mainType, key) ? 1 : 0;
}

// The pack reaches only a session that already exists; none is opened for it.
void SendMsgPackToSession(DWORD id, LONG kind, IIMMsgPack* pack) {
  sundrix::chat::ShowPack(ModuleEnvironment::Platform(), id, kind, pack);
}

// Also shows the pack in the contact's session after setting its font.
void SetSessionFont(DWORD uin, IIMMsgPack* pack) {
  sundrix::chat::SetFontAndShow(ModuleEnvironment::Platform(), uin, pack);
}

void NotifySession(DWORD id, LONG kind, IBaseData* tip) {
  sundrix::chat::Notify(ModuleEnvironment::Platform(), id, kind, tip);
}

void NotifyContactSession(DWORD uin, IBaseData* tip) {
  // One environment serves both the choice of the kind and the notice itself.
  const ModuleEnvironment environment = ModuleEnvironment::Platform();
  sundrix::chat::Notify(environment, uin, sundrix::chat::ContactKind(environment, uin), tip);
}

}  // namespace ChatAppUtil

namespace StkAppUtil {

// The input counts hundredths of a percent: 1234 gives "12.34%" and -5 gives "-0.05%".
QString ChangeRateText(LONG hundredths) { return QString::number(hundredths / 100.0, 'f', 2) + u'%'; }

BOOL GetStkShowText(IBaseData* stock, QString& name, QString& lastPriceText, QString& changePercentText,
                    DWORD& lastPrice, LONG& changeValue, QString& turnoverRateText, QString& volumeRatioText,
                    QString& averagePriceText, LONG& averageMinusReference, QString& code, QString& changeValueText,
                    QString& highText, QString& lowText) {
  sundrix::stock::ShowText text;
  // name is both input and output: its current value goes in with the struct and may be replaced
  // below.
  text.name = name;
  const BOOL result = sundrix::stock::ShowTextOf(ModuleEnvironment::Platform(), stock, text);
  // With a null stock the caller's name is kept, while all the other outputs are still overwritten
  // from the struct.
  if (stock) name = text.name;
  lastPriceText = text.lastPriceText;
  changePercentText = text.changePercentText;
  lastPrice = text.lastPrice;
  changeValue = text.changeValue;
  turnoverRateText = text.turnoverRateText;
  volumeRatioText = text.volumeRatioText;
  averagePriceText = text.averagePriceText;
  averageMinusReference = text.averageMinusReference;
  code = text.code;
  changeValueText = text.changeValueText;
  highText = text.highText;
  lowText = text.lowText;
  return result;
}

HRESULT QueryRandHotStock(IBaseData** stock) {
  return sundrix::stock::PickHotStock(ModuleEnvironment::Platform(), MiscUtil::MakeUniqueId(), stock);
}

}  // namespace StkAppUtil

// The window argument is not passed on, so it has no effect on the box.
HRESULT DORMessageBox(HWND, const QString& text, const QString& caption, UINT style) {
  return sundrix::shell::MessageBox(ModuleEnvironment::Platform(), text, caption, style);
}

HotKeyInfo& HotKeyInfoAssign(HotKeyInfo& destination, const HotKeyInfo& source) {
  destination = source;
  return destination;
}

// Returns the key just stored, not the previous one; the record's other fields stay as they are.
DWORD HotKeyInfoSetValue(HotKeyInfo& record, DWORD virtualKey) {
  record.virtualKey = virtualKey;
  return virtualKey;
}
