// The picture queues of a group or discussion session: the receive queue holds an incoming
// message until one of its pictures has arrived or 5 seconds passed; the send queue uploads
// an outgoing message's pictures and hands the message back for sending when all are done.
#pragma once

#include <list>
#include <map>
#include <vector>

#include "interfaces/timer_sink.h"
#include "pictures/group_pic_record.h"
#include "port/visibility.h"
#include "services/service_source.h"

namespace grouppic {

template <typename Queue, typename Sink>
class QueueForwarder;

class ZV_TEST_API CGroupPicMsgRecvMgr final
    : public ComObject<CGroupPicMsgRecvMgr, SingleThreadCount, IGroupPicMsgRecvMgr> {
 public:
  explicit CGroupPicMsgRecvMgr(ServiceSource services = kernel::PlatformService);
  LONG ReceiveGroupPic(IBaseData* message, IBaseArray* descriptors) override;
  HRESULT SetOwner(DWORD number, BYTE kind) override;

  HRESULT OnGetDone(DWORD cookie, bool success, const QString& message);
  void OnTick();

 private:
  ~CGroupPicMsgRecvMgr() override;
  struct Held {
    ComPtr<IBaseData> message;
    std::vector<GroupPicRecord> records;
    std::size_t finished = 0;
    DWORD waited = 0;
    bool shown = false;
  };
  struct Pending {
    ComPtr<IBaseData> message;
    std::size_t index = 0;
    QString path;
  };
  void Show(Held& held);

  ServiceSource m_services;  // where the transfer centre, the sessions and the own Uin are found
  PicOwner m_owner;
  std::map<IBaseData*, Held> m_messages;
  std::map<DWORD, Pending> m_cookies;
  ComPtr<QueueForwarder<CGroupPicMsgRecvMgr, IGroupPicGetSink>> m_sink;
};

class CGroupPicMsgSendMgr final : public ComObject<CGroupPicMsgSendMgr, SingleThreadCount, IGroupPicMsgSendMgr> {
 public:
  explicit CGroupPicMsgSendMgr(ServiceSource services = kernel::PlatformService);
  LONG SendGroupPic(IBaseData* record, IBaseArray* descriptors) override;
  HRESULT SetOwner(DWORD number, BYTE kind) override;

  HRESULT OnSendDone(DWORD cookie, DWORD fileId, DWORD serverIp, WORD serverPort, IBuffer* key);
  HRESULT OnSendFailed(DWORD cookie, LONG code, const QString& message);

 private:
  ~CGroupPicMsgSendMgr() override;
  struct Sending {
    ComPtr<IBaseData> record;
    std::vector<GroupPicRecord> records;
    std::size_t done = 0;
  };
  std::list<Sending>::iterator Find(DWORD cookie);
  // All pictures are done: encode the body and hand the record over (or report the failure).
  void Complete(std::list<Sending>::iterator it);
  // The message is not sent: its sender hears it once.
  void Drop(std::list<Sending>::iterator it);

  ServiceSource m_services;  // where the transfer centre, the server lists and the sessions are found
  PicOwner m_owner;
  std::list<Sending> m_sending;
  ComPtr<QueueForwarder<CGroupPicMsgSendMgr, IGroupPicSendSink>> m_sink;
};

}  // namespace grouppic
