// Stand-ins for what the notice handlers reach: the core's registrations and services, the
// route centre, pop tips, settings with their sounds, the add-contact dialogs, the group
// system messages and the chat sessions. Each records what it was asked.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <vector>

#include <QString>

#include "events/event_core.h"
#include "interfaces/chat_session.h"
#include "interfaces/data_route.h"
#include "interfaces/homedeck_setting.h"
#include "interfaces/notices.h"
#include "interfaces/sundrix.h"
#include "interfaces/user_dialogs.h"
#include "shared/base_data.h"
#include "testing/stubs/fake_add_buddy.h"
#include "testing/stubs/fake_chat_sessions.h"
#include "testing/stubs/fake_homedeck_setting.h"
#include "testing/stubs/fake_pop_tips.h"
#include "testing/stubs/fake_route_center.h"

// Readable failure messages for texts.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace events_test {

using namespace Qt::StringLiterals;

using namespace homedeck::events;

// The result of GetStr is dropped, so a failed read is not reported: unless the call fills the
// text, the caller gets an empty string, the same as for an empty value.
inline QString Str(IBaseData* data, LPCWSTR name) {
  QString text;
  (void)BaseData::GetStr(data, name, text);
  return text;
}

// The creation result is dropped as well, so a failure would show only once the returned pointer
// is used.
inline ComPtr<IBaseData> NewData() {
  ComPtr<IBaseData> data;
  (void)BaseData::CreateData(data.Put());
  return data;
}

inline ComPtr<IBaseArray> NewArray() {
  ComPtr<IBaseArray> array;
  (void)BaseData::CreateArray(array.Put());
  return array;
}

// One RegisterExtension call as the core received it. The smart pointers hold their own
// references, so a test can query the sink while the entry exists; config is null when none was
// passed.
struct Registration {
  GUID point;
  ComPtr<IBaseData> config;
  ComPtr<IUnknown> sink;
};

// The handler under test owns the core, but the core only shares its State. A test keeps a second
// shared_ptr to it, so what was registered, unregistered or opened can still be read after the
// handler and its core are gone.
class FakeEventCore final : public EventCore {
 public:
  struct State {
    std::map<QString, ComPtr<IUnknown>> services;  // by identifier text
    std::vector<Registration> registered;
    std::vector<GUID> unregistered;  // in order
    DWORD self = 10000;
    std::map<DWORD, QString> groupNames;
    std::map<DWORD, QString> contactNames;
    std::map<DWORD, WORD> statuses;
    std::set<DWORD> memberOf;
    std::map<QString, QString> texts;
    std::vector<QString> opened;  // web pages, in order

    // The interface is named by the caller because one fake can stand for several services.
    // Serving the same interface again replaces the earlier object.
    template <typename I>
    void serve(I* service) {
      services[uuidof<I>().ToString()] = ComPtr<IUnknown>(service);
    }
    // Gives the first match, or null. The pointer leads into the vector, so a later registration
    // or unregistration can leave it dangling.
    const Registration* find(REFGUID point) const {
      for (const Registration& entry : registered)
        if (entry.point == point) return &entry;
      return nullptr;
    }
  };

  explicit FakeEventCore(std::shared_ptr<State> state) : m_state(std::move(state)) {}

  HRESULT GetService(REFIID riid, void** service) override {
    const auto found = m_state->services.find(riid.ToString());
    // An unserved identifier fails without touching the out pointer; tests erase a map entry to
    // get this path.
    if (found == m_state->services.end()) return E_NOTFOUND;
    return found->second->QueryInterface(riid, service);
  }
  // Accepts everything, duplicates included, and keeps the order of the calls, which some tests
  // rely on by index.
  bool RegisterExtension(REFGUID point, IBaseData* config, IUnknown* sink) override {
    m_state->registered.push_back({point, ComPtr<IBaseData>(config), ComPtr<IUnknown>(sink)});
    return true;
  }
  bool UnregisterExtension(REFGUID point, IUnknown* sink) override {
    auto& list = m_state->registered;
    for (auto entry = list.begin(); entry != list.end(); ++entry) {
      // Point and sink pointer must both match, so a handler has to hand back the same IUnknown it
      // registered. Only a successful removal is logged, and only the first match goes.
      if (entry->point == point && entry->sink.get() == sink) {
        list.erase(entry);
        m_state->unregistered.push_back(point);
        return true;
      }
    }
    return false;
  }
  DWORD SelfUin() override { return m_state->self; }
  // A group without an entry is named by its number: 801 becomes "801".
  QString GroupName(DWORD group) override {
    const auto found = m_state->groupNames.find(group);
    return found == m_state->groupNames.end() ? QString::number(group) : found->second;
  }
  QString ContactName(DWORD uin) override {
    const auto found = m_state->contactNames.find(uin);
    return found == m_state->contactNames.end() ? QString::number(uin) : found->second;
  }
  WORD ContactStatus(DWORD uin) override {
    const auto found = m_state->statuses.find(uin);
    // 255 stands for a contact whose status was not set by the test.
    return found == m_state->statuses.end() ? WORD(255) : found->second;
  }
  bool IsGroupMember(DWORD group) override { return m_state->memberOf.count(group) != 0; }
  QString Text(const QString& key) override {
    const auto found = m_state->texts.find(key);
    return found == m_state->texts.end() ? QString() : found->second;
  }
  void OpenUrl(const QString& url) override { m_state->opened.push_back(url); }
  // Goes into the same list as the web pages, so a test can check the order of both kinds
  // together.
  void OpenCreateGroupPage() override { m_state->opened.push_back(u"(create group)"_s); }

 private:
  std::shared_ptr<State> m_state;
};

using testing_stubs::FakeRouteCenter;

using testing_stubs::FakePopTips;

using FakeSetting = testing_stubs::FakeHomedeckSetting;

using testing_stubs::FakeAddBuddy;

// The private destructor keeps the fake off the stack; it ends when its last reference is
// released.
class FakeGroupSysMsg final : public ComObject<FakeGroupSysMsg, SingleThreadCount, IGroupSysMsg> {
 public:
  std::vector<std::pair<QString, ComPtr<IBaseData>>> dialogs;
  std::vector<ComPtr<IBaseData>> lectures;

  HRESULT ShowGroupSysMsgDlg(BSTR text, IBaseData* record) override {
    // The text is copied into a QString, while the record is only referenced, so later changes to
    // it show here too.
    dialogs.emplace_back(QString::fromUtf16(text), ComPtr<IBaseData>(record));
    return S_OK;
  }
  HRESULT DeliverGroupSysMsg(IBaseData* item) override {
    lectures.emplace_back(item);
    return S_OK;
  }

 private:
  ~FakeGroupSysMsg() = default;
};

using testing_stubs::FakeChatSession;
using testing_stubs::FakeChatSessions;

}  // namespace events_test
