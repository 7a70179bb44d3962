#include "testing/login/login_core.h"

#include <QFile>
#include <QFileInfo>

#include "kernel/account_list.h"
#include "kernel/auto_upgrade.h"
#include "kernel/contact_account.h"
#include "kernel/cs_receiver.h"
#include "kernel/im_center.h"
#include "kernel/session_neighbours.h"
#include "network/cs_processor.h"
#include "port/module.h"
#include "shared/base_data.h"
#include "storage/config.h"
#include "storage/file_view.h"
#include "storage/info_storage.h"
#include "storage/registry.h"
#include "testing/login/login_fakes.h"

using namespace Qt::StringLiterals;

namespace testing_login {
namespace {

constexpr CLSID kStorageRegistry = "{F957EA40-0CE4-4E1A-8C47-D3FD61EA4408}"_guid;
constexpr CLSID kStorageInfo = "{5D902234-EF97-4DAA-863D-B4288680FF84}"_guid;

QString Component(const QString& name, REFCLSID clsid, const QString& module) {
  return u"<component clsname=\"%1\" clsid=\"%2\" dllname=\"%3\" exit-order=\"0\"/>"_s.arg(name, clsid.toString(),
                                                                                           module);
}
QString Service(REFIID iid, const QString& name) {
  return u"<service id=\"%1\" clsname=\"%2\"/>"_s.arg(iid.toString(), name);
}

}  // namespace

LoginCore::LoginCore(std::initializer_list<WORD> balancePorts, bool realUpgrade) {
  const QString upgrade = realUpgrade ? Component(u"Upgrade"_s, CLSID_CAutoUpGrade, u"libKernel.so"_s)
                                      : Component(u"Upgrade"_s, CLSID_FakeAutoUpGrade, u"libzv_login_fakes.so"_s);
  const QString components = Component(u"IMCenter"_s, CLSID_CIMCenter, u"libKernel.so"_s) +
                             Component(u"Receiver"_s, CLSID_CCSReceiver, u"libKernel.so"_s) +
                             Component(u"ConnectionMgr"_s, CLSID_CIMConnectionMgr, u"libNetWork.so"_s) +
                             Component(u"CsSender"_s, CLSID_CIMCSProcessorForLogin, u"libNetWork.so"_s) +
                             Component(u"Registry"_s, kStorageRegistry, u"libStorage.so"_s) +
                             Component(u"Info"_s, kStorageInfo, u"libStorage.so"_s) +
                             Component(u"Status"_s, CLSID_FakeContactStatus, u"libzv_login_fakes.so"_s) +
                             Component(u"History"_s, CLSID_FakeMsgStorage, u"libzv_login_fakes.so"_s) + upgrade +
                             Component(u"AccountList"_s, CLSID_CAccountList, u"libKernel.so"_s) +
                             Component(u"Accounts"_s, CLSID_FakeContactAccounts, u"libzv_login_fakes.so"_s);
  const QString services =
      Service(uuidof<IIMCenter>(), u"IMCenter"_s) + Service(uuidof<ICSReceiver>(), u"Receiver"_s) +
      Service(uuidof<IIMConnectionMgr>(), u"ConnectionMgr"_s) + Service(uuidof<ICSSender>(), u"CsSender"_s) +
      Service(uuidof<IIMRegistry>(), u"Registry"_s) + Service(uuidof<IIMInfoStorage>(), u"Info"_s) +
      Service(uuidof<IContactStatusMgr>(), u"Status"_s) + Service(uuidof<IMsgStorage>(), u"History"_s) +
      Service(uuidof<IAutoUpGrade>(), u"Upgrade"_s) + Service(uuidof<IAccountList>(), u"AccountList"_s) +
      Service(uuidof<IContactAccountMgr>(), u"Accounts"_s);
  const QString config = u"<config><components path=\"%1\">%2</components><services>%3</services></config>"_s.arg(
      QFileInfo(port::programFolder()).fileName(), components, services);
  const auto write = [this](const QString& name, const QByteArray& content) {
    QFile file(m_dir.filePath(name));
    if (file.open(QIODevice::WriteOnly)) file.write(content);
  };
  write(u"login.xml"_s, config.toUtf8());
  write(u"ZV.xml"_s, "<tpc><core-configs><core-config file=\"login.xml\"/></core-configs></tpc>");

  ComPtr<IBaseData> platform;
  if (BaseData::CreateData(platform.put())) {
    int i = 0;
    for (WORD port : balancePorts) {
      platform->SetStr(BaseData::Wide(u"NET_LOGIN_IP_%1"_s.arg(i)), u"127.0.0.1");
      platform->SetWord(BaseData::Wide(u"NET_LOGIN_PORT_%1"_s.arg(i)), port);
      ++i;
    }
    (void)BaseConfig::SetConfigData(u"platform"_s, platform.get(), 0);
  }
  if (!StorageBase::FileView::IsFileViewExist(u"OSRoot:"_s))
    (void)StorageBase::FileView::CreateFileView(FILESYSTEM_WINDOWS, QString(), u"OSRoot:"_s, 0, 0);

  m_common = port::Module::load(port::programFolder() + u"/libCommon.so"_s);
  if (!m_common || FAILED(m_common->createInstance(CLSID_CoreCenter, uuidof<IIMCoreCenter>(), m_center.putVoid())))
    return;
  const BOOL loaded = PlatformCore::LoadConfigFile(BStr(m_dir.filePath(u"ZV.xml"_s)).get());
  m_ready = loaded && PlatformCore::LoadCoreConfigs();
  if (const auto registry = service<IIMRegistry>())
    (void)registry->SetAllUserPath(BStr(m_dir.filePath(u"global.db"_s)).get());
}

LoginCore::~LoginCore() {
  if (m_center) (void)m_center->Exit();
}

void LoginCore::registerSink(REFGUID pointId, IUnknown* provider, IBaseData* config) {
  ComPtr<IIMPlatformCore> core;
  if (PlatformCore::GetCore(core.put()) && core) (void)core->RegisterExtension(pointId, GUID_NULL, config, provider);
}

}  // namespace testing_login
