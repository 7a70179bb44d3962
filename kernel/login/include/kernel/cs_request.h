// How Kernel's managers talk to the login and service server: build a request data object,
// send it with a fresh codec object and the manager's reply adapter, and log one line per
// outcome. The sender calls the adapter once per send, with the reply or the time-out, on
// the main thread.
#pragma once

#include <QString>

#include "interfaces/cs_processor.h"
#include "port/com.h"
#include "port/visibility.h"
#include "shared/field_coder.h"

struct IBaseData;

namespace CSRequest {

// A new request holding "wCsCmdNo:", "wSubCmdNo:" and "dwToUin"; 1 on success, 0 when `request`
// is null or no object could be made.
[[nodiscard]] ZV_API BOOL Create(WORD command, WORD subCommand, DWORD toUin, IBaseData** request);

// Whether a request or reply carries "wCsCmdNo:" `command` and "wSubCmdNo:" `subCommand` (a
// missing field matches nothing). A mismatch is a case nobody handles: it is logged as an
// assertion.
[[nodiscard]] bool IsCommand(IBaseData* data, WORD command, WORD subCommand);

// The signed-in session's sender (the platform core's ICSSender service); FALSE without one.
[[nodiscard]] BOOL GetSender(ICSSender** sender);

// Sends `request` through `sender` with a new codec of class Codec, expecting a reply:
// S_OK when it went out, S_FALSE when this request object is waiting already, E_INVALIDARG
// without a request, E_FAIL without a sender or codec, else the sender's failure.
template <typename Codec, typename... CodecArgs>
[[nodiscard]] HRESULT SendVia(ICSSender* sender, IBaseData* request, ICSReplySink* sink, CodecArgs&&... codecArgs) {
  if (!request) return E_INVALIDARG;
  ComPtr<IProtocolParseBase> codec;
  if (FAILED(CPacketFieldCoder::Create<Codec>(codec.Put(), std::forward<CodecArgs>(codecArgs)...)) || !codec || !sender)
    return E_FAIL;
  return sender->SendCommand(request, codec.get(), sink, 1);
}

}  // namespace CSRequest

// SendVia through the session's sender.
template <typename Codec, typename... CodecArgs>
[[nodiscard]] HRESULT SendData(IBaseData* request, ICSReplySink* sink, CodecArgs&&... codecArgs) {
  if (!request) return E_INVALIDARG;
  ComPtr<ICSSender> sender;
  if (!CSRequest::GetSender(sender.Put())) return E_FAIL;
  return CSRequest::SendVia<Codec>(sender.get(), request, sink, std::forward<CodecArgs>(codecArgs)...);
}

// The reply sink a manager hands to the sender. It forwards to the owner's handlers and holds
// no reference to the owner; the owner detaches it before it goes, so that a reply or
// time-out still under way reaches nobody.
template <typename Owner>
class CSReplyAdapter final : public ComObject<CSReplyAdapter<Owner>, SingleThreadCount, ICSReplySink> {
 public:
  using ReplyHandler = HRESULT (Owner::*)(IBaseData* reply, IBaseData* request);
  using TimeOutHandler = HRESULT (Owner::*)(IBaseData* request);

  CSReplyAdapter(Owner* owner, ReplyHandler onReply, TimeOutHandler onTimeOut)
      : m_owner(owner), m_onReply(onReply), m_onTimeOut(onTimeOut) {}

  void Detach() { m_owner = nullptr; }

  HRESULT OnReply(IBaseData* reply, IBaseData* request) override {
    if (!m_owner || !m_onReply) return 0;
    return (m_owner->*m_onReply)(reply, request);
  }
  HRESULT OnTimeOut(IBaseData* request) override {
    if (!m_owner || !m_onTimeOut) return 0;
    return (m_owner->*m_onTimeOut)(request);
  }

 private:
  Owner* m_owner;
  ReplyHandler m_onReply;
  TimeOutHandler m_onTimeOut;
  ~CSReplyAdapter() = default;
};

namespace CSReply {

// One line under `tag`: the action followed by "成功。" (level 3) for -2, "超时。" (level 2)
// for -5, else "失败：code=0x%x,msg=%s" from the data's "@CallbackResult_dwRetCode" and
// "@CallbackResult_strFailPrompt" (level 2).
void LogCallbackResult(LONG code, const char16_t* tag, const QString& action, IBaseData* data);

// The line LogCallbackResult writes, and its level.
QString CallbackResultText(LONG code, const QString& action, IBaseData* data, LONG* level = nullptr);

}  // namespace CSReply
