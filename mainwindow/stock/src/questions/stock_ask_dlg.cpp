/*
 * Collects a question about one stock and sends it to the question service. Search text arrives as
 * a window message, is looked up through the services and fills a drop-down, and a row picked
 * there by mouse or keyboard becomes the chosen stock. OnOK checks stock and description and
 * builds the request; the reply comes back through a sink to OnAskResult, which hands the question
 * to the centre and closes the dialog, or shows why it failed. The stock boxes are optional, so
 * they are checked for null before use.
 */
#include "questions/stock_ask_dlg.h"

#include <algorithm>

#include "interfaces/stock_question.h"
#include "interfaces/stock_search_callback.h"
#include "manager/dialog_templates.h"
#include "panel/stock_search_ctrl.h"
#include "port/messages.h"
#include "port/ui/after_base.h"
#include "port/ui/message_box.h"
#include "questions/question_dialogs.h"
#include "questions/question_rows.h"
#include "questions/question_services.h"
#include "shared/base_data.h"
#include "shared/field_read.h"
#include "widgetry/messages.h"
#include "widgetry/search_list_ctrl.h"
#include "widgetry/self_stock_search_list.h"

using namespace Qt::StringLiterals;
using namespace homedeck::questions;
using homedeck::stockpanels::StockEntry;

namespace homedeck::questions {

// The drop-down's events reach the dialog while it is there.
class DropDownEvents final : public ComObject<DropDownEvents, SingleThreadCount, ICallback> {
 public:
  explicit DropDownEvents(CStockAskDlg* owner) : m_owner(owner) {}
  // The sink is reference-counted and can outlive the dialog; once detached it still answers S_OK
  // but drops the event.
  void Detach() { m_owner = nullptr; }
  HRESULT OnEvent(int event, IBaseData* data) override {
    if (m_owner) m_owner->OnDropDownEvent(event, data);
    return S_OK;
  }

 private:
  // Private, so outside code can't delete the sink or put it on the stack; its reference count
  // decides when it ends.
  ~DropDownEvents() = default;
  CStockAskDlg* m_owner;
};

}  // namespace homedeck::questions

namespace {

constexpr int kAskWidth = 577;
constexpr int kAskHeight = 343;
constexpr DWORD kCountLimitPerDay = 0x0204FF0A;
constexpr DWORD kNotAdministrator = 0x0204FF0C;
// Widths of the type buttons 1 to 9.
constexpr std::array<int, 9> kTypeWidths{40, 42, 42, 42, 42, 42, 42, 55, 42};

void PlainBox(CWnd* owner, const QString& text) { (void)::MessageBox(owner->GetSafeHwnd(), text, u"提示："_s, MB_OK); }

}  // namespace

CStockAskDlg::CStockAskDlg(DWORD group, std::shared_ptr<QuestionServices> services,
                           std::unique_ptr<AskStockBoxes> boxes)
    : CCommonDlg(homedeck::templates::kAskQuestion, nullptr),
      m_group(group),
      m_services(std::move(services)),
      m_boxes(std::move(boxes)),
      m_resultSink(homedeck::groupmgmt::ReplySink<CStockAskDlg>::Make(this, &CStockAskDlg::OnAskResult)),
      m_listSink(DropDownEvents::Make(this)),
      m_dropDown(std::make_unique<CSelfStockSearchList>()) {
  m_templateSize = {kAskWidth, kAskHeight};
}

CStockAskDlg::~CStockAskDlg() {
  // Detaching comes before DestroyWindow, so that events raised while the window goes down, or
  // replies that come later, no longer reach this object.
  m_resultSink->Detach();
  m_listSink->Detach();
  if (m_hWnd) DestroyWindow();
}

// Kind 0 is the ask dialog, as in QuestionServices::CloseQuestionDialog.
void CStockAskDlg::CloseDialog() { homedeck::questions::CloseQuestionWindow(*this, m_services, 0); }

BOOL CStockAskDlg::OnInitDialog() {
  CenterWindow();
  CCommonDlg::OnInitDialog();
  const QString caption = u"请输入您的问题-%1(%2)"_s.arg(m_services->GroupName(m_group), QString::number(m_group));
  SetWindowText(caption);
  SetCaption(caption, FALSE);

  const DWORD child = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
  (void)m_ok.Create(u"发送"_s, child, CRect(kAskWidth - 170, kAskHeight - 36, kAskWidth - 100, kAskHeight - 12), this,
                    IDOK);
  (void)m_cancel.Create(u"取消"_s, child, CRect(kAskWidth - 90, kAskHeight - 36, kAskWidth - 20, kAskHeight - 12), this,
                        IDCANCEL);
  m_ok.SetDefaultBitmaps();
  m_cancel.SetDefaultBitmaps();
  // Button i stands for type i + 1. The buttons write "其它" where the list's type name has "其他".
  // Like the controls below, they start with an empty rectangle and get their place from LayOut.
  for (size_t i = 0; i < m_types.size(); ++i)
    (void)m_types[i].Create(QuestionTypeName(int(i) + 1).replace(u"其他"_s, u"其它"_s), child | BS_RADIOBUTTON, CRect(),
                            this, kTypeButtonIds[i]);
  (void)m_description.Create(child | ES_AUTOHSCROLL, CRect(), this, kIdQuestionDesc);
  m_description.SetLimitText(kQuestionDescLimit);
  (void)m_addressee.Create(child | WS_VSCROLL | CBS_DROPDOWNLIST, CRect(), this, kIdAddressee);
  (void)m_needRead.Create(u"必读"_s, child | BS_AUTOCHECKBOX, CRect(), this, kIdNeedRead);
  (void)m_priority.Create(u"优先"_s, child | BS_AUTOCHECKBOX, CRect(), this, kIdPriority);

  if (m_boxes && m_boxes->Create(this)) m_boxes->ForwardKeysTo(m_hWnd);
  (void)m_dropDown->CreateList(this, CRect());
  m_dropDown->SetEventHandler(m_listSink.get());
  (void)m_dropDown->ShowWindow(SW_HIDE);

  (void)m_addressee.AddString(QString::fromUtf16(kAllAdministrators));
  // Entry 0 of the combo box is the text for all administrators, so m_admins[i] stands at entry i
  // + 1. OnOK turns the selection back into a Uin by this offset, so both must be filled in the
  // same order.
  m_admins = m_services->Administrators(m_group);
  for (DWORD uin : m_admins) (void)m_addressee.AddString(m_services->ContactName(uin));
  (void)m_addressee.SetCurSel(0);
  m_types[0].SetCheck(BST_CHECKED);

  CRect window;
  GetWindowRect(&window);
  MoveWindow(window.left, window.top, kAskWidth, kAskHeight);
  // Called outright because MoveWindow need not bring a WM_SIZE when the window already has this
  // size.
  LayOut();
  return TRUE;
}

// Places the controls from the current client area. It also runs on WM_SIZE, which can come before
// OnInitDialog has created them, so each control is checked for a window first.
void CStockAskDlg::LayOut() {
  CRect c;
  GetClientRect(&c);
  if (m_types[0].GetSafeHwnd()) {
    int left = c.left + 80;
    for (size_t i = 0; i < m_types.size(); ++i) {
      m_types[i].MoveWindow(left, c.top + 51, kTypeWidths[i], 20);
      // Leaves ten pixels between buttons: with c.left 0 the first spans 80 to 120 and the second
      // starts at 130.
      left += kTypeWidths[i] + 10;
    }
  }
  const CRect search(c.left + 80, c.top + 75, c.right - 30, c.top + 95);
  if (m_boxes && m_boxes->SearchBox() && m_boxes->SearchBox()->GetSafeHwnd()) m_boxes->SearchBox()->MoveWindow(search);
  // With c.top 0 the search box ends at 95, the chosen stock spans 103 to 156 and the description
  // starts at 172. The description's lower edge and the bottom row hang on c.bottom, so the
  // description takes up any change in height.
  const CRect chosen(search.left, search.bottom + 8, search.right, search.bottom + 8 + 53);
  if (m_boxes && m_boxes->ChosenStock() && m_boxes->ChosenStock()->GetSafeHwnd())
    m_boxes->ChosenStock()->MoveWindow(chosen);
  if (m_description.GetSafeHwnd())
    m_description.MoveWindow(CRect(search.left, chosen.bottom + 16, search.right, c.bottom - 70));
  const int bottom = c.bottom - 62;
  if (m_addressee.GetSafeHwnd()) m_addressee.MoveWindow(CRect(c.left + 80, bottom, c.left + 165, bottom + 18));
  if (m_needRead.GetSafeHwnd()) m_needRead.MoveWindow(CRect(c.left + 173, bottom, c.left + 243, bottom + 18));
  if (m_priority.GetSafeHwnd()) m_priority.MoveWindow(CRect(c.left + 251, bottom, c.left + 291, bottom + 18));
}

// The first checked button decides, and 1 is also the answer when none is checked.
int CStockAskDlg::QuestionType() {
  for (size_t i = 0; i < m_types.size(); ++i)
    if (m_types[i].GetSafeHwnd() && m_types[i].GetCheck() == BST_CHECKED) return int(i) + 1;
  return 1;
}

CRect CStockAskDlg::DropDownRect() const {
  if (!m_boxes || !m_boxes->SearchBox()) return {};
  // The drop-down is a window of its own: placed on the screen, under the box.
  CRect box;
  m_boxes->SearchBox()->GetWindowRect(&box);
  // As tall as the box itself: a box from 200 to 220 gives a rectangle from 220 to 240.
  return CRect(box.left, box.bottom, box.right, box.bottom + box.Height());
}

// Serves two kinds of notice. A non-null text is typed input, and `event` is then ignored; an
// empty text hides the list. With a null text only `event` counts: 2 clears the chosen stock and 0
// hides the list.
void CStockAskDlg::OnSearchNotify(const QString* text, LPARAM event) {
  if (text) {
    if (text->isEmpty()) {
      (void)m_dropDown->ShowWindow(SW_HIDE);
      return;
    }
    const ComPtr<IBaseArray> hits = m_services->SearchStocks(*text);
    // Stays 0 for a null result, so a failed search shows the same no-result list as one without
    // hits.
    UINT count = 0;
    if (hits) (void)hits->GetCount(&count);
    if (count > 0) {
      m_dropDown->SetData(*text, hits.get());
      m_dropDown->ShowList(DropDownRect());
    } else {
      m_dropDown->ShowNoResultList(DropDownRect());
    }
    return;
  }
  if (event == 2) {
    if (m_boxes) m_boxes->ClearChosen();
  } else if (event == 0) {
    // The list stays open while it holds the focus itself, since hiding it then would cut off a
    // pick being made in it.
    if (!m_dropDown->HoldsFocus()) (void)m_dropDown->ShowWindow(SW_HIDE);
  }
}

void CStockAskDlg::OnDropDownEvent(int event, IBaseData* data) {
  // Only events 0 and 5 are taken, and 5 only while the list is visible. Event 0 without data just
  // hides the list.
  if (event != 0 && event != 5) return;
  if (event == 5 && !m_dropDown->IsWindowVisible()) return;
  if (m_dropDown->GetShowResultStatus() == 1) m_dropDown->ClearSelectState();
  // The drop-down sends a clicked row, and a row chosen with Enter, with its "nItem"; an
  // event 5 without data only takes the selected row's text.
  if (data) {
    PickRow(int(BaseData::ReadDword(data, u"nItem")));
  } else if (event == 5) {
    DWORD index = 0;
    QString text;
    if (m_dropDown->GetSelectItemData(index, text) && m_boxes) m_boxes->SetSearchText(text);
  }
  (void)m_dropDown->ShowWindow(SW_HIDE);
}

// Reads the row before changing anything, so a row that can't be read leaves the search text and
// the chosen stock as they were. Clearing before adding makes the pick replace the earlier stock,
// and OnOK takes the first chosen one.
void CStockAskDlg::PickRow(int row) {
  QString code;
  QString name;
  if (!m_dropDown->GetItemData(row, code, name) || !m_boxes) return;
  m_boxes->SetSearchText(name);
  m_boxes->ClearChosen();
  m_boxes->AddChosen(StockEntry{code, name, CRect()});
}

void CStockAskDlg::OnSearchKey(UINT key) {
  // Without the visibility check, Enter could pick a row from a hidden list that still holds the
  // hits of an earlier text.
  if (!m_dropDown->IsWindowVisible() || m_dropDown->GetShowResultStatus() == 1) return;
  if (key == VK_DOWN) {
    m_dropDown->SelectNextItem();
  } else if (key == VK_UP) {
    m_dropDown->SelectPreItem();
  } else if (key == VK_RETURN) {
    // The highlighted row, else the first hit.
    const int selected = m_dropDown->GetListCtrl()->GetNextItem(-1, LVNI_SELECTED);
    // GetNextItem gives -1 when no row is selected, which becomes row 0; a selected row 3 stays 3.
    PickRow(std::max(selected, 0));
    (void)m_dropDown->ShowWindow(SW_HIDE);
  }
}

void CStockAskDlg::OnOK() {
  StockEntry stock;
  // The stock comes from the chosen ones and not from the search text, so a name merely typed into
  // the box is not enough.
  if (!m_boxes || !m_boxes->FirstChosen(&stock) || stock.code.isEmpty()) {
    PlainBox(this, u"股票代码不能为空"_s);
    return;
  }
  const QString description = m_description.GetWindowText();
  if (description.isEmpty()) {
    PlainBox(this, u"问题描述不能为空"_s);
    return;
  }
  const int selected = m_addressee.GetCurSel();
  // Entry 0, or -1 for no selection, gives flag 0 and Uin 0, which means all administrators. Entry
  // 2 gives flag 1 and m_admins[1].
  const BYTE appointed = selected > 0 ? 1 : 0;
  const DWORD admin = selected > 0 && selected <= int(m_admins.size()) ? m_admins[size_t(selected - 1)] : 0;
  const ComPtr<IStockQuestionMgr> questions = m_services->Questions();
  ComPtr<IBaseData> request;
  if (!questions || !BaseData::CreateData(request.Put()) || !request) return;
  (void)request->SetDword(u"dwGroupId", m_group);
  (void)request->SetByte(u"btStockQuestType", BYTE(QuestionType()));
  (void)request->SetStr(u"strStockCode", BaseData::Wide(stock.code));
  (void)request->SetStr(u"strStockName", BaseData::Wide(stock.name));
  (void)request->SetStr(u"strQuestionDesc", BaseData::Wide(description));
  (void)request->SetByte(u"btAppointAdmFlag", appointed);
  (void)request->SetDword(u"dwAppointAdmUin", admin);
  (void)request->SetByte(u"btNeedReadFlag", m_needRead.GetCheck() == BST_CHECKED ? 1 : 0);
  (void)request->SetByte(u"btPriorityFlag", m_priority.GetCheck() == BST_CHECKED ? 1 : 0);
  (void)request->SetByte(u"btAskType", 0);
  (void)request->SetDword(u"dwAskCost", 0);
  (void)questions->UserAskStockQuestion(m_group, request.get(), m_resultSink->Plain());
}

void CStockAskDlg::OnAskResult(LONG code, IBaseData* data) {
  if (code == CallbackResult::Success) {
    m_services->AddQuestionToCentre(data);
    // Closing can have the manager delete this dialog, so it comes after the hand-over and no
    // member is touched afterwards.
    CloseDialog();
    return;
  }
  // On failure the dialog stays open with its input. Two return codes have their own text; the
  // others show the service's message in brackets.
  const DWORD retCode = BaseData::ReadDword(data, u"dwRetCode");
  const QString text = retCode == kCountLimitPerDay ? u"您今天问股次数过量，请明天再问"_s
                       : retCode == kNotAdministrator
                           ? u"指定解决问题人非管理员"_s
                           : u"成员问股失败(%1)"_s.arg(BaseData::ReadStr(data, u"strRetMsg"));
  m_services->ShowMessageBox(text);
}

BOOL CStockAskDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(DWORD(wParam));
  if (HIWORD(DWORD(wParam)) == BN_CLICKED) {
    const auto clicked = std::find(kTypeButtonIds.begin(), kTypeButtonIds.end(), id);
    if (clicked != kTypeButtonIds.end()) {
      // BS_RADIOBUTTON buttons don't change their check mark by themselves, so a click has to set
      // the clicked one and clear the rest here. QuestionType relies on at most one being checked.
      for (size_t i = 0; i < m_types.size(); ++i)
        m_types[i].SetCheck(kTypeButtonIds[i] == id ? BST_CHECKED : BST_UNCHECKED);
      return TRUE;
    }
  }
  return CCommonDlg::OnCommand(wParam, lParam);
}

LRESULT CStockAskDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == UM_STOCK_SEARCH_NOTIFY) {
    const auto* text = reinterpret_cast<const char16_t*>(wParam);
    const QString typed = text ? QString::fromUtf16(text) : QString();
    // A null pointer must stay null: passed on as an empty string, an event would count as emptied
    // search text, hide the list and never reach the event branch.
    OnSearchNotify(text ? &typed : nullptr, lParam);
    return 0;
  }
  if (message == widgetry::kMsgSearchKey) {
    OnSearchKey(UINT(wParam));
    return 0;
  }
  if (message == WM_SIZE) {
    // The base class handles the new size first, and LayOut then reads the client area that
    // results.
    return port::ui::AfterBase(CCommonDlg::WindowProc(message, wParam, lParam), [&] { LayOut(); });
  }
  return CCommonDlg::WindowProc(message, wParam, lParam);
}
