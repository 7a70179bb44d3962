/*
 * Runs the question window: two tabs, three filters, a sortable list and a pager. A tab or filter
 * change ends in FillList, which filters the list, takes the page count from the number of hits
 * and shows page 1; the pager buttons go straight to ShowPage. m_currentTab (0 for my questions, 1
 * for my answers) must be set before either, because it picks the group filter in m_tabGroup that
 * belongs to the tab. m_groups mirrors the group box and turns its selection back into a group id.
 */
#include "questions/question_center_dlg.h"

#include "interfaces/stock_question.h"
#include "lookkit/drawing.h"
#include "manager/dialog_templates.h"
#include "port/messages.h"
#include "port/ui/after_base.h"
#include "questions/question_dialogs.h"
#include "questions/question_rows.h"
#include "questions/question_services.h"

using namespace Qt::StringLiterals;
using namespace homedeck::questions;

namespace {

constexpr int kCentreWidth = 960;
constexpr int kCentreHeight = 550;

QString Main(const char16_t* name) { return lookkit::SkinPath(u"Main\\"_s + QString::fromUtf16(name)); }

// The stem "pagehead" gives pagehead_n.bmp, pagehead_h.bmp, pagehead_d.bmp and pagehead_disab.bmp;
// the empty string skips the picture between the last two.
void SetPagerPictures(CButtonEx& button, const char16_t* stem) {
  const QString base = Main(stem);
  (void)button.SetBitmaps(base + u"_n.bmp"_s, base + u"_h.bmp"_s, base + u"_d.bmp"_s, QString(),
                          base + u"_disab.bmp"_s);
}

}  // namespace

CQuestionCenterDlg::CQuestionCenterDlg(BYTE tab, DWORD group, std::shared_ptr<QuestionServices> services)
    : CCommonDlg(homedeck::templates::kQuestionCentre, nullptr),
      m_services(std::move(services)),
      m_sink(QuestionEventSink::Make(this)),
      m_passedGroup(group),
      m_requestedTab(tab),
      m_list(m_services) {
  m_templateSize = {kCentreWidth, kCentreHeight};
  // Both tabs start on the passed group; 0 stands for all groups.
  m_tabGroup[0] = m_tabGroup[1] = group;
  // The sink is registered before the window is made, which is why OnQuestionCounts checks for the
  // tab control first.
  m_services->RegisterQuestionSink(m_sink.get());
}

// The sink is unregistered and detached before the window and the members go, so events do not
// reach a half-destroyed dialog.
CQuestionCenterDlg::~CQuestionCenterDlg() {
  m_services->UnregisterQuestionSink(m_sink.get());
  m_sink->Detach();
  if (m_hWnd) DestroyWindow();
}

void CQuestionCenterDlg::CloseDialog() { homedeck::questions::CloseQuestionWindow(*this, m_services, 1); }

BOOL CQuestionCenterDlg::OnInitDialog() {
  EnableMax(TRUE);
  CCommonDlg::OnInitDialog();
  SetWindowText(u"问题盒子"_s);
  SetCaption(u"问题盒子"_s, FALSE);
  m_currentTab = 0;
  m_list.SetMode(kMyQuestions);
  m_header.ShowFirstColumn(false);
  // Questions are marked as read only when the window was opened for a group and the question
  // manager is there.
  if (m_passedGroup != 0)
    if (const ComPtr<IStockQuestionMgr> questions = m_services->Questions())
      (void)questions->UserMarkQuestionReadFlag(nullptr);

  const DWORD child = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  (void)m_header.CreateEx(WS_EX_NOACTIVATE, QString(), u"CListHeader"_s, child, CRect(), this, kIdQuestionHeader);
  (void)m_list.Create(QString(), QString(), child | WS_VSCROLL | WS_TABSTOP, CRect(), this, kIdQuestionList);
  m_header.ShowFirstColumn(false);
  m_header.SetQuestionList(&m_list);

  (void)m_tabs.SetBitmap(Main(u"quest_tab_n.bmp"), Main(u"quest_tab_h.bmp"), Main(u"quest_tab_d.bmp"),
                         Main(u"quest_tab_h.bmp"));
  m_tabs.SetBkBmp(Main(u"quest_tab_bk.bmp"));
  m_tabs.SetButtonWidth(90);
  m_tabs.SetLineColor(RGB(0x33, 0x96, 0xDB));
  m_tabs.SetLockLength(0);
  (void)m_tabs.Create(this, CRect(), kIdQuestionTabs);
  (void)m_tabs.AddItem(kTabMyQuestions, QString(), -1, nullptr);
  (void)m_tabs.AddItem(kTabMyAnswers, QString(), -1, nullptr);
  (void)m_tabs.SelectItemByIndex(0);
  if (m_requestedTab == 1) {
    (void)m_tabs.SelectItemByID(kTabMyAnswers);
    // If selecting the tab has already brought the change notification, m_currentTab is 1 and the
    // work is not done twice. The filter boxes and pager do not exist yet, hence the handle checks
    // in the methods OnTabChange calls.
    if (m_currentTab != 1) OnTabChange(kTabMyAnswers);
  }

  const DWORD combo = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
  (void)m_groupFilter.Create(combo, CRect(), this, kIdGroupFilter);
  (void)m_typeFilter.Create(combo, CRect(), this, kIdTypeFilter);
  (void)m_stateFilter.Create(combo, CRect(), this, kIdStateFilter);
  FillGroups();
  // A passed group the current tab does not have falls back to all groups: with groups 12 and 40
  // and 7 passed, both filters become 0. FillGroups has then selected entry 0, so box and list
  // agree.
  if (m_passedGroup != 0 && std::find(m_groups.begin(), m_groups.end(), m_passedGroup) == m_groups.end())
    m_tabGroup[0] = m_tabGroup[1] = 0;
  // The position in the box is the type number handed to the list filter, 0 being all; a new type
  // in the middle would shift the numbers after it. The states below work the same way.
  for (const char16_t* type :
       {u"全部", u"买入", u"卖出", u"持有", u"增仓", u"减仓", u"空仓", u"解套", u"求牛股", u"其它"})
    (void)m_typeFilter.AddString(QString::fromUtf16(type));
  for (const char16_t* state : {u"全部", u"未解决", u"已回执", u"已解决"})
    (void)m_stateFilter.AddString(QString::fromUtf16(state));
  (void)m_typeFilter.SetCurSel(0);
  (void)m_stateFilter.SetCurSel(0);

  const DWORD button = WS_CHILD | WS_VISIBLE;
  (void)m_first.Create(QString(), button, CRect(0, 0, 21, 20), this, kIdPageFirst);
  (void)m_previous.Create(QString(), button, CRect(0, 0, 21, 20), this, kIdPagePrevious);
  (void)m_next.Create(QString(), button, CRect(0, 0, 21, 20), this, kIdPageNext);
  (void)m_last.Create(QString(), button, CRect(0, 0, 21, 20), this, kIdPageLast);
  (void)m_pageText.Create(WS_CHILD | WS_VISIBLE | ES_READONLY, CRect(0, 0, 50, 20), this, kIdPageText);
  SetPagerPictures(m_first, u"pagehead");
  SetPagerPictures(m_previous, u"pageforward");
  SetPagerPictures(m_next, u"pageback");
  SetPagerPictures(m_last, u"pageend");
  // Comes after the pager is made, so that the page text and the button states are set too.
  FillList(0, 0);

  MoveWindow(0, 0, kCentreWidth, kCentreHeight);
  CenterWindow();
  // The children were created with empty or provisional rectangles and get their places here.
  LayOut();
  return TRUE;
}

// Box entry 0 means all and entry i + 1 is m_groups[i]: with groups 12 and 40 and the tab's filter
// at 40, entry 2 is selected. m_groups is refreshed even while the box does not exist.
void CQuestionCenterDlg::FillGroups() {
  m_groups = m_list.GetGroups(m_currentTab);
  if (!m_groupFilter.GetSafeHwnd()) return;
  m_groupFilter.ResetContent();
  (void)m_groupFilter.AddString(u"全部"_s);
  int selected = 0;
  for (size_t i = 0; i < m_groups.size(); ++i) {
    (void)m_groupFilter.AddString(m_services->GroupName(m_groups[i]));
    if (m_groups[i] == m_tabGroup[m_currentTab]) selected = int(i) + 1;
  }
  (void)m_groupFilter.SetCurSel(selected);
}

void CQuestionCenterDlg::FillList(BYTE type, BYTE state) {
  int count = 0;
  m_list.Filter(m_tabGroup[m_currentTab], type, state, &count, m_currentTab);
  m_pageCount = QuestionPageCount(count);
  ShowPage(1);
}

void CQuestionCenterDlg::ShowPage(int page) {
  // Clamping lets callers pass m_page - 1 or m_page + 1 unchecked: page 0 becomes 1. std::clamp
  // needs m_pageCount to be at least 1.
  m_page = std::clamp(page, 1, m_pageCount);
  m_list.ShowPage(m_page);
  if (m_pageText.GetSafeHwnd()) m_pageText.SetWindowText(u"%1/%2页"_s.arg(m_page).arg(m_pageCount));
  UpdatePager();
}

// The pager buttons are made together, so the first one's handle stands for all. On page 1 of 3
// the backward pair is disabled and the forward pair enabled.
void CQuestionCenterDlg::UpdatePager() {
  if (!m_first.GetSafeHwnd()) return;
  const BOOL back = m_page > 1 ? TRUE : FALSE;
  const BOOL forward = m_page < m_pageCount ? TRUE : FALSE;
  (void)m_first.EnableWindow(back);
  (void)m_previous.EnableWindow(back);
  (void)m_next.EnableWindow(forward);
  (void)m_last.EnableWindow(forward);
}

void CQuestionCenterDlg::OnTabChange(int item) {
  if (item != kTabMyQuestions && item != kTabMyAnswers) return;
  // Set first, since FillGroups and FillList below read it.
  m_currentTab = item == kTabMyAnswers ? 1 : 0;
  m_list.SetMode(m_currentTab);
  m_header.ShowFirstColumn(m_currentTab == 1);
  FillGroups();
  // Type and state go back to all to match the FillList(0, 0) below, while each tab keeps its own
  // group.
  if (m_typeFilter.GetSafeHwnd()) {
    (void)m_typeFilter.SetCurSel(0);
    (void)m_stateFilter.SetCurSel(0);
  }
  FillList(0, 0);
  Invalidate();
}

void CQuestionCenterDlg::OnFilterChange() {
  const int group = m_groupFilter.GetCurSel();
  // Entry 2 means m_groups[1]; entry 0, or -1 for no selection, means all groups.
  m_tabGroup[m_currentTab] = group > 0 && group <= int(m_groups.size()) ? m_groups[size_t(group - 1)] : 0;
  FillList(BYTE(std::max(0, m_typeFilter.GetCurSel())), BYTE(std::max(0, m_stateFilter.GetCurSel())));
  m_header.ClearSortColumn();
  // ClearSortColumn only resets the index, so the arrow stays on screen until this repaint.
  m_header.Invalidate();
}

void CQuestionCenterDlg::OnQuestionCounts(DWORD userTotal, IBaseArray*, DWORD adminTotal, IBaseArray*) {
  if (!m_tabs.GetSafeHwnd()) return;
  m_tabs.SetItemText(m_tabs.GetItemIndex(kTabMyQuestions), u"我的提问(%1)"_s.arg(userTotal));
  m_tabs.SetItemText(m_tabs.GetItemIndex(kTabMyAnswers), u"我的回答(%1)"_s.arg(adminTotal));
}

BOOL CQuestionCenterDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(DWORD(wParam));
  const UINT code = HIWORD(DWORD(wParam));
  if (code == CBN_SELCHANGE && (id == kIdGroupFilter || id == kIdTypeFilter || id == kIdStateFilter)) {
    OnFilterChange();
    return TRUE;
  }
  if (code == BN_CLICKED) {
    switch (id) {
      case kIdPageFirst:
        ShowPage(1);
        return TRUE;
      case kIdPagePrevious:
        ShowPage(m_page - 1);
        return TRUE;
      case kIdPageNext:
        ShowPage(m_page + 1);
        return TRUE;
      case kIdPageLast:
        ShowPage(m_pageCount);
        return TRUE;
      default:
        break;
    }
  }
  return CCommonDlg::OnCommand(wParam, lParam);
}

// Sizing can happen before the controls exist, so handles are checked. In a client 960 wide the
// pager runs first 775-796, previous 798-819, text 821-871, next 873-894 and last 896-917, with 2
// pixels between.
void CQuestionCenterDlg::LayOut() {
  CRect c;
  GetClientRect(&c);
  if (m_tabs.GetSafeHwnd()) m_tabs.MoveWindow(CRect(c.left + 2, c.top + 35, c.right - 2, c.top + 55));
  if (m_groupFilter.GetSafeHwnd()) m_groupFilter.MoveWindow(CRect(c.left + 65, c.top + 66, c.left + 160, c.top + 86));
  if (m_typeFilter.GetSafeHwnd()) m_typeFilter.MoveWindow(CRect(c.left + 225, c.top + 66, c.left + 315, c.top + 86));
  if (m_stateFilter.GetSafeHwnd()) m_stateFilter.MoveWindow(CRect(c.left + 380, c.top + 66, c.left + 470, c.top + 86));
  if (m_header.GetSafeHwnd()) m_header.MoveWindow(CRect(c.left + 2, c.top + 90, c.right - 2, c.top + 113));
  if (m_list.GetSafeHwnd()) m_list.MoveWindow(CRect(c.left + 2, c.top + 114, c.right - 2, c.bottom - 35));
  if (m_first.GetSafeHwnd()) {
    const int top = c.bottom - 27;
    m_first.MoveWindow(c.right - 185, top, 21, 20);
    m_previous.MoveWindow(c.right - 162, top, 21, 20);
    m_pageText.MoveWindow(c.right - 139, top, 50, 20);
    m_next.MoveWindow(c.right - 87, top, 21, 20);
    m_last.MoveWindow(c.right - 64, top, 21, 20);
  }
}

LRESULT CQuestionCenterDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NOTIFY) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header && header->idFrom == kIdQuestionTabs) {
      // The tab control's other notifications end here without effect.
      if (header->code == TCX_SELCHANGED) OnTabChange(reinterpret_cast<const NM_TAB_X*>(lParam)->nID);
      return 0;
    }
  }
  if (message == WM_SIZE) {
    LayOut();
    // The repaint is asked for once the base has handled the new size.
    return port::ui::AfterBase(CCommonDlg::WindowProc(message, wParam, lParam), [&] { Invalidate(); });
  }
  return CCommonDlg::WindowProc(message, wParam, lParam);
}
