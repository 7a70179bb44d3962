// The discussion tests' fixture: the messages core with Kernel's discussion manager and
// discussion sessions, signed in, and a command 19 server whose answers each test sets.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <optional>

#include "../core/messages_fixture.h"
#include "discuss/data_util.h"
#include "discuss/discuss_mgr.h"
#include "discuss/discuss_session.h"
#include "interfaces/discuss.h"
#include "kernel/messages/session_access.h"
#include "testing/core/linked_module.h"
#include "testing/login/reply_writer.h"

namespace discuss_test {

using namespace messages_test;

using testing_login::PutDword;
using testing_login::PutText;
using testing_login::PutWord;
// "dwRetCode" and "strRetMsg".
inline QByteArray Result(DWORD code, const QString& message = {}) {
  // Replies open with this pair, and InfoReply puts its own fields behind it. The order of the
  // writes is the wire layout and must stay as it is.
  QByteArray out;
  PutDword(out, code);
  PutText(out, message);
  return out;
}
// A successful information reply.
inline QByteArray InfoReply(const QString& name, const std::vector<std::pair<DWORD, BYTE>>& members) {
  QByteArray out = Result(0);
  PutDword(out, 0);
  PutText(out, name);
  // The count is cut to a WORD while the loop writes all members, so a list must not exceed 65535
  // entries.
  PutWord(out, WORD(members.size()));
  for (const auto& [uin, flag] : members) {
    PutDword(out, uin);
    out.append(char(flag));
  }
  return out;
}

// Records each result in order of arrival: codes[i] and keys[i] belong to the same call, whereas
// prompt holds just the text of the latest one.
class KeyedSink final : public ComObject<KeyedSink, SingleThreadCount, IKeyedCallbackSink3> {
 public:
  HRESULT OnResult(LONG code, DWORD key, IBaseData* data) override {
    codes.push_back(code);
    keys.push_back(key);
    // Cleared first, so a result without data or without a prompt does not show the text of the
    // one before.
    prompt.clear();
    if (data) (void)BaseData::GetStr(data, u"@CallbackResult_strFailPrompt", prompt);
    return S_OK;
  }
  IKeyedSinkBase* sink() { return this; }
  std::vector<LONG> codes;
  std::vector<DWORD> keys;
  QString prompt;

 private:
  // Private, so that a sink cannot live on the stack or be deleted directly; its reference count
  // ends it.
  ~KeyedSink() = default;
};

class DiscussEvents final : public ComObject<DiscussEvents, SingleThreadCount, IDiscussEventSink> {
 public:
  HRESULT OnDiscussEvent(LONG event, DWORD discussion, IUnknown*) override {
    events.emplace_back(event, discussion);
    return S_OK;
  }
  // Accepted but not recorded, so a test cannot see these calls through this sink.
  HRESULT OnDiscussOther(LONG, DWORD, IUnknown*) override { return S_OK; }
  // Flattens each list into pairs of discussion and text, in list order. An entry without a
  // message pack is skipped, so messages can grow by less than the list's length.
  HRESULT OnDiscussMessages(DWORD discussion, IBaseArray* list) override {
    UINT count = 0;
    (void)list->GetCount(&count);
    for (UINT i = 0; i < count; ++i) {
      ComPtr<IBaseData> message;
      ComPtr<IIMMsgPack> pack;
      if (FAILED(list->GetData(i, message.Put())) ||
          FAILED(message->GetUnknown(u"msgPack", uuidof<IIMMsgPack>(), pack.PutVoid())))
        continue;
      messages.emplace_back(discussion, TextOf(pack.get()));
    }
    return S_OK;
  }
  // Looks for the pair at any position; a test that cares about order or repeats has to read
  // events itself.
  bool has(LONG event, DWORD discussion) const {
    return std::find(events.begin(), events.end(), std::make_pair(event, discussion)) != events.end();
  }
  std::vector<std::pair<LONG, DWORD>> events;
  std::vector<std::pair<DWORD, QString>> messages;

 private:
  ~DiscussEvents() = default;
};

class DiscussTest : public MessagesTest {
 protected:
  std::vector<ExtraService> extraServices() const override {
    return {{u"Discussions"_s, CLSID_CDiscussMgr, testing_core::kLinkedModule, uuidof<IDiscussMgr>()},
            {u"DiscussSessions"_s, discuss::CLSID_CDiscussSessionMgr, testing_core::kLinkedModule,
             uuidof<IDiscussSessionMgr>()}};
  }
  void SetUp() override {
    MessagesTest::SetUp();
    ASSERT_TRUE(signIn(u"alice"_s));
    m_messages.attach();
    // Runs for each command 19 request and picks the reply by sub-command: the next one queued in
    // m_answers, or a plain success when none is set.
    m_messages.setReplier(19, [this](const testing_net::CsRequest& request) -> std::optional<QByteArray> {
      const WORD sub = request.header.subCmd;
      // Recorded before the silent check, so requests() also lists those that got no answer.
      m_requests.push_back(request);
      if (m_silent) {
        m_held.push_back(request);
        return std::nullopt;
      }
      if (const auto it = m_answers.find(sub); it != m_answers.end() && !it->second.empty()) {
        // Copied before pop_front destroys the queue's element. The last answer is not removed: a
        // queue of A, B answers A, B, B and so on.
        const QByteArray answer = it->second.front();
        if (it->second.size() > 1) it->second.pop_front();
        return answer;
      }
      return Result(0);
    });
    m_events = DiscussEvents::Make();
    m_core->registerSink(uuidof<IDiscussEventSink>(), static_cast<IDiscussEventSink*>(m_events.get()));
    m_manager = m_core->service<IDiscussMgr>();
    ASSERT_TRUE(m_manager);
    ASSERT_EQ(m_manager.As(m_managerEx), S_OK);
  }
  // Both manager pointers are let go before the base fixture is taken down, so neither is still
  // held while that happens.
  void TearDown() override {
    m_managerEx.reset();
    m_manager.reset();
    MessagesTest::TearDown();
  }

  // The requests of a sub-command received so far.
  std::vector<testing_net::CsRequest> requests(WORD sub) const {
    std::vector<testing_net::CsRequest> out;
    for (const auto& r : m_requests)
      if (r.header.subCmd == sub) out.push_back(r);
    return out;
  }
  // Makes a known discussion (no request) and returns it.
  ComPtr<IDiscussEx> known(DWORD id) {
    // Failures here are recorded but do not end the test, so the returned pointer may be null
    // after one.
    ComPtr<IDiscussEx> discussion;
    EXPECT_EQ(m_managerEx->AddDiscuss(id, nullptr, TRUE), S_OK);
    EXPECT_EQ(m_managerEx->GetDiscussEx(id, discussion.Put()), S_OK);
    return discussion;
  }
  // Times out every request still waiting, as a lost connection does.
  void timeOutAll() {
    ComPtr<IIMCSProcessorForLogin> processor;
    // An ASSERT leaves this helper only, and the calling test runs on.
    ASSERT_EQ(m_core->service<ICSSender>().As(processor), S_OK);
    (void)processor->Stop();
  }
  // With complete set to false the entries carry dwMemUin alone, without the relation and group
  // fields.
  static ComPtr<IBaseArray> Members(const std::vector<DWORD>& uins, bool complete = true) {
    ComPtr<IBaseArray> list;
    EXPECT_TRUE(BaseData::CreateArray(list.Put()));
    for (DWORD uin : uins) {
      ComPtr<IBaseData> member;
      (void)list->CreateData(member.Put());
      (void)member->SetDword(u"dwMemUin", uin);
      if (!complete) continue;
      (void)member->SetByte(u"@cRelation", 1);
      (void)member->SetDword(u"dwGroupId", 0);
    }
    return list;
  }

  testing_login::FakeMessageService m_messages{m_service};
  std::map<WORD, std::deque<QByteArray>> m_answers;  // the last answer of a list repeats
  // Read as each request arrives: setting it back to false answers later requests, but those in
  // m_held stay unanswered.
  bool m_silent = false;
  std::vector<testing_net::CsRequest> m_requests;
  std::vector<testing_net::CsRequest> m_held;
  ComPtr<DiscussEvents> m_events;
  ComPtr<IDiscussMgr> m_manager;
  ComPtr<IDiscussMgrEx> m_managerEx;
};

}  // namespace discuss_test
