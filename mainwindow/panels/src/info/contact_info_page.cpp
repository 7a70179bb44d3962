/*
 * Lays out a page of captioned edit fields from the kFields table and moves their texts to and
 * from the user's record. Index i ties together kFields[i], m_edits[i] and m_loaded[i], so the
 * three must keep the same length and order. LoadInfo stores each text as the baseline that
 * OnCommand compares with, and CollectInfo writes the current texts out.
 */
#include "info/contact_info_page.h"

#include "info/info_services.h"
#include "lookkit/statics.h"
#include "shared/base_data.h"

CContactInfoDlg::CContactInfoDlg(std::shared_ptr<homedeck::info::InfoServices> services)
    : CSelfInfoPage(kTemplate, std::move(services)) {}

CContactInfoDlg::~CContactInfoDlg() {
  if (m_hWnd) DestroyWindow();
}

CEdit* CContactInfoDlg::GetEdit(int id) {
  for (std::size_t i = 0; i < kFields.size(); ++i)
    if (kFields[i].id == id) return &m_edits[i];
  return nullptr;
}

BOOL CContactInfoDlg::OnInitDialog() {
  CSelfInfoPage::OnInitDialog();
  for (std::size_t i = 0; i < kFields.size(); ++i) {
    // Rows are 32 pixels apart and 22 high, so the fourth starts at 116 and 10 pixels stay free
    // between rows.
    const int top = 20 + int(i) * 32;
    auto label = std::make_unique<CStaticText>();
    (void)label->Create(QString::fromUtf16(kFields[i].caption), WS_CHILD | WS_VISIBLE, CRect(20, top, 95, top + 22),
                        this, 0);
    label->SetDefaultBrush(kBackground);
    label->SetStyle(RGB(9, 22, 47), RGB(9, 22, 47), FALSE, FALSE);
    label->SetDrawTextFormat(DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    m_captions.push_back(std::move(label));
    (void)m_edits[i].Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, CRect(100, top, 380, top + 22), this,
                            UINT(kFields[i].id));
    m_edits[i].SetLimitText(kFields[i].limit);
  }
  (void)LoadInfo();
  return TRUE;
}

HRESULT CContactInfoDlg::LoadInfo() {
  if (!m_hWnd) return S_OK;
  if (!m_services->HasContactInfoCore()) return E_FAIL;
  const ComPtr<IBaseData> record = OwnRecord();
  // Without a record the edits and their baselines stay as they are.
  if (!record) return S_OK;
  // Keeps the EN_CHANGE of SetWindowText from being taken for typing, as m_loaded[i] is updated
  // only afterwards.
  m_loading = true;
  for (std::size_t i = 0; i < kFields.size(); ++i) {
    QString text;
    (void)BaseData::GetStr(record.get(), kFields[i].key, text);
    m_edits[i].SetWindowText(text);
    m_loaded[i] = text;
  }
  m_loading = false;
  return S_OK;
}

BOOL CContactInfoDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(DWORD(wParam));
  if (HIWORD(DWORD(wParam)) == EN_CHANGE && !m_loading) {
    for (std::size_t i = 0; i < kFields.size(); ++i) {
      if (kFields[i].id != id) continue;
      if (m_edits[i].GetWindowText() != m_loaded[i]) NotifyInfoChanged();
      return TRUE;
    }
  }
  return CSelfInfoPage::OnCommand(wParam, lParam);
}

bool CContactInfoDlg::CollectInfo(IBaseData* data) {
  if (!m_hWnd) return true;
  // No text is checked, and empty ones are written too, so a cleared field reaches the record as
  // empty.
  for (std::size_t i = 0; i < kFields.size(); ++i)
    (void)data->SetStr(kFields[i].key, BaseData::Wide(m_edits[i].GetWindowText()));
  return true;
}
