/*
 * Brings up a core for login tests from kernel, network and storage components plus fakes, with
 * the login servers pointed at loopback. The constructor gathers the component list, writes the
 * server addresses to the configuration, and only then creates the core, so the addresses are in
 * place before it starts. Once the core exists, its registry is given a path for the shared
 * database. Sinks are registered later through the same core, which the object owns.
 */
#include "testing/login/login_core.h"

#include "interfaces/account_list.h"
#include "interfaces/auto_upgrade.h"
#include "interfaces/contact_account.h"
#include "interfaces/contact_status.h"
#include "interfaces/cs_processor.h"
#include "interfaces/cs_receiver.h"
#include "interfaces/homedeck_setting.h"
#include "interfaces/im_center.h"
#include "interfaces/info_storage.h"
#include "interfaces/msg_storage.h"
#include "interfaces/storage_registry.h"
#include "shared/base_data.h"
#include "storage/config.h"
#include "storage/file_view.h"
#include "testing/core/network_components.h"
#include "testing/core/storage_components.h"
#include "testing/login/kernel_classes.h"
#include "testing/login/login_fakes.h"

using namespace Qt::StringLiterals;

namespace testing_login {

void UseBalanceServersOnLoopback(std::initializer_list<WORD> balancePorts) {
  ComPtr<IBaseData> platform;
  if (BaseData::CreateData(platform.Put())) {
    int i = 0;
    for (WORD port : balancePorts) {
      platform->SetStr(BaseData::Wide(u"NET_LOGIN_IP_%1"_s.arg(i)), u"127.0.0.1");
      platform->SetWord(BaseData::Wide(u"NET_LOGIN_PORT_%1"_s.arg(i)), port);
      ++i;
    }
    (void)BaseConfig::SetConfigData(u"platform"_s, platform.get(), 0);
  }
  // Creates the view only while its name is free, so several cores built in one process do not
  // register it twice.
  if (!StorageBase::FileView::IsFileViewExist(u"OSRoot:"_s))
    (void)StorageBase::FileView::CreateFileView(FILESYSTEM_WINDOWS, QString(), u"OSRoot:"_s, 0, 0);
}

LoginCore::LoginCore(std::initializer_list<WORD> balancePorts, bool realUpgrade) {
  // One copy serves all the kernel components below, so they agree on the module.
  const testing_core::ClassModule kernel = KernelClasses();
  const QString fakes = u"libzv_login_fakes.so"_s;
  std::vector<testing_core::CoreComponent> components = {
      {u"IMCenter"_s, CLSID_CIMCenter, kernel, {uuidof<IIMCenter>()}},
      {u"Receiver"_s, CLSID_CCSReceiver, kernel, {uuidof<ICSReceiver>()}}};
  for (const auto& c : testing_core::NetworkComponents()) components.push_back(c);
  components.push_back({u"Registry"_s, testing_core::kStorageRegistry, u"libStorage.so"_s, {uuidof<IIMRegistry>()}});
  components.push_back({u"Info"_s, testing_core::kStorageInfo, u"libStorage.so"_s, {uuidof<IIMInfoStorage>()}});
  components.push_back({u"Status"_s, CLSID_FakeContactStatus, fakes, {uuidof<IContactStatusMgr>()}});
  components.push_back({u"History"_s, CLSID_FakeMsgStorage, fakes, {uuidof<IMsgStorage>()}});
  // Class and module switch on the same flag and must stay paired, since the fake class is looked
  // for in the fakes library and the real one in the kernel module.
  components.push_back({u"Upgrade"_s,
                        realUpgrade ? CLSID_CAutoUpGrade : CLSID_FakeAutoUpGrade,
                        realUpgrade ? kernel : fakes,
                        {uuidof<IAutoUpGrade>()}});
  components.push_back({u"AccountList"_s, CLSID_CAccountList, kernel, {uuidof<IAccountList>()}});
  components.push_back({u"Accounts"_s, CLSID_FakeContactAccounts, fakes, {uuidof<IContactAccountMgr>()}});

  UseBalanceServersOnLoopback(balancePorts);
  m_core = std::make_unique<testing_core::TestCore>(components);
  m_ready = m_core->started();
  // Skipped when the core offers no registry; m_ready keeps what started() returned either way.
  if (const auto registry = service<IIMRegistry>())
    (void)registry->SetAllUserPath(BStr(m_core->filePath(u"global.db"_s)).get());
}

LoginCore::~LoginCore() = default;

void LoginCore::registerSink(REFGUID pointId, IUnknown* provider, IBaseData* config) {
  m_core->registerExtension(pointId, provider, config);
}

}  // namespace testing_login
