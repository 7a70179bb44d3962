/*
 * Takes server pushes from the session processor, drops repeats and hands the rest to the
 * components registered for their sub-command. A push enters through ProcessorSink, OnPacket
 * unpacks and checks it, and Dispatch finds the components and calls them. While caching is on,
 * components that allow delay are passed over and the push is queued once in m_cache. It later
 * goes to just those components, one per timer tick or all at once through ReleaseHeld. OnStart
 * has to succeed first, because OnPacket ignores everything without the decoder made there.
 */
#include <algorithm>

#include "common/time_util.h"
#include "common/timer.h"
#include "cs_receiver_impl.h"
#include "interfaces/cs_processor.h"
#include "interfaces/im_center.h"
#include "session_connection.h"
#include "session_log.h"
#include "session_timings.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "shared/cs_cmd.h"
#include "shared/field_coder.h"

using namespace Qt::StringLiterals;

namespace {

constexpr WORD kPushCommand = 7;

// Decodes any body into an empty data object.
class CEmptyBodyCoder final : public CPacketFieldCoder {};

// Delay is the default: a component gets its pushes at once only if its configuration says
// "false", in any letter case.
bool CanDelay(IIMExtensionAgent* agent) {
  ComPtr<IBaseData> config;
  QString text;
  if (SUCCEEDED(agent->GetConfig(config.Put())) && config) (void)BaseData::GetStr(config.get(), u"candelay", text);
  return text.compare(u"false"_s, Qt::CaseInsensitive) != 0;
}

}  // namespace

// ---- the match ----

CNetReceiverExtensionAgentMatch::CNetReceiverExtensionAgentMatch(DWORD number) { SetNumber(number); }

void CNetReceiverExtensionAgentMatch::SetNumber(DWORD number) {
  m_number = number;
  m_text = QString::number(number);
}

// "0x1F" gives 1 * 16 + 15 = 31 and " +12a" gives 12. Leading blanks and a plus sign are skipped
// for decimal only, so " 0x1F" is read as decimal and stops at the x with 0. A text without digits
// also gives 0.
DWORD CNetReceiverExtensionAgentMatch::ParseCmd(const QString& source) {
  const QString text = source.toLower();
  const bool hex = text.size() >= 2 && text.startsWith(u"0x"_s);
  qsizetype i = hex ? 2 : 0;
  if (!hex) {
    while (i < text.size() && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r'))) ++i;
    if (i < text.size() && text[i] == u'+') ++i;
  }
  DWORD value = 0;
  for (; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    int digit = -1;
    if (c >= u'0' && c <= u'9')
      digit = c - u'0';
    else if (hex && c >= u'a' && c <= u'f')
      digit = c - u'a' + 10;
    if (digit < 0) break;
    // A number too large for 32 bits wraps around, as unsigned arithmetic does.
    value = value * (hex ? 16 : 10) + DWORD(digit);
  }
  return value;
}

// S_OK when one entry of the agent's "info" array names the number. A missing or unreadable
// configuration is an ordinary mismatch, S_FALSE; E_FAIL is for a null agent.
HRESULT CNetReceiverExtensionAgentMatch::Match(IIMExtensionAgent* agent) {
  if (!agent) return E_FAIL;
  ComPtr<IBaseData> config;
  ComPtr<IBaseArray> info;
  if (FAILED(agent->GetConfig(config.Put())) || !config || FAILED(config->GetArray(u"info", info.Put())) || !info)
    return S_FALSE;
  UINT count = 0;
  if (FAILED(info->GetCount(&count))) return S_FALSE;
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> element;
    QString cmd;
    // An entry that cannot be read is passed over, and the search goes on with the next one.
    if (FAILED(info->GetData(i, element.Put())) || !element || !BaseData::GetStr(element.get(), u"cmd", cmd)) continue;
    if (ParseCmd(cmd) == m_number) return S_OK;
  }
  return S_FALSE;
}

// ---- the receiver's helpers ----

class CCSReceiver::ProcessorSink final
    : public ComObject<CCSReceiver::ProcessorSink, SingleThreadCount, ICSProcessorSink> {
 public:
  // A plain pointer, because the receiver holds this sink and a counted reference back would keep
  // both alive for ever. The receiver's destructor clears it through Detach.
  explicit ProcessorSink(CCSReceiver* owner) : m_owner(owner) {}
  void Detach() { m_owner = nullptr; }
  HRESULT OnServerPush(WORD command, IBaseData* push, IBaseData** outData, IUnknown** outObject) override {
    // Cleared first, so the caller finds null for a push that is not taken.
    if (outData) *outData = nullptr;
    if (outObject) *outObject = nullptr;
    if (m_owner) {
      // Components run inside this call and may release the receiver; this reference keeps it
      // alive until the call returns.
      ComPtr<CCSReceiver> keep(m_owner);
      m_owner->OnPacket(command, push, outData, outObject);
    }
    return 0;
  }
  HRESULT OnConnect(LONG) override { return 0; }
  // The session's connection closed: the IM centre checks the loss at once.
  HRESULT OnClose(LONG) override {
    ComPtr<IIMCenter> center;
    ComPtr<ISessionConnectionSink> session;
    if (m_owner && CsCmd::GetService(center.Put()) && center && SUCCEEDED(center.As(session)) && session)
      (void)session->OnSessionClosed();
    return E_FAIL;
  }

 private:
  CCSReceiver* m_owner;
  ~ProcessorSink() = default;
};

class CCSReceiver::TimerSink final : public ComObject<CCSReceiver::TimerSink, SingleThreadCount, ITimerSink> {
 public:
  // The same uncounted link to the owner as in ProcessorSink, also cut by Detach.
  explicit TimerSink(CCSReceiver* owner) : m_owner(owner) {}
  void Detach() { m_owner = nullptr; }
  HRESULT OnTimer(UINT id) override {
    if (m_owner) {
      ComPtr<CCSReceiver> keep(m_owner);
      m_owner->OnTimer(id);
    }
    return S_OK;
  }

 private:
  CCSReceiver* m_owner;
  ~TimerSink() = default;
};

CCSReceiver::CCSReceiver() : m_processorSink(ProcessorSink::Make(this)), m_timerSink(TimerSink::Make(this)) {}

CCSReceiver::~CCSReceiver() {
  // The sinks can outlive the receiver in other hands; once detached, a late push or timer tick
  // does nothing.
  m_processorSink->Detach();
  m_timerSink->Detach();
  (void)Timer::KillTimer(m_timerSink.get(), 0);
}

HRESULT CCSReceiver::OnStart() {
  ComPtr<ICSSender> sender;
  if (!CsCmd::GetService(sender.Put()) || !sender) return E_FAIL;
  ComPtr<IIMCSProcessorForLogin> processor;
  if (FAILED(sender.As(processor)) || !processor) return E_FAIL;
  // Made before the sink is registered, so that the first push to arrive can already be decoded.
  if (FAILED(CPacketFieldCoder::Create<CEmptyBodyCoder>(m_decoder.Put())) || !m_decoder) return E_FAIL;
  (void)processor->SetEventSink(m_processorSink.get());
  return S_OK;
}

HRESULT CCSReceiver::OnStop() {
  if (m_firing) (void)Timer::KillTimer(m_timerSink.get(), kReleaseTimer);
  // Held pushes are delivered now rather than lost, since the timer that would have released them
  // has been stopped.
  ReleaseHeld();
  m_firing = false;
  return S_OK;
}

// A time of 0 sets no timer. The stop timer ends the caching and the fire timer begins the
// release; they are independent, so release may begin while new pushes are still being held.
HRESULT CCSReceiver::StartMsgCache(DWORD stopTimeMs, DWORD fireTimeMs) {
  if (stopTimeMs) (void)Timer::SetOnceTimer(stopTimeMs, m_timerSink.get(), kStopTimer);
  if (fireTimeMs) (void)Timer::SetOnceTimer(fireTimeMs, m_timerSink.get(), kFireTimer);
  m_caching = true;
  return S_OK;
}

HRESULT CCSReceiver::StopMsgCache() {
  // Only ends the holding of new pushes. Those already held wait for a release tick, the next
  // accepted push or OnStop.
  m_caching = false;
  return S_OK;
}

HRESULT CCSReceiver::OnNewConnection() {
  m_repeats.clear();
  return S_OK;
}

HRESULT CCSReceiver::FireMsgCache() {
  // Set only when not already firing, so repeated calls leave the running timer as it is.
  if (!m_firing) (void)Timer::SetTimer(Timings().cacheFireMs, m_timerSink.get(), kReleaseTimer);
  m_firing = true;
  return S_OK;
}

void CCSReceiver::OnTimer(UINT id) {
  switch (id) {
    case kStopTimer:
      (void)StopMsgCache();
      break;
    case kFireTimer:
      (void)FireMsgCache();
      break;
    case kReleaseTimer:
      // One held push per tick, oldest first. With an empty queue the timer stops only once
      // caching is over, because until then another push may be held.
      if (!m_cache.empty()) {
        const Held push = std::move(m_cache.front());
        m_cache.pop_front();
        (void)Dispatch(push.subCommand, push.data.get(), push.body.get(), Mode::Release);
      } else if (!m_caching) {
        (void)Timer::KillTimer(m_timerSink.get(), kReleaseTimer);
        m_firing = false;
      }
      break;
    default:
      break;
  }
}

// Two pushes are the same if sender and sequence agree and their server times are at most 60
// apart: with now at 1000, an entry from 940 counts and one from 939 does not. Command and
// sub-command are not compared.
bool CCSReceiver::IsRepeat(WORD command, WORD subCommand, DWORD sender, WORD sequence) {
  const INT64 now = TimeUtil::GetServerTime();
  const bool repeat = std::any_of(m_repeats.begin(), m_repeats.end(), [&](const Repeat& r) {
    return r.sequence == sequence && r.sender == sender && now - r.time <= 60;
  });
  while (m_repeats.size() >= kRepeatLimit) m_repeats.pop_front();
  // Repeats are recorded too, so each copy renews the time window. The loop above makes room
  // first, which keeps the list at 500 entries or fewer.
  m_repeats.push_back({TimeUtil::GetServerTime(), sender, sequence, command, subCommand});
  return repeat;
}

void CCSReceiver::OnPacket(WORD command, IBaseData* packet, IBaseData** outData, IUnknown** outObject) {
  if (command != kPushCommand || !packet || !m_decoder) return;
  CBuffer body;
  (void)BaseData::GetMem(packet, u"bufBodyBuf", body);
  ComPtr<IBaseData> working;
  if (FAILED(m_decoder->Decode(body.GetBuffer(), working.Put(), nullptr)) || !working) return;
  // The decoder yields an empty object, so the fields read below come from the packet itself.
  packet->CopyTo(working.get());
  ComPtr<IBaseData> copy;
  // Both outputs are filled before the repeat check, so the caller gets them for a repeated push
  // as well.
  if (outData && BaseData::CreateData(copy.Put())) {
    working->CopyTo(copy.get());
    *outData = copy.Detach();
  }
  if (outObject) {
    *outObject = m_decoder.get();
    // The caller receives a reference of its own and has to release it.
    m_decoder->AddRef();
  }

  // key and subCommand come from the same field and differ only in their fallback. Dispatch uses
  // key, so a push without a sub-command goes to components registered for 0xFFFF, while the
  // repeat record and the detail log show 0.
  WORD key = 0xFFFF;
  WORD sequence = 0;
  DWORD sender = 0;
  WORD cmd = 0;
  WORD subCommand = 0;
  if (FAILED(working->GetWord(u"wSubCmdNo:", &key))) key = 0xFFFF;
  if (FAILED(working->GetWord(u"wCsSenderSeq", &sequence))) sequence = 0;
  if (FAILED(working->GetDword(u"dwFromUin", &sender))) sender = 0;
  if (FAILED(working->GetWord(u"wCsCmdNo:", &cmd))) cmd = 0;
  if (FAILED(working->GetWord(u"wSubCmdNo:", &subCommand))) subCommand = 0;

  if (IsRepeat(cmd, subCommand, sender, sequence)) {
    SessionLog::Write(SessionLog::kNormal, u"CCCSNPLog", u"重复包:0x%x0x%x, seq=0x%x", UINT(cmd), UINT(key),
                      UINT(sequence));
    return;
  }
  ComPtr<IBuffer> bodyBuffer;
  if (FAILED(working->GetMem(u"bufBodyBuf", bodyBuffer.Put())) || !bodyBuffer) return;
  SessionLog::Write(SessionLog::kDetail, u"CCCSNPLog", u"收到系统消息：\tcmd=0x%x, subcmd=0x%x, seq=0x%x, peer=%lu",
                    UINT(cmd), UINT(subCommand), UINT(sequence), sender);
  ComPtr<IBaseData> data;
  if (!BaseData::CreateData(data.Put()) || !data) return;
  // Components get an object of their own, so what they change does not reach the copy returned
  // through outData.
  working->CopyTo(data.get());
  data->SetDword(u"dwMsgFromUin", sender);
  // Once caching has ended, the pushes still held go out before this one, so that every
  // component gets one sender's pushes in the order they came.
  if (!m_caching) ReleaseHeld();
  // Queued once however many components were held back; the others have received it already.
  if (Dispatch(key, data.get(), bodyBuffer.get(), Mode::Arrival)) m_cache.push_back({key, data, bodyBuffer});
}

void CCSReceiver::ReleaseHeld() {
  // One at a time: a component that takes a push may make a newer one arrive meanwhile.
  while (!m_cache.empty()) {
    // Taken off the queue before the call, so a nested release cannot deliver it a second time.
    const Held push = std::move(m_cache.front());
    m_cache.pop_front();
    (void)Dispatch(push.subCommand, push.data.get(), push.body.get(), Mode::Release);
  }
}

// Delivers in two rounds. Say A has candelay "false" and B has no setting: on arrival during
// caching A is called and B held, so the result is true; on release A is skipped and B called.
// Without caching both are called on arrival and nothing is held.
bool CCSReceiver::Dispatch(WORD key, IBaseData* data, IBuffer* body, Mode mode) {
  const ComPtr<CNetReceiverExtensionAgentMatch> match = CNetReceiverExtensionAgentMatch::Make(key);
  ComPtr<IIMExtensionPoint> point;
  // With no extension point nobody can be held back, so the push is not queued.
  if (!CsCmd::GetExtensionPoint(uuidof<ICSReceiverSink>(), point.Put()) || !point) return false;
  ComPtr<IBaseArray> agents;
  if (FAILED(point->GetAgents(match.get(), agents.Put())) || !agents) return false;
  UINT count = 0;
  if (FAILED(agents->GetCount(&count))) return false;
  bool held = false;
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IUnknown> element;
    ComPtr<IIMExtensionAgent> agent;
    if (FAILED(agents->GetUnknown(i, uuidof<IIMExtensionAgent>(), element.PutVoid())) || !element ||
        FAILED(element.As(agent)) || !agent)
      break;
    const bool canDelay = CanDelay(agent.get());
    if (mode == Mode::Arrival && m_caching && canDelay) {
      held = true;
      continue;
    }
    // This component was served on arrival, and calling it again would deliver the push twice.
    if (mode == Mode::Release && !canDelay) continue;
    ComPtr<ICSReceiverSink> sink;
    if (SUCCEEDED(agent->GetProvider(sink.Put())) && sink) (void)sink->OnReceive(key, data, body);
  }
  return held;
}
