/*
 * Finds, selects and reads combo box items by their text, and gives the profile pages the cached
 * own record, synchronous notices to the parent dialog and the current year. The record, the
 * notice box and the clock all come from the services object taken by the constructor.
 */
#include "info/self_info_page.h"

#include <QDateTime>

#include "info/info_services.h"
#include "port/ui/combo_box.h"
#include "shared/base_data.h"

namespace homedeck::info {

int FindItem(const CComboBox& list, const QString& text) {
  for (int i = 0; i < list.GetCount(); ++i)
    if (list.GetLBText(i) == text) return i;
  return CB_ERR;
}

void SelectItem(CComboBox& list, const QString& text) {
  if (const int index = FindItem(list, text); index != CB_ERR) (void)list.SetCurSel(index);
}

int SelectedNumber(const CComboBox& list) {
  const int index = list.GetCurSel();
  // QString::toInt gives 0 for text that is not a number, so 0 also stands for such an item.
  return index == CB_ERR ? 0 : list.GetLBText(index).toInt();
}

}  // namespace homedeck::info

CSelfInfoPage::CSelfInfoPage(UINT templateId, std::shared_ptr<homedeck::info::InfoServices> services)
    : CSAPrefsSubDlg(templateId, nullptr), m_services(std::move(services)) {}

CSelfInfoPage::~CSelfInfoPage() = default;

ComPtr<IBaseData> CSelfInfoPage::OwnRecord() {
  ComPtr<IBaseData> record;
  // On failure the result is null, whatever the call left in the record.
  if (FAILED(m_services->ContactInfo(m_services->SelfUin(), 3, record.Put()))) return {};
  return record;
}

void CSelfInfoPage::NotifyInfoChanged() {
  if (CWnd* parent = GetParent()) (void)parent->SendMessage(homedeck::info::UM_INFO_CHANGED);
}

void CSelfInfoPage::NotifyLongNickChanged() {
  if (CWnd* parent = GetParent()) (void)parent->SendMessage(homedeck::info::UM_LONGNICK_CHANGED);
}

void CSelfInfoPage::ShowMessage(const QString& text) { (void)m_services->MessageBox(text, 1, GetParent()); }

int CSelfInfoPage::CurrentYear() { return QDateTime::fromSecsSinceEpoch(m_services->ServerTime()).date().year(); }
