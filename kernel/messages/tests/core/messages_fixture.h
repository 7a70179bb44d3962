// The messages tests' fixture: a platform core with Kernel's IM centre, push receiver,
// history and session managers, NetWork, Storage and the fakes, a fake login service on
// 127.0.0.1 with its message commands, and helpers to build packs.
#pragma once

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "common/time_util.h"
#include "interfaces/auto_upgrade.h"
#include "interfaces/callback_sinks.h"
#include "interfaces/contact_status.h"
#include "interfaces/cs_processor.h"
#include "interfaces/cs_receiver.h"
#include "interfaces/group_mgr.h"
#include "interfaces/im_center.h"
#include "interfaces/info_storage.h"
#include "interfaces/msg_pack.h"
#include "interfaces/msg_storage.h"
#include "interfaces/platform_core.h"
#include "interfaces/sessions.h"
#include "interfaces/storage_registry.h"
#include "kernel/messages/msg_util.h"
#include "messages_core.h"
#include "port/module.h"
#include "session/server_address_lists.h"
#include "session/session_timings.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "storage/config.h"
#include "storage/file_view.h"
#include "testing/core/network_components.h"
#include "testing/core/storage_components.h"
#include "testing/core/test_core.h"
#include "testing/event_loop.h"
#include "testing/login/fake_login_service.h"
#include "testing/login/fake_message_service.h"
#include "testing/login/login_fakes.h"
#include "testing/login/message_fakes.h"
#include "testing/stubs/recording_sink.h"

namespace messages_test {

using namespace Qt::StringLiterals;

using testing_core::kStorageInfo;
using testing_core::kStorageRegistry;

using ResultSink = testing_stubs::RecordingSink;

// Keeps every result code in order of arrival, while `retCode` and `prompt` hold the latest value
// delivered. A later result without data leaves those two as they were.
class SendSink final : public ComObject<SendSink, SingleThreadCount, ISendResultSink> {
 public:
  HRESULT OnSendResult(LONG result, IIMMsgPack*, IBaseData* data) override {
    results.push_back(result);
    DWORD code = 0;
    // Read through a local variable so that a missing field does not overwrite the code of an
    // earlier result.
    if (data && SUCCEEDED(data->GetDword(u"@CallbackResult_dwRetCode", &code))) retCode = code;
    if (data) (void)BaseData::GetStr(data, u"@CallbackResult_strFailPrompt", prompt);
    return S_OK;
  }
  std::vector<LONG> results;
  DWORD retCode = 0;
  QString prompt;

 private:
  ~SendSink() = default;
};

// Every message the user-interface side hears.
class MessageHandlers final
    : public ComObject<MessageHandlers, SingleThreadCount, IBuddyMsgExtension, ITempMsgExtension> {
 public:
  HRESULT OnBuddyMsg(DWORD peer, DWORD, IIMMsgPack* pack) override {
    // The text is taken out during the call, so later changes to the pack do not show in what was
    // recorded.
    QString text;
    MsgUtil::MsgPackToText(text, pack);
    buddy.push_back({peer, text});
    return S_OK;
  }
  HRESULT OnTempMsg(DWORD peer, DWORD, IIMMsgPack* pack, IBaseData*) override {
    QString text;
    MsgUtil::MsgPackToText(text, pack);
    temp.push_back({peer, text});
    return S_OK;
  }
  HRESULT OnSessionChanged(DWORD peer, ITempSession*) override {
    // Repeated notifications for one peer are kept, so a test can count them.
    changed.push_back(peer);
    return S_OK;
  }
  std::vector<std::pair<DWORD, QString>> buddy;
  std::vector<std::pair<DWORD, QString>> temp;
  std::vector<DWORD> changed;

 private:
  ~MessageHandlers() = default;
};

// Text and delivery state of the stored messages of one conversation (record list `list`) of
// the history's aspect `aspect`.
inline std::vector<std::pair<QString, BYTE>> StoredMessages(IMsgStorage* storage, const char16_t* aspectName,
                                                            DWORD list) {
  std::vector<std::pair<QString, BYTE>> out;
  ComPtr<IMsgAspect> aspect;
  ComPtr<IMsgRecordList> records;
  ComPtr<IBaseArray> ids;
  // Each step uses the object from the one before, so the order matters. The comparison is with
  // S_OK because 1 is also a success code and is what GetRecord gives for an unknown id. A missing
  // area or conversation returns the same empty list as one without messages.
  if (!storage || storage->OpenAspect(BStr(aspectName).get(), aspect.Put()) != S_OK ||
      aspect->OpenRecordList(LONG(list), records.Put()) != S_OK || FAILED(records->GetRecordIds(ids.Put())))
    return out;
  UINT count = 0;
  (void)ids->GetCount(&count);
  for (UINT i = 0; i < count; ++i) {
    DWORD id = 0;
    ComPtr<IIMMsgPack> pack;
    ComPtr<IBaseData> attributes;
    BYTE state = 0;
    // A record that cannot be read is skipped, so the list can be shorter than the count of ids.
    if (FAILED(ids->GetDword(i, &id)) || records->GetRecord(LONG(id), pack.Put(), attributes.Put()) != S_OK) continue;
    // Without a saved state the message counts as 0, just like one saved with 0.
    if (FAILED(attributes->GetByte(u"cSendState", &state))) state = 0;
    QString text;
    MsgUtil::MsgPackToText(text, pack.get());
    out.emplace_back(text, state);
  }
  return out;
}

inline ComPtr<IIMMsgPack> NewPack() {
  ComPtr<IIMMsgPack> pack;
  EXPECT_TRUE(MsgUtil::CreateMsgPack(pack.Put()));
  return pack;
}
// Parts are appended, so the order of the Add calls is the order in the message. ASSERT_TRUE only
// leaves this helper, which must therefore return void; the calling test runs on.
inline void AddText(IIMMsgPack* pack, const QString& text) {
  ComPtr<IIMMsgText> part;
  ASSERT_TRUE(SUCCEEDED(pack->AddElem(MSG_ELEM_TEXT, part.Put())));
  (void)part->SetText(reinterpret_cast<LPCWSTR>(text.utf16()));
}
inline void AddFace(IIMMsgPack* pack, BYTE index) {
  ComPtr<IIMMsgSysFace> part;
  ASSERT_TRUE(SUCCEEDED(pack->AddElem(MSG_ELEM_SYSFACE, part.Put())));
  (void)part->SetIndex(index);
}
inline void AddPicture(IIMMsgPack* pack, const QString& path) {
  ComPtr<IIMMsgImage> part;
  ASSERT_TRUE(SUCCEEDED(pack->AddElem(MSG_ELEM_IMAGE, part.Put())));
  (void)part->SetPath(reinterpret_cast<LPCWSTR>(path.utf16()));
}
inline QString TextOf(IIMMsgPack* pack) {
  QString text;
  MsgUtil::MsgPackToText(text, pack);
  return text;
}
inline QByteArray Bytes(const CBuffer& buffer) { return buffer.ToByteArray(); }
inline CBuffer Buffer(const QByteArray& bytes) { return CBuffer(bytes.constData(), DWORD(bytes.size())); }

// The raw 16 bytes of the digest, not hex text. Both accounts of the fixture share it, which is
// why signIn needs just a name.
inline const QByteArray kDigest = QCryptographicHash::hash("secret", QCryptographicHash::Md5);
inline constexpr DWORD kSelf = 10001;
inline constexpr DWORD kPeer = 20002;

// The core, signed in as Uin 10001 through the fake service, whose message commands then
// answer as the test says.
class MessagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Timings and the fakes' states are shared by the process, so they are set before the core is
    // built and its services can read them.
    PrepareSignIn(m_dirs.path());
    testing_login::StatusState() = {};
    testing_login::GroupsState() = {};
    testing_login::UpgradeState() = {};
    ASSERT_TRUE(m_service.listen());
    m_service.addAccount(u"alice"_s, kDigest, kSelf);
    m_service.addAccount(u"bob"_s, kDigest, 30003);
    // The address holds its first octet in the lowest byte: 0x0100007F is 7F, 00, 00, 01, the
    // loopback. The port is known only once listen() has succeeded.
    m_service.setServerList({{0x0100007F, m_service.port(), 1}});
    // extraServices() is virtual and is called here, not in a constructor, where a derived
    // fixture's version would not be reached yet.
    m_core = std::make_unique<MessagesCore>(m_service.port(), m_dirs.path(), extraServices());
    ASSERT_TRUE(m_core->ready());
  }
  void TearDown() override {
    // The core goes first, while the timings set for the test still apply to its services; the
    // defaults come back after it.
    m_core.reset();
    ResetTimings();
  }

  // Services a test group adds to the core.
  virtual std::vector<ExtraService> extraServices() const { return {}; }

  // SetUp stops short of signing in, so a test that needs a session calls this itself. It runs the
  // event loop until the login reports or the wait ends.
  bool signIn(const QString& account) { return m_core->signIn(account, kDigest); }

  // Members are destroyed in reverse order: the core goes before the fake service it talks to, and
  // the folder with its files goes last.
  QTemporaryDir m_dirs;
  testing_login::FakeLoginService m_service;
  std::unique_ptr<MessagesCore> m_core;
};

}  // namespace messages_test
