/*
 * Runs the contact window: it shows what the cache holds at once, then asks the server and fills
 * the form again as each reply succeeds. Refill draws the head, form and caption, while Refresh
 * only sends the two requests whose replies lead back to Refill. The sinks hold lambdas over this
 * object, so they are detached before it goes. Destroying the window drops the manager's entry and
 * posts the deletion of the object, which is why the creator hands over ownership once the window
 * exists.
 */
#include "info/friend_info_dlg.h"

#include <QObject>

#include "info/info_reply.h"
#include "info/info_services.h"
#include "lookkit/draw_functions.h"
#include "manager/dialog_templates.h"
#include "port/post_to_main.h"
#include "port/ui/after_base.h"
#include "port/ui/deferred_delete.h"
#include "shared/base_data.h"
#include "shared/contact_info_event_sink.h"
#include "shared/path_util.h"

using namespace Qt::StringLiterals;
namespace info = homedeck::info;

namespace {
constexpr COLORREF kBandColour = RGB(225, 242, 249);
}

// The view is built from the member m_services, not from the parameter, which has already been
// moved from. This depends on m_services being declared before m_view.
CFriendInfoDlg::CFriendInfoDlg(std::shared_ptr<info::InfoServices> services)
    : CCommonDlg(homedeck::templates::kContactInfo, nullptr),
      m_services(std::move(services)),
      m_infoReply(info::InfoReply::Make()),
      m_nickReply(info::InfoReply::Make()),
      m_events(ContactInfoEventSink::Make()),
      m_view(m_services),
      m_guard(std::make_unique<QObject>()) {
  m_templateSize = kSize;
  // Both replies share this routine and ignore the data they carry: Refill reads the services
  // again. A failed reply leaves the form as it was.
  const auto refillOnSuccess = [this](LONG code, IBaseData*) {
    if (code == CallbackResult::Success) (void)Refill();
  };
  m_infoReply->SetRoutine(refillOnSuccess);
  m_nickReply->SetRoutine(refillOnSuccess);
  m_events->SetHandler([this](LONG event, DWORD uin) {
    if (event == ContactIMInfoEvent::Remark && uin == m_dwUin && m_view.GetSafeHwnd()) m_view.RefreshRemark();
  });
  m_registered = m_services->RegisterInfoSink(static_cast<IContactIMInfoEvt*>(m_events.get()));
}

CFriendInfoDlg::~CFriendInfoDlg() {
  // The sink is unregistered and the callbacks are cut before the window goes, so none of them can
  // enter a half-destroyed dialog.
  if (m_registered) m_services->UnregisterInfoSink(static_cast<IContactIMInfoEvt*>(m_events.get()));
  m_events->Detach();
  m_infoReply->Detach();
  m_nickReply->Detach();
  if (m_hWnd) DestroyWindow();
}

BOOL CFriendInfoDlg::OnInitDialog() {
  CCommonDlg::OnInitDialog();
  CRect client;
  GetClientRect(&client);
  // With a client area of 530 by 475, the view spans 148 to 527 across and 34 to 441 down. Cancel
  // starts at 453 and OK at 379, each 70 wide with a gap of 4.
  const CRect viewRect(client.left + 148, client.top + 34, client.right - 3, client.bottom - 34);
  (void)m_view.CreateView(this, viewRect, info::kIdInfoView);
  const CRect headRect(45, 45, 45 + 67, 45 + 67);
  (void)m_head.Create(headRect, this, UINT(info::kIdContactHead));
  const DWORD child = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
  const CRect cancelRect(client.right - 77, client.bottom - 29, client.right - 7, client.bottom - 5);
  (void)m_cancel.Create(u"关闭"_s, child, cancelRect, this, IDCANCEL);
  (void)m_ok.Create(u"更新"_s, child,
                    CRect(cancelRect.left - 74, cancelRect.top, cancelRect.right - 74, cancelRect.bottom), this, IDOK);
  m_ok.SetDefaultBitmaps();
  m_cancel.SetDefaultBitmaps();

  (void)Refill();
  Refresh();

  m_cancel.MoveWindow(cancelRect);
  m_ok.MoveWindow(cancelRect.left - 74, cancelRect.top, cancelRect.Width(), cancelRect.Height());
  m_head.MoveWindow(headRect);
  return TRUE;
}

HRESULT CFriendInfoDlg::Refill() {
  if (!m_services->HasContactInfoCore()) return E_FAIL;
  // Index 0 stands when there is no record or no such field, so a head file is still asked for.
  WORD headIndex = 0;
  ComPtr<IBaseData> record;
  if (SUCCEEDED(m_services->ContactInfo(m_dwUin, 1, record.Put())) && record)
    (void)record->GetWord(u"wHeadIndex", &headIndex);
  m_head.SetUin(m_dwUin);
  if (m_head.GetSafeHwnd()) m_head.UpdateHead(m_services->HeadFile(m_dwUin, headIndex));
  // Fill starts a server search when the Uin is not a buddy, so each Refill sends another one for
  // such a contact.
  if (m_view.GetSafeHwnd()) m_view.Fill(m_dwUin, m_nShowRemark);
  const QString caption = m_services->ContactName(m_dwUin) + u"的资料"_s;
  SetWindowText(caption);
  SetCaption(caption, TRUE);
  if (m_view.GetSafeHwnd()) (void)m_view.SetFocus();
  return S_OK;
}

void CFriendInfoDlg::Refresh() {
  (void)m_services->FetchLongNick(m_dwUin, m_nickReply->Keyed());
  (void)m_services->RequestContactInfo(m_dwUin, m_infoReply->Keyed());
}

void CFriendInfoDlg::close() {
  m_infoReply->Detach();
  if (m_hWnd) DestroyWindow();
}

void CFriendInfoDlg::PaintBand(CDC* dc) {
  if (!dc) return;
  // The band ends at 147 and 441, next to the view's left edge at 148 and level with its bottom in
  // a client of 530 by 475.
  dc->FillSolidRect(CRect(2, 35, 147, 441), kBandColour);
  DrawZoomPicture(PathUtil::GetSkinDir() + u"Main/HeadFrame.png"_s, dc, 42, 42, 72, 72);
}

LRESULT CFriendInfoDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CLOSE:
      close();
      return 0;
    case WM_ERASEBKGND:
      // The base erases first, as its call is an argument, so the band and frame are painted over
      // its background and not under it.
      return port::ui::AfterBase(CCommonDlg::WindowProc(message, wParam, lParam),
                                 [&] { PaintBand(reinterpret_cast<CDC*>(wParam)); });
    case WM_DESTROY:
      return port::ui::AfterBase(CCommonDlg::WindowProc(message, wParam, lParam), [&] {
        m_services->ForgetContactInfo(m_dwUin);
        // Deleted once the destruction has unwound and no nested loop it owns runs; the guard goes
        // with the object.
        port::PostToMain(m_guard.get(), [this](QObject&) { port::ui::DeleteLater(this); });
      });
    default:
      return CCommonDlg::WindowProc(message, wParam, lParam);
  }
}

namespace homedeck::info {

CWnd* NewContactInfo(DWORD uin, LONG showRemark, std::shared_ptr<InfoServices> services) {
  // The Uin must be set before Create, because OnInitDialog already fills the form from it. The
  // unique_ptr frees the dialog if creation fails. After success it lets go, since WM_DESTROY
  // arranges the deletion.
  auto dialog = std::make_unique<CFriendInfoDlg>(std::move(services));
  dialog->m_dwUin = uin;
  dialog->m_nShowRemark = int(showRemark);
  if (!dialog->Create(templates::kContactInfo, nullptr)) return nullptr;
  return dialog.release();
}

CWnd* NewContactInfo(DWORD uin, LONG showRemark) { return NewContactInfo(uin, showRemark, NewCoreInfoServices()); }

}  // namespace homedeck::info
