// The chat session of one group: sends a message in pieces of group command 18 sub-command 6
// (pictures first through the picture send queue), stores sent and received messages in the
// history, waits for the pictures of received messages and hands them, in arrival order, to
// the group event sinks.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include <QByteArray>

#include "core/session_support.h"
#include "groupsession/group_access.h"
#include "interfaces/group_callbacks.h"
#include "interfaces/group_pictures.h"
#include "interfaces/platform_core.h"
#include "interfaces/sessions.h"
#include "kernel/cs_request.h"
#include "services/service_source.h"

namespace groupsession {

inline constexpr CLSID CLSID_CGroupSession = "{FA8D1064-1002-4D53-A6DF-2DD74C37F7A0}"_guid;

// The group session under its own identifier; the same operations as ISession.
struct ZV_INTERFACE IGroupSession : ISession {
  static constexpr IID iid = "{DDC74BFC-19C7-4877-BA03-5472832938B6}"_guid;

 protected:
  ~IGroupSession() = default;
};

// Forwards the group manager's "group information is in" to its session until detached.
class GroupReadyCallback final : public ComObject<GroupReadyCallback, SingleThreadCount, IGroupRequestCallback> {
 public:
  using Function = std::function<void()>;
  explicit GroupReadyCallback(Function function) : m_function(std::move(function)) {}
  void Detach() { m_function = nullptr; }
  HRESULT OnResult(LONG, DWORD, IBaseData*) override {
    if (!m_function) return S_FALSE;
    const Function function = m_function;
    function();
    return S_OK;
  }

 private:
  Function m_function;
  ~GroupReadyCallback() = default;
};

class CGroupSession final : public ComObject<CGroupSession, SingleThreadCount, IGroupSession> {
 public:
  // Pieces of at most this many body bytes; a message takes at most kMaxPieces of them.
  static constexpr int kMaxPieces = 20;
  // A received message waits this long for its pictures.
  static constexpr DWORD kPictureWaitMs = 7000;

  explicit CGroupSession(std::shared_ptr<GroupDirectory> groups, ServiceSource services = kernel::PlatformService);

  HRESULT QueryInterface(REFIID riid, void** object) override;

  HRESULT SendMsg(IIMMsgPack* pack, ISendResultSink* sink) override;
  HRESULT RemoveSendSink(ISendResultSink* sink) override;
  HRESULT SetId(DWORD id) override;
  HRESULT OnRecvMsg(IBaseData* push, DWORD subCommand) override;
  HRESULT OnPicturesReady(IBaseData* message) override;
  // Called by the picture send queue too: a failure is told to the record's sink.
  HRESULT SendPrepared(IBaseData* record) override;

  // The session is dropped: sends still waiting hear "not sent".
  void Stop();

  HRESULT OnReply(IBaseData* reply, IBaseData* request);
  HRESULT OnTimeOut(IBaseData* request);

 private:
  ~CGroupSession() override;

  struct Pending {
    ComPtr<IIMMsgPack> pack;
    ComPtr<ISendResultSink> sink;
    std::vector<QByteArray> pieces;
    DWORD sequence = 0;
    WORD messageId = 0;
    int index = 0;
    sessions::StoredMessage stored;
  };
  struct Received {
    ComPtr<IBaseData> message;
    ComPtr<IIMMsgPack> pack;
    DWORD queuedAt = 0;
    bool ready = true;
  };

  HRESULT SendRecord(IBaseData* record);
  bool SendPiece(Pending& send);
  void Finish(DWORD sequence, LONG result, IBaseData* data);
  void Flush();
  void Deliver(IBaseArray* messages);

  std::shared_ptr<GroupDirectory> m_groups;
  ServiceSource m_services;  // where the history, the recent contacts and the own Uin are found
  DWORD m_id = 0;
  DWORD m_sequence = 0;
  WORD m_messageId = 0;
  ComPtr<IGroupPicMsgSendMgr> m_sendQueue;
  ComPtr<IGroupPicMsgRecvMgr> m_recvQueue;
  std::vector<Pending> m_pending;
  std::deque<Received> m_ready;
  ComPtr<CSReplyAdapter<CGroupSession>> m_adapter;
  ComPtr<GroupReadyCallback> m_groupReady;
};

}  // namespace groupsession
