// The dialog against Kernel's real group object, signed in through the fake login service on
// 127.0.0.1 with its group commands: an administrator request refused with 65548, members
// deleted and added, the information refused with 65573 and then accepted.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QLineEdit>
#include <QPointer>

#include "groupmgmt/group_option_dlg.h"
#include "groupmgmt/groupmgmt_ids.h"
#include "groupmgmt_fakes.h"
#include "interfaces/account_list.h"
#include "interfaces/auto_upgrade.h"
#include "interfaces/callback_sinks.h"
#include "interfaces/contact_account.h"
#include "interfaces/contact_info.h"
#include "interfaces/contact_status.h"
#include "interfaces/cs_receiver.h"
#include "interfaces/im_center.h"
#include "interfaces/info_storage.h"
#include "interfaces/msg_storage.h"
#include "interfaces/platform_core.h"
#include "interfaces/storage_registry.h"
#include "kernel/groups/group.h"
#include "kernel/groups/group_cmd.h"
#include "port/bstr.h"
#include "port/ui/commctrl.h"
#include "shared/base_data.h"
#include "testing/core/network_components.h"
#include "testing/core/storage_components.h"
#include "testing/core/test_core.h"
#include "testing/event_loop.h"
#include "testing/login/fake_group_service.h"
#include "testing/login/fake_login_service.h"
#include "testing/login/fake_message_service.h"
#include "testing/login/login_core.h"
#include "testing/login/login_fakes.h"
#include "testing/manual_clock.h"
#include "testing/ui/ui_state.h"

using namespace groupmgmt_test;
using namespace homedeck::groupmgmt;
using testing_login::FakeGroupService;

namespace {

// Saves through the dialog while a real Kernel group object talks to a fake server. SetUp signs
// in, attaches the message and group services to the server, fetches the group and hands it to the
// fake dialog services. The test queues the server's answer before it starts a command, then runs
// the event loop until the dialog shows the outcome, and reads the request bodies the server
// received. Network replies come through the event loop, while the dialog's own delays pass only
// on the manual clock.
constexpr DWORD kAlice = 10001;
constexpr DWORD kRealGroup = 12345;
const QByteArray kDigest = QCryptographicHash::hash("secret", QCryptographicHash::Md5);

// Takes the reply of a sign-in as well as that of a group request and keeps just the code. Callers
// cast to the interface they need, and wait until codes is no longer empty.
class Results final : public ComObject<Results, SingleThreadCount, ISinkHelper, IGroupRequestCallback> {
 public:
  HRESULT OnResult(LONG code, IBaseData*) override {
    codes.push_back(code);
    return S_OK;
  }
  HRESULT OnResult(LONG code, DWORD, IBaseData*) override {
    codes.push_back(code);
    return S_OK;
  }
  std::vector<LONG> codes;

 private:
  ~Results() = default;
};

// Writes the number with the fake server's own routine, so that the bytes looked for in a request
// body have the order that the server uses.
QByteArray Be(DWORD value) {
  QByteArray out;
  FakeGroupService::PutDword(out, value);
  return out;
}

// The sign-in core of the login tests plus a contact information service, which the group
// object's member list asks for each member.
std::unique_ptr<testing_core::TestCore> SignInCore(WORD balancePort) {
  const QString kernel = u"libKernel.so"_s;
  const QString fakes = u"libzv_login_fakes.so"_s;
  std::vector<testing_core::CoreComponent> components = {
      {u"IMCenter"_s, CLSID_CIMCenter, kernel, {uuidof<IIMCenter>()}},
      {u"Receiver"_s, CLSID_CCSReceiver, kernel, {uuidof<ICSReceiver>()}}};
  for (const auto& c : testing_core::NetworkComponents()) components.push_back(c);
  const std::vector<testing_core::CoreComponent> rest = {
      {u"Registry"_s, testing_core::kStorageRegistry, u"libStorage.so"_s, {uuidof<IIMRegistry>()}},
      {u"Info"_s, testing_core::kStorageInfo, u"libStorage.so"_s, {uuidof<IIMInfoStorage>()}},
      {u"Status"_s, testing_login::CLSID_FakeContactStatus, fakes, {uuidof<IContactStatusMgr>()}},
      {u"History"_s, testing_login::CLSID_FakeMsgStorage, fakes, {uuidof<IMsgStorage>()}},
      {u"Upgrade"_s, testing_login::CLSID_FakeAutoUpGrade, fakes, {uuidof<IAutoUpGrade>()}},
      {u"AccountList"_s, CLSID_CAccountList, kernel, {uuidof<IAccountList>()}},
      {u"Accounts"_s, testing_login::CLSID_FakeContactAccounts, fakes, {uuidof<IContactAccountMgr>()}},
      {u"ContactInfo"_s, testing_ui::CLSID_FakeContactInfo, u"libzv_ui_fakes.so"_s, {uuidof<IContactInfoCore>()}},
  };
  components.insert(components.end(), rest.begin(), rest.end());
  testing_login::UseBalanceServersOnLoopback({balancePort});
  auto core = std::make_unique<testing_core::TestCore>(components);
  if (const auto registry = core->service<IIMRegistry>())
    (void)registry->SetAllUserPath(BStr(core->filePath(u"global.db"_s)).get());
  return core;
}

// Deletes the dialog when a failed check leaves it alive.
struct OpenDialog {
  CDlgGroupOption* dialog;
  QPointer<QObject> guard;
  // A dialog that closed has deleted itself and left the guard null; deleting it again would be a
  // double delete. After a failed ASSERT the test returns early, and this is what frees the
  // dialog.
  ~OpenDialog() {
    if (!guard.isNull()) delete dialog;
  }
};

class GroupSaveEndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_server.listen());
    m_server.addAccount(u"alice"_s, kDigest, kAlice);
    // The loopback address, with 127 (0x7F) in the lowest byte. The server names its own port, so
    // the balance step and the sign-in reach the same listener.
    m_server.setServerList({{0x0100007F, m_server.port(), 1}});
    m_core = SignInCore(m_server.port());
    ASSERT_TRUE(m_core->started());
    const auto signedIn = Results::Make();
    BStr account(u"alice"_s);
    ASSERT_TRUE(
        SUCCEEDED(m_core->service<IIMCenter>()->Login(account.get(), reinterpret_cast<const BYTE*>(kDigest.constData()),
                                                      1, 0, FALSE, static_cast<ISinkHelper*>(signedIn.get()))));
    ASSERT_TRUE(testing_support::runUntil([&] { return !signedIn->codes.empty(); }));
    ASSERT_EQ(signedIn->codes.front(), CallbackResult::Success);
    m_messages.attach();
    m_groups.attach();

    m_group = GroupObject::Create(kRealGroup);
    ASSERT_TRUE(m_group);
    // The reply is queued first, so it is ready when FetchInfo() sends its request. Its three
    // members are the records the page must show.
    m_groups.queue(
        GroupCmd::kGetGroupInfo,
        FakeGroupService::GroupInfoReply(kRealGroup, u"Class A"_s, 5, {{kAlice, 2, 0}, {10003, 0, 0}, {10004, 0, 0}}));
    const auto fetched = Results::Make();
    ASSERT_EQ(m_group->FetchInfo(static_cast<IGroupRequestCallback*>(fetched.get())), S_OK);
    ASSERT_TRUE(testing_support::runUntil([&] { return !fetched->codes.empty(); }));
    ASSERT_EQ(fetched->codes.front(), GroupResult::Success);
    m_services->self = kAlice;
    m_services->realGroup = m_group;
  }
  // The group is stopped and both references to it are dropped while the core it works with still
  // exists. This also runs after a failed SetUp(), when there may be no group.
  void TearDown() override {
    if (m_group) (void)m_group.As<IIMObject>()->OnStop();
    m_services->realGroup.reset();
    m_group.reset();
    m_core.reset();
  }

  bool hasBox(const QString& text) const {
    const auto texts = m_services->boxTexts();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }
  // Bodies of one group command in order of arrival. Nothing here clears the requests, so counts
  // cover the whole test and not just the last save.
  std::vector<QByteArray> bodies(WORD subCommand) const {
    std::vector<QByteArray> out;
    for (const auto& request : m_groups.requests())
      if (request.header.cmd == GroupCmd::kGroupCommand && request.header.subCmd == subCommand)
        out.push_back(request.body);
    return out;
  }

  // The order matters: m_messages is built on m_server and m_groups on m_messages, so each is made
  // after, and destroyed before, what it refers to.
  testing_login::FakeLoginService m_server;
  std::unique_ptr<testing_core::TestCore> m_core;
  testing_login::FakeMessageService m_messages{m_server};
  FakeGroupService m_groups{m_messages};
  ComPtr<IGroup> m_group;
  std::shared_ptr<FakeServices> m_services = std::make_shared<FakeServices>();
};

// One test: Kernel's balance-server list is process-wide.
TEST_F(GroupSaveEndToEndTest, AdministratorRefusedMembersChangedInformationRefusedThenSaved) {
  // Made after SetUp() has signed in without it, and before the dialog, whose timers it must
  // outlive.
  testing_support::ScopedManualClock timers;
  auto* dialog = dynamic_cast<CDlgGroupOption*>(NewGroupOptionDialog(kRealGroup, m_services));
  ASSERT_TRUE(dialog);
  const OpenDialog open{dialog, dialog->LifeGuard()};
  const QPointer<QObject>& guard = open.guard;
  dialog->OpenOnPage(1);
  dialog->ShowWindow(SW_SHOW);
  timers->advance(CDlgGroupMember::kLoadDelayMs);
  CDlgGroupMember& page = dialog->MemberPage();
  page.Render();
  ASSERT_EQ(page.Records().size(), 3u);
  EXPECT_EQ(page.Records().front().uin, kAlice);
  EXPECT_EQ(page.Records().front().role, kRoleOwner);

  const auto selectOnly = [&](DWORD uin) {
    for (int i = 0; i < page.List().GetItemCount(); ++i)
      (void)page.List().SetItemState(i, page.List().GetItemData(i) == uin ? LVIS_SELECTED : 0, LVIS_SELECTED);
  };
  // 0x1000C is 65536 + 12 = 65548, the code for which the dialog says that the number of
  // administrators is at its limit.
  m_groups.queue(GroupCmd::kSetGroupAdmin, FakeGroupService::Result(0x1000C));
  selectOnly(10004);
  page.OnSetAdmin();
  ASSERT_TRUE(testing_support::runUntil([&] { return hasBox(u"管理员人数已经达到上限!"_s); }));
  // An administrator change goes out at once, without waiting for OnOK(), unlike the deletion and
  // addition below.
  EXPECT_EQ(bodies(GroupCmd::kSetGroupAdmin).size(), 1u);

  selectOnly(10004);
  page.OnDeleteMembers();
  m_services->contacts[10006] = {u"picked"_s, 1};
  ASSERT_EQ(page.OnMembersChosen({10006}), S_OK);
  static_cast<CEdit*>(dialog->InfoPage().GetDlgItem(kIdNotice))->GetLineEdit()->setText(u"<script>x</script>"_s);

  m_groups.queue(GroupCmd::kModifyGroupInfo, FakeGroupService::Result(0x10025));
  dialog->OnOK();
  // The server's code reaches the dialog, which names the refused information.
  const auto infoRefused = [&] { return hasBox(u"text:InvalidGroupInfo"_s); };
  ASSERT_TRUE(testing_support::runUntil([&] { return infoRefused() && dialog->MembersDone(); }));
  const std::vector<QByteArray> members = bodies(GroupCmd::kGroupMembers);
  ASSERT_EQ(members.size(), 2u);
  // The deletion goes first, the addition second. 10003 was not selected and must not appear,
  // which shows that single changes are sent and not the member list.
  EXPECT_TRUE(members[0].contains(Be(10004)));
  EXPECT_FALSE(members[0].contains(Be(10003)));
  EXPECT_TRUE(members[1].contains(Be(10006)));
  timers->advance(1000);
  EXPECT_TRUE(m_services->forgotten.empty());  // the information was refused
  EXPECT_TRUE(dialog->Modified());

  // The second save sends the information only: the member changes were confirmed.
  m_groups.queue(GroupCmd::kModifyGroupInfo, FakeGroupService::Result(0));
  dialog->OnOK();
  ASSERT_TRUE(testing_support::runUntil([&] { return dialog->InfoSaved(); }));
  // Both counts run over the two saves: the information was sent twice, refused and then accepted,
  // while the member count stays at the deletion and addition of the first save.
  EXPECT_EQ(bodies(GroupCmd::kModifyGroupInfo).size(), 2u);
  EXPECT_EQ(bodies(GroupCmd::kGroupMembers).size(), 2u);
  EXPECT_TRUE(bodies(GroupCmd::kModifyGroupInfo).back().contains(u"<script>x</script>"_s.toUtf8()));
  timers->advance(CDlgGroupOption::kCloseDelayMs);
  EXPECT_EQ(m_services->forgotten, std::vector<DWORD>{kRealGroup});
  // Closing is reported first and the object goes later, from the event loop; once the guard is
  // null, OpenDialog has nothing left to delete.
  EXPECT_TRUE(testing_support::runUntil([&] { return guard.isNull(); }));
}

}  // namespace
