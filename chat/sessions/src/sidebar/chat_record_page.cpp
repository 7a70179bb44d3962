/*
 * Hosts a record dialog that IHomedeckMgr opens for this page. SetSession has to come before
 * Create, as the key and type go into the call that opens the dialog. From then on WindowProc
 * keeps the dialog as large as the page, passes the full-records command on to the manager and
 * destroys the dialog together with the page.
 */
#include "sidebar/chat_record_page.h"

#include "interfaces/chat_session.h"
#include "interfaces/homedeck.h"
#include "port/messages.h"
#include "port/ui/gdi.h"
#include "sidebar/side_bar_pages.h"

using namespace Qt::StringLiterals;
using namespace talkpane;

void CChatRecordPage::SetSession(DWORD key, LONG type) {
  m_key = key;
  m_type = type;
}

bool CChatRecordPage::Create() {
  ComPtr<IHomedeckMgr> homedeck = FindService<IHomedeckMgr>(m_services);
  HWND record = nullptr;
  if (!homedeck ||
      FAILED(
          homedeck->OpenMessageRecord(GetSafeHwnd(), m_key, GetCategoryText(true), &record, DWORD(m_type), 1, 0, 0)) ||
      !record)
    return false;
  // Stored only after full success, so a failed Create leaves the handle as it was.
  m_record = record;
  if (CWnd* dialog = CWnd::FromHandle(m_record)) dialog->ShowWindow(SW_SHOW);
  return true;
}

QString CChatRecordPage::GetCategoryText(bool embedded) const {
  switch (m_type) {
    case kChatSessionBuddy:
      return u"我的好友"_s;
    case kChatSessionGroup:
      return u"群列表"_s;
    case kChatSessionTemp:
      return embedded ? u"我的好友"_s : u"临时会话"_s;
    case kChatSessionDiscussion:
      return u"讨论组"_s;
    default:
      return {};
  }
}

LRESULT CChatRecordPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      ModifyStyleEx(0, kExControlParent);
      break;
    case WM_SIZE:
      if (CWnd* dialog = CWnd::FromHandle(m_record)) {
        CRect client;
        GetClientRect(&client);
        dialog->MoveWindow(client);
        dialog->SendMessage(WM_MOVE, 0, 0);
      }
      break;
    case WM_ERASEBKGND:
      if (auto* dc = reinterpret_cast<CDC*>(wParam)) {
        CRect client;
        GetClientRect(&client);
        dc->FillSolidRect(client, RGB(255, 255, 255));
      }
      return 1;
    case WM_COMMAND:
      if (LOWORD(wParam) == kCmdFullRecords) {
        // The manager is looked up at each click; without it the command still counts as handled.
        if (ComPtr<IHomedeckMgr> homedeck = FindService<IHomedeckMgr>(m_services))
          (void)homedeck->ShowMessageManager(GetCategoryText(false), LONG(m_key));
        return 0;
      }
      break;
    case WM_DESTROY:
      // The dialog may be gone already, so the handle is checked first. Clearing it afterwards
      // keeps RecordWindow from giving out a dead handle.
      if (::IsWindow(m_record)) ::DestroyWindow(m_record);
      m_record = nullptr;
      break;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
