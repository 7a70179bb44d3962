// The "投资理财" page of the my-profile dialog: investment level, the year of the first trade
// and three sets of check boxes stored as bit sets.
#pragma once

#include <array>
#include <span>
#include <vector>

#include "info/self_info_page.h"
#include "port/ui/button.h"
#include "port/ui/combo_box.h"
#include "port/visibility.h"

namespace homedeck::info {
inline constexpr int kIdInvestLevel = 6061;
inline constexpr int kIdStockYear = 6071;
inline constexpr int kFirstTradeYear = 1991;
// The check boxes of each bit set, bit 0 first.
inline constexpr std::array<int, 11> kExperienceBoxes{6062, 6007, 6008, 6063, 6064, 6065, 6066, 6067, 6068, 6069, 6070};
inline constexpr std::array<int, 8> kSelStkModeBoxes{6103, 6104, 6105, 6106, 6107, 6108, 7305, 7306};
inline constexpr std::array<int, 4> kOperateStyleBoxes{6109, 6110, 6111, 7307};
}  // namespace homedeck::info

class ZV_TEST_API CRichInfoDlg : public CSelfInfoPage {
 public:
  static constexpr UINT kTemplate = 6024;

  explicit CRichInfoDlg(std::shared_ptr<homedeck::info::InfoServices> services);
  ~CRichInfoDlg() override;

  bool CollectInfo(IBaseData* data) override;
  HRESULT LoadInfo() override;

  CComboBox& LevelList() { return m_level; }
  CComboBox& YearList() { return m_year; }
  // The check box of the control id; null for another id.
  CButton* GetBox(int id);

  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  struct Box {
    int id;
    std::unique_ptr<CButton> button;
  };
  void AddBoxes(std::span<const int> ids, const QString& keyPrefix, int x, int y);
  DWORD Bits(std::span<const int> ids);
  void SetBits(std::span<const int> ids, DWORD value);

  CComboBox m_level;
  CComboBox m_year;
  std::vector<Box> m_boxes;
  std::vector<std::unique_ptr<CWnd>> m_captions;
  int m_loadedLevel = CB_ERR;
  int m_loadedYear = CB_ERR;
};
