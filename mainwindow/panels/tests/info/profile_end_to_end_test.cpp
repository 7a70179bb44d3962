// The my-profile dialog over Kernel's own contact-information and long-nickname managers,
// NetWork's sender and a fake server on 127.0.0.1: what the pages collect is what Kernel
// sends, and the server's answers end the save. Only the main-window manager is recorded.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>

#include "info/info_services.h"
#include "info/self_info_dlg.h"
#include "interfaces/buddy_level.h"
#include "interfaces/cfa_info.h"
#include "interfaces/contact_info.h"
#include "interfaces/contact_relation.h"
#include "interfaces/contact_remark.h"
#include "interfaces/custom_head.h"
#include "interfaces/im_center.h"
#include "interfaces/info_storage.h"
#include "interfaces/long_nick.h"
#include "interfaces/storage_registry.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "storage/file_view.h"
#include "testing/core/network_components.h"
#include "testing/core/storage_components.h"
#include "testing/core/test_core.h"
#include "testing/event_loop.h"
#include "testing/login/contact_info_fakes.h"
#include "testing/login/fake_contact_info_service.h"
#include "testing/login/service_replies.h"
#include "testing/net/fake_cs_server.h"

using namespace Qt::StringLiterals;
namespace info = homedeck::info;

namespace {

// The fake centre, the storage, the sender and the seeded record all use this Uin; they must agree
// for the record to count as the user's own.
constexpr DWORD kSelf = 10001;
// The length is given explicitly as 16 bytes. The fake server and the sender both receive this
// key, so the two ends match.
const QByteArray kSessionKey("PROFILE-SESSION!", 16);

std::vector<testing_core::CoreComponent> Components() {
  const QString kernel = u"libKernel.so"_s;
  const QString fakes = u"libzv_contact_info_fakes.so"_s;
  // Network and storage components come first, then the contact ones. Only the centre and the
  // relations come from the fakes library; the managers under test are loaded from Kernel's own
  // library.
  std::vector<testing_core::CoreComponent> components = testing_core::NetworkComponents();
  for (testing_core::CoreComponent& c : testing_core::StorageComponents()) components.push_back(c);
  const std::vector<testing_core::CoreComponent> contacts = {
      {u"Centre"_s, testing_login::CLSID_FakeInfoImCenter, fakes, {uuidof<IIMCenter>()}},
      {u"Relations"_s, testing_login::CLSID_FakeInfoRelations, fakes, {uuidof<IIMContactRelationMgr>()}},
      {u"Info"_s, CLSID_CContactInfoMgr, kernel, {uuidof<IContactInfoCore>()}},
      {u"Levels"_s, CLSID_CBuddyLevelMgr, kernel, {uuidof<IBuddyLevelMgr>()}},
      {u"Heads"_s, CLSID_CCustomHeadEx, kernel, {uuidof<ICustomHeadMgr>()}},
      {u"Nicks"_s, CLSID_CLongNickName, kernel, {uuidof<ILongNickName>()}},
      {u"Remarks"_s, CLSID_CContactRemarkMgr, kernel, {uuidof<IContactRemarkMgr>()}},
      {u"Cfa"_s, CLSID_CCFAInfo, kernel, {uuidof<ICFAInfo>()}},
  };
  components.insert(components.end(), contacts.begin(), contacts.end());
  return components;
}

// The area table Kernel reads: one province with one city.
bool WriteRegionTable(const QString& folder) {
  ComPtr<IBaseArray> areas;
  if (!BaseData::CreateArray(areas.Put())) return false;
  // The codes are nested: clearing the last four digits of the city 110100 gives its province
  // 110000. The own record set up below lives in 110100, so both entries are needed for its
  // residence to be found.
  for (const auto& [code, name] : {std::pair{110000u, u"北京市"_s}, std::pair{110100u, u"北京城区"_s}}) {
    ComPtr<IBaseData> area;
    if (FAILED(areas->CreateData(area.Put()))) return false;
    (void)area->SetDword(u"n", code);
    (void)area->SetStr(u"v", BaseData::Wide(name));
  }
  // The bytes belong to this buffer, so it has to stay alive until the file is written.
  ComPtr<IBuffer> packed;
  BYTE* bytes = nullptr;
  DWORD size = 0;
  QFile file(folder + u"/region.dat"_s);
  // The chain stops at the first failure, and each step relies on the one before: the pointer and
  // size are valid only once the array has been saved. A short write also counts as failure. The
  // file is closed by its destructor on return, before the core starts.
  return SUCCEEDED(areas->SaveToBuffer(packed.Put())) && SUCCEEDED(packed->GetData(&bytes)) &&
         SUCCEEDED(packed->GetSize(&size)) && file.open(QIODevice::WriteOnly) &&
         file.write(reinterpret_cast<const char*>(bytes), size) == qint64(size);
}

// The program's services with the main-window manager's boxes and hand-back recorded.
class RecordedManager final : public info::InfoServices {
 public:
  // The wrapped services do the real work: data calls are passed on with their sinks unchanged, so
  // the managers answer the dialog directly. Message boxes, the two forget calls and the page
  // jumps stop here and never reach the inner object.
  explicit RecordedManager(std::shared_ptr<info::InfoServices> inner) : m_inner(std::move(inner)) {}

  std::vector<QString> boxes;
  // Set by the fixture to a lambda that captures it, so it must not be called once the fixture is
  // gone.
  std::function<void()> onForget;

  bool HasContactInfoCore() override { return m_inner->HasContactInfoCore(); }
  HRESULT ContactInfo(DWORD uin, LONG kind, IBaseData** record) override {
    return m_inner->ContactInfo(uin, kind, record);
  }
  HRESULT RequestContactInfo(DWORD uin, IKeyedSinkBase* sink) override {
    return m_inner->RequestContactInfo(uin, sink);
  }
  HRESULT UploadSelfInfo(IBaseData* data, ISinkHelper* sink) override { return m_inner->UploadSelfInfo(data, sink); }
  QString LongNick(DWORD uin) override { return m_inner->LongNick(uin); }
  HRESULT FetchLongNick(DWORD uin, IKeyedSinkBase* sink) override { return m_inner->FetchLongNick(uin, sink); }
  HRESULT UploadLongNick(const QString& text, ISinkHelper* sink) override {
    return m_inner->UploadLongNick(text, sink);
  }
  std::optional<QString> Remark(DWORD uin) override { return m_inner->Remark(uin); }
  std::optional<DWORD> RelationType(DWORD uin) override { return m_inner->RelationType(uin); }
  bool IsBuddy(DWORD uin) override { return m_inner->IsBuddy(uin); }
  HRESULT FindContact(const QString& text, IKeyedSinkBase* sink) override { return m_inner->FindContact(text, sink); }
  DWORD SelfUin() override { return m_inner->SelfUin(); }
  QString Account() override { return m_inner->Account(); }
  QString ContactName(DWORD uin) override { return m_inner->ContactName(uin); }
  QString HeadFile(DWORD uin, WORD index) override { return m_inner->HeadFile(uin, index); }
  QString AreaName(DWORD code) override { return m_inner->AreaName(code); }
  QString AreaFullName(DWORD code) override { return m_inner->AreaFullName(code); }
  std::optional<std::vector<DWORD>> SubAreas(DWORD code) override { return m_inner->SubAreas(code); }
  QString Text(const QString& key) override { return m_inner->Text(key); }
  INT64 ServerTime() override { return m_inner->ServerTime(); }
  bool RegisterInfoSink(IUnknown* sink) override { return m_inner->RegisterInfoSink(sink); }
  void UnregisterInfoSink(IUnknown* sink) override { m_inner->UnregisterInfoSink(sink); }
  void EditRemark(DWORD uin, CWnd* parent) override { m_inner->EditRemark(uin, parent); }
  void GotoSelfPage() override {}
  void GotoHeadPage() override {}

  bool HasManager() override { return true; }
  // No window is shown, so the test never blocks on a box. The text is kept and the caller gets
  // E_FAIL as its answer.
  HRESULT MessageBox(const QString& text, UINT, CWnd*) override {
    boxes.push_back(text);
    return E_FAIL;
  }
  void ForgetContactInfo(DWORD) override {}
  void ForgetOwnProfile() override {
    // Counted before the hook runs, because the hook drops the dialog. Tests wait for this count
    // to reach 1 as the sign that a save has ended.
    ++forgotten;
    if (onForget) onForget();
  }
  int forgotten = 0;

 private:
  std::shared_ptr<info::InfoServices> m_inner;
};

// SetUp builds from the bottom up: file views and area table, core, registry and storage, server
// and sender, own record, and last the window. TearDown takes the window and the core down in the
// opposite order.
class ProfileEndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // This view is made once and left in place for later tests in the same process. The aliases
    // below are deleted and made again, because each test has its own temporary folder.
    if (!StorageBase::FileView::IsFileViewExist(u"OSRoot:"_s))
      (void)StorageBase::FileView::CreateFileView(FILESYSTEM_WINDOWS, QString(), u"OSRoot:"_s, 0, 0);
    // Two aliases share the misc folder, so the single region.dat is visible through both.
    for (const auto& [alias, sub] : {std::pair{u"UserDataRoot:"_s, u"user"_s}, std::pair{u"UserDataMisc:"_s, u"misc"_s},
                                     std::pair{u"platformmisc:"_s, u"misc"_s}}) {
      (void)StorageBase::FileView::DeleteFileView(alias);
      ASSERT_TRUE(StorageBase::FileView::CreateFileView(FILESYSTEM_WINDOWS, m_dir.filePath(sub), alias, 0, 0));
    }
    // QFile does not create missing folders, so misc has to exist before the table is written.
    ASSERT_TRUE(QDir(m_dir.path()).mkpath(u"misc"_s));
    ASSERT_TRUE(WriteRegionTable(m_dir.filePath(u"misc"_s)));
    // The world of the fakes is shared between tests, so it is reset here. The Uin goes in
    // afterwards, as the reset replaces the centre too, and both happen before the core is built.
    testing_login::InfoWorld() = {};
    testing_login::InfoWorld().center->uin = kSelf;
    m_core = std::make_unique<testing_core::TestCore>(Components());
    ASSERT_TRUE(m_core->started());
    const auto registry = m_core->service<IIMRegistry>();
    const auto storage = m_core->service<IIMInfoStorage>();
    ASSERT_TRUE(registry && storage);
    // Both database paths are set before the storage is initialised for the user.
    ASSERT_EQ(registry->SetAllUserPath(BStr(m_dir.filePath(u"all.db"_s)).get()), S_OK);
    ASSERT_EQ(registry->SetCurrentUserPath(BStr(m_dir.filePath(u"user.db"_s)).get()), S_OK);
    ASSERT_EQ(storage->Init(kSelf, 0), S_OK);
    // The server must be listening before the sender starts, since the sender is given its port.
    ASSERT_TRUE(m_server.listen());
    m_server.setKey(kSessionKey);
    ASSERT_TRUE(testing_core::StartSender(*m_core, kSessionKey, kSelf, m_server.port()));

    // The own record as an earlier download left it.
    ComPtr<IContactInfoMgr> manager;
    ASSERT_EQ(m_core->service<IContactInfoCore>().As(manager), S_OK);
    ComPtr<IBaseData> own;
    // The fields are set on the manager's own record, without a separate store call; the dialog
    // loads them from there.
    ASSERT_EQ(manager->GetOrCreateInfo(kSelf, own.Put()), S_OK);
    (void)own->SetStr(u"strName", u"张三");
    (void)own->SetByte(u"cGender", 1);
    (void)own->SetWord(u"wBirthYear", 1980);
    (void)own->SetByte(u"cBirthMonth", 5);
    (void)own->SetByte(u"cBirthDay", 1);
    (void)own->SetDword(u"dwCity", 110100);

    // Created only now because these services work on the running core. The hook comes last, as it
    // needs the window.
    m_services = std::make_shared<RecordedManager>(info::NewCoreInfoServices());
    m_window = std::make_unique<info::OwnProfileWindow>(m_services);
    m_services->onForget = [this] { m_window->Forget(); };
  }
  void TearDown() override {
    // GoogleTest runs TearDown even when an assertion in SetUp failed, so the window may not exist
    // yet.
    if (m_window) m_window->Forget();
    // The dialog is deleted through the event loop, not inside Forget, so the loop runs until the
    // guard clears. Resetting the core first would take the services away from a living dialog. In
    // a test that never called show the guard is null and this passes at once.
    EXPECT_TRUE(testing_support::runUntil([&] { return m_guard.isNull(); }));
    m_window.reset();
    m_core.reset();
  }

  CSelfInfoDlg& show() {
    m_window->Show();
    // Taken while the dialog exists; the QPointer turns null by itself when the guarded object is
    // destroyed.
    m_guard = m_window->GetDialog()->LifeGuard();
    return *m_window->GetDialog();
  }
  // Reads the name from Kernel's cache, not from the dialog, to show whether an upload was stored.
  // A failed lookup gives an empty string.
  QString cachedName() {
    ComPtr<IBaseData> record;
    QString name;
    if (SUCCEEDED(m_core->service<IContactInfoCore>()->GetContactInfo(kSelf, 3, record.Put())))
      (void)BaseData::GetStr(record.get(), u"strName", name);
    return name;
  }

  // Members are destroyed in reverse order, so being first keeps the folder until everything that
  // may have files in it is gone.
  QTemporaryDir m_dir;
  std::unique_ptr<testing_core::TestCore> m_core;
  // Declared before m_service, which is constructed from a reference to it.
  testing_net::FakeCsServer m_server{testing_net::FakeCsServer::Transport::Tcp};
  testing_login::FakeContactInfoService m_service{m_server};
  std::shared_ptr<RecordedManager> m_services;
  std::unique_ptr<info::OwnProfileWindow> m_window;
  QPointer<QObject> m_guard;
};

TEST_F(ProfileEndToEndTest, ANewNameTravelsToTheServerAndItsAnswerEndsTheSave) {
  CSelfInfoDlg& dialog = show();
  CBasicInfoDlg& basic = dialog.BasicPage();
  EXPECT_EQ(basic.NameEdit().GetWindowText(), u"张三"_s);
  // The table's only city matches the record's 110100. This has to hold before going on, because
  // the dialog refuses to save without a residence.
  ASSERT_EQ(basic.GetList(info::kIdCity).GetCurSel(), 0);

  // A name the server refuses as sensitive.
  basic.NameEdit().GetLineEdit()->setText(u"李四"_s);
  dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  // Requests with the pair 17, 9 carry the information upload; the long nickname goes out as 16,
  // 0.
  const testing_net::CsRequest* refused = m_service.next(17, 9);
  ASSERT_NE(refused, nullptr);
  m_service.answer(*refused, testing_login::FailureReply(0x2000C, u"敏感"_s));
  // The answer travels over a socket, so the box appears only after the event loop has run.
  ASSERT_TRUE(testing_support::runUntil([&] { return !m_services->boxes.empty(); }));
  EXPECT_EQ(m_services->boxes, std::vector<QString>{u"您输入的姓名中，含有敏感字符，请更换其他姓名。"_s});
  // A refusal leaves the cache as it was and the dialog open, which is why the same references can
  // be used for the second attempt.
  EXPECT_EQ(cachedName(), u"张三"_s);
  EXPECT_EQ(m_services->forgotten, 0);

  // Another name goes through; the answer stores it and closes the dialog.
  basic.NameEdit().GetLineEdit()->setText(u"李小四"_s);
  dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  const testing_net::CsRequest* accepted = m_service.next(17, 9);
  ASSERT_NE(accepted, nullptr);
  // One request per press of OK: the refused one and this one, with no silent retry.
  EXPECT_EQ(m_service.count(17, 9), 2);
  m_service.answer(*accepted, testing_login::RichUploadReply(5));
  // The dialog may be deleted from here on, so only the recorded services and the cache are read
  // below, not dialog or basic.
  ASSERT_TRUE(testing_support::runUntil([&] { return m_services->forgotten == 1; }));
  EXPECT_EQ(cachedName(), u"李小四"_s);
  EXPECT_EQ(m_services->boxes.size(), 1u);
}

TEST_F(ProfileEndToEndTest, ALongNicknameAloneIsUploadedOnItsOwn) {
  CSelfInfoDlg& dialog = show();
  dialog.BasicPage().LongNickEdit().GetLineEdit()->setText(u"价值投资"_s);
  dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  const testing_net::CsRequest* request = m_service.next(16, 0);
  ASSERT_NE(request, nullptr);
  // The body is the text in UTF-8 with a closing zero byte: four characters of three bytes each
  // plus one make 13 bytes. The -1 lets QByteArray measure the literal itself.
  EXPECT_EQ(request->body, QByteArray("价值投资", -1) + '\0');
  m_service.answer(*request, testing_login::LongNickUploadReply(0, {}, 3));
  ASSERT_TRUE(testing_support::runUntil([&] { return m_services->forgotten == 1; }));
  // Checked after the dialog has gone, when the save is over: without a change on the pages no
  // information upload is sent.
  EXPECT_EQ(m_service.count(17, 9), 0);
}

}  // namespace
