// The handshake manager and smart handshaker as the long connection and the reception see
// them: each operation is recorded with a copy of its data and answers what the test set;
// the test fires the handshaker's events by hand.
#pragma once

#include <functional>
#include <vector>

#include <QString>
#include <QStringList>

#include "interfaces/peer_handshake.h"
#include "shared/base_data.h"

namespace peer_test {

inline ComPtr<IBaseData> CopyOf(IBaseData* data) {
  ComPtr<IBaseData> copy;
  if (data && BaseData::CreateData(copy.Put())) data->CopyTo(copy.get());
  return copy;
}

class FakeSmartHandShaker final : public ComObject<FakeSmartHandShaker, AtomicCount, ISmartHandShaker> {
 public:
  struct Answers {
    HRESULT request = S_OK;
    HRESULT acceptIncoming = S_OK;
    HRESULT reply = S_OK;
    HRESULT refuse = S_OK;
    HRESULT ignore = S_OK;
    HRESULT cancel = S_OK;
    HRESULT info = S_OK;
  };
  Answers answers;
  // What an incoming request is about.
  GUID application{};
  DWORD sessionId = 0;
  DWORD peerUin = 0;
  ComPtr<IBaseData> incomingRequest;
  ComPtr<IBaseData> incomingContext;

  // "Request", "Reply", "Refuse", "Cancel", "Ignore", "AcceptIncoming", in order.
  QStringList calls;
  ComPtr<IBaseData> lastConfig;      // copied when the operation ran
  ComPtr<IBaseData> lastExtensions;  // the request or accept data, copied
  std::vector<ComPtr<ISmartHandShakerSink>> sinks;

  void Fire(DWORD event, DWORD session, IBaseData* data = nullptr) {
    const auto listeners = sinks;
    for (const auto& sink : listeners) sink->OnHandShakerEvent(event, session, data);
  }

  HRESULT AddSink(ISmartHandShakerSink* sink) override {
    if (!sink) return E_INVALIDARG;
    for (const auto& held : sinks)
      if (held.get() == sink) return S_OK;
    sinks.emplace_back(sink);
    return S_OK;
  }
  HRESULT RemoveSink(ISmartHandShakerSink* sink) override {
    if (!sink) return E_INVALIDARG;
    std::erase_if(sinks, [&](const auto& held) { return held.get() == sink; });
    return S_OK;
  }
  HRESULT Request(IBaseData* config, IBaseData* extensions) override {
    return record(u"Request", config, extensions, answers.request);
  }
  HRESULT AcceptIncoming(IBuffer*, IBaseData*, IBaseData** request, IBaseData** context) override {
    calls << QStringLiteral("AcceptIncoming");
    if (FAILED(answers.acceptIncoming)) return answers.acceptIncoming;
    if (request) *request = ComPtr(incomingRequest).Detach();
    if (context) *context = ComPtr(incomingContext).Detach();
    return S_OK;
  }
  HRESULT Reply(IBaseData* config, IBaseData* extensions) override {
    return record(u"Reply", config, extensions, answers.reply);
  }
  HRESULT Refuse(IBaseData* reason) override { return record(u"Refuse", reason, nullptr, answers.refuse); }
  HRESULT Ignore(IBaseData*) override { return record(u"Ignore", nullptr, nullptr, answers.ignore); }
  HRESULT Cancel(IBaseData* reason) override { return record(u"Cancel", reason, nullptr, answers.cancel); }
  HRESULT GetInfo(GUID* app, DWORD* session, DWORD* peer, DWORD) override {
    if (FAILED(answers.info)) return answers.info;
    *app = application;
    *session = sessionId;
    *peer = peerUin;
    return S_OK;
  }
  HRESULT GetPeerUin(DWORD* peer) override {
    if (FAILED(answers.info)) return answers.info;
    *peer = peerUin;
    return S_OK;
  }
  HRESULT GetState(DWORD* state) override {
    *state = 0;
    return S_OK;
  }

 private:
  friend class ComObject<FakeSmartHandShaker, AtomicCount, ISmartHandShaker>;
  ~FakeSmartHandShaker() override = default;

  HRESULT record(const char16_t* call, IBaseData* config, IBaseData* extensions, HRESULT answer) {
    calls << QString::fromUtf16(call);
    lastConfig = CopyOf(config);
    lastExtensions = CopyOf(extensions);
    return answer;
  }
};

// Hands out a new handshaker, prepared by `prepare`, for every request; keeps them in order.
class FakeHandShakeMgr final : public ComObject<FakeHandShakeMgr, AtomicCount, IHandShakeMgr> {
 public:
  HRESULT answer = S_OK;  // S_FALSE and failures hand out nothing
  FakeSmartHandShaker::Answers preset;
  std::function<void(FakeSmartHandShaker&)> prepare;
  std::vector<ComPtr<FakeSmartHandShaker>> made;

  HRESULT CreateSmartHandShaker(DWORD, DWORD, DWORD, IBaseData*, ISmartHandShaker** handShaker) override {
    *handShaker = nullptr;
    if (answer != S_OK) return answer;
    auto shaker = FakeSmartHandShaker::Make();
    shaker->answers = preset;
    if (prepare) prepare(*shaker);
    made.push_back(shaker);
    *handShaker = shaker.Detach();
    return S_OK;
  }
  FakeSmartHandShaker* last() const { return made.empty() ? nullptr : made.back().get(); }

 private:
  friend class ComObject<FakeHandShakeMgr, AtomicCount, IHandShakeMgr>;
  ~FakeHandShakeMgr() override = default;
};

}  // namespace peer_test
