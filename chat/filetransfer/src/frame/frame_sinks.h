// The call-back objects of the frame manager: each forwards one interface to handlers of its
// owner, which empties them before letting them go, so a late call does nothing.
#pragma once

#include <functional>

#include "interfaces/chat_session.h"
#include "interfaces/file_transfer.h"
#include "interfaces/msg_behavior.h"
#include "interfaces/msg_chain.h"
#include "items/call_handler.h"

namespace talkpane {

class FileRequestSink final : public ComObject<FileRequestSink, SingleThreadCount, IFileRequestSink> {
 public:
  std::function<HRESULT(DWORD uin, DWORD cookie, const QString& name, DWORD size, DWORD received, IBaseData* info)>
      onRequest;
  HRESULT OnFileRequest(DWORD uin, const GUID*, DWORD cookie, BSTR fileName, DWORD fileSize, DWORD receivedLength,
                        IBaseData* info) override {
    return CallHandler(onRequest, uin, cookie, ToQString(fileName), fileSize, receivedLength, info);
  }

 private:
  ~FileRequestSink() = default;
};

class BehaviorQuerySink final : public ComObject<BehaviorQuerySink, SingleThreadCount, IMsgBehaviorQuery> {
 public:
  std::function<HRESULT(const QString& mainType, const QString& subType, const QString& behavior, BOOL* value)> onQuery;
  HRESULT QueryMsgBehavior(LPCWSTR mainType, LPCWSTR subType, LPCWSTR, LPCWSTR behavior, BOOL* value,
                           IBaseData*) override {
    return CallHandler(onQuery, Text(mainType), Text(subType), Text(behavior), value);
  }

 private:
  ~BehaviorQuerySink() = default;
  static QString Text(LPCWSTR wide) { return wide ? QString::fromUtf16(wide) : QString(); }
};

class ChatSessionSink final : public ComObject<ChatSessionSink, SingleThreadCount, IChatSessionEvt> {
 public:
  std::function<HRESULT(DWORD uin, int event)> onEvent;
  std::function<HRESULT(DWORD uin, BOOL* allow)> onQueryClose;
  HRESULT OnChatSessionEvt(DWORD key, int event, IBaseData*) override { return CallHandler(onEvent, key, event); }
  HRESULT QueryCloseSession(DWORD key, int, BOOL* allow) override { return CallHandler(onQueryClose, key, allow); }

 private:
  ~ChatSessionSink() = default;
};

class ChainOpenSink final : public ComObject<ChainOpenSink, SingleThreadCount, IIMMsgChainReader> {
 public:
  std::function<HRESULT(const QString& mainType, const QString& subType, const QString& key)> onOpen;
  HRESULT OnMsgTaken(BSTR mainType, BSTR subType, BSTR key, IBaseArray*) override {
    return CallHandler(onOpen, ToQString(mainType), ToQString(subType), ToQString(key));
  }

 private:
  ~ChainOpenSink() = default;
};

}  // namespace talkpane
