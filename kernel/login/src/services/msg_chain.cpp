/*
 * Queues messages under a main type, sub type and key, and tells listeners what happens to them.
 * The map is ordered by message number, so its order is the order of arrival. Additions and
 * removals go to the IIMMsgChainSink listeners, and messages taken out for reading go to the
 * IIMMsgChainReader ones. A chain lives in its manager only while it has messages to lose:
 * removing the last one or closing it takes it out of the manager, which may drop the last
 * reference, so the removing methods hold one to themselves while they run.
 */
#include <functional>

#include "kernel/answer_value.h"
#include "services/msg_chain_impl.h"
#include "shared/base_data.h"
#include "shared/cs_cmd.h"

using namespace Qt::StringLiterals;

namespace kernel {

namespace {

// Message numbers are shared by every chain of the module and never reused.
DWORD g_lastMessageNumber = 0;

// Counting starts at 1, which leaves 0 free to mean that no message was queued or that a whole
// chain was closed.
DWORD NextMessageNumber() { return ++g_lastMessageNumber; }

// Calls `call` on every listener of interface Sink that the filter accepts for the texts.
template <typename Sink>
void Announce(const QString& mainType, const QString& subType, const QString& key,
              const std::function<void(Sink*, BSTR, BSTR, BSTR)>& call) {
  ComPtr<IIMExtensionPoint> point;
  if (!CsCmd::GetExtensionPoint(uuidof<Sink>(), point.Put()) || !point) return;
  // The filter is built from the chain's three texts, and the extension point uses it to select
  // the agents.
  const ComPtr<CIMMsgChainMatch> match = CIMMsgChainMatch::Make(mainType, subType, key);
  ComPtr<IBaseArray> agents;
  if (FAILED(point->GetAgents(match.get(), agents.Put())) || !agents) return;
  UINT count = 0;
  (void)agents->GetCount(&count);
  // The texts are converted once and lent to each listener for the length of the call; they are
  // freed here.
  BStr main(mainType), sub(subType), keyText(key);
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IIMExtensionAgent> agent;
    if (FAILED(agents->GetUnknown(i, uuidof<IIMExtensionAgent>(), agent.PutVoid())) || !agent) continue;
    ComPtr<Sink> sink;
    if (FAILED(agent->GetProvider(sink.Put())) || !sink) continue;
    call(sink.get(), main.get(), sub.get(), keyText.get());
  }
}

QString TextOf(IBaseData* message, LPCWSTR name) {
  QString text;
  (void)BaseData::GetStr(message, name, text);
  return text;
}

bool IsTeachMsg(IBaseData* message) { return TextOf(message, u"subtype") == u"teachmsg"_s; }

// Gives 0 when the payload or its group id is missing, so teaching messages without a group count
// as one group.
DWORD GroupOf(IBaseData* message) {
  ComPtr<IBaseData> payload;
  DWORD group = 0;
  if (SUCCEEDED(message->GetData(u"iMsgData", payload.Put())) && payload) (void)payload->GetDword(u"dwGroupId", &group);
  return group;
}

// The caller owns the returned string and must free it.
HRESULT CopyText(const QString& text, BSTR* out) {
  if (!out) return E_POINTER;
  *out = ToBstr(text);
  return S_OK;
}

}  // namespace

// Stands outside the chain class so that the manager can broadcast a message without having a
// chain for it.
void AnnounceTaken(const QString& mainType, const QString& subType, const QString& key, IBaseArray* messages) {
  Announce<IIMMsgChainReader>(mainType, subType, key,
                              [messages](IIMMsgChainReader* reader, BSTR main, BSTR sub, BSTR keyText) {
                                (void)reader->OnMsgTaken(main, sub, keyText, messages);
                              });
}

HRESULT CMsgChain::GetMainType(BSTR* text) { return CopyText(m_mainType, text); }
HRESULT CMsgChain::GetSubType(BSTR* text) { return CopyText(m_subType, text); }
HRESULT CMsgChain::GetKey(BSTR* text) { return CopyText(m_key, text); }

HRESULT CMsgChain::AddMsg(IBaseData* message, DWORD* number) {
  if (number) *number = 0;
  if (!message) return E_POINTER;
  // The number is used up even if the message is not queued; the caller then sees 0 and the
  // sequence has a gap.
  const DWORD assigned = NextMessageNumber();
  if (IsTeachMsg(message)) {
    // One teaching message per group is queued; "DELETE_prepare" withdraws the queued one.
    const bool withdraw = TextOf(message, u"DELETE_teachmsg") == u"DELETE_prepare"_s;
    const DWORD group = GroupOf(message);
    for (const auto& [heldNumber, held] : m_messages) {
      if (!IsTeachMsg(held.get()) || GroupOf(held.get()) != group) continue;
      // A second teaching message for the same group is dropped: the result is S_OK, the number
      // stays 0 and nobody is told.
      if (!withdraw) return S_OK;
      (void)RemoveMsg(heldNumber);
      // RemoveMsg has erased the element the loop stands on and may have released the chain, so
      // from here only the parameter is touched before returning.
      message->SetStr(u"DELETE_teachmsg", u"DELETE_teachmsg");
      return S_FALSE;
    }
    // With nothing queued to withdraw, the request is still marked as done and is itself never
    // queued.
    if (withdraw) {
      message->SetStr(u"DELETE_teachmsg", u"DELETE_teachmsg");
      return S_FALSE;
    }
  }
  m_messages.emplace(assigned, message);
  if (number) *number = assigned;
  AnnounceAdded(assigned);
  return S_OK;
}

HRESULT CMsgChain::AddMsgs(IBaseArray* messages, DWORD* firstNumber, DWORD* lastNumber) {
  if (!messages) return E_NOINTERFACE;
  UINT count = 0;
  if (FAILED(messages->GetCount(&count))) return E_FAIL;
  DWORD first = 0, last = 0;
  for (UINT i = 0; i < count; ++i) {
    // A number is taken before the element is read, so an unreadable one leaves a gap: with 5, 6
    // and 7 and the second unreadable, first is 5, last is 7 and 6 names nothing.
    last = NextMessageNumber();
    ComPtr<IBaseData> message;
    if (FAILED(messages->GetData(i, message.Put())) || !message) continue;
    m_messages.emplace(last, message);
    if (first == 0) first = last;
  }
  if (firstNumber) *firstNumber = first;
  if (lastNumber) *lastNumber = last;
  // The batch is announced once, with its last number and the new total.
  AnnounceAdded(last);
  return S_OK;
}

HRESULT CMsgChain::RemoveMsg(DWORD number) {
  const auto it = m_messages.find(number);
  if (it == m_messages.end()) return E_FAIL;
  const ComPtr<CMsgChain> self(this);  // the owner's reference may be the last one
  m_messages.erase(it);
  if (!m_messages.empty()) {
    AnnounceRemoved(number, DWORD(m_messages.size()));
    return S_OK;
  }
  // The chain is now empty and leaves its manager. Without an owner this gives E_FAIL and no
  // announcement, although the message is already gone.
  ComPtr<CMsgChain> ownerReference;
  if (!LeaveOwner(ownerReference)) return E_FAIL;
  AnnounceRemoved(number, 0);
  return S_OK;
}

HRESULT CMsgChain::Close() {
  const ComPtr<CMsgChain> self(this);
  m_messages.clear();
  ComPtr<CMsgChain> ownerReference;
  if (!LeaveOwner(ownerReference)) return E_FAIL;
  // The manager's reference is given up before the listeners run; self still keeps the chain alive
  // for the announcement.
  ownerReference.reset();
  AnnounceRemoved(0, 0);
  return S_OK;
}

// The owner is forgotten only after the manager has handed the chain over, so a second attempt
// returns false.
bool CMsgChain::LeaveOwner(ComPtr<CMsgChain>& ownerReference) {
  if (!m_owner) return false;
  ownerReference = m_owner->TakeChain(m_chainNumber);
  if (!ownerReference) return false;
  m_owner = nullptr;
  return true;
}

HRESULT CMsgChain::GetCount(DWORD* count) { return AnswerValue(count, DWORD(m_messages.size())); }

HRESULT CMsgChain::GetMsgIds(IBaseArray** ids) {
  if (!ids) return E_POINTER;
  // An array passed in by the caller is appended to, not cleared.
  if (!*ids && !BaseData::CreateArray(ids)) return E_OUTOFMEMORY;
  for (const auto& entry : m_messages) (*ids)->AddDword(entry.first);
  return S_OK;
}

HRESULT CMsgChain::GetMsg(DWORD number, IBaseData** message) {
  if (!message) return E_POINTER;
  *message = nullptr;
  const auto it = m_messages.find(number);
  if (it == m_messages.end()) return E_FAIL;
  *message = ComPtr<IBaseData>(it->second).Detach();
  return S_OK;
}

bool CMsgChain::Matches(const QString& mainType, const QString& subType, const QString& key) const {
  // QString treats a null text and an empty one as equal.
  return mainType == m_mainType && subType == m_subType && key == m_key;
}

HRESULT CMsgChain::Match(BSTR mainType, BSTR subType, BSTR key, BOOL* result) {
  if (!result) return E_POINTER;
  *result = Matches(ToQString(mainType), ToQString(subType), ToQString(key)) ? 1 : 0;
  return S_OK;
}

HRESULT CMsgChain::TakeMsg(DWORD number) {
  const auto it = m_messages.find(number);
  if (it == m_messages.end()) return E_FAIL;
  const ComPtr<CMsgChain> self(this);
  // Held separately because RemoveMsg erases the map entry. Sinks hear of the removal before
  // readers get the message.
  const ComPtr<IBaseData> message = it->second;
  const HRESULT removed = RemoveMsg(number);
  ComPtr<IBaseArray> taken;
  if (BaseData::CreateArray(taken.Put())) taken->AddData(message.get());
  AnnounceTaken(taken.get());
  return removed;
}

// The lowest number is the oldest message, and TakeLast uses the highest.
HRESULT CMsgChain::TakeFirst() { return m_messages.empty() ? E_FAIL : TakeMsg(m_messages.begin()->first); }

HRESULT CMsgChain::TakeLast() { return m_messages.empty() ? E_FAIL : TakeMsg(m_messages.rbegin()->first); }

HRESULT CMsgChain::TakeAll() {
  const ComPtr<CMsgChain> self(this);
  ComPtr<IBaseArray> taken;
  if (!BaseData::CreateArray(taken.Put())) return E_OUTOFMEMORY;
  // The messages are collected before Close, which empties the map. Creating the array first means
  // that a failure there leaves the chain unchanged.
  for (const auto& entry : m_messages) taken->AddData(entry.second.get());
  const HRESULT closed = Close();
  AnnounceTaken(taken.get());
  return closed;
}

void CMsgChain::AnnounceAdded(DWORD number) {
  // Read once before the calls, so every listener gets the same count even if one of them changes
  // the chain.
  const DWORD count = DWORD(m_messages.size());
  Announce<IIMMsgChainSink>(m_mainType, m_subType, m_key,
                            [number, count](IIMMsgChainSink* sink, BSTR main, BSTR sub, BSTR key) {
                              (void)sink->OnMsgAdded(main, sub, key, number, count);
                            });
}

void CMsgChain::AnnounceRemoved(DWORD number, DWORD count) {
  Announce<IIMMsgChainSink>(m_mainType, m_subType, m_key,
                            [number, count](IIMMsgChainSink* sink, BSTR main, BSTR sub, BSTR key) {
                              (void)sink->OnMsgRemoved(main, sub, key, number, count);
                            });
}

// The qualification is needed: the member of the same name hides the namespace function.
void CMsgChain::AnnounceTaken(IBaseArray* messages) { kernel::AnnounceTaken(m_mainType, m_subType, m_key, messages); }

}  // namespace kernel
