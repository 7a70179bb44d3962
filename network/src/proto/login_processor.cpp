/*
 * Sends requests over one channel and matches what comes back to them. SendCommand encodes a
 * request, hands the packet to the channel and, if an answer is wanted, files a record in
 * m_pending under command, sub-command and sequence. OnChannelRecv decodes a packet, drops
 * repeats, then goes to HandleReply when a record matches and to HandlePush otherwise; time-outs
 * find their record by cookie instead. A record is out of the map before its sink is called, so a
 * sink may send, cancel or stop from inside its callback.
 */
#include "login_processor.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "common/platform_core.h"
#include "proto_log.h"
#include "shared/base_data.h"
#include "shared/field_coder.h"

namespace {

constexpr WORD kUdpBindFrom = 4000;
constexpr WORD kUdpBindTo = 6000;
constexpr INT kLengthKind32 = 6;
constexpr INT kLengthOffset = 3;

// The five header keys written on every delivered reply and push.
void SetHeaderKeys(IBaseData* data, WORD cmd, WORD subCmd, WORD seq, DWORD fromUin, DWORD toUin) {
  // The colons are part of the key names; SendCommand reads a request's command numbers under the
  // same spellings.
  data->SetWord(u"wCsCmdNo:", cmd);
  data->SetWord(u"wSubCmdNo:", subCmd);
  data->SetWord(u"wCsSenderSeq", seq);
  data->SetDword(u"dwFromUin", fromUin);
  data->SetDword(u"dwToUin", toUin);
}

// The keys must match what the channel's Open reads: the TCP channel refuses options that lack one
// of its three, and the UDP channel refuses a port range with only one end. An empty result means
// the data object could not be created.
ComPtr<IBaseData> ChannelOptions(LONG connectType) {
  ComPtr<IBaseData> options;
  if (!BaseData::CreateData(options.Put())) return {};
  if (connectType == kConnectTcp) {
    options->SetInt(u"nPKLenDataType", kLengthKind32);
    options->SetInt(u"nPKLenPos", kLengthOffset);
    options->SetBool(u"bPKLenNetOrder", TRUE);
  } else {
    options->SetWord(u"wBindPortFrom", kUdpBindFrom);
    options->SetWord(u"wBindPortTo", kUdpBindTo);
  }
  return options;
}

}  // namespace

// Passes the channel's events to the processor until shut-down detaches it.
class CIMCSProcessorForLogin::ChannelSink final
    : public ComObject<CIMCSProcessorForLogin::ChannelSink, SingleThreadCount, IIMChannelSink> {
 public:
  // A plain pointer, because the processor holds this sink by a counted one and counting back
  // would keep both alive for good. Shutdown must therefore call Detach before the processor goes.
  explicit ChannelSink(CIMCSProcessorForLogin* owner) : m_owner(owner) {}
  void Detach() { m_owner = nullptr; }

  HRESULT OnRecv(LPCWSTR error, LPCWSTR, UINT, LONG length, const BYTE* data, BOOL* handled) override {
    return m_owner ? m_owner->OnChannelRecv(error, length, data, handled) : S_OK;
  }
  HRESULT OnSendTimeOut(DWORD cookie, BOOL* handled) override {
    return m_owner ? m_owner->OnChannelSendTimeOut(cookie, handled) : S_OK;
  }
  HRESULT OnConnect(LONG error) override { return m_owner ? m_owner->OnChannelConnect(error) : S_OK; }
  HRESULT OnClose(LONG error) override { return m_owner ? m_owner->OnChannelClose(error) : S_OK; }

 private:
  CIMCSProcessorForLogin* m_owner;
  ~ChannelSink() = default;
};

CIMCSProcessorForLogin::CIMCSProcessorForLogin()
    : m_codec(std::make_unique<CIMCSProtocol>()), m_channelSink(ChannelSink::Make(this)) {}

CIMCSProcessorForLogin::~CIMCSProcessorForLogin() { Shutdown(); }

// ---- sending ----

HRESULT CIMCSProcessorForLogin::SendCommand(IBaseData* request, IProtocolParseBase* coder, ICSReplySink* sink,
                                            LONG wait) {
  // Started means that the channel was opened, not that it is connected: a packet sent earlier
  // waits in the channel's paused sender.
  if (!request || !m_started || !m_codec) return E_FAIL;
  if (!coder) return E_INVALIDARG;
  WORD cmd = 0;
  WORD subCmd = 0;
  if (FAILED(request->GetWord(u"wCsCmdNo:", &cmd)) || FAILED(request->GetWord(u"wSubCmdNo:", &subCmd)))
    return E_INVALIDARG;
  // The same request object is not sent twice while it waits. Objects are compared by address, so
  // two requests with equal contents both go out. S_FALSE passes a FAILED test, so a caller who
  // cares must look for it.
  for (const auto& [key, record] : m_pending)
    if (record.request.get() == request) return S_FALSE;

  int crypt = 1;
  BOOL noCrypt = FALSE;
  if (SUCCEEDED(request->GetBool(u"bCsCmdNoCyrpt", &noCrypt))) crypt = noCrypt ? 0 : 1;
  DWORD toUin = 0;
  if (FAILED(request->GetDword(u"dwToUin", &toUin))) toUin = 0;
  ComPtr<IBaseArray> keys;
  if (FAILED(request->GetArray(u"CsCmdDecryptKeyArray", keys.Put()))) keys.reset();
  BYTE packetPerTime = 1;
  BYTE retryLimit = 3;
  DWORD retryInterval = 5;
  // A request without these keys goes out with 1, 3 and 5; the defaults are set again on failure,
  // whatever the getter left in the variable.
  if (FAILED(request->GetByte(u"CS_cPacketPerTime", &packetPerTime))) packetPerTime = 1;
  if (FAILED(request->GetByte(u"CS_cRetryLimit", &retryLimit))) retryLimit = 3;
  if (FAILED(request->GetDword(u"CS_dwRetryInterval", &retryInterval))) retryInterval = 5;

  // Drawn after the argument checks, so a request refused above uses up no number; one that fails
  // in encoding or sending does.
  const WORD seq = m_seq.GetNextSendSeq(cmd);

  CBuffer packet;
  // EncodePacket is given no body: it builds on what EncodeBody left in the codec, so the order of
  // the three calls is fixed.
  if (!m_codec->EncodeBody(crypt, request, coder) || !m_codec->EncodePacket(crypt, cmd, subCmd, seq, toUin) ||
      !m_codec->GetPacketBuffer(packet))
    return E_FAIL;

  ComPtr<IBaseData> settings;
  if (!BaseData::CreateData(settings.Put())) return E_OUTOFMEMORY;
  settings->SetByte(u"cPacketPerTime", packetPerTime);
  settings->SetByte(u"cRetryLimit", retryLimit);
  settings->SetDword(u"dwRetryInterval", retryInterval);
  if (!m_channel) return E_FAIL;

  DWORD cookie = 0;
  const HRESULT hr = m_channel->SendData(LONG(packet.GetSize()), packet.GetData(), &cookie, settings.get(), wait);
  if (FAILED(hr)) {
    ProtoLog::Cs(__LINE__, ProtoLog::kNormal, u"发送CS命令失败：0x%x-0x%x seq=%d", cmd, subCmd, seq);
    return hr;
  }
  // Without `wait` no record is kept, so an answer to such a request finds no match in
  // OnChannelRecv and is delivered as a server push.
  if (wait) {
    const PendingKey key{cmd, subCmd, seq};
    Pending record;
    record.key = key;
    record.crypt = crypt;
    record.cookie = cookie;
    // The record's counted pointers keep coder, sink, keys and request alive until the answer,
    // even if the caller lets go of them.
    record.coder = coder;
    record.sink = sink;
    record.keys = keys;
    record.request = request;
    // The key comes round again only after 65536 requests of one command; the older request
    // still gets its answer (its time-out) rather than being forgotten.
    std::optional<Pending> displaced;
    if (auto old = m_pending.find(key); old != m_pending.end()) {
      displaced = std::move(old->second);
      m_pending.erase(old);
      if (m_channel) m_channel->DeletePacket(displaced->cookie);
    }
    m_pending[key] = std::move(record);
    ProtoLog::Cs(__LINE__, ProtoLog::kDetail, u"开始发送CS命令：0x%x-0x%x seq=%d", cmd, subCmd, seq);
    // Told last, when the new record is already in the map: the old sink may call back into the
    // processor and must find it in order.
    if (displaced) TimeOut(*displaced);
  } else {
    ProtoLog::Cs(__LINE__, ProtoLog::kDetail, u"开始发送CS命令：0x%x-0x%x seq=%d", cmd, subCmd, seq);
  }
  return hr;
}

template <typename Tell>
void CIMCSProcessorForLogin::TellEventSink(Tell tell) {
  if (!m_eventSink) return;
  const ComPtr<CIMCSProcessorForLogin> self(this);
  // A copy, since the sink may replace m_eventSink during the call.
  const ComPtr<ICSProcessorSink> sink = m_eventSink;
  tell(sink.get());
}

template <typename Match>
void CIMCSProcessorForLogin::DropPending(Match match) {
  for (auto it = m_pending.begin(); it != m_pending.end();) {
    if (!match(it->second)) {
      ++it;
      continue;
    }
    // Deleted by cookie while the record still exists; otherwise the channel would go on with a
    // packet whose answer nobody awaits.
    if (m_channel) m_channel->DeletePacket(it->second.cookie);
    it = m_pending.erase(it);
  }
}

// A null sink selects the requests that were sent without one. The result is S_OK even if nothing
// matched.
HRESULT CIMCSProcessorForLogin::CancelBySink(ICSReplySink* sink) {
  DropPending([sink](const Pending& record) { return record.sink.get() == sink; });
  return S_OK;
}

HRESULT CIMCSProcessorForLogin::CancelByRequest(IBaseData* request) {
  DropPending([request](const Pending& record) { return record.request.get() == request; });
  return S_OK;
}

HRESULT CIMCSProcessorForLogin::ClearPending() {
  DropPending([](const Pending&) { return true; });
  return S_OK;
}

// Callers pass a record they own, outside m_pending, so whatever the sink does to the map cannot
// change it during the call.
void CIMCSProcessorForLogin::TimeOut(const Pending& record) {
  if (!record.sink) return;
  ComPtr<CIMCSProcessorForLogin> self(this);
  record.sink->OnTimeOut(record.request.get());
  ProtoLog::Cs(__LINE__, ProtoLog::kNormal, u"发送CS命令超时：0x%x-0x%x seq=%d", record.key.cmd, record.key.subCmd,
               record.key.seq);
}

// ---- set-up ----

HRESULT CIMCSProcessorForLogin::SetServer(BSTR address, LONG port, LONG type) {
  m_address = ToQString(address);
  m_port = port;
  m_connectType = type;
  // Only a UDP channel can be pointed elsewhere while open; for TCP the new values wait for the
  // next Start.
  if (m_channel && type == kConnectUdp) return m_channel->SetServerAddr(address, WORD(port));
  return S_OK;
}

HRESULT CIMCSProcessorForLogin::Start() {
  // The port is tested as the WORD that Open will get: 65536 is not zero as a LONG but is cut to
  // 0, so it is refused here. A second Start needs a Stop or DetachChannel first.
  if (m_channel || m_address.isEmpty() || WORD(m_port) == 0) return E_FAIL;
  ComPtr<IIMPlatformCore> core;
  if (!PlatformCore::GetCore(core.Put()) || !core) return E_FAIL;
  ComPtr<IIMConnectionMgr> manager;
  if (FAILED(core->GetService(manager.Put())) || !manager) return E_FAIL;
  ComPtr<IIMChannel> channel;
  if (FAILED(manager->CreateChannel(m_connectType == kConnectTcp ? kChannelTcp : kChannelUdp, channel.Put())) ||
      !channel)
    return E_FAIL;
  const ComPtr<IBaseData> options = ChannelOptions(m_connectType);
  if (!options) return E_OUTOFMEMORY;
  // Added before Open, so that an event raised while Open runs already reaches the processor.
  channel->AddSink(m_channelSink.get());
  BStr address(m_address);
  if (FAILED(channel->Open(address.get(), WORD(m_port), options.get()))) {
    channel->RemoveSink(m_channelSink.get());
    return E_FAIL;
  }
  // Set only after Open has succeeded; a failed Start leaves the processor as it was, ready for
  // another try.
  m_channel = channel;
  m_started = true;
  m_seq.ForgetReceived();
  return S_OK;
}

void CIMCSProcessorForLogin::ReleaseChannel() {
  // m_channel is emptied before RemoveSink is called, and the local pointer keeps the channel
  // alive through that call. With no channel this does nothing, so it may be repeated.
  if (ComPtr<IIMChannel> channel = std::move(m_channel)) channel->RemoveSink(m_channelSink.get());
}

HRESULT CIMCSProcessorForLogin::Stop() {
  if (m_channel) {
    // The time-outs run sinks, which may stop or detach the channel; this reference holds it until
    // the end. Our sink must stay attached until then, because the time-outs arrive through
    // OnChannelSendTimeOut.
    ComPtr<IIMChannel> channel = m_channel;
    channel->TimeOutAllPackets();  // every waiting request ends with its time-out
    ReleaseChannel();
  }
  m_started = false;
  return S_OK;
}

HRESULT CIMCSProcessorForLogin::AttachChannel(IIMChannel* channel) {
  if (!channel) return E_INVALIDARG;
  // The caller may pass the very channel already in use; without this reference ReleaseChannel
  // could free it before it is attached again.
  ComPtr<IIMChannel> held(channel);
  ReleaseChannel();
  LONG kind = 0;
  BStr address;
  WORD port = 0;
  // If the channel gives no information, the earlier address, port and type stay and the
  // attachment goes on. The channel is not opened here, so it should come already open.
  if (SUCCEEDED(channel->GetChannelInfo(&kind, address.Put(), &port))) {
    m_address = address.ToQString();
    m_port = port;
    m_connectType = kind == kChannelTcp ? kConnectTcp : kConnectUdp;
  }
  m_channel = held;
  m_channel->AddSink(m_channelSink.get());
  m_started = true;
  // Repeats come over one connection; the numbers on a new one may start again.
  m_seq.ForgetReceived();
  return S_OK;
}

HRESULT CIMCSProcessorForLogin::DetachChannel(IIMChannel** channel) {
  if (!channel) return E_INVALIDARG;
  if (!m_channel) return E_FAIL;
  // Requests still waiting here could never be answered once the channel is gone (its
  // replies and time-outs go to the new owner): end them with their time-out.
  // A sink may let go of this processor at a time-out; it lives until the last one.
  const ComPtr<CIMCSProcessorForLogin> self(this);
  std::vector<Pending> orphans;
  for (auto& [key, record] : m_pending) {
    // Deleted here so that the new owner gets no time-outs for requests it never sent.
    m_channel->DeletePacket(record.cookie);
    orphans.push_back(std::move(record));
  }
  m_pending.clear();
  *channel = m_channel.get();
  (*channel)->AddRef();
  // The caller's reference was taken just above, so the channel outlives this release; the caller
  // must give it back.
  ReleaseChannel();
  m_started = false;
  // Told only once the processor is fully detached: a sink that sends again from its time-out gets
  // E_FAIL unless the processor has been started anew.
  for (const Pending& record : orphans) TimeOut(record);
  return S_OK;
}

HRESULT CIMCSProcessorForLogin::SetEventSink(ICSProcessorSink* sink) {
  m_eventSink = sink;
  return S_OK;
}

HRESULT CIMCSProcessorForLogin::SetOption(IBaseData* options) {
  if (m_codec) m_codec->SetOption(options);
  BOOL noCrypt = FALSE;
  // Affects pushes alone, as replies are decoded with the mode stored in their record. Options
  // without the key leave the setting unchanged.
  if (options && SUCCEEDED(options->GetBool(u"SC_bNoCrypt", &noCrypt))) m_noCrypt = noCrypt != 0;
  return S_OK;
}

HRESULT CIMCSProcessorForLogin::GetConnectType(LONG* type) {
  if (!type) return E_INVALIDARG;
  *type = m_connectType;
  return S_OK;
}

HRESULT CIMCSProcessorForLogin::OnStop() {
  Shutdown();
  return S_OK;
}

// The records go first, as deleting their packets needs the channel. Each step can be repeated,
// which matters because OnStop and the destructor both come here.
void CIMCSProcessorForLogin::Shutdown() {
  DropPending([](const Pending&) { return true; });
  ReleaseChannel();
  // The channel may still hold the sink object; once detached, it answers late events with S_OK
  // and does nothing.
  m_channelSink->Detach();
  // Final: SendCommand and OnChannelRecv refuse to work without the codec, and Start does not make
  // a new one.
  m_codec.reset();
  (void)Stop();
}

// ---- receiving ----

HRESULT CIMCSProcessorForLogin::OnChannelRecv(LPCWSTR error, LONG length, const BYTE* data, BOOL* handled) {
  if (error || !m_started || !m_codec || !data || length <= 0) return E_FAIL;
  WORD cmd = 0;
  WORD subCmd = 0;
  WORD seq = 0;
  DWORD fromUin = 0;
  DWORD toUin = 0;
  if (!m_codec->DecodePacket(data, DWORD(length), cmd, subCmd, seq, fromUin, toUin)) return S_OK;
  // Must come before the lookup. If a reply with sequence 7 arrives twice, the first copy removes
  // the record, and the second would otherwise pass for a server push.
  if (m_seq.IsCmdSeqRecvedFrom(fromUin, cmd, subCmd, seq)) {
    ProtoLog::Cs(__LINE__, ProtoLog::kDetail, u"CS 数据包已经收到过了！cmd:0x%x-0x%x,seq:%d", cmd, subCmd, seq);
    return S_OK;
  }
  const PendingKey key{cmd, subCmd, seq};
  if (auto it = m_pending.find(key); it != m_pending.end()) {
    ProtoLog::Cs(__LINE__, ProtoLog::kDetail, u"收到server回包：0x%x-0x%x seq=%d", cmd, subCmd, seq);
    HandleReply(it, fromUin, toUin, handled);
  } else {
    ProtoLog::Cs(__LINE__, ProtoLog::kDetail, u"Server主动推送：0x%x-0x%x seq=%d", cmd, subCmd, seq);
    CsPacket::Header header;
    (void)CsPacket::ReadHeader(data, std::size_t(length), header);  // whole: DecodePacket took the packet
    HandlePush(key, header, handled);
  }
  return S_OK;
}

void CIMCSProcessorForLogin::HandleReply(std::map<PendingKey, Pending>::iterator it, DWORD fromUin, DWORD toUin,
                                         BOOL* handled) {
  ComPtr<IBaseData> reply;
  // Decoded while the record is still in the map, with the mode, coder and keys stored at sending,
  // so a body that cannot be read leaves the request waiting.
  if (!m_codec->DecodeBody(it->second.crypt, it->second.coder.get(), it->second.keys.get(), it->second.request.get(),
                           reply.Put()) ||
      !reply)
    return;  // the request runs on to its time-out
  // Moved out before the erase, which ends `it`; the local record then keeps sink and request
  // alive through OnReply.
  const Pending record = std::move(it->second);
  m_pending.erase(it);
  SetHeaderKeys(reply.get(), record.key.cmd, record.key.subCmd, record.key.seq, fromUin, toUin);
  if (handled) *handled = TRUE;
  // Ends the packet in the channel, so that an answered request is neither repeated nor timed out.
  if (m_channel) m_channel->DeletePacket(record.cookie);
  if (record.sink) {
    ComPtr<CIMCSProcessorForLogin> self(this);
    record.sink->OnReply(reply.get(), record.request.get());
  }
}

void CIMCSProcessorForLogin::HandlePush(const PendingKey& key, const CsPacket::Header& header, BOOL* handled) {
  ComPtr<IBaseData> push;
  // A push has no request behind it, hence no coder, keys or request to pass; the mode comes from
  // SetOption.
  if (!m_codec->DecodeBody(m_noCrypt ? 0 : 1, nullptr, nullptr, nullptr, push.Put()) || !push) return;
  SetHeaderKeys(push.get(), key.cmd, key.subCmd, key.seq, header.fromUin, header.toUin);
  // The sender's version bytes: push receivers read the peer's version from them.
  push->SetByte(u"cMainVer", header.mainVer);
  push->SetByte(u"cSubVer", header.subVer);
  // A decoded push counts as handled even when no event sink is set to receive it.
  if (handled) *handled = TRUE;
  TellEventSink([&](ICSProcessorSink* sink) {
    // Whatever the sink returns in these two is released unread when the call ends.
    ComPtr<IBaseData> outData;
    ComPtr<IUnknown> outObject;
    sink->OnServerPush(key.cmd, push.get(), outData.Put(), outObject.Put());
  });
}

HRESULT CIMCSProcessorForLogin::OnChannelSendTimeOut(DWORD cookie, BOOL* handled) {
  // The map is ordered by command and sequence, so a cookie needs a full search. A packet sent
  // without `wait` has no record: its time-out ends here with `handled` untouched.
  auto it = std::find_if(m_pending.begin(), m_pending.end(),
                         [cookie](const auto& entry) { return entry.second.cookie == cookie; });
  if (it == m_pending.end()) return S_OK;
  const Pending record = std::move(it->second);
  m_pending.erase(it);
  if (handled) *handled = TRUE;
  TimeOut(record);
  return S_OK;
}

HRESULT CIMCSProcessorForLogin::OnChannelConnect(LONG error) {
  TellEventSink([error](ICSProcessorSink* sink) { sink->OnConnect(error); });
  // The sink may have released the processor by now, so only the parameter is used from here on,
  // no member.
  if (error != 0) ProtoLog::Cs(__LINE__, ProtoLog::kDetail, u"OnConnect   错误码:%d", error);
  return S_OK;
}

// A close changes neither m_channel nor m_started; the owner has to call Stop before Start is
// accepted again.
HRESULT CIMCSProcessorForLogin::OnChannelClose(LONG error) {
  TellEventSink([error](ICSProcessorSink* sink) { sink->OnClose(error); });
  if (error != 0) ProtoLog::Cs(__LINE__, ProtoLog::kDetail, u"OnClose   错误码:%d", error);
  return S_OK;
}
