/*
 * Runs the own-profile dialog: it creates pages when they are first shown, tracks unsaved edits
 * and saves them through two independent uploads. Pages report edits by window message, which sets
 * one of two marks, one for the long nickname and one for all other fields. Save collects from the
 * pages and starts the uploads; the replies clear the marks, and FinishIfDone ends the save when
 * both are clear. Close hands the end of the dialog to its owner, which destroys the window at
 * once and deletes the object later.
 */
#include "info/self_info_dlg.h"

#include <QObject>

#include "info/info_reply.h"
#include "info/info_services.h"
#include "lookkit/draw_functions.h"
#include "manager/dialog_templates.h"
#include "manager/window_front.h"
#include "panels/font_flags.h"
#include "port/post_to_main.h"
#include "port/ui/after_base.h"
#include "shared/base_data.h"
#include "shared/path_util.h"

using namespace Qt::StringLiterals;
namespace info = homedeck::info;

namespace {

constexpr COLORREF kEntryLinkColour = RGB(28, 116, 208);
constexpr COLORREF kBand = RGB(225, 242, 249);
constexpr DWORD kSensitiveName = 0x2000C;

// Gives 0 when there is no reply object, so such a failure gets the general error text.
DWORD RetCode(IBaseData* reply) {
  DWORD code = 0;
  if (reply) (void)reply->GetDword(u"@CallbackResult_dwRetCode", &code);
  return code;
}

}  // namespace

// The pages are built from m_services, so that member must stay declared before them. The reply
// routines capture the bare `this`, which is why the destructor detaches the replies.
CSelfInfoDlg::CSelfInfoDlg(std::shared_ptr<info::InfoServices> services)
    : CCommonDlg(homedeck::templates::kOwnProfile, nullptr),
      m_services(std::move(services)),
      m_basic(m_services),
      m_rich(m_services),
      m_contact(m_services),
      m_infoUpload(info::InfoReply::Make()),
      m_longNickUpload(info::InfoReply::Make()),
      m_infoRequest(info::InfoReply::Make()),
      m_longNickFetch(info::InfoReply::Make()),
      m_guard(std::make_unique<QObject>()) {
  m_templateSize = kSize;
  m_font.CreateFont(9, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, homedeck::fonts::kOutDevicePrecis, 0,
                    homedeck::fonts::kDraftQuality, homedeck::fonts::kModernFamily, u"宋体"_s);
  m_infoUpload->SetRoutine([this](LONG code, IBaseData* reply) { OnInfoUploaded(code, reply); });
  m_longNickUpload->SetRoutine([this](LONG code, IBaseData* reply) { OnLongNickUploaded(code, reply); });
  // A fresh server answer refills the pages from the record. After Close has emptied m_pageOrder,
  // a late answer loops over nothing.
  m_infoRequest->SetRoutine([this](LONG code, IBaseData*) {
    if (code != CallbackResult::Success) return;
    for (CSelfInfoPage* page : m_pageOrder) (void)page->LoadInfo();
  });
  m_longNickFetch->SetRoutine([this](LONG code, IBaseData*) {
    if (code == CallbackResult::Success) m_basic.ReloadLongNick();
  });
}

// The replies are detached first, so that an answer arriving later cannot call into a dialog that
// is going away. The links let go of the label windows before those are destroyed.
CSelfInfoDlg::~CSelfInfoDlg() {
  for (const auto& reply : {m_infoUpload, m_longNickUpload, m_infoRequest, m_longNickFetch}) reply->Detach();
  (void)m_uploadLink.Detach();
  (void)m_modifyLink.Detach();
  if (m_hWnd) DestroyWindow();
}

// Gives null for the starting index -1, and for every index once Close has cleared the table.
CSelfInfoPage* CSelfInfoDlg::GetPage(int n) const {
  return n >= 0 && n < int(m_pageTable.size()) ? m_pageTable[std::size_t(n)].page : nullptr;
}

void CSelfInfoDlg::CreateControls() {
  const DWORD child = WS_CHILD | WS_VISIBLE;
  (void)m_pageList.Create({}, child | BS_OWNERDRAW, CRect(2, 165, 144, 385), this, UINT(info::kIdPageList));
  (void)m_head.Create(CRect(41, 45, 108, 112), this, UINT(info::kIdOwnHead));
  (void)m_uploadLabel.Create({}, child, CRect(50, 118, 130, 132), this, UINT(info::kIdUploadHeadLink));
  (void)m_modifyLabel.Create({}, child, CRect(50, 136, 130, 150), this, UINT(info::kIdModifyHeadLink));
  (void)m_ok.Create(u"确定"_s, child | WS_TABSTOP, CRect(0, 0, 70, 24), this, IDOK);
  (void)m_cancel.Create(u"取消"_s, child | WS_TABSTOP, CRect(0, 0, 70, 24), this, IDCANCEL);
  (void)m_apply.Create(u"应用"_s, child | WS_TABSTOP, CRect(0, 0, 70, 24), this, UINT(info::kIdApply));
}

// m_pageOrder and m_pageTable are filled in step, so an index from Save's loop is also valid for
// ShowPage. Each list item carries its table index as item data, which OnCommand reads back
// instead of relying on the list position.
void CSelfInfoDlg::BuildPageList() {
  const int folder = m_pageList.AddFolder(u"个人设置"_s, 0);
  const QString picture = PathUtil::GetSkinDir() + u"Config/setting_title.bmp"_s;
  const std::pair<CSelfInfoPage*, QString> pages[] = {
      {&m_basic, u"基本资料"_s}, {&m_rich, u"投资理财"_s}, {&m_contact, u"联系方式"_s}};
  for (const auto& [page, title] : pages) {
    m_pageOrder.push_back(page);
    m_pageTable.push_back({page, title, picture});
    const int item = m_pageList.AddItem(title, folder, picture);
    m_pageList.SetItemData(item, DWORD(m_pageTable.size() - 1));
  }
}

bool CSelfInfoDlg::ShowPage(int n) {
  if (CSelfInfoPage* shown = GetPage(m_current); shown && shown->GetSafeHwnd() && shown->IsWindowVisible())
    (void)shown->ShowWindow(SW_HIDE);
  CSelfInfoPage* target = GetPage(n);
  if (!target) return false;
  // A page's window is made on its first showing and then kept, so switching away and back
  // preserves what was typed.
  if (!target->GetSafeHwnd()) {
    if (!target->Create(target->GetID(), this)) return false;
    (void)target->ShowWindow(SW_HIDE);
    target->MoveWindow(kPageArea);
  }
  if (!target->IsWindowVisible()) (void)target->ShowWindow(SW_SHOW);
  m_current = n;
  return true;
}

BOOL CSelfInfoDlg::OnInitDialog() {
  CCommonDlg::OnInitDialog();
  SetFont(&m_font, TRUE);
  CreateControls();
  BuildPageList();

  (void)ShowPage(0);
  SetWindowText(u"我的资料"_s);
  SetCaption(u"我的资料"_s, TRUE);
  m_pageList.SetCurSel(m_initialPage);

  const struct {
    CHyperLink& link;
    CStaticText& label;
    const char16_t* textKey;
    const char16_t* urlKey;
  } links[] = {{m_uploadLink, m_uploadLabel, u"UploadHead", u"UploadHeadWeb"},
               {m_modifyLink, m_modifyLabel, u"ModifyHead", u"ModifyHeadWeb"}};
  for (const auto& entry : links) {
    if (!entry.link.Attach(entry.label.GetSafeHwnd(), 1)) continue;
    entry.link.SetCorlor(kEntryLinkColour, kEntryLinkColour, kBand);
    (void)entry.link.SetLink(m_services->Text(QString::fromUtf16(entry.textKey)),
                             m_services->Text(QString::fromUtf16(entry.urlKey)), TRUE);
    entry.link.SetNotify(1, info::UM_HEAD_LINK_CLICKED, 0);
  }
  CRect modify;
  m_modifyLabel.GetWindowRect(&modify);
  m_modifyLabel.MoveWindow(50, 132, modify.Width(), modify.Height());

  // Without the contact service the setup ends here: no requests go out, and the head picture and
  // final button layout below are skipped.
  if (!m_services->HasContactInfoCore()) return FALSE;

  const DWORD self = m_services->SelfUin();
  WORD headIndex = 0;
  ComPtr<IBaseData> record;
  if (SUCCEEDED(m_services->ContactInfo(self, 1, record.Put())) && record)
    (void)record->GetWord(u"wHeadIndex", &headIndex);
  const QString headPath = m_services->HeadFile(self, headIndex);

  // Marks set while the controls were being filled are dropped, so the dialog opens as unmodified
  // with Apply greyed.
  m_infoChanged = false;
  m_longNickChanged = false;
  (void)m_apply.EnableWindow(FALSE);
  (void)m_services->FetchLongNick(self, m_longNickFetch->Keyed());
  (void)m_services->RequestContactInfo(self, m_infoRequest->Keyed());

  for (CButtonEx* button : {&m_ok, &m_cancel, &m_apply}) button->SetDefaultBitmaps();
  CRect window;
  GetWindowRect(&window);
  MoveWindow(window.left, window.top, kSize.cx, kSize.cy);
  m_head.MoveWindow(41, 45, 67, 67);
  m_head.SetUin(self);
  m_head.UpdateHead(headPath);

  CRect client;
  GetClientRect(&client);
  // The buttons are laid out from the right edge. In a client area of 560 by 420, Apply starts at
  // 483, Cancel at 409 and OK at 335: each step of 74 is a width of 70 plus a gap of 4.
  const CRect apply(client.right - 77, client.bottom - 29, client.right - 7, client.bottom - 5);
  m_apply.MoveWindow(apply);
  m_cancel.MoveWindow(apply.left - 74, apply.top, apply.Width(), apply.Height());
  m_ok.MoveWindow(apply.left - 148, apply.top, apply.Width(), apply.Height());

  m_pageList.SetCorlor(kBand, RGB(69, 164, 212), RGB(9, 22, 47), RGB(69, 164, 212));
  m_pageList.MoveWindow(CRect(2, 165, 144, 385));
  return TRUE;
}

void CSelfInfoDlg::OnOK() {
  if (!m_infoChanged && !m_longNickChanged) {
    Close();
    return;
  }
  m_applyMode = 0;
  Save();
}

// All pages are collected before anything is sent, so one page's refusal stops the whole save, and
// that page is shown. A started upload leaves its mark set until the reply succeeds.
void CSelfInfoDlg::Save() {
  if (!m_services->HasContactInfoCore()) return;
  ComPtr<IBaseData> data;
  if (!BaseData::CreateData(data.Put()) || !data) return;
  for (std::size_t i = 0; i < m_pageOrder.size(); ++i) {
    if (m_pageOrder[i]->CollectInfo(data.get())) continue;
    (void)m_apply.EnableWindow(TRUE);
    (void)ShowPage(int(i));
    m_pageList.SetCurSel(int(i));
    return;
  }

  if (m_longNickChanged) {
    const QString typed = m_basic.LongNickText();
    if (typed != m_services->LongNick(m_services->SelfUin())) {
      // A failure here returns before the other fields are sent. The mark stays set, so the next
      // save tries the nickname again.
      if (FAILED(m_services->UploadLongNick(typed, m_longNickUpload->Helper()))) {
        (void)m_services->MessageBox(u"网络连接超时，请重试!\n(错误码:0x00000001)"_s, 1, this);
        return;
      }
    } else {
      // Typed and restored: nothing to send, so no reply will clear the mark.
      m_longNickChanged = false;
    }
  }

  if (m_infoChanged) {
    const HRESULT sent = m_services->UploadSelfInfo(data.get(), m_infoUpload->Helper());
    // S_FALSE means no new request went out, so the mark is dropped here rather than in the reply.
    if (sent == S_FALSE) {
      m_infoChanged = false;
    } else if (FAILED(sent)) {
      (void)m_services->MessageBox(u"由于网络问题，无法成功保存，请检查您的网络连接!"_s, 1, this);
      return;
    }
  }
  // With an upload still pending this does nothing, and the reply handler calls it again. When no
  // mark is left, the save ends here.
  FinishIfDone();
}

// The replies may come in either order. If the nickname's arrives first while m_infoChanged is
// set, this returns, and the other reply then finishes the save.
void CSelfInfoDlg::FinishIfDone() {
  if (m_infoChanged || m_longNickChanged) return;
  if (m_applyMode)
    (void)m_apply.EnableWindow(FALSE);
  else
    Close();
}

// On failure the mark is kept and Apply enabled, so the user can send the same edits again.
void CSelfInfoDlg::OnInfoUploaded(LONG code, IBaseData* reply) {
  if (code == CallbackResult::Success) {
    m_infoChanged = false;
    FinishIfDone();
    return;
  }
  const QString text = RetCode(reply) == kSensitiveName ? u"您输入的姓名中，含有敏感字符，请更换其他姓名。"_s
                                                        : u"资料修改失败,可能是由于网络原因。"_s;
  (void)m_services->MessageBox(text, 1, this);
  (void)m_apply.EnableWindow(TRUE);
}

void CSelfInfoDlg::OnLongNickUploaded(LONG code, IBaseData*) {
  if (code == CallbackResult::Success) {
    m_longNickChanged = false;
    FinishIfDone();
    return;
  }
  (void)m_services->MessageBox(u"资料修改失败!"_s, 1, this);
  (void)m_apply.EnableWindow(TRUE);
}

// Confirming the question starts a save in OK mode, and its end calls Close again with both marks
// clear, so the question is not repeated. Without the manager no question can be shown, and
// unsaved edits are dropped. ForgetOwnProfile stays last because it asks the owner to take this
// dialog down.
void CSelfInfoDlg::Close() {
  if ((m_infoChanged || m_longNickChanged) && m_services->HasManager()) {
    if (m_services->MessageBox(u"您已经对资料做了修改，是否保存？"_s, 2, this) == S_OK) {
      m_applyMode = 0;
      Save();
      return;
    }
  }
  m_pageTable.clear();
  m_pageOrder.clear();
  if (m_pageList.GetSafeHwnd()) m_pageList.ClearAll();
  m_services->ForgetOwnProfile();
}

BOOL CSelfInfoDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(DWORD(wParam));
  if (HIWORD(DWORD(wParam)) == BN_CLICKED) {
    if (id == info::kIdApply) {
      // The mode must be set before Save, which can reach FinishIfDone before it returns and would
      // otherwise close the dialog.
      m_applyMode = 1;
      (void)m_apply.EnableWindow(FALSE);
      Save();
      return TRUE;
    }
    if (id == info::kIdPageList) {
      const int selected = m_pageList.GetCurSel();
      if (selected >= 0 && selected < m_pageList.GetItemCount()) {
        const int entry = int(m_pageList.GetItemData(selected));
        if (entry != m_current) (void)ShowPage(entry);
      }
      return TRUE;
    }
  }
  return CCommonDlg::OnCommand(wParam, lParam);
}

// The 72-pixel frame at (38, 42) surrounds the 67-pixel head at (41, 45), leaving 3 pixels at the
// left and top and 2 at the right and bottom. The band is filled first so that the frame lies on
// it.
void CSelfInfoDlg::PaintHeadBand(CDC* dc) {
  if (!dc || !m_head.GetSafeHwnd()) return;
  dc->FillSolidRect(CRect(2, 35, 148, 350), kBand);
  DrawZoomPicture(PathUtil::GetSkinDir() + u"Main/HeadFrame.png"_s, dc, 38, 42, 72, 72);
}

LRESULT CSelfInfoDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case info::UM_SELECT_PAGE: {
      const int n = int(wParam);
      if (n != m_current) {
        m_pageList.SetCurSel(n);
        (void)ShowPage(n);
        if (n == 0) (void)m_basic.NameEdit().SetFocus();
      }
      return 0;
    }
    case info::UM_SHOW_PAGE:
      (void)ShowPage(int(wParam));
      return 0;
    case info::UM_INFO_CHANGED:
      (void)m_apply.EnableWindow(TRUE);
      m_apply.Invalidate();
      m_infoChanged = true;
      return 0;
    case info::UM_LONGNICK_CHANGED:
      (void)m_apply.EnableWindow(TRUE);
      m_longNickChanged = true;
      return 0;
    case info::UM_HEAD_LINK_CLICKED:
      m_services->GotoHeadPage();
      return 0;
    case WM_SHOWWINDOW:
      if (wParam) {
        m_pageList.SetCurSel(m_initialPage);
        CenterWindow();
      }
      break;
    // The message does not reach the base class, so the window stays up while Close asks about
    // unsaved edits or waits for a save.
    case WM_CLOSE:
      Close();
      return 0;
    // The band is painted after the base class has erased, otherwise the background would cover
    // it.
    case WM_ERASEBKGND:
      return port::ui::AfterBase(CCommonDlg::WindowProc(message, wParam, lParam),
                                 [&] { PaintHeadBand(reinterpret_cast<CDC*>(wParam)); });
    default:
      break;
  }
  return CCommonDlg::WindowProc(message, wParam, lParam);
}

namespace homedeck::info {

OwnProfileWindow::OwnProfileWindow(std::shared_ptr<InfoServices> services) : m_services(std::move(services)) {}
OwnProfileWindow::OwnProfileWindow() : OwnProfileWindow(NewCoreInfoServices()) {}

OwnProfileWindow::~OwnProfileWindow() = default;

// An object whose window is gone is replaced by a new one. If the window cannot be created the
// object is dropped, so GetDialog gives null and the next call starts afresh.
void OwnProfileWindow::Show() {
  if (m_dialog && m_dialog->GetSafeHwnd()) {
    Restore(m_dialog.get());
    BringToForeground(m_dialog.get());
  } else {
    m_dialog = std::make_unique<CSelfInfoDlg>(m_services);
    if (!m_dialog->Create(templates::kOwnProfile, nullptr)) {
      m_dialog.reset();
      return;
    }
  }
  (void)m_dialog->ShowWindow(SW_SHOW);
}

// Ownership is given up before the window is destroyed, so a nested call finds nothing to do and
// Show can already make a new dialog. The deletion is posted because the caller may be one of the
// dialog's own handlers, which still uses the object after this returns.
void OwnProfileWindow::Forget() {
  CSelfInfoDlg* dialog = m_dialog.release();
  if (!dialog) return;
  if (dialog->GetSafeHwnd()) (void)dialog->DestroyWindow();
  port::PostToMain(dialog->LifeGuard(), [dialog](QObject&) { delete dialog; });
}

}  // namespace homedeck::info
