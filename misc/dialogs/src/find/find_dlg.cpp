/*
 * Connects two tabs of search choices, a set of child pages created on first use, and one results
 * window that is reused for each search. OnTabChanged and OnRadio turn clicks into the page on
 * show and the remembered kind of search; Find then reads that state to check the input and send
 * the matching request. Each request carries the sink of its FindKind, and OnReply puts the answer
 * into the results window that runs modally after sending. close() takes everything down and must
 * be the last thing done with the object, because the owner's callback may delete it.
 */
#include "find/find_dlg.h"

#include <span>

#include <QGuiApplication>
#include <QScreen>

#include "addbuddy/add_buddy_env.h"
#include "addbuddy/reply_sink.h"
#include "button_row.h"
#include "dialog_colours.h"
#include "find/find_input.h"
#include "find/find_pages.h"
#include "find/group_grid_page.h"
#include "find/result_dlg.h"
#include "find/stock_page.h"
#include "interfaces/contact_finder.h"
#include "interfaces/contact_info.h"
#include "interfaces/group_mgr.h"
#include "interfaces/homedeck.h"
#include "interfaces/stock_reference.h"
#include "kernel/contacts/contact_util.h"
#include "kernel/web/web_entry.h"
#include "lookkit/drawing.h"
#include "port/bstr.h"
#include "shared/base_data.h"
#include "shared/field_read.h"
#include "storage/config.h"
#include "sundrix/app_util.h"

using namespace Qt::StringLiterals;

namespace sundrix::dialogs {

namespace {
constexpr COLORREF kLinkColour = 0xD0741C;
constexpr int kFocusTimer = 0;
// The order is that of m_radios and of the texts in OnInitDialog; LayoutRadioRows picks buttons by
// their position here.
constexpr int kRadioIds[] = {kIdExactOrNumber, kIdByName, kIdByKeyword, kIdByCity, kIdNoConditions, kIdByStock};
const QString kHint = u"提示"_s;
// Wide and tall enough for the grid of the most active groups below the group number.
constexpr CSize kFindWindowSize{430, 420};
const CRect kGroupGridArea(10, 175, 420, 345);
const QString kErrorHint = u"错误提示"_s;
}  // namespace

FindEnvironment FindEnvironment::Platform() {
  FindEnvironment environment;
  environment.selfOnline = [] {
    return ContactUtil::IsContactOnline(LookUpService, ContactUtil::GetSelfUin(LookUpService));
  };
  environment.currentYear = CurrentYear;
  environment.runResults = [](CResultDlg& results) { (void)results.DoModal(); };
  environment.areas = AreaSource::RegionTable();
  // Captures a copy of the look-up, as `environment` is a local that is returned. Replacing lookUp
  // in the returned object therefore does not change what this function uses.
  environment.ownCity = [lookUp = environment.lookUp] {
    const auto infos = FindService<IContactInfoCore>(lookUp);
    ComPtr<IBaseData> own;
    if (!infos || FAILED(infos->GetContactInfo(ContactUtil::GetSelfUin(lookUp), 3, own.Put())) || !own) return DWORD(0);
    return BaseData::ReadDword(own.get(), u"dwCity");
  };
  environment.hotStock = [] {
    ComPtr<IBaseData> stock;
    return SUCCEEDED(StkAppUtil::QueryRandHotStock(stock.Put())) ? stock : ComPtr<IBaseData>();
  };
  return environment;
}

CFindDlg::CFindDlg(FindEnvironment environment, int initialTab, std::function<void()> closed)
    : CCommonDlg(kFindTemplate, nullptr),
      m_env(std::move(environment)),
      m_initialTab(initialTab),
      m_closed(std::move(closed)),
      m_results(std::make_unique<CResultDlg>(m_env.lookUp)),
      m_exact(std::make_unique<CExactFindPage>()),
      m_byName(std::make_unique<CFindByNamePage>()),
      m_byCity(std::make_unique<CFindByCityPage>(m_env.areas, m_env.ownCity)),
      m_byStock(std::make_unique<CFindRecent>(m_env.lookUp, m_env.hotStock)),
      m_groupGrid(std::make_unique<CRecommendGroupDlg>(m_env.lookUp)) {
  m_templateSize = kFindWindowSize;
  // The index of a sink is its FindKind, so a reply tells by the sink it arrives through which
  // kind of search it answers.
  for (int kind = 0; kind < int(m_sinks.size()); ++kind)
    m_sinks[size_t(kind)] =
        ReplySink::Make([this, kind](LONG code, IBaseData* reply) { OnReply(FindKind(kind), code, reply); });
}

CFindDlg::~CFindDlg() {
  // Requests still running may hold the sinks, whose handlers point at this object. The window is
  // destroyed next, in the destructor's body, while the page and control members still exist.
  for (const auto& sink : m_sinks) sink->Detach();
  if (m_hWnd) DestroyWindow();
}

// Pages 0 to 3 belong to the contact tab and 4 is the group grid. Any other number, such as the -1
// used for a search without conditions, gives null, so callers test the result.
CWnd* CFindDlg::Page(int n) {
  if (n == 0) return m_exact.get();
  if (n == 1) return m_byName.get();
  if (n == 2) return m_byCity.get();
  if (n == 3) return m_byStock.get();
  if (n == 4) return m_groupGrid.get();
  return nullptr;
}

BOOL CFindDlg::OnInitDialog() {
  EnableMin(FALSE);
  CCommonDlg::OnInitDialog();
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->geometry();
    MoveWindow((area.width() - kFindWindowSize.cx) / 2, (area.height() - kFindWindowSize.cy) / 2, kFindWindowSize.cx,
               kFindWindowSize.cy);
  }
  CRect client;
  GetClientRect(&client);
  const DWORD child = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
  // One row on each tab: the contacts' choices, or the exact and the keyword choice of groups.
  const QString texts[] = {u"精确查找"_s,   u"按姓名查找"_s, u"按关键字查找"_s,
                           u"按城市查找"_s, u"看谁在线上"_s, u"按股票查找"_s};
  for (size_t i = 0; i < m_radios.size(); ++i)
    (void)m_radios[i].Create(texts[i], child | BS_RADIOBUTTON, CRect(20, 70, 100, 90), this, UINT(kRadioIds[i]));
  // The buttons were all created at one spot and get their real places here, once their text
  // widths can be measured.
  LayoutRadioRows();
  (void)GetDlgItem(kIdExactOrNumber)->SendMessage(BM_SETCHECK, BST_CHECKED);

  (void)m_tabs.Create(this, CRect(1, 34, client.Width() - 1, 65), kIdFindTabs);
  (void)m_tabs.SetBitmap(lookkit::SkinPath(u"public\\tab\\tab1.bmp"_s), lookkit::SkinPath(u"public\\tab\\tab2.bmp"_s),
                         lookkit::SkinPath(u"public\\tab\\tab3.bmp"_s), QString());
  m_tabs.SetBkBmp(lookkit::SkinPath(u"public\\tab\\tabbk.bmp"_s));
  (void)m_tabs.SetImageList(lookkit::SkinPath(u"main\\search_bk.bmp"_s), 89, 26, 0xFF00FF);
  m_tabs.SetLineColor(0x978EDC);
  const SToolTipInfo contactsTip{u"查找联系人"_s, 0, 500};
  const SToolTipInfo groupsTip{u"查找群"_s, 0, 500};
  (void)m_tabs.AddItem(kTabContacts, QString(), 0, &contactsTip);
  (void)m_tabs.AddItem(kTabGroups, QString(), 1, &groupsTip);

  SetWindowText(u"查找联系人/群"_s);
  SetCaption(u"查找联系人/群"_s, FALSE);
  (void)m_webLinkText.Create(u"更多群"_s, WS_CHILD, CRect(100, 150, 190, 170), this, kIdWebLink);
  (void)m_pageAreaMark.Create(QString(), WS_CHILD, CRect(20, 95, 380, 185), this, kIdPageArea);
  // The static is never shown; it only marks where contact pages go. GetWindowRect answers in
  // screen coordinates, so the rectangle is converted before ShowPage uses it to place a child.
  // This has to happen before the first page is shown.
  m_pageAreaMark.GetWindowRect(&m_pageArea);
  ScreenToClient(&m_pageArea);
  (void)m_groupLabel.Create(u"群号码:"_s, WS_CHILD, CRect(20, 120, 100, 140), this, kIdGroupLabel);
  (void)m_groupText.Create(WS_CHILD | WS_TABSTOP | ES_AUTOHSCROLL, CRect(100, 118, 300, 140), this, kIdGroupText);

  // Tab selection comes after the group label, group text and link exist, because OnTabChanged
  // reaches them by their ids.
  m_currentPage = 0;
  if (m_initialTab != 0) {
    (void)m_tabs.SelectItemByID(kTabGroups);
  } else {
    (void)m_tabs.SelectItemByID(kTabContacts);
    (void)ShowPage(0);
  }
  (void)m_webLink.Attach(m_webLinkText.GetSafeHwnd(), 1);
  m_webLink.SetCorlor(kLinkColour, kLinkColour, kDialogBackground);
  m_webLink.SetNotify(1, WM_FIND_WEB_LINK, 0);

  (void)m_close.Create(u"关闭"_s, child, RowButtonPlace(client), this, kIdFindClose);
  (void)m_find.Create(u"查找"_s, child, RowButtonPlace(client, 1), this, kIdFind);
  m_groupText.SetLimitText(kGroupTextLimit);
  // Returning TRUE below lets the dialog manager set the initial focus after this method, so the
  // focus for the account page is given a little later by a timer. The group tab needs none of
  // this: ShowGroupTab focuses its own text field.
  if (!m_groupTab) (void)SetTimer(kFocusTimer, 100);
  m_find.SetDefaultBitmaps();
  m_close.SetDefaultBitmaps();
  return TRUE;
}

// Hides the page on show before checking `n`, so a call with -1 is the way to show no page: it
// returns false and leaves m_currentPage for the caller to set. On success the page becomes
// current and takes the focus.
bool CFindDlg::ShowPage(int n) {
  if (CWnd* shown = Page(m_currentPage); shown && shown->GetSafeHwnd() && shown->IsWindowVisible())
    (void)shown->ShowWindow(SW_HIDE);
  Invalidate();
  if (n < 0 || n >= m_registeredPages) return false;
  // The cast is unchecked, so every page that Page returns has to be a CDialog.
  auto* dialog = static_cast<CDialog*>(Page(n));
  if (!dialog) return false;
  // A page gets its window the first time it is shown and keeps it, with whatever was typed there,
  // until close() destroys it. Only the first showing places it.
  if (!dialog->GetSafeHwnd()) {
    if (!dialog->Create(dialog->GetTemplateId(), this)) return false;
    dialog->MoveWindow(n == 4 ? kGroupGridArea : m_pageArea);
  }
  (void)dialog->ShowWindow(SW_SHOW);
  (void)dialog->SetFocus();
  m_currentPage = n;
  // The group grid is left out, so that returning to the contact tab can bring back the page last
  // used there.
  if (n != 4) m_lastContactPage = n;
  return true;
}

// Swaps the controls that differ between the tabs, then replays the remembered choice of the new
// tab through OnRadio. m_groupTab must be set before that call, because both tabs share the button
// kIdExactOrNumber and OnRadio uses the flag to tell its two meanings apart.
void CFindDlg::OnTabChanged(int item) {
  if (item == kTabContacts) {
    m_groupTab = false;
    for (const int id : {kIdWebLink, kIdGroupLabel, kIdByKeyword, kIdGroupText})
      (void)GetDlgItem(id)->ShowWindow(SW_HIDE);
    for (const int id : {kIdByName, kIdByCity, kIdNoConditions, kIdByStock}) (void)GetDlgItem(id)->ShowWindow(SW_SHOW);
    (void)ShowPage(m_lastContactPage);
    (void)GetDlgItem(kIdExactOrNumber)->SendMessage(BM_SETCHECK, BST_UNCHECKED);
    // m_contactKind is not a page number: kinds 0 to 2 match pages 0 to 2, but kind 3 is the
    // search without conditions, which has no page, and kind 4 is the stock search on page 3.
    static constexpr int kRadioOfKind[] = {kIdExactOrNumber, kIdByName, kIdByCity, kIdNoConditions};
    const int radio = m_contactKind >= 0 && m_contactKind < 4 ? kRadioOfKind[m_contactKind] : kIdByStock;
    (void)GetDlgItem(radio)->SendMessage(BM_SETCHECK, BST_CHECKED);
    OnRadio(radio);
    return;
  }
  if (item != kTabGroups) return;
  m_groupTab = true;
  ShowGroupTab();
  if (m_groupKind == 6) {
    (void)GetDlgItem(kIdByKeyword)->SendMessage(BM_SETCHECK, BST_CHECKED);
    OnRadio(kIdByKeyword);
  } else {
    (void)GetDlgItem(kIdByKeyword)->SendMessage(BM_SETCHECK, BST_UNCHECKED);
    (void)GetDlgItem(kIdExactOrNumber)->SendMessage(BM_SETCHECK, BST_CHECKED);
    OnRadio(kIdExactOrNumber);
  }
}

void CFindDlg::LayoutRadioRows() {
  // Each choice as wide as its text, left to right from x 20.
  constexpr int kLeft = 20;
  constexpr int kGap = 8;
  // Positions in m_radios. Button 0 is in both rows and is placed twice, at the same spot each
  // time, since it leads both. If it is 60 wide, the next button of either row starts at 20 + 60 +
  // 8 = 88.
  constexpr size_t kContactRow[] = {0, 1, 3, 4, 5};
  constexpr size_t kGroupRow[] = {0, 2};
  for (const auto& row : {std::span<const size_t>(kContactRow), std::span<const size_t>(kGroupRow)}) {
    int x = kLeft;
    for (const size_t i : row) {
      const int width = int(m_radios[i].GetIdealSize().cx);
      m_radios[i].MoveWindow(x, 70, width, 20);
      x += width + kGap;
    }
  }
}

// Prepares the controls and the grid only; which group search is active, and the label that goes
// with it, is settled by the OnRadio call that follows in OnTabChanged.
void CFindDlg::ShowGroupTab() {
  CRect edit;
  m_groupText.GetWindowRect(&edit);
  ScreenToClient(&edit);
  m_webLinkText.MoveWindow(edit.left, edit.top + 30, 90, 20);
  for (int n = 0; n < m_registeredPages; ++n)
    if (CWnd* shown = Page(n); shown && shown->GetSafeHwnd() && shown->IsWindowVisible())
      (void)shown->ShowWindow(SW_HIDE);
  (void)m_groupLabel.ShowWindow(SW_SHOW);
  (void)m_groupText.ShowWindow(SW_SHOW);
  m_groupText.SetWindowText(QString());
  for (const int id : {kIdByName, kIdByCity, kIdNoConditions, kIdByStock}) (void)GetDlgItem(id)->ShowWindow(SW_HIDE);
  (void)GetDlgItem(kIdByKeyword)->ShowWindow(SW_SHOW);
  (void)ShowPage(4);
  // ShowPage sets this only on success. Setting it here as well keeps a contact page from counting
  // as current on the group tab when the grid cannot be created.
  m_currentPage = 4;
  (void)m_groupText.SetFocus();
}

// The buttons are BS_RADIOBUTTON, which do not check themselves on a click, so the whole group is
// set by hand here. The method serves both real clicks and the replay from OnTabChanged.
void CFindDlg::OnRadio(int id) {
  for (const int other : kRadioIds)
    if (other != id) (void)GetDlgItem(other)->SendMessage(BM_SETCHECK, BST_UNCHECKED);
  (void)GetDlgItem(id)->SendMessage(BM_SETCHECK, BST_CHECKED);
  // Switching between number and keyword empties the field, so text typed for one is not searched
  // as the other.
  const auto groupKind = [this](int kind, const QString& label) {
    m_groupKind = kind;
    m_groupLabel.SetWindowText(label);
    (void)m_groupText.SetFocus();
    m_groupText.SetWindowText(QString());
  };
  if (id == kIdExactOrNumber && m_groupTab) {
    groupKind(5, u"群号码:"_s);
  } else if (id == kIdByKeyword) {
    groupKind(6, u"查找关键字:"_s);
  } else if (id == kIdNoConditions) {
    (void)ShowPage(-1);
    // FindPeople takes page -1 as the search without conditions. m_lastContactPage gets the same
    // value, so coming back from the group tab shows no page either.
    m_currentPage = -1;
    m_contactKind = 3;
    m_lastContactPage = -1;
  } else if (id == kIdExactOrNumber || id == kIdByName || id == kIdByCity) {
    m_contactKind = id == kIdExactOrNumber ? 0 : id == kIdByName ? 1 : 2;
    if (id == kIdExactOrNumber) m_groupLabel.SetWindowText(u"群号码:"_s);
    (void)ShowPage(m_contactKind);
  } else if (id == kIdByStock) {
    (void)ShowPage(3);
    // Kind 4 goes with page 3; OnTabChanged maps it back to the stock button.
    m_contactKind = 4;
  }
}

BOOL CFindDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  if (HIWORD(wParam) == BN_CLICKED) {
    if (id == kIdFind) {
      Find();
      return TRUE;
    }
    if (id == kIdFindClose) {
      OnBnClickedButtonClose();
      return TRUE;
    }
    if (std::find(std::begin(kRadioIds), std::end(kRadioIds), id) != std::end(kRadioIds)) {
      OnRadio(id);
      return TRUE;
    }
  }
  return CCommonDlg::OnCommand(wParam, lParam);
}

// Sees keys before the focused child control does, so Enter searches and Escape closes from inside
// the edit fields and pages too.
BOOL CFindDlg::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
    if (GetFocus() != &m_close) Find();
    return TRUE;
  }
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE) {
    OnBnClickedButtonClose();
    return TRUE;
  }
  // NOLINTNEXTLINE(bugprone-parent-virtual-call): Enter is handled above; the skinned base would only swallow it
  return CDialog::PreTranslateMessage(msg);
}

LRESULT CFindDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      // Only this notification from the tab control is read as an NM_TAB_X; the sender and code
      // are checked through the common header before the cast.
      if (header && header->idFrom == UINT_PTR(kIdFindTabs) && header->code == TCX_SELCHANGED) {
        OnTabChanged(reinterpret_cast<const NM_TAB_X*>(lParam)->nID);
        return 0;
      }
      break;
    }
    case WM_TIMER:
      // The timer repeats until killed, so it is stopped at once to move the focus only a single
      // time.
      if (wParam == kFocusTimer) {
        (void)KillTimer(kFocusTimer);
        (void)m_exact->SetFocus();
        return 0;
      }
      break;
    case WM_KEYDOWN:
      if (wParam == VK_RETURN) Find();
      if (wParam == VK_ESCAPE) OnBnClickedButtonClose();
      return 0;
    case WM_FIND_WEB_LINK:
      (void)Util::Web::GotoEntry104003(m_env.lookUp);
      return 0;
    default:
      break;
  }
  return CCommonDlg::WindowProc(message, wParam, lParam);
}

void CFindDlg::Message(const QString& caption, const QString& text) {
  if (const auto homedeck = FindService<IHomedeckMgr>(m_env.lookUp))
    (void)homedeck->ShowMessageBox(caption, text, homedeck::kBoxOk, nullptr);
}

// The selected tab decides between groups and people. The online check comes first, so no input is
// judged while the user is offline.
void CFindDlg::Find() {
  if (!m_env.selfOnline()) {
    Message(kHint, u"请先登录服务器"_s);
    return;
  }
  if (m_tabs.GetSelectedItemID() == kTabGroups)
    FindGroups();
  else
    FindPeople();
}

// m_currentPage chooses the request, not m_contactKind. Bad input ends the method with a message
// and a missing service or criteria ends it silently; in neither case does the results window
// open.
void CFindDlg::FindPeople() {
  const auto finder = FindService<IContactFingerMgr>(m_env.lookUp);
  if (!finder) return;
  // Starts as a failure, so a page without a branch below ends like a request that could not be
  // sent.
  HRESULT sent = E_FAIL;
  if (m_currentPage == 0) {
    const AccountInput input = CheckAccount(m_exact->TypedAccount());
    if (input.check == InputCheck::Empty) return Message(kHint, DOR::LoadStringW(u"InputPromote"_s));
    if (input.check == InputCheck::NotCorrect) {
      Message(kHint, u"您输入的号码不正确，请重新输入!"_s);
      (void)m_exact->AccountEdit().SetFocus();
      return;
    }
    sent = finder->FindByAccount(BStr(input.account).get(), m_sinks[kFindExact]->Keyed());
  } else if (m_currentPage == 1) {
    const QString name = m_byName->TypedName();
    if (name.isEmpty()) return Message(kHint, u"请您输入真实姓名"_s);
    const auto criteria = NameCriteria(name, m_byName->SexIndex(), m_byName->YearsIndex(), m_env.currentYear());
    if (!criteria) return;
    sent = finder->SearchByConditions(criteria.get(), m_sinks[kFindCondition]->Unkeyed());
  } else if (m_currentPage == 2) {
    const CityCriteriaChoice choice = m_byCity->GetCriteria();
    const auto criteria = CityCriteria(choice.area, choice.sex, choice.age);
    if (!criteria) return;
    sent = finder->SearchByConditions(criteria.get(), m_sinks[kFindCondition]->Unkeyed());
  } else if (m_currentPage == 3) {
    const auto criteria = StockCriteria();
    if (!criteria) return;
    sent = finder->SearchByConditions(criteria.get(), m_sinks[kFindCondition]->Unkeyed());
  } else if (m_currentPage == -1) {
    const ComPtr<IBaseData> criteria = NewData();
    if (!criteria) return;
    (void)criteria->SetByte(u"cSearchType", 3);
    sent = finder->SearchByConditions(criteria.get(), m_sinks[kFindCondition]->Unkeyed());
  }
  if (FAILED(sent)) {
    // Drops the reply of an earlier search, as the results window object is kept from one search
    // to the next.
    m_results->SetReply(nullptr);
    return;
  }
  // Runs after the request has been sent, and the reply comes in through OnReply. The sinks
  // therefore have to stay attached while the modal loop runs.
  m_env.runResults(*m_results);
  if (m_currentPage == 3) m_byStock->ClearStockBox();
}

// Null when no stock is chosen, the reference service is missing or the stock has no index;
// FindPeople then sends nothing.
ComPtr<IBaseData> CFindDlg::StockCriteria() {
  const ComPtr<IBaseData> stock = m_byStock->GetSelectedStock();
  const auto reference = FindService<IStockReference>(m_env.lookUp);
  DWORD index = 0;
  if (!stock || !reference || FAILED(reference->GetStockIndex(stock.get(), &index))) return {};
  const ComPtr<IBaseData> criteria = NewData();
  if (!criteria) return {};
  (void)criteria->SetByte(u"cSearchType", 4);
  (void)criteria->SetDword(u"dwStkIndex", index);
  return criteria;
}

void CFindDlg::FindGroups() {
  const QString typed = m_groupText.GetWindowText();
  const auto refuse = [this](const QString& text) {
    Message(kErrorHint, text);
    (void)m_groupText.SetFocus();
  };
  // Tested only after the input checks, so wrong input is still reported when the service is
  // missing.
  const auto groups = FindService<IGroupMgr>(m_env.lookUp);
  HRESULT sent = E_FAIL;
  // Kind 5 looks up one group by its number; the other kind, 6, searches by keyword. Both values
  // are set in OnRadio.
  if (m_groupKind == 5) {
    const GroupNumberInput input = CheckGroupNumber(typed);
    if (input.check == InputCheck::Empty) return refuse(u"请您输入群号码"_s);
    if (input.check == InputCheck::NotCorrect) return refuse(u"您输入的群号码不正确，请重新输入"_s);
    if (!groups) return;
    sent = groups->FetchGroupSummary(input.group, m_sinks[kFindGroupNumber]->Unkeyed());
  } else {
    if (typed.isEmpty()) return refuse(u"请您输入查找条件"_s);
    // The typed text goes into the array as a single key; it is not split at spaces.
    const ComPtr<IBaseData> criteria = NewData();
    ComPtr<IBaseArray> keys;
    if (!groups || !criteria || !BaseData::CreateArray(keys.Put())) return;
    (void)criteria->SetDword(u"dwGroupClass", 0);
    (void)keys->AddStr(BaseData::Wide(typed));
    (void)criteria->SetArray(u"arrSearchKey", keys.get());
    sent = groups->FindGroups(criteria.get(), m_sinks[kFindGroupKeyword]->Unkeyed());
  }
  if (FAILED(sent)) {
    m_results->SetReply(nullptr);
    return;
  }
  m_env.runResults(*m_results);
}

// A failed search is passed on as a null reply. The reply is stored before the window is told, so
// the window finds it in place when the message arrives; without a window yet, the reply is just
// stored.
void CFindDlg::OnReply(FindKind kind, LONG code, IBaseData* reply) {
  m_results->SetReply(code == CallbackResult::Success ? reply : nullptr);
  if (m_results->GetSafeHwnd()) (void)m_results->SendMessage(WM_FIND_SHOW_REPLY, WPARAM(kind));
}

void CFindDlg::OnBnClickedButtonClose() { close(true); }

void CFindDlg::CloseDialog() { close(false); }

// The order matters: sinks are detached first so that no reply arrives during the teardown, and
// the pages go before the window that is their parent. The window can be hidden beforehand so that
// the pages do not vanish one by one in view.
void CFindDlg::close(bool hideFirst) {
  if (hideFirst && m_hWnd) (void)ShowWindow(SW_HIDE);
  for (const auto& sink : m_sinks) sink->Detach();
  for (int n = 0; n < m_registeredPages; ++n)
    if (CWnd* shown = Page(n); shown && shown->GetSafeHwnd()) shown->DestroyWindow();
  // With no page registered, ShowPage refuses every number and cannot create a page again during
  // the rest of the teardown.
  m_registeredPages = 0;
  if (m_hWnd) DestroyWindow();
  // The owner deletes this object: nothing of it may be touched afterwards.
  if (const auto closed = m_closed) closed();
}

}  // namespace sundrix::dialogs
