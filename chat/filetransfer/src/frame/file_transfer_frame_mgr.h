// Puts file transfers into chat windows: starts a send from a chat window, shows an incoming
// offer in the contact's open chat window or keeps it (and routes a notice to the message
// agent and tray) until the user opens that queued message, keeps the records of requests
// that ended unseen, and asks before a chat window with running transfers closes.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <vector>

#include <QString>

#include "interfaces/file_transfer.h"
#include "interfaces/platform_core.h"
#include "module/talkpane_service.h"
#include "port/visibility.h"
#include "shared/service_source.h"

class CChatDlg;
class CMsgBehaviorHelper;
struct IIMMsgPack;

namespace talkpane {

class BehaviorQuerySink;
class ChainOpenSink;
class ChatSessionSink;
class CSendFileDlg;
class FileItemEventSink;
class FileItemOwnerSink;
class FileRequestSink;

class ZV_TEST_API CFileTransferFrameMgr
    : public ComObject<CFileTransferFrameMgr, SingleThreadCount, IFileTransferFrameMgr, DispatchStub<IIMComponent>> {
 public:
  explicit CFileTransferFrameMgr(ServiceSource services = talkpane::PlatformService);

  HRESULT QueryInterface(REFIID riid, void** object) override;

  HRESULT SendFile(DWORD uin, BSTR path) override;

  HRESULT OnStart() override;
  HRESULT OnStop() override;
  // The request sink for IFileRequestSink; the out argument untouched for other points.
  HRESULT GetExtension(REFGUID pointId, REFGUID agentId, IBaseData* config, IUnknown** provider) override;

  // Handlers of the call-back objects (public for the tests that drive them).
  HRESULT OnFileRequest(DWORD uin, DWORD cookie, const QString& fileName, DWORD fileSize, DWORD receivedLength,
                        IBaseData* info);
  HRESULT OnComplete(DWORD uin, DWORD cookie, int result, IBaseData* data);
  HRESULT OnMsgChainOpen(const QString& mainType, const QString& subType, const QString& key);
  HRESULT QueryClose(DWORD uin, BOOL* allow);
  HRESULT OnSessionEvent(DWORD uin, int event);
  HRESULT QueryMsgBehavior(const QString& mainType, const QString& subType, const QString& behavior, BOOL* value);
  HRESULT OnFileListEmpty(DWORD uin);
  HRESULT ShowPendingItems(DWORD uin);

  // Requests kept for contacts whose chat window was closed, in arrival order.
  struct PendingRequest {
    DWORD cookie = 0;
    QString fileName;
    DWORD fileSize = 0;
    DWORD receivedLength = 0;
  };
  const std::map<DWORD, std::vector<PendingRequest>>& PendingRequests() const { return m_pending; }
  IIMMsgPack* PendingNotice(DWORD uin) const;
  bool IsAnnounced(DWORD uin) const { return m_announced.contains(uin); }

 protected:
  ~CFileTransferFrameMgr() override;

 private:
  // The contact's open chat window, of either session kind; `kind` gets the window's.
  CChatDlg* ChatWindow(DWORD uin, LONG* kind = nullptr) const;
  CSendFileDlg* FilePage(CChatDlg* window) const;
  CSendFileDlg* OpenFilePage(CChatDlg* window, DWORD uin, LONG kind);
  void RemovePendingChain(DWORD uin) const;
  void NoteRecent(DWORD uin) const;

  ServiceSource m_services;  // where the route centre, the chains, the settings and the main window are found
  std::map<DWORD, std::vector<PendingRequest>> m_pending;
  std::set<DWORD> m_announced;
  std::map<DWORD, ComPtr<IIMMsgPack>> m_notices;
  ComPtr<FileRequestSink> m_requestSink;
  ComPtr<BehaviorQuerySink> m_behaviorSink;
  std::unique_ptr<CMsgBehaviorHelper> m_behaviorHelper;
  ComPtr<ChatSessionSink> m_sessionSink;
  ComPtr<FileItemEventSink> m_eventSink;
  ComPtr<ChainOpenSink> m_chainSink;
  ComPtr<FileItemOwnerSink> m_panelOwner;
};

}  // namespace talkpane
