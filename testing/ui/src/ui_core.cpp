#include "testing/ui/ui_core.h"

#include <QFile>
#include <QFileInfo>

#include "homedeck/homedeck_mgr.h"
#include "kernel/contacts/contact_info.h"
#include "kernel/contacts/contact_remark.h"
#include "kernel/contacts/contact_relation.h"
#include "kernel/contacts/contact_searcher.h"
#include "kernel/contacts/contact_status.h"
#include "kernel/groups/group_mgr.h"
#include "kernel/im_center.h"
#include "kernel/messages/discuss.h"
#include "port/module.h"
#include "sundrix/misc_app.h"
#include "testing/login/contact_info_fakes.h"
#include "testing/login/login_fakes.h"
#include "testing/ui/ui_state.h"
#include "widgetry/chat_sessions.h"
#include "widgetry/self_stocks.h"

using namespace Qt::StringLiterals;

namespace testing_ui {
namespace {

QString component(const QString& name, REFCLSID clsid, const QString& module) {
  return u"<component clsname=\"%1\" clsid=\"%2\" dllname=\"%3\" exit-order=\"0\"/>"_s.arg(name, clsid.toString(),
                                                                                          module);
}
QString service(REFIID iid, const QString& name) {
  return u"<service id=\"%1\" clsname=\"%2\"/>"_s.arg(iid.toString(), name);
}

}  // namespace

UiCore::UiCore(DWORD selfUin) {
  ResetState();
  testing_login::InfoWorld() = {};
  testing_login::InfoWorld().selfUin = selfUin;
  testing_login::StatusState() = {};
  testing_login::StatusState().selfUin = selfUin;

  const QString fakes = u"libzv_ui_fakes.so"_s;
  const QString login = u"libzv_login_fakes.so"_s;
  const QString info = u"libzv_contact_info_fakes.so"_s;
  struct Entry {
    QString name;
    CLSID clsid;
    QString module;
    IID iid;
  };
  const Entry entries[] = {
      {u"Searcher"_s, CLSID_FakeContactSearcher, fakes, uuidof<IContactSearcher>()},
      {u"Remarks"_s, CLSID_FakeRemarks, fakes, uuidof<IContactRemarkMgr>()},
      {u"Info"_s, CLSID_FakeContactInfo, fakes, uuidof<IContactInfoCore>()},
      {u"Groups"_s, CLSID_FakeGroups, fakes, uuidof<IGroupMgr>()},
      {u"Discussions"_s, CLSID_FakeDiscussions, fakes, uuidof<IDiscussMgr>()},
      {u"Sessions"_s, CLSID_FakeChatSessions, fakes, uuidof<IChatSessionMgr>()},
      {u"Misc"_s, CLSID_FakeMiscApp, fakes, uuidof<IMiscApp>()},
      {u"Homedeck"_s, CLSID_FakeHomedeck, fakes, uuidof<IHomedeckMgr>()},
      {u"StockSearcher"_s, CLSID_FakeStockSearcher, fakes, uuidof<ISelfStockSearcher>()},
      {u"StockMgr"_s, CLSID_FakeStockMgr, fakes, uuidof<ISelfStockMgr>()},
      {u"Centre"_s, testing_login::CLSID_FakeInfoImCenter, info, uuidof<IIMCenter>()},
      {u"Relations"_s, testing_login::CLSID_FakeInfoRelations, info, uuidof<IIMContactRelationMgr>()},
      {u"Status"_s, testing_login::CLSID_FakeContactStatus, login, uuidof<IContactStatusMgr>()},
  };
  QString components;
  QString services;
  for (const Entry& entry : entries) {
    components += component(entry.name, entry.clsid, entry.module);
    services += service(entry.iid, entry.name);
  }
  const QString config = u"<config><components path=\"%1\">%2</components><services>%3</services></config>"_s.arg(
      QFileInfo(port::programFolder()).fileName(), components, services);
  const auto write = [this](const QString& name, const QByteArray& content) {
    QFile file(m_dir.filePath(name));
    if (file.open(QIODevice::WriteOnly)) file.write(content);
  };
  write(u"ui.xml"_s, config.toUtf8());
  write(u"ZV.xml"_s, "<tpc><core-configs><core-config file=\"ui.xml\"/></core-configs></tpc>");

  m_common = port::Module::load(port::programFolder() + u"/libCommon.so"_s);
  if (!m_common || FAILED(m_common->createInstance(CLSID_CoreCenter, uuidof<IIMCoreCenter>(), m_center.putVoid())))
    return;
  m_ready = PlatformCore::LoadConfigFile(BStr(m_dir.filePath(u"ZV.xml"_s)).get()) && PlatformCore::LoadCoreConfigs();
}

UiCore::~UiCore() {
  if (m_center) (void)m_center->Exit();
  m_center.reset();
  ResetState();
}

void UiCore::addBuddy(DWORD uin) { testing_login::InfoWorld().buddies.insert(uin); }

}  // namespace testing_ui
