/*
 * Shows one conversation's stored messages page by page, with a bottom bar for paging, picking a
 * date and opening the message manager. InitData hands the conversation to the view and opens its
 * last page; buttons, the typed page number and search results then go through ShowPage, which
 * sets m_page, asks the view and refreshes the bar. Page changes reported by the view arrive as
 * WM_RECORD_PAGECHANGED and refresh only the bar. The window must exist before InitData, and
 * OpenMessageRecord keeps that order.
 */
#include "dialog/dlg_msg_record.h"

#include <utility>

#include <QCoreApplication>
#include <QDateEdit>
#include <QDateTime>

#include "interfaces/homedeck.h"
#include "port/messages.h"
#include "port/post_to_main.h"
#include "port/ui/after_base.h"
#include "port/ui/deferred_delete.h"
#include "port/ui/gdi.h"
#include "shared/path_util.h"
#include "view/record_markup.h"

using namespace Qt::StringLiterals;
using namespace homedeck::records;

namespace {

constexpr COLORREF kBandColour = RGB(198, 217, 229);

// The number a text starts with: blanks skipped, an optional sign, 0 without digits.
int LeadingNumber(const QString& text) {
  // " 12ab" gives 12. A lone sign or more than an int can hold makes toInt() return 0, the same as
  // no digits; at most ten characters are taken, the sign included.
  qsizetype at = 0;
  while (at < text.size() && text.at(at).isSpace()) ++at;
  qsizetype end = at;
  if (end < text.size() && (text.at(end) == u'-' || text.at(end) == u'+')) ++end;
  while (end < text.size() && text.at(end).isDigit() && end - at < 10) ++end;
  return text.mid(at, end - at).toInt();
}

}  // namespace

CDlgMsgRecord::CDlgMsgRecord(CWnd* parent, ServiceSource services)
    : CDialog(kMsgRecordTemplate, parent),
      m_services(std::move(services)),
      m_view(m_services),
      m_recordList(m_services) {
  // The dialog is a child without WS_VISIBLE, so it stays hidden until its creator shows it.
  m_templateStyle = WS_CHILD;
  m_templateSize = CSize(420, 360);
}

CDlgMsgRecord::~CDlgMsgRecord() {
  // The window goes while this class's members and its WindowProc override still exist; in the
  // base destructor both would already be gone.
  if (m_hWnd) DestroyWindow();
}

BOOL CDlgMsgRecord::OnInitDialog() {
  CDialog::OnInitDialog();
  const DWORD child = WS_CHILD | WS_VISIBLE;
  const QString skin = PathUtil::GetSkinDir() + u"msgmgr/"_s;
  const struct {
    CButtonEx& button;
    int id;
    const char16_t* image;
    const char16_t* tip;
  } buttons[] = {{m_first, kIdFirstPage, u"RecordPageBTStart", u"第一页"},
                 {m_prev, kIdPrevPage, u"RecordPageBTPre", u"上一页"},
                 {m_next, kIdNextPage, u"RecordPageBTNext", u"下一页"},
                 {m_last, kIdLastPage, u"RecordPageBTLast", u"最后页"}};
  for (const auto& b : buttons) {
    (void)b.button.Create({}, child, CRect(0, 0, 16, 16), this, UINT(b.id));
    const QString image = skin + QString::fromUtf16(b.image);
    (void)b.button.SetBitmaps(image + u"_n.bmp"_s, image + u"_h.bmp"_s, image + u"_d.bmp"_s, {}, image + u"_u.bmp"_s);
    b.button.SetToolTip(QString::fromUtf16(b.tip));
  }
  (void)m_view.Create(this);
  (void)m_recordList.Create(WS_CHILD | WS_VSCROLL, CRect(0, 0, 10, 10), this, kIdRecordListBox);
  LoadEmptyHtml();
  (void)m_pageBox.Create(child | WS_TABSTOP | ES_AUTOHSCROLL, CRect(0, 0, 24, 16), this, kIdPageBox);
  m_pageBox.SetLimitText(5);
  (void)m_pageCount.Create(u"页/0页"_s, child, CRect(0, 0, 60, 14), this, kIdPageCount);
  (void)m_pageLabel.Create(u"第"_s, child, CRect(0, 0, 14, 14), this, kIdPageLabel);
  // The date is set before the signal is connected, so today's date does not make the view jump.
  // The picker is a child of the dialog's widget, which deletes it.
  m_date = new QDateEdit(QDate::currentDate(), Widget());
  m_date->setCalendarPopup(true);
  m_date->setGeometry(0, 0, 110, 20);
  m_date->show();
  QObject::connect(m_date, &QDateEdit::dateChanged, m_date, [this](const QDate& day) { OnDateChanged(day); });
  (void)m_linkWindow.Create(u"消息管理器"_s, WS_CHILD, CRect(0, 0, 70, 14), this, kIdManagerLink);
  // The link window is created hidden and stays so without the flag, but it exists either way
  // because Layout() measures it. A click comes back as WM_RECORD_LINKMGR.
  if (m_bShowLinkMsgMgr) {
    (void)m_link.Attach(m_linkWindow.GetSafeHwnd(), 1);
    m_link.SetCorlor(RGB(9, 22, 47), RGB(28, 116, 208), kBandColour);
    m_link.SetNotify(1, WM_RECORD_LINKMGR, 0);
    (void)m_linkWindow.ShowWindow(SW_SHOW);
  }
  m_pageBox.SetMargins(2, 0);
  Layout();
  UpdatePage();
  return TRUE;
}

void CDlgMsgRecord::InitData(const QString& key, DWORD peer, int sessionKind) {
  m_key = key;
  m_view.SetSessionKind(sessionKind);
  (void)m_view.SetRecordList(key, peer);
  // The count belongs to the list set just above, so it must be read after SetRecordList. With 8
  // pages the dialog opens on page 8.
  m_page = m_view.GetPageCount();
  m_view.ShowPage(m_page);
  m_peer = peer;
  UpdatePage();
}

void CDlgMsgRecord::UpdatePage() {
  if (!m_hWnd) return;
  const int pages = m_view.GetPageCount();
  m_pageCount.SetWindowText(u"页/%1页"_s.arg(pages));
  m_pageBox.SetWindowText(QString::number(m_page));
  // Replacing the text would leave the caret's place open, so it is put behind the last digit.
  const int end = int(m_pageBox.GetWindowText().size());
  m_pageBox.SetSel(end, end);
  const bool several = pages > 1;
  // All five controls are first set alike, which undoes the previous page's state, and then the
  // ends are disabled: on page 1 of 3, first and previous go grey while next and last stay usable.
  for (CWnd* control : {static_cast<CWnd*>(&m_next), static_cast<CWnd*>(&m_last), static_cast<CWnd*>(&m_prev),
                        static_cast<CWnd*>(&m_first), static_cast<CWnd*>(&m_pageBox)})
    (void)control->EnableWindow(several);
  if (!several) return;
  if (m_page == pages) {
    (void)m_next.EnableWindow(FALSE);
    (void)m_last.EnableWindow(FALSE);
  }
  if (m_page == 1) {
    (void)m_prev.EnableWindow(FALSE);
    (void)m_first.EnableWindow(FALSE);
  }
}

void CDlgMsgRecord::ShowPage(int page) {
  m_page = page;
  m_view.ShowPage(page);
  UpdatePage();
}

void CDlgMsgRecord::SetCurPage(int page) { ShowPage(page); }

void CDlgMsgRecord::ShowSearchResult(const std::vector<DWORD>* ids, const QString& keyword) {
  m_view.SetSearchResult(keyword, ids);
  // The page count is read after the result is set, so it counts the pages of the result, and the
  // last of them is shown.
  ShowPage(m_view.GetPageCount());
}

void CDlgMsgRecord::LoadEmptyHtml() {
  if (m_view.Page()) m_view.Page()->Navigate(QUrl::fromLocalFile(PathUtil::GetSkinDir() + u"msgmgr/empty.html"_s));
}

void CDlgMsgRecord::DeleteSelectRecord() { m_view.DeleteSelectedRecord(); }

void CDlgMsgRecord::OnBnClickedButtonStartpage() { ShowPage(1); }

void CDlgMsgRecord::OnBnClickedButtonPrepage() {
  // No range check here: UpdatePage() disables this button on page 1, and the next button on the
  // last page.
  ShowPage(m_page - 1);
  (void)m_view.SetFocus();
}

void CDlgMsgRecord::OnBnClickedButtonNextpage() {
  ShowPage(m_page + 1);
  (void)m_view.SetFocus();
}

void CDlgMsgRecord::OnBnClickedButtonLastpage() { ShowPage(m_view.GetPageCount()); }

void CDlgMsgRecord::GoToTypedPage() {
  // An empty or non-numeric box reads as 0 and leads to page 1. With 8 pages, typing 12 leads to
  // page 8.
  int page = LeadingNumber(m_pageBox.GetWindowText());
  if (page == 0 || page == -1) page = 1;
  page = std::min(page, m_view.GetPageCount());
  ShowPage(page);
}

void CDlgMsgRecord::OnDateChanged(const QDate& day) {
  // m_page is not set here, so the box follows the chosen day only if the view reports its new
  // page through WM_RECORD_PAGECHANGED.
  m_view.GoToDate(DayText(QDateTime(day, QTime(0, 0))));
  UpdatePage();
}

BOOL CDlgMsgRecord::PreTranslateMessage(MSG* msg) {
  if (msg && msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) {
    // The key's own window tells where it was typed; the application's focus may lie in
    // another window.
    if (msg->wParam == VK_RETURN && msg->hwnd && msg->hwnd == m_pageBox.GetSafeHwnd()) GoToTypedPage();
    // Both keys are swallowed wherever they were typed, because CDialog would otherwise treat
    // Enter as OK and Escape as Cancel and end the dialog.
    return TRUE;
  }
  return CDialog::PreTranslateMessage(msg);
}

BOOL CDlgMsgRecord::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(DWORD(wParam)) == BN_CLICKED) {
    switch (LOWORD(DWORD(wParam))) {
      case kIdFirstPage:
        OnBnClickedButtonStartpage();
        return TRUE;
      case kIdPrevPage:
        OnBnClickedButtonPrepage();
        return TRUE;
      case kIdNextPage:
        OnBnClickedButtonNextpage();
        return TRUE;
      case kIdLastPage:
        OnBnClickedButtonLastpage();
        return TRUE;
      default:
        break;
    }
  }
  return CDialog::OnCommand(wParam, lParam);
}

LRESULT CDlgMsgRecord::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_RECORD_PAGECHANGED:
      // Records the page without calling ShowPage(), so the view's own report does not send it
      // back to the view.
      m_page = int(wParam);
      UpdatePage();
      return 0;
    case WM_RECORD_VIEWDBLCLK:
      // The parent learns from the message whether the double click hit a search result or an
      // ordinary record; wParam is passed on untouched.
      if (CWnd* parent = GetParent())
        parent->SendMessage(m_view.SearchMode() ? WM_RECORD_OPENRESULT : WM_RECORD_SHOW, wParam, 0);
      return 0;
    case WM_RECORD_LINKMGR:
      if (const auto manager = FindService<IHomedeckMgr>(m_services))
        (void)manager->ShowMessageManager(m_key, LONG(m_peer));
      return 0;
    case WM_RECORD_CALENDAR:
      return 0;
    case WM_SIZE:
      return port::ui::AfterBase(CDialog::WindowProc(message, wParam, lParam), [&] { Layout(); });
    case WM_ERASEBKGND:
      if (auto* dc = reinterpret_cast<CDC*>(wParam)) {
        CRect client;
        GetClientRect(&client);
        // Only the bar's 24 pixels are painted, as the view covers the rest. Returning TRUE keeps
        // the default erase from filling the background.
        client.top = client.bottom - 24;
        dc->FillSolidRect(client, kBandColour);
      }
      return TRUE;
    case WM_DESTROY:
      // Deletion is posted, not done here, because this object is still handling the message and
      // the base call below needs it.
      if (m_deleteWhenDestroyed)
        port::PostToMain(QCoreApplication::instance(), [this](QCoreApplication&) { port::ui::DeleteLater(this); });
      return CDialog::WindowProc(message, wParam, lParam);
    default:
      return CDialog::WindowProc(message, wParam, lParam);
  }
}

// The bottom bar: date picker and link on the left, page controls on the right; the view
// fills the rest.
void CDlgMsgRecord::Layout() {
  // A size message can arrive before OnInitDialog() has made the controls; OnInitDialog() lays
  // them out itself afterwards.
  if (!m_date || !m_last.GetSafeHwnd()) return;
  CRect c;
  GetClientRect(&c);
  const QRect picker(2, c.bottom - 2 - m_date->height(), m_date->width(), m_date->height());
  m_date->setGeometry(picker);
  CRect link;
  m_linkWindow.GetWindowRect(&link);
  // QRect::right() is the last pixel inside, hence the + 1. A picker 110 wide at 2 ends at 111, so
  // the link starts at 117.
  m_linkWindow.MoveWindow(picker.right() + 1 + 5, picker.top() + 2, link.Width(), link.Height());
  // In a client area 360 high with a picker of 20, the picker's top is 338 and the view gets 336,
  // just above the band. A very low window gives 0, not a negative height.
  m_view.MoveWindow(0, c.top, c.right, std::max(0, picker.top() - 2 - c.top));
  const int button = 16;
  // The buttons are chained leftwards from the right edge, each placed from its neighbour: at a
  // width of 420, last spans 401 to 417 and next 383 to 399.
  const CRect last(c.right - 3 - button, c.bottom - 3 - button, c.right - 3, c.bottom - 3);
  m_last.MoveWindow(last);
  const CRect next(last.left - 2 - button, last.top, last.left - 2, last.bottom);
  m_next.MoveWindow(next);
  const CRect prev(next.left - 95 - button, last.top, next.left - 95, last.bottom);
  m_prev.MoveWindow(prev);
  m_first.MoveWindow(prev.left - 2 - button, last.top, button, button);
  const CRect count(next.left + 1 - 60, c.bottom - 2 - 14, next.left + 1, c.bottom - 2);
  m_pageCount.MoveWindow(count);
  m_pageBox.MoveWindow(count.left - 29, c.bottom - 19, 24, 16);
  m_pageLabel.MoveWindow(count.left - 34 - 14, c.bottom - 5 - 14, 14, 14);
  Invalidate();
}

namespace homedeck::records {

HWND OpenMessageRecord(HWND parent, DWORD peer, const QString& key, LONG kind, BOOL link) {
  auto* dialog = new CDlgMsgRecord(CWnd::FromHandle(parent));
  // Must be set before Create(), which runs OnInitDialog(), where the flag is read.
  dialog->m_bShowLinkMsgMgr = link ? 1 : 0;
  if (!dialog->Create(kMsgRecordTemplate, CWnd::FromHandle(parent))) {
    // Until Create() succeeds the dialog belongs to this function. Self-deletion is switched on
    // only afterwards, so this path has a single delete, and from then on the window's destruction
    // ends the object.
    delete dialog;
    return nullptr;
  }
  dialog->DeleteWhenDestroyed();
  (void)dialog->ShowWindow(SW_SHOW);
  dialog->InitData(key, peer, int(kind));
  return dialog->GetSafeHwnd();
}

}  // namespace homedeck::records
