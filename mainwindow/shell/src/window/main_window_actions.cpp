// The main window's menus, search hand-over, tab tips, top-edge strip, question box and
// modeless dialogs, and the close-choice question and offline notice of its commands.
#include <QWidget>

#include "dialogs/about_dlg.h"
#include "dialogs/close_msg_dlg.h"
#include "events/main_command_rules.h"
#include "lookkit/drawing.h"
#include "lookkit/menu_xp.h"
#include "manager/dialog_templates.h"
#include "manager/window_front.h"
#include "port/messages.h"
#include "widgetry/search_list.h"
#include "widgetry/select_wnd.h"
#include "window/main_layout.h"
#include "window/main_window_ops.h"
#include "window/skin_file.h"

using namespace Qt::StringLiterals;
using namespace homedeck;

namespace {

// The menu opens upwards from the point it is given.
constexpr UINT kTpmBottomAlign = 0x0020;
constexpr UINT kRedrawNow = RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE;
constexpr CPoint kQuestionBoxPlace{10, 79};
constexpr CSize kQuestionBoxBig{37, 22};
constexpr CSize kQuestionBoxSmall{24, 22};
constexpr int kQuestionTipWidth = 100;
constexpr COLORREF kQuestionTipColour = RGB(255, 255, 255);

}  // namespace

// The outputs are written only when the box closes with IDOK; on any other result they keep what
// the caller put in.
INT_PTR CHomedeckDlg::Ops::RunCloseChoice(int* choice, bool* remember) {
  CCloseMsgDlg dialog;
  const INT_PTR result = *dialog.DoModal();
  if (result == IDOK) {
    *choice = dialog.m_nChoice;
    *remember = dialog.m_nRemember != 0;
  }
  return result;
}

// Makes the box on the first call and afterwards shows the same one again. It becomes
// m_offlineNotice only after Create succeeds, so a failed attempt leaves the member null and the
// next call tries again.
void CHomedeckDlg::Ops::ShowOfflineNotice(const QString& text) {
  if (!m_offlineNotice) {
    auto notice = std::make_unique<CMessageDlg>();
    notice->SetContent(u"提示"_s, text, dialogs::kKindOk, 0);
    if (!notice->Create(templates::kMessageBox, nullptr)) return;
    m_offlineNotice = std::move(notice);
  }
  m_offlineNotice->ShowWindow(SW_SHOW);
}

void CHomedeckDlg::Ops::HideOfflineNotice() {
  if (m_offlineNotice) m_offlineNotice->ShowWindow(SW_HIDE);
}

// --- Menus ---------------------------------------------------------------------------------

void CHomedeckDlg::showStatusMenu() {
  CMenuXP menu;
  if (!menu.CreatePopupMenu()) return;
  for (const events::MenuEntry& entry : events::StatusMenuItems())
    menu.AppendODMenu(MF_STRING, new CMenuXPText(entry.id, m_services->text(QString::fromUtf16(entry.textKey))));
  // An id of 0 means that no entry stands for the current status, and nothing is checked.
  if (const UINT checked = events::StatusMenuCheckedItem(m_services->contactStatus(m_services->selfUin())))
    menu.CheckMenuItem(checked, MF_BYCOMMAND | MF_CHECKED);
  CRect button;
  m_btnStatus.GetWindowRect(&button);
  // A popup menu whose owner is not in the foreground does not close when the user clicks
  // elsewhere, so the window comes forward before the menu is tracked.
  BringToForeground(this);
  // The choice comes back as a command.
  if (menu.TrackPopupMenu(TPM_LEFTBUTTON, button.left, button.bottom + 1, this).OwnerGone()) return;
  // Reached only while the window still exists: m_btnStatus is its member and must not be touched
  // once the owner is gone.
  m_btnStatus.RedrawWindow(nullptr, nullptr, kRedrawNow);
}

void CHomedeckDlg::showMainMenu() {
  CMenuXP menu;
  if (!menu.CreatePopupMenu()) return;
  menu.SetMenuItemSize(events::kMainMenuItemWidth, events::kMainMenuItemHeight);
  for (const events::MenuEntry& entry : events::MainMenuItems())
    menu.AppendODMenu(MF_STRING, new CMenuXPText(entry.id, m_services->text(QString::fromUtf16(entry.textKey)),
                                                 LoadIconFromFile(SkinFile(entry.icon))));
  CRect button;
  m_btnMenu.GetWindowRect(&button);
  BringToForeground(this);
  // TPM_RETURNCMD makes the call return the chosen id instead of sending a command. A dismissed
  // menu gives 0, which is left to the default case. The menu's lower edge sits at the top of the
  // button.
  carryOutMainMenuItem(
      *menu.TrackPopupMenu(TPM_RETURNCMD | TPM_NONOTIFY | kTpmBottomAlign, button.left, button.top, this));
}

void CHomedeckDlg::carryOutMainMenuItem(UINT item) {
  switch (item) {
    case events::kMenuSettings:
      m_commands->OnCommand(events::kCmdSettings);
      return;
    case events::kMenuFind:
      m_commands->OnCommand(events::kCmdFind);
      return;
    case events::kMenuCreateGroup:
      m_commands->OnCommand(events::kCmdCreateGroup);
      return;
    case events::kMenuAbout: {
      CDlgZVAbout about;
      (void)about.DoModal();
      return;
    }
    case events::kMenuExit:
      // Straight out, without the chat-window question.
      m_commands->OnExitDlg();
      return;
    default:
      return;
  }
}

void CHomedeckDlg::showCreateDiscussionMenu() {
  CMenuXP menu;
  if (!menu.CreatePopupMenu()) return;
  const DWORD self = m_services->selfUin();
  // Only status 0 greys the entry; an unknown status comes back as 255 and leaves it usable. A
  // greyed entry cannot be chosen, so CreateDiscussion is not reached with status 0.
  const UINT offline = m_services->contactStatus(self) == 0 ? MF_GRAYED : 0;
  menu.AppendODMenu(MF_STRING | offline,
                    new CMenuXPText(events::kMenuCreateDiscussion, m_services->text(u"Discuss_Menu_Create"_s)));
  CPoint anchor(kCreateDiscussionMenuAnchor);
  // TrackPopupMenu takes screen coordinates, while the anchor is given in the window's client
  // area.
  ClientToScreen(&anchor);
  BringToForeground(this);
  if (*menu.TrackPopupMenu(TPM_RETURNCMD | TPM_NONOTIFY, anchor.x, anchor.y, this) == events::kMenuCreateDiscussion)
    m_panels->CreateDiscussion(self);
}

// --- Search hand-over, tab tips, top edge ---------------------------------------------------

LRESULT CHomedeckDlg::onSearchText(const QString& text, LPARAM mode) {
  // Mode 0 hides the results only when the focus has moved elsewhere, mode 2 hides them at once,
  // and any other mode searches with that value. Nothing happens unless both the box and the
  // result window exist.
  if (!m_searchResults || !m_search) return 0;
  if (mode == 0) {
    // The box lost the focus: the results stay while the user works in them or in the box.
    const CWnd* focus = CWnd::GetFocus();
    if (focus != m_searchResults.get() && focus != m_search->FindChildById(CSelectWnd::kEditId))
      m_searchResults->ShowWindow(SW_HIDE);
    return 0;
  }
  if (mode == 2) {
    m_searchResults->ShowWindow(SW_HIDE);
    return 0;
  }
  CRect box;
  m_search->GetWindowRect(&box);
  // The results are placed twice. Search can change the window's height, so it starts with the
  // standard height, and afterwards the place is worked out again from the height it really has.
  const CRect first = events::SearchResultPlace(box, kSearchResultHeight);
  m_searchResults->MoveWindow(first);
  m_searchResults->ShowWindow(SW_SHOW);
  m_searchResults->Search(text, int(mode));
  CRect grown;
  m_searchResults->GetWindowRect(&grown);
  const CRect place = events::SearchResultPlace(box, grown.Height());
  m_searchResults->SetWindowPos(static_cast<const CWnd*>(nullptr), place.left, place.top, place.Width(), place.Height(),
                                SWP_SHOWWINDOW | SWP_NOACTIVATE);
  return 0;
}

// Brings the contact's list and tab 1 to the front and leaves the name, ended by a semicolon, in
// the search box. A missing tab strip or box is skipped.
void CHomedeckDlg::onPickContact(const QString& name, DWORD uin) {
  m_panels->SelectRow(MainPanels::BuddyList, uin);
  m_panels->Show(MainPanels::BuddyList, true);
  m_panels->Focus(MainPanels::BuddyList);
  if (m_mainTabs.GetSafeHwnd()) m_mainTabs.SelectItemByIndex(1);
  if (m_search) m_search->SetWindowTextW(name + u";"_s);
}

// Unlike for a contact, the pane is shown and focused before the row is selected; groups belong to
// tab 0.
void CHomedeckDlg::onPickGroup(const QString& name, DWORD group) {
  m_panels->Show(MainPanels::GroupList, true);
  m_panels->Focus(MainPanels::GroupList);
  m_panels->SelectRow(MainPanels::GroupList, group);
  if (m_mainTabs.GetSafeHwnd()) m_mainTabs.SelectItemByIndex(0);
  if (m_search) m_search->SetWindowTextW(name + u";"_s);
}

// This method neither shows a pane nor switches the tab, unlike the two for contacts and groups.
void CHomedeckDlg::onPickDiscussion(const QString& name, DWORD discussion) {
  m_panels->SelectRow(MainPanels::DiscussionList, discussion);
  if (m_search) m_search->SetWindowTextW(name + u";"_s);
}

void CHomedeckDlg::onTabTip(const QString& text) {
  if (m_mainTabs.GetSafeHwnd()) m_tabTip.AddTip(m_hWnd, nullptr, text, kIdMainTabs, 0);
}

LRESULT CHomedeckDlg::onTopEdgeStrip() {
  CRect window;
  GetWindowRect(&window);
  CPoint cursor;
  GetCursorPos(&cursor);
  // Cursor and window rectangle are both in screen coordinates. Without a place the window stays
  // where it is, and the result is 1 either way.
  const std::optional<CRect> place = events::TopEdgeStrip(window.PtInRect(cursor), window, m_rcInitial);
  if (!place) return 1;
  // The strip is lower than the user may drag the window; its full height comes back with it.
  const CSize minimum = layout::MinimumTrackSize(m_nCollapsed != 0);
  // This has to come before MoveWindow, because Qt keeps a widget at or above its minimum height.
  // With a minimum of 500, a place 5 high sets it to 0 and one 600 high sets it back to 500.
  if (QWidget* w = widget()) w->setMinimumHeight(place->Height() < minimum.cy ? 0 : minimum.cy);
  MoveWindow(*place);
  return 1;
}

// --- Question box --------------------------------------------------------------------------

void CHomedeckDlg::SetQuestionBox(bool big, const QString& text, const QString& tip) {
  m_btnQuestion.SetToolTipMaxWide(kQuestionTipWidth);
  m_btnQuestion.SetTipBkColor(kQuestionTipColour);
  if (big)
    m_btnQuestion.SetBitmaps(SkinFile(u"Main\\Question_n.bmp"), SkinFile(u"Main\\Question_h.bmp"),
                             SkinFile(u"Main\\Question_d.bmp"));
  else
    m_btnQuestion.SetBitmaps(SkinFile(u"Main\\Question_Small_n.bmp"), SkinFile(u"Main\\Question_Small_h.bmp"),
                             SkinFile(u"Main\\Question_Small_d.bmp"));
  m_strQuestionBox = text;
  m_btnQuestion.SetWindowText(text);
  // Both sizes share the top left corner: the big box covers (10, 79) to (47, 101), the small one
  // ends at x = 34.
  m_btnQuestion.MoveWindow(CRect(kQuestionBoxPlace, big ? kQuestionBoxBig : kQuestionBoxSmall));
  m_btnQuestion.SetToolTip(tip);
  m_btnQuestion.ShowWindow(SW_SHOW);
  Invalidate();
}

// --- Modeless dialogs ----------------------------------------------------------------------

CRect CHomedeckDlg::PlacementRect() const {
  // A minimised or maximised window reports the rectangle of that state, so the one kept in
  // m_rcRestore is given instead.
  if (IsIconic() || IsZoomed()) return m_rcRestore;
  CRect rect;
  GetWindowRect(&rect);
  return rect;
}

void CHomedeckDlg::OpenOwnProfile() { m_dialogs->ShowOwnProfile(); }

// SingleDialogs remembers the window it opened, so a second request reuses it while it exists.
void CHomedeckDlg::OpenMessageManager(const QString& key, LONG kind) { m_singleDialogs.OpenMessageManager(key, kind); }

void CHomedeckDlg::OpenStockPrecaution(LONG mode) { m_singleDialogs.OpenStockPrecaution(mode); }
