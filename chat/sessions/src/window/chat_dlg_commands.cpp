// The chat window's commands: quickbar buttons, the history button and menu, the context
// menus of the input box and the message view, relays of the session's toolbar and menus,
// received files, file links, face picker and screen capture.
#include <QTextCursor>
#include <QTextEdit>

#include "interfaces/chat_session.h"
#include "interfaces/custom_face.h"
#include "interfaces/homedeck.h"
#include "interfaces/miniblog_current.h"
#include "interfaces/talkpane_setting.h"
#include "interfaces/user_dialogs.h"
#include "kernel/contacts/contact_util.h"
#include "kernel/messages/char_format.h"
#include "kernel/web/web_entry.h"
#include "lookkit/drawing.h"
#include "lookkit/menu_xp.h"
#include "port/ui/file_open.h"
#include "port/ui/menu.h"
#include "port/ui/nested_loop.h"
#include "shared/base_data.h"
#include "sidebar/chat_side_bar.h"
#include "storage/config.h"
#include "storage/file_view.h"
#include "talkpane/messageview/chat_rich_edit.h"
#include "talkpane/messageview/rich_edit_ops.h"
#include "toolbars/input_quick_bar.h"
#include "toolbars/toolbar_tables.h"
#include "window/box_menus.h"
#include "window/chat_dlg.h"
#include "window/chat_dlg_parts.h"
#include "window/input_tools.h"
#include "window/send_mode.h"
#include "window/shared_commands.h"

using namespace Qt::StringLiterals;

namespace {

using talkpane::kQuickCapture;
using talkpane::kQuickFace;
using talkpane::kQuickFont;
using talkpane::kQuickPicture;
// kQuickHistory acts in two ways: onCommand toggles the record page at once, while onQuickBarItem
// opens the history menu under the button.
enum QuickBarItem : UINT {
  kQuickHistory = 1005,
  kQuickPutOut = 1006,
};
// historyMenu gets these ids back as the menu's result, and onCommand accepts them as well, so
// both places must stay in step.
enum MenuItem : UINT {
  kMenuShowHistory = 2010,
  kMenuMsgRecord = 2011,
};
constexpr WORD kEnUpdate = 0x0400;
// Both ends belong to the arrow, measured from the button's left edge.
constexpr int kHistoryArrowLeft = 74;
constexpr int kHistoryArrowRight = 84;

// Session menu commands relayed as tool-button events with their control id.
struct Relay {
  UINT command;
  DWORD controlId;
};
// Several commands may share one control id: 54464 and 33299 both reach the session as 120000. A
// command should stand here once, since onCommand stops at the first match.
constexpr Relay kRelays[] = {
    {54464, 120000}, {33299, 120000}, {33297, 33297},  {33298, 33297},  {54465, 120001}, {33287, 120001},
    {54467, 120003}, {54468, 120004}, {54470, 120006}, {54471, 120007}, {54473, 120009}, {54477, 120013},
};
// onCommand reports these as handled without doing anything, so they never get as far as the box
// menus.
constexpr UINT kSilentCommands[] = {33282, 33283, 33293};

// A kind other than buddy or discussion takes the caller's text: onCommand passes an empty one,
// onQuickBarItem the one for temporary sessions.
QString historyCategory(LONG kind, const QString& tempCategory) {
  switch (kind) {
    case kChatSessionBuddy:
      return u"我的好友"_s;
    case kChatSessionDiscussion:
      return u"讨论组"_s;
    default:
      return tempCategory;
  }
}

}  // namespace

// Tries the handlers in a fixed order and returns true as soon as one takes the id: notifications
// of the two edits, relays to the session, silent ids, shared helpers, the window's own commands
// and last the box menus. The code matters only for the two edits.
bool CChatDlg::onCommand(UINT id, UINT code) {
  Parts& p = *m_parts;
  if (id == talkpane::kChatInputId) {
    // Either notification rescans the input. Other notifications of the input box are reported as
    // not handled.
    if (code == kEnUpdate || code == EN_CHANGE) onInputUpdated();
    return code == kEnUpdate || code == EN_CHANGE;
  }
  if (id == talkpane::kChatTopicEditId) {
    // Losing the focus counts as a click elsewhere, the same event that translateKey sends for
    // Enter in the topic edit.
    if (code == EN_KILLFOCUS) talkpane::SendHeaderMouse(Services(), p.key, p.kind, talkpane::kHeaderMouseElsewhere);
    return true;
  }
  for (const Relay& relay : kRelays)
    if (relay.command == id) {
      (void)sendControl(kChatEventToolButton, relay.controlId, false);
      return true;
    }
  for (UINT silent : kSilentCommands)
    if (silent == id) return true;
  // The chain stops at the first helper that takes the id, so an id known to an earlier one never
  // reaches a later one. Font, picture and capture are covered by runInputTool; the face button
  // has its own case below.
  if (talkpane::RunSharedCommand(Services(), id, p.key) || talkpane::RunSendModeCommand(Services(), id, p.send) ||
      runInputTool(id))
    return true;
  switch (id) {
    case talkpane::kChatCloseId:
      RequestClose();
      return true;
    case talkpane::kChatSideToggleId:
      onToggleSidePanel();
      return true;
    case talkpane::kChatSendId:
      Send();
      return true;
    case talkpane::kChatSendModeId:
      talkpane::TrackSendModeMenu(Services(), this, m_parts->sendMode);
      return true;
    case talkpane::kChatTopicLabelId:
      talkpane::SendHeaderMouse(Services(), p.key, p.kind, talkpane::kHeaderMousePressTopic);
      return true;
    case kQuickFace:
      onFacePicker();
      return true;
    case kQuickHistory:
    case kMenuShowHistory:
      toggleHistory();
      return true;
    case kMenuMsgRecord:
      if (const auto homedeck = Service<IHomedeckMgr>())
        (void)homedeck->ShowMessageManager(historyCategory(p.kind, QString()), LONG(p.key));
      return true;
    case talkpane::kChatHistoryId:
      onHistoryButton();
      return true;
    case talkpane::kMenuFont:
      OpenFontDialog();
      return true;
    // Whatever is left may come from a context menu of the view or the input, and the result of
    // boxMenus becomes the answer.
    default:
      return p.boxMenus.Command(id, p.view.get(), p.input.get());
  }
}

// Returns false for ids it does not know. That includes kQuickFace, which has its case in
// onCommand.
bool CChatDlg::onQuickBarItem(UINT id) {
  if (runInputTool(id)) return true;
  switch (id) {
    case kQuickHistory: {
      // Starts as zeros, so without a live quick bar the menu opens at the screen's origin.
      RECT button{};
      if (CInputQuickBar* bar = m_parts->quickBar.get(); bar && bar->m_hWnd) {
        (void)bar->GetButtonRect(bar->CommandToIndex(int(kQuickHistory)), &button);
        // The button's rectangle is relative to the bar, but historyMenu wants screen coordinates.
        bar->ClientToScreen(&button);
      }
      historyMenu({button.left, button.bottom}, u"临时会话"_s);
      return true;
    }
    case kQuickPutOut:
      onPutOut();
      return true;
    default:
      return false;
  }
}

// Shared by onCommand and onQuickBarItem so that both start the same tools. For other ids it
// returns false and changes nothing, which lets the caller go on looking.
bool CChatDlg::runInputTool(UINT id) {
  if (id == kQuickFont)
    OpenFontDialog();
  else if (id == kQuickPicture)
    onInsertPicture();
  else if (id == kQuickCapture)
    onCapture();
  else
    return false;
  return true;
}

void CChatDlg::uncheckQuickBar(UINT id) { talkpane::ReleaseQuickBarButton(m_parts->quickBar.get(), id); }

// --- Font, face, picture, capture -------------------------------------------------------------

void CChatDlg::OpenFontDialog() {
  // The window can be destroyed while the dialog is open. OwnerGone reports that, and the method
  // must then return without touching a member. Without an input box no dialog opens, but the
  // button is still released.
  if (m_parts->input && talkpane::ChooseInputFont(Services(), *m_parts->input, m_hWnd).OwnerGone()) return;
  uncheckQuickBar(kQuickFont);
}

void CChatDlg::onFacePicker() {
  // The flag is set only when the picker did open, because closeFacePicker relies on it.
  if (talkpane::OpenFacePicker(Services(), this)) m_parts->facePickerOpen = true;
}

void CChatDlg::closeFacePicker() {
  // Makes repeated calls harmless: only the first one after an opening reaches the service.
  if (!m_parts->facePickerOpen) return;
  talkpane::CloseFacePicker(Services());
  m_parts->facePickerOpen = false;
}

void CChatDlg::onInsertPicture() {
  // Same pattern as in OpenFontDialog: the button is released after success, failure or
  // cancelling, but not once the window is gone.
  if (m_parts->input && talkpane::InsertChosenPicture(*m_parts->input, m_hWnd).OwnerGone()) return;
  uncheckQuickBar(kQuickPicture);
}

void CChatDlg::onCapture() {
  if (m_parts->input && talkpane::CaptureIntoInput(Services(), *m_parts->input, this).OwnerGone()) return;
  uncheckQuickBar(kQuickCapture);
}

QString talkpane::CaptureTip(BOOL off, DWORD modifiers, DWORD key) {
  return off ? DOR::LoadStringW(u"CatchTip"_s) : HotKeyTip(modifiers, key);
}

void CChatDlg::onHotKeyChanged(const QString& name, BOOL off, DWORD modifiers, DWORD key) {
  // Changes of other hot keys are ignored, and so is this one while the quick bar has no window.
  if (name != u"Camera"_s || !m_parts->quickBar || !m_parts->quickBar->m_hWnd) return;
  m_parts->quickBar->SetButtonTipById(kQuickCapture, talkpane::CaptureTip(off, modifiers, key));
}

// --- Put out (temporary chats) ----------------------------------------------------------------

void CChatDlg::onPutOut() {
  // Turns the entry of this session's key in the temporary black list on or off: read the list,
  // change the copy in hand, store it whole, then adjust the button and repaint the contact list.
  Parts& p = *m_parts;
  const auto settings = Service<ITalkpaneSetting>();
  if (!settings) return;
  const DWORD self = ContactUtil::GetSelfUin();
  // With these start values an answer that is not filled in counts as not listed.
  BOOL listed = FALSE;
  LONG index = -1;
  (void)settings->IsInTempBlackList(p.key, &listed, &index);
  ComPtr<IBaseArray> list;
  // A list that cannot be read is replaced by a new empty one, so the first entry can still be
  // added. Only when that fails too does the method give up.
  if (FAILED(settings->GetTempBlackList(self, list.put())) || !list) {
    if (!BaseData::CreateArray(list.put())) return;
  }
  QString tip;
  CInputQuickBar* bar = p.quickBar && p.quickBar->m_hWnd ? p.quickBar.get() : nullptr;
  // Here listed still holds the state before the press, so a listed key is taken out and an
  // unlisted one is added.
  if (listed) {
    // Without this test the start value -1 would turn into a huge unsigned index.
    if (index >= 0) (void)list->RemoveAt(UINT(index));
    if (bar) bar->SetForbidState(TRUE);
    tip = DOR::LoadStringW(u"ContactPutOut"_s);
  } else {
    ComPtr<IBaseData> entry;
    if (SUCCEEDED(list->CreateData(entry.put())) && entry) (void)entry->SetDword(u"dwTempID", p.key);
    if (bar) bar->SetForbidState(FALSE);
    tip = DOR::LoadStringW(u"ContactUndoPutOut"_s);
  }
  // The tip changes only after the new list has been stored.
  if (SUCCEEDED(settings->SetTempBlackList(self, list.get())) && bar) bar->SetButtonTipById(kQuickPutOut, tip);
  if (const auto homedeck = Service<IHomedeckMgr>()) (void)homedeck->RepaintContactList(3);
}

// --- History --------------------------------------------------------------------------------

void CChatDlg::toggleHistory() {
  Parts& p = *m_parts;
  // Closing leaves the side panel itself open; only the record page goes.
  if (p.historyShown) {
    CloseSidePage(talkpane::kSidePageRecords);
    p.historyShown = false;
    return;
  }
  if (SidePanelHidden()) {
    // OpenSidePage can reveal a hidden panel too, but it does not set this flag, which
    // DrawBackImage reads to place the split strip.
    p.sidePanelShown = true;
    SetSideToggleImages(true);
    ShowSidePanel();
  }
  OpenSidePage(talkpane::kSidePageRecords);
  p.historyShown = true;
  Invalidate();
}

// Takes x relative to the button: 74 and 84 hit the arrow, 73 and 85 do not.
bool talkpane::IsHistoryArrow(int x) { return x >= kHistoryArrowLeft && x <= kHistoryArrowRight; }

void CChatDlg::onHistoryButton() {
  Parts& p = *m_parts;
  POINT cursor{};
  (void)GetCursorPos(&cursor);
  // The cursor position is in screen coordinates. With the button's left edge at 500, a cursor at
  // 578 becomes 78 and hits the arrow.
  p.history.ScreenToClient(&cursor);
  if (talkpane::IsHistoryArrow(int(cursor.x))) {
    CRect button;
    p.history.GetWindowRect(&button);
    historyMenu({button.left, button.bottom}, QString());
    return;
  }
  toggleHistory();
  // Tested after the toggle, so the pictures follow the new state. While the page is shown, the
  // first and third pictures change places.
  if (p.historyShown)
    p.history.SetBitmaps(lookkit::SkinPath(u"Chat\\history3.bmp"_s), lookkit::SkinPath(u"Chat\\history2.bmp"_s),
                         lookkit::SkinPath(u"Chat\\history1.bmp"_s));
  else
    p.history.SetBitmaps(lookkit::SkinPath(u"Chat\\history1.bmp"_s), lookkit::SkinPath(u"Chat\\history2.bmp"_s),
                         lookkit::SkinPath(u"Chat\\history3.bmp"_s));
}

void CChatDlg::historyMenu(POINT screen, const QString& tempCategory) {
  Parts& p = *m_parts;
  CMenuXP menu;
  (void)menu.CreatePopupMenu();
  (void)menu.AppendODMenu(MF_STRING | (p.historyShown ? MF_CHECKED : 0U),
                          new CMenuXPText(kMenuShowHistory, DOR::LoadStringW(u"Quickbar_ShowHistroy"_s)));
  (void)menu.AppendODMenu(MF_STRING, new CMenuXPText(kMenuMsgRecord, DOR::LoadStringW(u"Quickbar_MsgRecord"_s)));
  // TPM_RETURNCMD hands back the chosen id instead of sending a command, so the choice is carried
  // out right here. A dismissed menu gives 0, which matches neither branch.
  const UINT chosen = *menu.TrackPopupMenu(TPM_RETURNCMD | TPM_NONOTIFY, screen.x, screen.y, this);
  if (chosen == kMenuShowHistory) {
    toggleHistory();
  } else if (chosen == kMenuMsgRecord) {
    if (const auto homedeck = Service<IHomedeckMgr>())
      (void)homedeck->ShowMessageManager(historyCategory(p.kind, tempCategory), LONG(p.key));
  }
}

// --- Context menus of the boxes -------------------------------------------------------------

void CChatDlg::onBoxMenu(UINT message, WPARAM withObject, LPARAM object) {
  Parts& p = *m_parts;
  const UINT chosen = p.boxMenus.Show(*this, message, withObject, object, p.view.get(), p.input.get());
  // Zero means nothing was chosen. Other ids take the same path as the window's commands, and
  // those onCommand does not know end in boxMenus.Command.
  if (chosen) (void)onCommand(chosen, 0);
}
