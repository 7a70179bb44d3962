// The strip of own-stock folder tabs above the own-stock list sheet: one tab per folder of
// the folder service, each carrying its folder id (-1 while a new folder waits for the
// server). It owns the sheet, shows the pushed tab's page, follows the folder change event
// and runs adding, deleting and renaming folders with their checks and messages.
#pragma once

#include <memory>
#include <vector>

#include <QString>

#include "port/com.h"
#include "port/ui/wnd.h"
#include "port/visibility.h"
#include "widgetry/stock_entry.h"

struct IBaseData;
class CSelfStockTabButton;

namespace homedeck::stock {
class OwnStockSheet;
class StockPanelCore;
template <typename Owner>
class CFolderEventSink;
}  // namespace homedeck::stock
namespace homedeck::events {
template <typename Owner>
class CRequestSink;
}

// Posted by the sheet's menu: add a folder / rename the tab in lParam.
inline constexpr UINT UM_ADD_FOLDER = 1056;
inline constexpr UINT UM_RENAME_FOLDER = 1057;

class ZV_TEST_API CStockTabPanel : public CWnd {
 public:
  static constexpr UINT kId = 34310;
  static constexpr UINT kFirstTabId = 34313;
  static constexpr int kTabLeft = 23;
  static constexpr int kTabWidth = 70;
  static constexpr int kTabHeight = 23;
  enum Command : UINT { kCmdAdd = 1, kCmdDelete = 2, kCmdRename = 3 };

  explicit CStockTabPanel(std::shared_ptr<homedeck::stock::StockPanelCore> core);
  ~CStockTabPanel() override;

  BOOL Create(const CRect& rect, CWnd* parent);
  CSelfStockTabButton* GetPushedTab() const;
  void ShowStockInCurrentPage(const StockEntry& key);
  homedeck::stock::OwnStockSheet* Sheet() const { return m_sheet.get(); }
  const std::shared_ptr<homedeck::stock::StockPanelCore>& Core() const { return m_core; }
  const std::vector<CSelfStockTabButton*>& Tabs() const { return m_tabs; }

  HRESULT OnFolderChanged(DWORD folder);
  HRESULT OnAddReply(LONG code, IBaseData* result);
  HRESULT OnRenameReply(LONG code, IBaseData* result);
  HRESULT OnDeleteReply(LONG code, IBaseData* result);

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  bool CanEditFolders();
  void FolderMessage(int code);
  CSelfStockTabButton* MakeTab(const QString& text, DWORD folder);
  void AddKnownFolderTabs();
  void LayoutTabs();
  CSelfStockTabButton* TabOf(DWORD folder) const;
  bool OwnsTab(const CSelfStockTabButton* tab) const;
  void RemoveTabOf(DWORD folder);
  void RefreshTabText(DWORD folder);
  void TabClicked(CSelfStockTabButton* tab);
  void OpenMenu(CSelfStockTabButton* tab, CPoint point);
  void AddFolder();
  void DeleteFolder(CSelfStockTabButton* tab);
  void RenameFolder(CSelfStockTabButton* tab);
  void NameEdited(const QString* name, CSelfStockTabButton* tab);

  std::shared_ptr<homedeck::stock::StockPanelCore> m_core;
  std::vector<CSelfStockTabButton*> m_tabs;
  std::unique_ptr<homedeck::stock::OwnStockSheet> m_sheet;
  ComPtr<homedeck::events::CRequestSink<CStockTabPanel>> m_renameSink;
  ComPtr<homedeck::events::CRequestSink<CStockTabPanel>> m_addSink;
  ComPtr<homedeck::events::CRequestSink<CStockTabPanel>> m_deleteSink;
  ComPtr<homedeck::stock::CFolderEventSink<CStockTabPanel>> m_folderSink;
};
