// A platform core for the picture tests: Kernel's picture transfer center and one-to-one
// picture transfer, the stand-in ticket, server-list and session services, the stand-in IM
// centre for the own Uin and the network environment (no proxy unless a test sets one), with
// files in a temporary folder.
#pragma once

#include <memory>
#include <vector>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "interfaces/group_pictures.h"
#include "interfaces/net_env.h"
#include "interfaces/server_list.h"
#include "interfaces/service_ticket.h"
#include "shared/base_data.h"
#include "storage/config.h"
#include "storage/file_view.h"
#include "testing/core/linked_module.h"
#include "testing/core/test_core.h"
#include "testing/filesrv/filesrv_fakes.h"
#include "testing/login/contact_info_fakes.h"

namespace pictures_test {

using namespace Qt::StringLiterals;

// Runs the picture services inside a test core, with the account, tickets, server lists and
// sessions answered by fakes. The constructor resets the fakes' shared worlds, points the picture
// alias at a temporary folder and only then starts the core, so components find their surroundings
// in place. Tests check ready(), fetch interfaces through service() and exchange files through
// write(), path() and plain(). The fakes' worlds and the alias are shared beyond one object, so
// two live instances would disturb each other.
inline constexpr DWORD kSelfUin = 20002;

class PicturesCore {
 public:
  explicit PicturesCore(std::vector<std::pair<CLSID, IID>> kernelServices = {}) {
    testing_login::InfoWorld() = {};
    // Must follow the reset above, which would otherwise discard the Uin.
    testing_login::InfoWorld().center->uin = kSelfUin;
    testing_filesrv::FileWorld() = {};
    // The explicit length passes exactly 16 bytes, without the literal's terminating zero.
    testing_filesrv::FileWorld().ticket = QByteArray("GROUP-FILE-TKT16", 16);
    // Created only when absent and not removed by the destructor, so a later core reuses it.
    if (!StorageBase::FileView::IsFileViewExist(u"OSRoot:"_s))
      (void)StorageBase::FileView::CreateFileView(FILESYSTEM_WINDOWS, QString(), u"OSRoot:"_s, 0, 0);
    // The folder has to exist before the alias is mapped to it; an alias left by an earlier core
    // is dropped first, since it would name another folder.
    QDir(m_dir.path()).mkpath(u"image"_s);
    (void)StorageBase::FileView::DeleteFileView(u"UserDataImage:"_s);
    (void)StorageBase::FileView::CreateFileView(FILESYSTEM_WINDOWS, m_dir.filePath(u"image"_s), u"UserDataImage:"_s, 0,
                                                0);
    m_core = std::make_unique<testing_core::TestCore>(Components(kernelServices));
    m_ready = m_core->started();
  }
  ~PicturesCore() {
    // The core goes first, while the alias and the folder still exist for its components; m_dir
    // deletes the folder last, when the members are destroyed.
    m_core.reset();
    (void)StorageBase::FileView::DeleteFileView(u"UserDataImage:"_s);
  }

  bool ready() const { return m_ready; }
  // A picture file's aliased path, and the same file's plain path.
  static QString path(const QString& name) { return u"UserDataImage:"_s + name; }
  // For "a.jpg" this gives "image/a.jpg" under the temporary folder, where path() gives
  // "UserDataImage:a.jpg".
  QString plain(const QString& name) const { return m_dir.filePath(u"image/"_s + name); }

  template <typename I>
  ComPtr<I> service() const {
    return m_core->service<I>();
  }
  void registerSink(REFGUID pointId, IUnknown* provider) { m_core->registerExtension(pointId, provider); }
  // Texts of the "platform" section (file server addresses and the like).
  static void setPlatformText(const QString& key, const QString& value) {
    ComPtr<IBaseData> section;
    if (!BaseData::CreateData(section.Put())) return;
    (void)section->SetStr(BaseData::Wide(key), BaseData::Wide(value));
    (void)BaseConfig::SetConfigData(u"platform"_s, section.get(), 0);
  }
  // Writes a picture file; its aliased path.
  QString write(const QString& name, const QByteArray& content) const {
    // When the file cannot be opened the path is returned all the same, so a failure shows only
    // once the file is read.
    QFile file(plain(name));
    if (file.open(QIODevice::WriteOnly)) file.write(content);
    return path(name);
  }

 private:
  static std::vector<testing_core::CoreComponent> Components(const std::vector<std::pair<CLSID, IID>>& kernelServices) {
    const QString fakes = u"libzv_filesrv_fakes.so"_s;
    std::vector<testing_core::CoreComponent> components = {
        {u"ImCenter"_s,
         testing_login::CLSID_FakeInfoImCenter,
         u"libzv_contact_info_fakes.so"_s,
         {"{968C75BB-CD9C-447C-99E0-609F0C03172D}"_guid}},
        {u"Tickets"_s, testing_filesrv::CLSID_FakeTicketMgr, fakes, {uuidof<IServiceTicketMgr>()}},
        {u"ServerLists"_s, testing_filesrv::CLSID_FakeServerListMgr, fakes, {uuidof<IServerListMgr>()}},
        {u"GroupSessions"_s,
         testing_filesrv::CLSID_FakeGroupSessionMgr,
         fakes,
         {"{1A783AD1-125C-4676-B25A-2A1ACBEDEA9B}"_guid}},
        {u"DiscussSessions"_s,
         testing_filesrv::CLSID_FakeDiscussSessionMgr,
         fakes,
         {"{79080D20-202E-43AA-904F-12C848044613}"_guid}},
        {u"PicCenter"_s,
         CLSID_CGroupPicTransferCenter,
         testing_core::kLinkedModule,
         {uuidof<IGroupPicTransferCenter>()}},
        {u"NetworkEnv"_s, CLSID_CNetworkEnv, u"libNetWork.so"_s, {uuidof<INetworkEnv>()}},
    };
    int n = 0;
    // Extra services follow the fixed ones and are named by position: two pairs become "K1" and
    // "K2", each offering its single interface.
    for (const auto& [clsid, iid] : kernelServices)
      components.push_back({u"K%1"_s.arg(++n), clsid, testing_core::kLinkedModule, {iid}});
    return components;
  }

  QTemporaryDir m_dir;
  std::unique_ptr<testing_core::TestCore> m_core;
  bool m_ready = false;
};

}  // namespace pictures_test
