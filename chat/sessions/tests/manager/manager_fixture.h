// A session manager over Kernel's real message chain manager in a test core. Sessions are
// recording fakes, each with a hidden window of its own; the test says whether the own
// account is online and which receive types groups and discussions have.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "interfaces/msg_chain.h"
#include "manager/chat_session_mgr.h"
#include "shared/base_data.h"
#include "testing/core/test_core.h"
#include "testing/stubs/fake_chat_sessions.h"
#include "testing/ui/recording_window.h"
#include "testing/ui/ui_state.h"

namespace manager_test {

using testing_stubs::FakeChatSession;

using testing_ui::NewData;

// An item as the chains hold it, told apart by "dwSeq".
inline ComPtr<IBaseData> item(DWORD seq) {
  auto data = NewData();
  (void)data->SetDword(u"dwSeq", seq);
  return data;
}

// Reads the dwSeq of each recorded action in order, so the result shows both which items came and
// their order. An action without an item still adds a 0, which keeps the length equal to the
// number of actions. A different kind of action fails the test but does not stop it.
inline std::vector<DWORD> seqsOf(const FakeChatSession& session) {
  std::vector<DWORD> seqs;
  for (std::size_t i = 0; i < session.actions.size(); ++i) {
    DWORD seq = 0;
    EXPECT_EQ(session.actions[i], kChatActionQueueReceived);
    if (session.params[i]) (void)session.params[i]->GetDword(u"dwSeq", &seq);
    seqs.push_back(seq);
  }
  return seqs;
}

class ManagerTest : public ::testing::Test {
 protected:
  using Key = std::pair<DWORD, LONG>;

  void SetUp() override {
    ASSERT_TRUE(m_core.started());
    m_chains = m_core.service<IIMMsgChainMgr>();
    ASSERT_TRUE(m_chains);
    m_manager = talkpane::CChatSessionMgr::Make(environment());
    ASSERT_EQ(m_manager->OnStart(), S_OK);
  }
  // The manager is null when SetUp stopped early, hence the check. A test may already have stopped
  // the manager itself, so the result of this OnStop is ignored.
  void TearDown() override {
    if (m_manager) (void)m_manager->OnStop();
    m_manager = nullptr;
  }

  // The callbacks capture the fixture and read its members on each call, so a test can change
  // m_online or a receive type after SetUp and the running manager sees the new value.
  talkpane::SessionMgrEnvironment environment() {
    talkpane::SessionMgrEnvironment env;
    env.makeSession = [this](LONG type, IChatSession** out) -> HRESULT {
      // Each window sits behind its own pointer, so growth of the vector does not move it while a
      // session holds its handle.
      auto& window = m_windows.emplace_back(std::make_unique<testing_ui::RecordingWindow>(std::set<UINT>{}));
      auto session = FakeChatSession::Make(window->GetSafeHwnd());
      // This extra reference keeps a fake and its records readable after the manager has dropped
      // the session.
      m_made.push_back({type, session});
      *out = ComPtr<IChatSession>(session).Detach();
      return S_OK;
    };
    env.selfOnline = [this] { return m_online; };
    env.groupRecvType = [this](DWORD) { return m_groupRecvType; };
    env.discussRecvType = [this](DWORD) { return m_discussRecvType; };
    env.findStock = [](const QString& code) -> std::optional<DWORD> {
      if (code == QStringLiteral("600000")) return 1;
      if (code == QStringLiteral("000001")) return 2;
      return std::nullopt;
    };
    return env;
  }

  // Queues items in the chain of these texts.
  void queue(const QString& mainType, const QString& subType, const QString& key,
             const std::vector<ComPtr<IBaseData>>& items) {
    ComPtr<IMsgChain> chain;
    ASSERT_EQ(m_chains->GetChain(BStr(mainType).get(), BStr(subType).get(), BStr(key).get(), chain.Put()), S_OK);
    for (const auto& it : items) ASSERT_EQ(chain->AddMsg(it.get(), nullptr), S_OK);
  }
  bool chainWaits(const QString& mainType, const QString& subType, const QString& key) {
    ComPtr<IMsgChain> chain;
    return SUCCEEDED(m_chains->FindChain(BStr(mainType).get(), BStr(subType).get(), BStr(key).get(), chain.Put()));
  }
  void takeAll(const QString& mainType, const QString& subType, const QString& key) {
    ComPtr<IMsgChain> chain;
    // A chain must already be waiting here. A failed assertion leaves only this helper, and the
    // calling test runs on.
    ASSERT_EQ(m_chains->FindChain(BStr(mainType).get(), BStr(subType).get(), BStr(key).get(), chain.Put()), S_OK);
    ASSERT_EQ(chain->TakeAll(), S_OK);
  }

  // The open session of the key as the recording fake, or null.
  FakeChatSession* session(DWORD id, LONG type) {
    ComPtr<IChatSession> found;
    if (FAILED(m_manager->FindSession(id, type, found.Put()))) return nullptr;
    // The local reference ends on return; the pointer stays valid because m_made still holds the
    // fake. The cast is sound because makeSession hands out nothing but FakeChatSession.
    return static_cast<FakeChatSession*>(found.get());
  }
  // Opens without letting the chains deliver.
  FakeChatSession* openQuietly(DWORD id, LONG type) {
    auto context = NewData();
    (void)context->SetBool(u"bDisposeAllMsg", FALSE);
    ComPtr<IChatSession> opened;
    // EXPECT rather than ASSERT, since ASSERT macros return without a value and this method
    // returns one.
    EXPECT_EQ(m_manager->OpenSession(id, type, context.get(), opened.Put()), S_OK);
    return static_cast<FakeChatSession*>(opened.get());
  }
  // Lists types in order of creation, including sessions closed since, so it also proves that
  // nothing further was opened.
  std::vector<LONG> madeTypes() const {
    std::vector<LONG> types;
    for (const auto& made : m_made) types.push_back(made.type);
    return types;
  }

  struct Made {
    LONG type;
    ComPtr<FakeChatSession> session;
  };

  // Declared first and so destroyed last: the chains, the windows and the manager are released
  // while the core still exists.
  testing_core::TestCore m_core{
      {{QStringLiteral("ChainMgr"), CLSID_CIMMsgChainMgr, QStringLiteral("libKernel.so"), {uuidof<IIMMsgChainMgr>()}}}};
  ComPtr<IIMMsgChainMgr> m_chains;
  std::vector<std::unique_ptr<testing_ui::RecordingWindow>> m_windows;
  std::vector<Made> m_made;
  bool m_online = true;
  BYTE m_groupRecvType = 0;
  DWORD m_discussRecvType = 0;
  ComPtr<talkpane::CChatSessionMgr> m_manager;
};

}  // namespace manager_test
