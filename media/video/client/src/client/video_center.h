// The video client of a lecture room: logs in to the room's video server (command 0x3300,
// sub-command 0xA001), sends the teacher's images as pieces (0xA002) from a sender thread,
// puts the pieces the server pushes (0xA003) together again and hands complete images to the
// video service from a dispatcher thread. It keeps the connection alive and reconnects after a
// refused login or a dropped connection, ten times at most between two successful logins;
// the lecture room hears of the first login (event 7) and of giving up (event 9). Main thread,
// but for PushImage and ClearImages (any thread).
#pragma once

#include <functional>
#include <memory>

#include <QByteArray>
#include <QString>

#include "client/image_assembler.h"
#include "client/image_dispatcher.h"
#include "client/image_sender.h"
#include "interfaces/cs_processor.h"
#include "interfaces/platform_core.h"
#include "interfaces/timer_sink.h"
#include "interfaces/video_center.h"
#include "media/keep_alive.h"
#include "media/keep_alive_owner.h"
#include "port/visibility.h"
#include "shared/service_source.h"

namespace media {
template <typename Owner>
class ReplyAdapter;
}

namespace fauxcam {

class ZV_TEST_API CVideoCenter : public ComObject<CVideoCenter, AtomicCount, DispatchStub<IVideoCenter>,
                                                  DispatchStub<IIMComponent>, ClassInfoStub, ITimerSink>,
                                 public media::IKeepAliveOwner {
 public:
  static constexpr LONG kRetryBudget = 10;
  // A reconnection that could not send its login is retried after this pause (timer 3).
  static constexpr UINT kRetryTimer = 3;
  static constexpr UINT kRetryPauseMs = 1000;

  CVideoCenter();
  // `networkUp` tells the keep-alive whether the machine has a working network.
  explicit CVideoCenter(ServiceSource services, std::function<bool()> networkUp = {});

  HRESULT QueryInterface(REFIID riid, void** object) override;
  // IVideoCenter
  HRESULT Reserved(LONG first, LONG second) override;
  HRESULT LoginSrv() override;
  HRESULT SetSrvInfo(BSTR server, LONG port, DWORD room, DWORD subRoom, DWORD ownUin) override;
  HRESULT ConnectToSrv(BSTR server, LONG port, DWORD room, DWORD subRoom, LONG channelKind) override;
  HRESULT DisConnect() override;
  HRESULT SendRequest(IBaseData* request, IProtocolParseBase* coder, ICSReplySink* sink, LONG wait) override;
  HRESULT RaiseNetbroken(LONG error) override;
  HRESULT OnRecvPacket(WORD command, IBaseData* push, LONG reserved1, LONG reserved2) override;
  HRESULT PushImage(const BYTE* data, DWORD length) override;
  HRESULT ClearImages() override;
  // IIMComponent: nothing to start; the stop ends the connection.
  HRESULT OnStart() override;
  HRESULT OnStop() override;
  HRESULT GetExtension(REFGUID pointId, REFGUID agentId, IBaseData* config, IUnknown** provider) override;
  // ITimerSink: the pause before a retry.
  HRESULT OnTimer(UINT id) override;
  // IKeepAliveOwner
  void OnConnectionBroken(media::CCsKeepAlive* keepAlive, const QString& reason) override;
  HRESULT SendKeepAlive(media::CCsKeepAlive* keepAlive, IBaseData* request, IProtocolParseBase* coder,
                        ICSReplySink* sink) override;

  LONG RetriesLeft() const { return m_retries; }

 protected:
  ~CVideoCenter() override;

 private:
  friend class ComObject<CVideoCenter, AtomicCount, DispatchStub<IVideoCenter>, DispatchStub<IIMComponent>,
                         ClassInfoStub, ITimerSink>;
  // The pieces the sender thread hands to the main thread, while the connection that made
  // them lasts.
  struct PieceTarget {
    CVideoCenter* center;
  };

  HRESULT OpenConnection(LONG channelKind);
  HRESULT ReConnectToSrv();
  HRESULT OnLoginReply(IBaseData* reply, IBaseData* request);
  HRESULT OnLoginTimeOut(IBaseData* request);
  HRESULT DoLoginSucc();
  void DoLoginFail();
  // Draws on the retry budget: disconnects and logs in again, or waits a pause when the login
  // could not even be sent. False when no retry is left.
  bool Retry(const char16_t* format);
  void StopProcessors();
  void ReleaseProcessors();
  void StartWorkers();
  void StopWorkers();
  void SendPiece(DWORD seq, const QByteArray& piece);
  void Deliver(const QByteArray& image);
  void FireEvent(LONG event);

  ServiceSource m_services;
  QString m_server;
  LONG m_port = 0;
  DWORD m_ownUin = 0;
  DWORD m_room = 0;
  DWORD m_subRoom = 0;
  ComPtr<IIMCSProcessorForLogin> m_loginProcessor;
  ComPtr<IIMCSProcessorForLogin> m_dataProcessor;
  ComPtr<media::ReplyAdapter<CVideoCenter>> m_replySink;
  media::CCsKeepAlive m_keepAlive;
  bool m_reconnecting = false;
  DWORD m_logins = 0;
  LONG m_retries = kRetryBudget;
  ImageSender m_sender;
  ImageAssembler m_assembler;
  ImageDispatcher m_dispatcher;
  std::shared_ptr<PieceTarget> m_pieceTarget;
};

}  // namespace fauxcam
