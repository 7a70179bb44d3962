// A platform core for the login services' tests: NetWork's connection manager and a
// client-server sender, Storage's registry and Kernel's message chain manager, configured as
// the launcher's configuration does, in a temporary folder.
#pragma once

#include "interfaces/extension.h"
#include "interfaces/msg_chain.h"
#include "shared/cs_cmd.h"
#include "storage/file_view.h"
#include "testing/core/linked_module.h"
#include "testing/core/network_components.h"
#include "testing/core/storage_components.h"
#include "testing/core/test_core.h"

namespace services_test {

inline std::vector<testing_core::CoreComponent> ServicesComponents() {
  std::vector<testing_core::CoreComponent> components = testing_core::NetworkComponents();
  components.push_back(
      {QStringLiteral("ChainMgr"), CLSID_CIMMsgChainMgr, testing_core::kLinkedModule, {uuidof<IIMMsgChainMgr>()}});
  for (testing_core::CoreComponent& c : testing_core::StorageComponents()) components.push_back(c);
  return components;
}

class ServicesCore : public testing_core::TestCore {
 public:
  ServicesCore() : TestCore(ServicesComponents()) {
    using namespace Qt::StringLiterals;
    if (!StorageBase::FileView::IsFileViewExist(u"OSRoot:"_s))
      (void)StorageBase::FileView::CreateFileView(FILESYSTEM_WINDOWS, QString(), u"OSRoot:"_s, 0, 0);
    // The signed-in user's folder, for the info storage.
    (void)StorageBase::FileView::DeleteFileView(u"UserDataRoot:"_s);
    (void)StorageBase::FileView::CreateFileView(FILESYSTEM_WINDOWS, filePath(u"user"_s), u"UserDataRoot:"_s, 0, 0);
    m_ready = started();
    if (const auto registry = service<IIMRegistry>(); registry) {
      m_ready = m_ready && SUCCEEDED(registry->SetAllUserPath(BStr(filePath(u"all.db"_s)).get())) &&
                SUCCEEDED(registry->SetCurrentUserPath(BStr(filePath(u"user.db"_s)).get()));
    }
  }

  // The session key of the sender that startSender starts.
  static QByteArray sessionKey() { return QByteArray("TEST-SESSION-KEY", 16); }

  // Points the session's sender (the ICSSender service) at a server on 127.0.0.1 and starts
  // it under sessionKey().
  bool startSender(WORD port) { return testing_core::StartSender(*this, sessionKey(), 10001, port); }

  bool ready() const { return m_ready; }

 private:
  bool m_ready = false;
};

}  // namespace services_test
