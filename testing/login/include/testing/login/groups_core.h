// A platform core for the group tests of any module: NetWork's client-server sender talking,
// as the user 10001 with a session key, to a scripted fake service on 127.0.0.1, Storage's
// registry and info storage in a temporary folder, stand-ins for the IM centre (the own Uin)
// and the relation service, Kernel's contact-information service and its group list manager,
// stock-question and stock-expert services. Records the group, room and stock-question events.
// On request Kernel's push receiver and group message router join it, so that the group
// notices the fake service pushes reach the group manager as the server's would.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include "interfaces/callback_sinks.h"
#include "interfaces/group_callbacks.h"
#include "interfaces/group_events.h"
#include "interfaces/group_mgr.h"
#include "interfaces/info_storage.h"
#include "interfaces/room_events.h"
#include "interfaces/stock_question.h"
#include "port/com.h"
#include "shared/base_data.h"
#include "testing/core/linked_classes.h"
#include "testing/event_loop.h"
#include "testing/login/fake_scripted_service.h"
#include "testing/net/fake_cs_server.h"

namespace port {
class Module;
}
struct IIMCoreCenter;
struct IIMCSProcessorForLogin;

namespace testing_login::groups {

using namespace Qt::StringLiterals;
// The fake service the core talks to, by the name the group tests use.
using testing_login::FakeScriptedService;

inline constexpr DWORD kSelf = 10001;
inline const QByteArray kSessionKey("GROUPS-KEY-00016", 16);

inline DWORD Dword(IBaseData* data, const char16_t* key) {
  DWORD value = 0;
  if (data) (void)data->GetDword(key, &value);
  return value;
}
inline QString Str(IBaseData* data, const char16_t* key) {
  QString text;
  if (data) (void)BaseData::GetStr(data, key, text);
  return text;
}

// Every outcome a caller hears, through either call-back kind.
class Results final : public ComObject<Results, SingleThreadCount, ISinkHelper, IGroupRequestCallback> {
 public:
  struct Result {
    LONG code;
    DWORD key;
    ComPtr<IBaseData> data;
  };
  HRESULT OnResult(LONG code, IBaseData* data) override {
    results.push_back({code, 0, data});
    return S_OK;
  }
  HRESULT OnResult(LONG code, DWORD key, IBaseData* data) override {
    results.push_back({code, key, data});
    return S_OK;
  }
  ISinkHelper* plain() { return static_cast<ISinkHelper*>(this); }
  IGroupRequestCallback* keyed() { return static_cast<IGroupRequestCallback*>(this); }
  std::vector<LONG> codes() const {
    std::vector<LONG> out;
    for (const Result& r : results) out.push_back(r.code);
    return out;
  }
  std::vector<Result> results;

 private:
  ~Results() = default;
};

// The group and room events in the order they were raised.
class Events final
    : public ComObject<Events, SingleThreadCount, IGroupEventSink, IGroupRoomEventSink, IStockQuestionEventSink> {
 public:
  struct Event {
    char kind;  // 'g' group event, 's' system message, 'r' room event
    DWORD id;
    DWORD group;
    ComPtr<IBaseData> data;
    QString prompt;  // "@CallbackResult_strFailPrompt" at the time of the call
  };
  HRESULT OnGroupEvent(LONG event, DWORD group, std::uintptr_t) override {
    return record('g', DWORD(event), group, nullptr);
  }
  HRESULT OnGroupSysMsgEvent(LONG kind, DWORD group, IBaseData* data) override {
    return record('s', DWORD(kind), group, data);
  }
  HRESULT OnGroupMessages(DWORD, IBaseArray*) override { return S_OK; }
  HRESULT OnGroupRoomEvent(DWORD id, DWORD group, IBaseData* data) override { return record('r', id, group, data); }
  HRESULT OnQuestionCountChanged(DWORD user, IBaseArray*, DWORD admin, IBaseArray*) override {
    counts.emplace_back(user, admin);
    return S_OK;
  }
  HRESULT OnNewStockQuestion(DWORD index, IBaseData*) override {
    newQuestions.push_back(index);
    return S_OK;
  }
  HRESULT OnStockQuestionAnswered(DWORD index, IBaseData*) override {
    answered.push_back(index);
    return S_OK;
  }
  HRESULT OnStockQuestionsReloaded() override {
    ++reloaded;
    return S_OK;
  }
  std::vector<std::pair<char, DWORD>> ids() const {
    std::vector<std::pair<char, DWORD>> out;
    for (const Event& e : events) out.emplace_back(e.kind, e.id);
    return out;
  }
  // Called at each event, before it is recorded (to look at the model at that moment).
  std::function<void(const Event&)> onEvent;
  std::vector<Event> events;
  std::vector<std::pair<DWORD, DWORD>> counts;
  std::vector<DWORD> newQuestions;
  std::vector<DWORD> answered;
  int reloaded = 0;

 private:
  HRESULT record(char kind, DWORD id, DWORD group, IBaseData* data) {
    Event event{kind, id, group, data, Str(data, u"@CallbackResult_strFailPrompt")};
    if (onEvent) onEvent(event);
    events.push_back(std::move(event));
    return S_OK;
  }
  ~Events() = default;
};

class GroupsCore {
 public:
  enum class Pushes { Ignored, Received };

  // With Pushes::Received, Kernel's push receiver and group message router join the core, and
  // it makes Common's message packs, which the receivers of the notices build.
  explicit GroupsCore(Pushes pushes = Pushes::Ignored);
  ~GroupsCore();
  GroupsCore(const GroupsCore&) = delete;
  GroupsCore& operator=(const GroupsCore&) = delete;

  bool ready() const { return m_ready; }
  FakeScriptedService& fake() { return m_fake; }
  Events& events() const { return *m_events; }

  template <typename I>
  ComPtr<I> service() const {
    ComPtr<I> result;
    (void)coreService(uuidof<I>(), result.PutVoid());
    return result;
  }
  ComPtr<IGroupMgrInternal> groups() const;
  ComPtr<IIMInfoAspect> aspect(const QString& domain, const QString& name) const;
  void registerSink(REFGUID pointId, IUnknown* provider);
  // Every request still waiting times out now, and later sends fail until restart().
  void timeOutWaiting();
  void restart();
  bool waitRequests(WORD command, WORD subCommand, int count);
  // Pushes a group notice (command 7, sub-command `pushCode`) from `group` to the user, to the
  // connection that sent the last request; false before any request.
  bool pushGroupNotice(WORD pushCode, DWORD group, WORD seq, const QByteArray& body);

  // The account list's entry of a group.
  static ComPtr<IBaseData> Entry(DWORD group, const QString& name, DWORD seq, std::vector<DWORD> channels = {});
  static ComPtr<IBaseArray> List(const std::vector<ComPtr<IBaseData>>& entries);
  std::vector<DWORD> groupList() const;

 private:
  HRESULT coreService(REFIID riid, void** out) const;
  bool startSender();
  // Writes the core's configuration; false when Kernel's linked classes cannot be linked or a
  // file cannot be written.
  bool writeConfig(Pushes pushes);

  QTemporaryDir m_dir;
  testing_net::FakeCsServer m_server{testing_net::FakeCsServer::Transport::Tcp};
  FakeScriptedService m_fake;
  std::unique_ptr<port::Module> m_common;
  testing_core::LinkedClasses m_linked;
  ComPtr<IIMCoreCenter> m_center;
  ComPtr<IIMCSProcessorForLogin> m_processor;
  ComPtr<Events> m_events;
  bool m_ready = false;
};

}  // namespace testing_login::groups
