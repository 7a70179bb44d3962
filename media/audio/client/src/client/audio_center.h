// The audio client of a lecture room: connects to the room's audio server and logs in, sends
// the encoded voice through its sender thread, hands each speaker's pushed voice to his
// reassembler and every whole frame to the device manager, relays music to the MP3 player,
// and reconnects after a failed login or a break while its budget of ten attempts lasts.
// Every IAudioCenter call, login reply, timer and push runs on the main thread.
#pragma once

#include <memory>
#include <mutex>

#include <QString>

#include "interfaces/audio_center.h"
#include "interfaces/platform_core.h"
#include "media/keep_alive_owner.h"
#include "port/thread_event.h"
#include "port/visibility.h"
#include "shared/service_source.h"

struct IIMCSProcessorForLogin;
struct IAudioDeviceMgr;
template <typename Owner>
class CSReplyAdapter;

template <typename Owner>
class OwnerTimerSink;

namespace audio {

using media::CCsKeepAlive;
using media::IKeepAliveOwner;
class CVoiceSender;
class CMusicRelay;
class CSocketDataDeal;
template <typename Worker>
class CSpeakerMap;

class ZV_TEST_API CAudioCenter : public ComObject<CAudioCenter, AtomicCount, DispatchStub<IAudioCenter>,
                                                  DispatchStub<IIMComponent>, ClassInfoStub>,
                                 private IKeepAliveOwner {
 public:
  static constexpr int kReconnectBudget = 10;
  // The pause before a connection that failed before its login is tried again.
  static constexpr UINT kRetryPauseMs = 2000;
  static constexpr int kDisconnectWaitMs = 3000;

  CAudioCenter();
  explicit CAudioCenter(ServiceSource services);

  HRESULT QueryInterface(REFIID riid, void** object) override;
  // IAudioCenter
  HRESULT Reserved(LONG, LONG) override { return S_OK; }
  HRESULT LoginSrv() override;
  HRESULT SetSrvInfo(BSTR server, LONG port, DWORD room, DWORD subRoom, DWORD ownUin) override;
  HRESULT ConnectToSrv(BSTR server, LONG port, DWORD room, DWORD subRoom, LONG channelKind) override;
  HRESULT DisConnect() override;
  HRESULT SendAudioData(const BYTE* data, DWORD length, BYTE contentType, DWORD seq, DWORD time) override;
  HRESULT SendRequest(IBaseData* request, IProtocolParseBase* coder, ICSReplySink* sink, LONG wait) override;
  HRESULT RaiseNetbroken(LONG error) override;
  HRESULT OnRecvPacket(WORD command, IBaseData* push, LONG, LONG) override;
  HRESULT PushAudioFrame(const BYTE* data, DWORD length) override;
  HRESULT ReleaseDeviceMgr() override;
  // IIMComponent: nothing to start or stop, no extension.
  HRESULT OnStart() override { return S_OK; }
  HRESULT OnStop() override { return S_OK; }
  HRESULT GetExtension(REFGUID, REFGUID, IBaseData*, IUnknown** provider) override;

  // The login reply and its time-out, and the retry timer.
  HRESULT OnLoginReply(IBaseData* reply, IBaseData* request);
  HRESULT OnLoginTimeOut(IBaseData* request);
  void OnRetryTimer();

  int ReconnectBudget() const { return m_budget; }
  bool SenderRunning() const;

 protected:
  ~CAudioCenter() override;

 private:
  friend class ComObject<CAudioCenter, AtomicCount, DispatchStub<IAudioCenter>, DispatchStub<IIMComponent>,
                         ClassInfoStub>;

  // IKeepAliveOwner
  void OnConnectionBroken(CCsKeepAlive* keepAlive, const QString& reason) override;
  HRESULT SendKeepAlive(CCsKeepAlive* keepAlive, IBaseData* request, IProtocolParseBase* coder,
                        ICSReplySink* sink) override;

  // Makes both processors and opens the login processor's channel: 0, 1 or E_FAIL as
  // ConnectToSrv reports them.
  HRESULT OpenConnection(LONG channelKind);
  HRESULT ReConnectToSrv();
  // A connection that failed before its login went out is tried again after a pause.
  void ScheduleRetry();
  void OnLoginSuccess();
  // While reconnections are left: starts one, spends it and logs `format` with what is left.
  bool ReconnectWithinBudget(const char16_t* format);
  void OnLoginFailure();
  void ResetConnection();
  void DropProcessors();
  void StartThreads();
  void StopThreads();
  void FireEvent(LONG event);
  bool IsLoginRequest(IBaseData* request) const;
  // The reassembly threads' delivery of a whole frame.
  void OnUserFrame(DWORD uin, const BYTE* frame, DWORD length);

  ServiceSource m_services;
  QString m_server;
  LONG m_port = 0;
  DWORD m_room = 0;
  DWORD m_subRoom = 0;
  DWORD m_ownUin = 0;
  int m_budget = kReconnectBudget;
  bool m_reconnecting = false;
  int m_loginCount = 0;
  DWORD m_packetCounter = 0;
  ComPtr<IIMCSProcessorForLogin> m_loginProcessor;
  ComPtr<IIMCSProcessorForLogin> m_dataProcessor;
  ComPtr<CSReplyAdapter<CAudioCenter>> m_replySink;
  ComPtr<OwnerTimerSink<CAudioCenter>> m_retryTimer;
  std::unique_ptr<CCsKeepAlive> m_keepAlive;
  std::unique_ptr<CVoiceSender> m_sender;
  std::unique_ptr<CMusicRelay> m_music;
  std::unique_ptr<CSpeakerMap<CSocketDataDeal>> m_speakers;
  port::ThreadEvent m_idle{port::ThreadEvent::Reset::Manual, true};
  // Lets the sender thread's posts reach this object only while it lives.
  std::shared_ptr<CAudioCenter*> m_self;
  std::mutex m_deviceLock;
  ComPtr<IAudioDeviceMgr> m_deviceMgr;
};

}  // namespace audio
