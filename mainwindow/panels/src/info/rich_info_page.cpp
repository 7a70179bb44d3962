/*
 * Builds the investment page's controls in code, fills them from the own cached record and writes
 * them back as DWORD fields for the dialog's save. Each check box group is a list of control ids
 * whose position is the bit number, and creating, loading and collecting all rely on that order.
 * The controls exist only after OnInitDialog, so loading and collecting do nothing on a page that
 * was not opened. User edits are reported through NotifyInfoChanged.
 */
#include "info/rich_info_page.h"

#include "info/info_services.h"
#include "info/profile_rules.h"
#include "lookkit/statics.h"
#include "shared/base_data.h"

using namespace Qt::StringLiterals;
namespace info = homedeck::info;

namespace {

constexpr int kLevels = 5;
constexpr int kBoxWidth = 125;
constexpr int kBoxHeight = 20;
constexpr int kPerRow = 3;

}  // namespace

CRichInfoDlg::CRichInfoDlg(std::shared_ptr<info::InfoServices> services)
    : CSelfInfoPage(kTemplate, std::move(services)) {}

// The window goes down here, while the lists and buttons that are its children still exist as
// members.
CRichInfoDlg::~CRichInfoDlg() {
  if (m_hWnd) DestroyWindow();
}

CButton* CRichInfoDlg::GetBox(int id) {
  for (Box& entry : m_boxes)
    if (entry.id == id) return entry.button.get();
  return nullptr;
}

// The index in `ids` gives both the text key's number and the grid cell, three to a row. With x 20
// and y 94, bit 4 falls in column 1 of row 1: left 145, top 114, and 120 wide, which leaves 5
// pixels before the next column.
void CRichInfoDlg::AddBoxes(std::span<const int> ids, const QString& keyPrefix, int x, int y) {
  for (int bit = 0; bit < int(ids.size()); ++bit) {
    auto button = std::make_unique<CButton>();
    const int left = x + (bit % kPerRow) * kBoxWidth;
    const int top = y + (bit / kPerRow) * kBoxHeight;
    (void)button->Create(m_services->Text(info::NumberedKey(keyPrefix, bit)),
                         WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX,
                         CRect(left, top, left + kBoxWidth - 5, top + kBoxHeight), this, UINT(ids[bit]));
    m_boxes.push_back({ids[bit], std::move(button)});
  }
}

BOOL CRichInfoDlg::OnInitDialog() {
  CSelfInfoPage::OnInitDialog();
  const struct {
    const char16_t* text;
    int y;
  } captions[] = {
      {u"投资级别：", 12}, {u"开始炒股：", 42}, {u"投资经历：", 72}, {u"选股方式：", 172}, {u"操作风格：", 242}};
  for (const auto& caption : captions) {
    auto label = std::make_unique<CStaticText>();
    (void)label->Create(QString::fromUtf16(caption.text), WS_CHILD | WS_VISIBLE,
                        CRect(10, caption.y, 85, caption.y + 20), this, 0);
    label->SetDefaultBrush(kBackground);
    label->SetStyle(RGB(9, 22, 47), RGB(9, 22, 47), FALSE, FALSE);
    label->SetDrawTextFormat(DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    m_captions.push_back(std::move(label));
  }
  const DWORD list = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
  (void)m_level.Create(list, CRect(90, 12, 230, 34), this, UINT(info::kIdInvestLevel));
  (void)m_year.Create(list, CRect(90, 42, 170, 64), this, UINT(info::kIdStockYear));
  (void)m_level.AddString(u"请选择"_s);
  // Text i lands at list index i + 1, behind the prompt at index 0, so a stored level of 1 shows
  // CONTACT_InvestLevel_0 and 5 shows CONTACT_InvestLevel_4.
  for (int i = 0; i < kLevels; ++i)
    (void)m_level.AddString(m_services->Text(info::NumberedKey(u"CONTACT_InvestLevel_"_s, i)));
  for (int year = info::kFirstTradeYear; year <= CurrentYear(); ++year) (void)m_year.AddString(QString::number(year));
  // Filled lists start without a selection; the record selects.
  (void)m_level.SetCurSel(CB_ERR);
  (void)m_year.SetCurSel(CB_ERR);
  AddBoxes(info::kExperienceBoxes, u"CONTACT_InvestExperience_"_s, 20, 94);
  AddBoxes(info::kSelStkModeBoxes, u"CONTACT_SelStkMode_"_s, 20, 194);
  AddBoxes(info::kOperateStyleBoxes, u"CONTACT_OperateStyle_"_s, 20, 264);

  (void)LoadInfo();
  // The selections after the first load are the baseline that OnCommand compares with, so they
  // must be taken after LoadInfo.
  m_loadedLevel = m_level.GetCurSel();
  m_loadedYear = m_year.GetCurSel();
  return TRUE;
}

// A page without a window or an own record counts as success and leaves the controls alone; only
// the missing contact service is a failure. The dialog calls this again when fresh information
// arrives from the server.
HRESULT CRichInfoDlg::LoadInfo() {
  if (!m_hWnd) return S_OK;
  if (!m_services->HasContactInfoCore()) return E_FAIL;
  const ComPtr<IBaseData> record = OwnRecord();
  if (!record) return S_OK;
  const auto read = [&record](const char16_t* key) {
    DWORD value = 0;
    (void)record->GetDword(key, &value);
    return value;
  };
  // The level's list index is its value; anything out of range selects "请选择".
  const DWORD level = read(u"dwInvestLevel");
  (void)m_level.SetCurSel(level <= DWORD(kLevels) ? int(level) : 0);
  SetBits(info::kExperienceBoxes, read(u"dwInvestExperience"));
  SetBits(info::kSelStkModeBoxes, read(u"dwSelStkMode"));
  SetBits(info::kOperateStyleBoxes, read(u"dwOperateStyle"));
  // Despite its key, the field is matched against the list as a calendar year, such as 2005, not
  // as a number of years.
  info::SelectItem(m_year, QString::number(read(u"dwStockYears")));
  return S_OK;
}

// The reverse of SetBits: with only the first and third boxes checked the result is 1 + 4 = 5.
DWORD CRichInfoDlg::Bits(std::span<const int> ids) {
  DWORD value = 0;
  for (int bit = 0; bit < int(ids.size()); ++bit)
    if (CButton* button = GetBox(ids[bit]); button && button->GetCheck() == BST_CHECKED) value |= DWORD(1) << bit;
  return value;
}

void CRichInfoDlg::SetBits(std::span<const int> ids, DWORD value) {
  for (int bit = 0; bit < int(ids.size()); ++bit)
    if (CButton* button = GetBox(ids[bit])) button->SetCheck((value >> bit) & 1 ? BST_CHECKED : BST_UNCHECKED);
}

BOOL CRichInfoDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(DWORD(wParam));
  const WORD code = HIWORD(DWORD(wParam));
  if (code == CBN_SELCHANGE && (id == info::kIdInvestLevel || id == info::kIdStockYear)) {
    const int loaded = id == info::kIdInvestLevel ? m_loadedLevel : m_loadedYear;
    const int current = id == info::kIdInvestLevel ? m_level.GetCurSel() : m_year.GetCurSel();
    // Picking the entry that was loaded reports nothing, but it does not take back a change
    // reported earlier.
    if (current != loaded) NotifyInfoChanged();
    return TRUE;
  }
  if (code == BN_CLICKED && GetBox(id)) {
    NotifyInfoChanged();
    return TRUE;
  }
  return CSelfInfoPage::OnCommand(wParam, lParam);
}

// Returning false makes the dialog's Save stop before anything is sent and bring this page to the
// front. A page never opened returns true and adds no fields. A level list without a selection
// gives -1, which is stored as 0, the same value as the prompt.
bool CRichInfoDlg::CollectInfo(IBaseData* data) {
  if (!m_hWnd) return true;
  (void)data->SetDword(u"dwStockYears", DWORD(info::SelectedNumber(m_year)));
  (void)data->SetDword(u"dwInvestLevel", DWORD(std::max(m_level.GetCurSel(), 0)));
  const DWORD experience = Bits(info::kExperienceBoxes);
  (void)data->SetDword(u"dwInvestExperience", experience);
  if (experience == 0) {
    ShowMessage(u"投资经历不能为空!"_s);
    return false;
  }
  (void)data->SetDword(u"dwSelStkMode", Bits(info::kSelStkModeBoxes));
  (void)data->SetDword(u"dwOperateStyle", Bits(info::kOperateStyleBoxes));
  return true;
}
