// A user-interface core with the fake file-transfer manager and route centre, a buddy whose
// chat session records its notices and records, and the file-transfer texts as formats that
// show their arguments.
#pragma once

#include <gtest/gtest.h>

#include "interfaces/chat_session.h"
#include "interfaces/msg_pack.h"
#include "shared/base_data.h"
#include "storage/config.h"
#include "testing/stubs/fake_chat_sessions.h"
#include "testing/ui/chat_fakes.h"
#include "testing/ui/ui_core.h"
#include "testing/ui/ui_state.h"

inline constexpr DWORD kSelf = 10000;
inline constexpr DWORD kPeer = 20001;

// A test that needs more components adds them to `extra` of the result and passes that to the
// fixture's constructor.
inline testing_ui::UiCoreOptions FileItemCoreOptions() {
  testing_ui::UiCoreOptions options;
  options.extra = testing_ui::FileTransferFakeComponents();
  options.objects = {{uuidof<IIMMsgPack>(), CLSID_MsgPack, QStringLiteral("libCommon.so")}};
  return options;
}

// Member order matters: `ui` is declared before `session`, so the core is up before the session is
// made and is destroyed after it.
class FileItemFixture : public ::testing::Test {
 protected:
  explicit FileItemFixture(testing_ui::UiCoreOptions options = FileItemCoreOptions()) : ui(kSelf, std::move(options)) {}

  void SetUp() override {
    // Derived fixtures call this SetUp first. A failed ASSERT leaves only this function, not the
    // SetUp that called it.
    ASSERT_TRUE(ui.ready());
    ui.addBuddy(kPeer);
    // The key is the contact and the kind of session; an item finds the peer's chat window through
    // this entry.
    testing_ui::State().chatSessions->open[{kPeer, 0}] = ComPtr<IChatSession>(session.get());
    ComPtr<IBaseData> texts;
    ASSERT_TRUE(BaseData::CreateData(texts.Put()));
    // The places after each key show the arguments: a notice reads
    // IDS_SENDFILE_BEREQUEST_BLUEBAR_TIP(report.txt,2KB).
    const std::pair<const char16_t*, const char16_t*> formats[] = {
        {u"IDS_SENDFILE_BEREQUEST_BLUEBAR_TIP", u"(%s,%s)"},  {u"IDS_SENDFILE_RECVING_CONTINUE_REVEIVE", u"(%s,%s,%s)"},
        {u"IDS_SENDFILE_ERROR_NO_ENOUGH_SPACE", u"(%s)"},     {u"IDS_SENDFILE_ERROR_FILE_SEND_REPEAT", u"(%s)"},
        {u"IDS_SENDFILE_TRANSFERING_TRANSFERSPEED", u"(%s)"}, {u"IDS_SENDFILE_ERROR_UNKNOW", u"(%s)"},
        {u"IDS_SENDFILE_ERROR_FILE_SEND_BEREFUSE", u"(%s)"},  {u"IDS_SENDFILE_ERROR_OPENFILEFAIL", u"(%s)"},
        {u"IDS_SENDFILE_ERROR_FILE_OPEN_FAIL", u"(%s)"},      {u"IDS_SENDFILE_ERROR_FILE_SIZE_ZERO", u"(%s)"},
        {u"IDS_SENDFILE_ERROR_FILE_SIZE_TOO_BIG", u"(%s)"},   {u"IDS_SENDFILE_ERROR_FILE_NAME_TOO_LONG", u"(%s)"},
    };
    for (const auto& [key, places] : formats)
      (void)texts->SetStr(key, BaseData::Wide(QString::fromUtf16(key) + QString::fromUtf16(places)));
    // These texts take no arguments, so each one is simply its own key.
    for (const char16_t* key :
         {u"IDS_SENDFILE_ERROR_FILE_FULL_NAME_TOO_LONG", u"IDS_SENDFILE_BEACCEPT", u"IDS_SENDFILE_RECEIVE_BLUEBAR",
          u"IDS_SENDFILE_CONTINUE_RECEIVE", u"IDS_SENDFILE_RERECEIVE", u"IDS_SENDFILE_NOONLINE_HINT",
          u"IDS_SENDFILE_ERROR_CONNECT_FAIL"})
      (void)texts->SetStr(key, key);
    ASSERT_EQ(BaseConfig::SetConfigData(QStringLiteral("platform"), texts.get(), 0), S_OK);
  }

  // The texts of the notices the peer's chat window was given, in order.
  QStringList notices() const {
    QStringList texts;
    // `actions` and `params` run in parallel, so one index serves both. A notice without a text
    // still adds an empty entry, which keeps the count right.
    for (size_t i = 0; i < session->actions.size(); ++i) {
      QString text;
      if (session->actions[i] == kChatActionNotice) (void)BaseData::GetStr(session->params[i].get(), u"bsText", text);
      if (session->actions[i] == kChatActionNotice) texts << text;
    }
    return texts;
  }
  int records() const { return int(std::count(session->actions.begin(), session->actions.end(), kChatActionShowPack)); }
  // Refers to the shared list itself, so it grows as the item calls the manager.
  std::vector<QString>& calls() { return testing_ui::ChatState().transfers.calls; }

  testing_ui::UiCore ui;
  ComPtr<testing_stubs::FakeChatSession> session = testing_stubs::FakeChatSession::Make();
};
