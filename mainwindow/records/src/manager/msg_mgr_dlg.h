// The message manager: the whole local history by category. A tree of categories and
// conversations on the left; on the right the conversations of the chosen category with their
// last conversation time, or the records of one conversation. A right click in the tree offers
// export, deletion and refresh of the node's history.
#pragma once

#include <optional>
#include <vector>

#include <QString>

#include "dialog/dlg_msg_record.h"
#include "lookkit/base_dlg.h"
#include "lookkit/button_ex.h"
#include "lookkit/flat_edit.h"
#include "lookkit/graph_combo.h"
#include "lookkit/info_tip.h"
#include "lookkit/sort_list.h"
#include "lookkit/splitter_bar.h"
#include "lookkit/statics.h"
#include "lookkit/vivid_tree.h"
#include "manager/category_fills.h"
#include "manager/head_images.h"
#include "manager/homedeck_service.h"
#include "manager/msg_mgr_toolbar.h"
#include "manager/node_kind.h"
#include "port/com.h"
#include "port/ui/static.h"
#include "port/visibility.h"

struct IBaseData;

namespace homedeck::groupmgmt {
template <typename Owner>
class ReplySink;
}

namespace homedeck::records {
inline constexpr UINT kMsgMgrTemplate = 6183;
inline constexpr int kIdCategoryTree = 6179;
inline constexpr int kIdConversationList = 6180;
inline constexpr int kIdPaneCaption = 6080;
inline constexpr int kIdSplitter = 9988;
inline constexpr int kIdSearchScope = 6178;
inline constexpr int kIdSearchRange = 6181;
inline constexpr int kIdSearchEdit = 6168;
inline constexpr int kIdSearchButton = 6225;
inline constexpr int kIdBackToResults = 6253;
inline constexpr UINT WM_BACK_TO_RESULTS = 2033;
// The tree's context menu.
inline constexpr UINT kMenuExport = 100;
inline constexpr UINT kMenuDelete = 101;
inline constexpr UINT kMenuRefresh = 102;
inline constexpr UINT kMenuChatContact = 103;
inline constexpr UINT kMenuChatTemporary = 104;
inline constexpr UINT kMenuChatGroup = 105;
inline constexpr UINT kMenuChatDiscussion = 106;
inline constexpr UINT kMenuViewGroup = 107;
inline constexpr UINT kMenuViewContact = 108;
inline constexpr UINT kMenuViewTemporary = 109;
}  // namespace homedeck::records

class ZV_TEST_API CMsgMgrDlg : public CBaseDlg {
 public:
  explicit CMsgMgrDlg(ServiceSource services = homedeck::PlatformService);
  ~CMsgMgrDlg() override;

  // Selects the conversation `number` of the category ("我的好友", "群列表", "讨论组",
  // "临时会话", "系统消息") and shows its records.
  void LocateConversation(const QString& category, DWORD number);
  // The node under the cursor, clicked in the tree.
  void SelectNode(HTREEITEM node);
  // Opens the conversation of the selected list row.
  void OpenListRow();
  // Relayout after a splitter drag ended at client x; the tree ends at x, kept between 100 and
  // the right pane's right edge minus 350.
  void OnSplitterDropped(int x);
  void ExportRecord(HTREEITEM node, int kind);
  void DeleteRecord(int kind, HTREEITEM node);
  // Deletes the conversation of the selected list row, of the category the list shows.
  void DeleteListRow();
  void OnRefresh();
  // The toolbar: export the tree's selected node; delete what was clicked last (the node, the
  // selected record of the shown record dialog, or the selected list row).
  void OnToolbarExport();
  void OnToolbarDelete();
  // The context menu's commands for `node`, in their order.
  std::vector<UINT> MenuCommands(HTREEITEM node) const;
  void RunMenuCommand(UINT command, HTREEITEM node);
  // Search: the command of the search button and of Enter in the search edit; the history's
  // answer; the link back to the results; a result double-clicked in the search dialog.
  void OnSearch();
  void OnSearchResult(LONG code, IBaseData* reply);
  void OnBackToResults();
  HRESULT OnOpenResult(DWORD id);
  // The window deletes this object when it is destroyed (the one the main window opens).
  void DeleteWhenDestroyed() { m_deleteWhenDestroyed = true; }

  VividTree& Tree() { return m_tree; }
  CSortListCtrl& List() { return m_list; }
  CDlgMsgRecord& ConversationDialog() { return m_conversation; }
  CDlgMsgRecord& SearchDialog() { return m_searchResults; }
  CGraphComboBox& Scope() { return m_scope; }
  CGraphComboBox& Range() { return m_range; }
  CFlatEdit& SearchEdit() { return m_searchEdit; }
  CButtonEx& SearchButton() { return m_searchButton; }
  const homedeck::records::CategoryNodes& Nodes() const { return m_nodes; }
  HTREEITEM CurrentNode() const { return m_current; }
  int CurrentKind() const { return m_kind; }
  const homedeck::records::HeadImages& Heads() const { return m_heads; }
  QString Caption() const;

  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnBnClickedButtonClose() override;

 private:
  void BuildTree();

  // Navigation.
  void ShowConversation(const QString& aspect, DWORD key, bool withCaption);
  void ShowList(bool list);
  bool SelectChildByNumber(HTREEITEM parent, DWORD number);
  void Layout();
  void OnTreeRightClick(HTREEITEM node);

  // Search.
  void CreateSearch();
  void ResetScope(int selected);
  void ReplaceScopeEntry(const QString& text, DWORD data);
  void UpdateScope(int kind, HTREEITEM node);

  // Export and deletion.
  std::optional<std::vector<DWORD>> KeysOfKind(int kind, HTREEITEM node) const;
  void DeleteConversation(const QString& aspect, HTREEITEM node);

  bool m_deleteWhenDestroyed = false;
  ServiceSource m_services;
  VividTree m_tree;
  CSortListCtrl m_list;
  homedeck::records::HeadImages m_heads;
  homedeck::records::CategoryFills m_fills;
  CStatic m_caption;
  CSplitterBar m_splitter{0};
  CDlgMsgRecord m_conversation;
  CDlgMsgRecord m_searchResults;
  homedeck::records::CategoryNodes m_nodes;
  HTREEITEM m_current = nullptr;
  int m_kind = homedeck::records::kKindRoot;
  bool m_programmatic = false;
  int m_focus = 0;
  int m_treeRight = 220;
  CMsgMgrToolBar m_toolbar;

  CGraphComboBox m_scope, m_range;
  CFlatEdit m_searchEdit;
  CButtonEx m_searchButton;
  CStatic m_backLinkWindow;
  CHyperLink m_backLink;
  CXInfoTip m_tip;
  QString m_searchText;
  QString m_resultCaption;
  ComPtr<homedeck::groupmgmt::ReplySink<CMsgMgrDlg>> m_searchSink;
};

namespace homedeck::records {
// The message manager as the main window opens it: created hidden on the desktop, deleted when
// closed. Null when its window cannot be made.
ZV_TEST_API CMsgMgrDlg* NewMessageManager();
}  // namespace homedeck::records
