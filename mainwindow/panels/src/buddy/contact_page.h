// The main window's buddy page: the buddy panel with the recent panel inside it, Kernel's
// sinks that keep both current, and the folder, buddy and move requests their menus ask for.
// Constructed with the main window; its windows are made after log-in by Create. Until then
// the registered sinks drop every event.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "buddy/buddy_panel.h"
#include "events/panel_sinks.h"
#include "events/system_sinks.h"
#include "port/visibility.h"
#include "recent/recent_panel.h"

class ZV_TEST_API CContactPage final : public CBuddyPanel, public homedeck::panels::ContactRequests {
 public:
  static constexpr UINT kControlId = 10008;
  // The folder service's answer when no further folder may be added.
  static constexpr HRESULT kFolderLimitReached = HRESULT(0xE0630001);

  explicit CContactPage(std::shared_ptr<homedeck::panels::PanelServices> services,
                        homedeck::panels::CardFactory cards = {});
  ~CContactPage() override;

  // Makes both windows (hidden) under the main window and binds the sinks.
  bool Create(CWnd* mainWindow);
  // Places the buddy list in the area; answers the bottom left for the caller.
  int Layout(int left, int top, int right, int bottom);
  void ShowBuddyList();
  void ReloadRecentList();
  CRecentPanel& GetRecent() { return m_recent; }

  // --- Requests of the menus ------------------------------------------------------------------
  HRESULT DeleteBuddy(DWORD uin) override;
  using CBuddyPanel::AddFolder;  // the list's row-adding overload stays callable
  HRESULT AddFolder(const QString& name) override;
  HRESULT RenameFolder(DWORD folder, const QString& name) override;
  HRESULT DeleteFolder(DWORD folder) override;
  HRESULT MoveContact(DWORD uin, DWORD folder) override;

  // --- Kernel's events ------------------------------------------------------------------------
  HRESULT OnStatusEvt(LONG event, DWORD uin, IBaseData* data);
  HRESULT OnInfoEvt(LONG event, DWORD uin);
  HRESULT OnListUpdate(LONG event, IBaseArray* items);
  HRESULT OnListArranged(LONG event);
  HRESULT OnPresentationEvt(DWORD uin);
  HRESULT OnFolderEvt(DWORD folder);
  HRESULT OnFolderAdded(LONG code, IBaseData* result);
  HRESULT OnMsgQueued(BSTR mainType, BSTR subType, BSTR key, DWORD number, DWORD count);
  HRESULT OnMsgUnqueued(BSTR mainType, BSTR subType, BSTR key, DWORD number, DWORD count);
  HRESULT OnMsgTaken(BSTR mainType, BSTR subType, BSTR key, IBaseArray* items);
  HRESULT OnRecentChanged(DWORD key, BYTE kind);
  HRESULT OnGroupEvent(LONG event, DWORD group, std::uintptr_t data);
  HRESULT OnDiscussEvent(LONG event, DWORD discussion, IUnknown* extra);
  HRESULT OnTempSessionRemoved(DWORD uin, ITempSession* session);
  HRESULT OnMiniBlogItems(IBaseArray* items);

 private:
  template <typename Sink>
  using Holder = ComPtr<Sink>;
  using Page = CContactPage;

  // The event points of the sinks registered from construction, and of those Create adds.
  std::vector<std::pair<IID, IUnknown*>> Registrations() const;
  std::vector<std::pair<IID, IUnknown*>> LateRegistrations() const;
  void BindCallbacks();
  void RemoveFolderRow(int folderId);
  void Arrange();
  QString NameOf(DWORD uin);

  CRecentPanel m_recent;
  bool m_created = false;
  Holder<CGroupEventSink<Page>> m_groupSink;
  Holder<CDiscussEventSink<Page>> m_discussSink;
  Holder<homedeck::events::CMsgChainTakeSink<Page>> m_takeSink;
  Holder<CContactInfoSink<Page>> m_infoSink;
  Holder<homedeck::events::CMsgChainChangeSink<Page>> m_queueSink;
  Holder<homedeck::events::CRecentCommSink<Page>> m_recentSink;
  Holder<CContactStatusSink<Page>> m_statusSink;
  Holder<homedeck::events::CListUpdateSink<Page>> m_listSink;
  Holder<homedeck::events::CContactPresentationSink<Page>> m_presentationSink;
  Holder<homedeck::events::CContactFolderSink<Page>> m_folderSink;
  Holder<homedeck::events::CRequestSink<Page>> m_addFolderSink;
  Holder<homedeck::events::CRequestSink<Page>> m_renameFolderSink;
  Holder<homedeck::events::CRequestSink<Page>> m_deleteFolderSink;
  Holder<homedeck::events::CRequestSink<Page>> m_moveSink;
  Holder<homedeck::events::CContactRelationCallbackSink<Page>> m_deleteContactSink;
  Holder<CTempSessionSink<Page>> m_tempSessionSink;
  Holder<homedeck::events::CMiniBlogSink<Page>> m_miniBlogSink;
};
