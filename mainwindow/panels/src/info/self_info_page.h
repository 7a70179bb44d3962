// The base of the my-profile pages: each page fills its controls from the cached own record,
// tells the dialog when a field differs from what it loaded, and on saving writes its fields
// into the dialog's data object after checking them.
#pragma once

#include <memory>

#include <QString>

#include "lookkit/prefs_page.h"
#include "port/com.h"
#include "port/visibility.h"

class CComboBox;
struct IBaseData;

namespace homedeck::info {
class InfoServices;

// Sent to the dialog: an information field / the long nickname differs from the loaded one.
inline constexpr UINT UM_INFO_CHANGED = 2025;
inline constexpr UINT UM_LONGNICK_CHANGED = 2026;

// The item whose text is exactly `text`; CB_ERR when none.
ZV_TEST_API int FindItem(const CComboBox& list, const QString& text);
// Selects the item with the text; an absent text leaves the selection as it was.
void SelectItem(CComboBox& list, const QString& text);
// The number the selected item reads as; 0 when nothing is selected.
int SelectedNumber(const CComboBox& list);
}  // namespace homedeck::info

class CSelfInfoPage : public CSAPrefsSubDlg {
 public:
  CSelfInfoPage(UINT templateId, std::shared_ptr<homedeck::info::InfoServices> services);
  ~CSelfInfoPage() override;

  // Writes the page's fields into `data` and checks them; false (after showing the reason)
  // stops the save. A page whose window was never made has nothing to give and passes.
  virtual bool CollectInfo(IBaseData* data) = 0;
  // Fills the controls from the cached own record and keeps the loaded values; nothing
  // before the window exists, E_FAIL without the contact information service.
  virtual HRESULT LoadInfo() = 0;

 protected:
  // The cached own record; null when there is none.
  ComPtr<IBaseData> OwnRecord();
  void NotifyInfoChanged();
  void NotifyLongNickChanged();
  // The notice box (kind 1) with the parent dialog as its owner.
  void ShowMessage(const QString& text);
  // The year of the server-adjusted clock, local time.
  int CurrentYear();

  std::shared_ptr<homedeck::info::InfoServices> m_services;
};
