/*
 * Ties the shared services to the account that signed in. A first or different account goes
 * through Bind, which rebuilds the file views and then turns to the stores; the history path is
 * resolved through the view "UserDataRoot:", so PrepareFolders has to run before OpenHistory. The
 * same account signing in again only gets its history reopened, as SignedOut closes nothing else.
 * A service that is not available is skipped and the rest of the binding goes on.
 */
#include "user_stores.h"

#include <QDir>
#include <QStandardPaths>

#include "interfaces/contact_account.h"
#include "interfaces/cs_receiver.h"
#include "interfaces/info_storage.h"
#include "interfaces/msg_storage.h"
#include "interfaces/net_env.h"
#include "interfaces/storage_registry.h"
#include "network/net_helper.h"
#include "port/module.h"
#include "session_log.h"
#include "session_timings.h"
#include "shared/cs_cmd.h"
#include "storage/config.h"
#include "storage/file_view.h"

using namespace Qt::StringLiterals;

namespace {

// The history database's key: the base text with its last characters replaced by the Uin
// in upper-case hexadecimal.
QString HistoryKey(DWORD uin) {
  QString base = DOR::LoadStringW(u"HISTORY_DB_KEY_TEXT"_s);
  // Any other length is replaced, so the cut below can count on 36 characters.
  if (base.size() != 36) base = u"5A3C9E21-7B4D-4F6A-8C2E-D19B0F7A6E35"_s;
  const QString hex = QString::number(uin, 16).toUpper().right(12);
  // Uin 10001 is 2711 in hexadecimal, so the first 32 characters stay and 2711 follows. A DWORD
  // has at most 8 such digits, and the key is 36 characters long for every account. The same Uin
  // and base text must go on giving the same key, since the history is opened with it.
  return base.left(36 - hex.size()) + hex;
}

// The account's message history. `afterSignOut`: only a history that a sign-out closes
// (IMsgStorageInternal) is opened again; opening an open one does nothing.
void OpenHistory(DWORD uin, bool afterSignOut = false) {
  ComPtr<IMsgStorage> history;
  ComPtr<IMsgStorageInternal> closable;
  if (CsCmd::GetService(history.Put()) && history && (!afterSignOut || SUCCEEDED(history.As(closable)))) {
    BStr path(StorageBase::File::ConvertToPureFile(u"UserDataRoot:history.db"_s));
    BStr key(HistoryKey(uin));
    (void)history->Open(path.get(), key.get());
  }
}

QString FolderOrProgram(const QString& configured, QStandardPaths::StandardLocation location) {
  QString folder = configured.isEmpty() ? QStandardPaths::writableLocation(location) : configured;
  // Qt returns an empty path when it cannot determine the location; without this step the folders
  // would be placed at the file system's root.
  if (folder.isEmpty()) folder = port::ProgramFolder();
  return folder;
}

// The signed-out account's history is written and closed; the next sign-in opens it again.
void CloseHistory() {
  ComPtr<IMsgStorage> history;
  ComPtr<IMsgStorageInternal> internal;
  if (CsCmd::GetService(history.Put()) && history && SUCCEEDED(history.As(internal)) && internal)
    (void)internal->Close();
}

}  // namespace

void UserStores::SignedIn(DWORD uin, const QString& clientIp, WORD clientPort) {
  // The bound Uin outlives a sign-out, which is how the same account is recognised when it
  // returns.
  if (m_boundUin != uin)
    Bind(uin, clientIp, clientPort);
  else
    OpenHistory(uin, true);
}

void UserStores::SignedOut() { CloseHistory(); }

void UserStores::Bind(DWORD uin, const QString& clientIp, WORD clientPort) {
  m_boundUin = uin;
  PrepareFolders(uin);
  ComPtr<IIMInfoStorage> info;
  if (CsCmd::GetService(info.Put()) && info && FAILED(info->Init(uin, 0)))
    SessionLog::Assert(u"InfoStorage cannot be bound to Uin %1"_s.arg(uin));
  OpenHistory(uin);
  ComPtr<IContactAccountMgr> accounts;
  if (CsCmd::GetService(accounts.Put()) && accounts) (void)accounts->UpdateSelfUin();
  ComPtr<INetworkEnv> environment;
  if (CsCmd::GetService(environment.Put()) && environment)
    (void)environment->SetWanAddress(UtilNetWorkHelper::StringToIP(clientIp), clientPort);
  ComPtr<ICSReceiver> receiver;
  if (CsCmd::GetService(receiver.Put()) && receiver) {
    WORD stop = 0;
    WORD fire = 0;
    // A missing value and a configured 0 both take the default. The values are seconds and the
    // receiver is given milliseconds: 6 becomes 6000.
    if (!DOR::Config::GetWord(u"SCOPE_MSGCACHE_STOPTIME"_s, stop) || stop == 0) stop = 6;
    if (!DOR::Config::GetWord(u"SCOPE_MSGCACHE_FireTIME"_s, fire) || fire == 0) fire = 3;
    (void)receiver->StartMsgCache(DWORD(stop) * 1000, DWORD(fire) * 1000);
  }
}

void UserStores::PrepareFolders(DWORD uin) {
  static const char16_t* const kViews[] = {u"UserDataRoot:",      u"UserDataMisc:",       u"UserDataImage:",
                                           u"UserDataFileRecv:",  u"UserDataCustomFace:", u"UserDataCustomFaceRecv:",
                                           u"UserDataRecording:", u"UserSysRoot:",        u"UserSysWinTemp:"};
  // The names are the same for every account, so the views of the account before are dropped
  // first. A name added to the table below belongs in this list too.
  for (const char16_t* view : kViews) (void)StorageBase::FileView::DeleteFileView(QString::fromUtf16(view));
  const QString documents =
      FolderOrProgram(FolderBases().documents, QStandardPaths::DocumentsLocation) + u"/My ZV Files/"_s;
  const QString appData = FolderOrProgram(FolderBases().appData, QStandardPaths::GenericDataLocation) + u"/ZV/"_s;
  // Creates missing parent folders as well, and succeeds when the folder is already there.
  QDir().mkpath(documents);
  QDir().mkpath(appData + u"Users/"_s);
  const QString uinText = QString::number(uin);
  // For Uin 10001 this ends in "Profile/10001/", and the system root in "Users/10001/ZV/". The
  // closing slash matters, because the names below are appended directly.
  const QString root = documents + u"Profile/"_s + uinText + u'/';
  const QString sysRoot = appData + u"Users/"_s + uinText + u"/ZV/"_s;
  const struct {
    const char16_t* name;
    QString folder;
  } views[] = {{u"UserDataRoot:", root},
               {u"UserDataMisc:", root + u"program"_s},
               {u"UserDataImage:", root + u"image"_s},
               {u"UserDataFileRecv:", root + u"file"_s},
               {u"UserDataCustomFace:", root + u"zemotion"_s},
               {u"UserDataCustomFaceRecv:", root + u"zemotion/recv"_s},
               {u"UserDataRecording:", root + u"Recording"_s},
               {u"UserSysRoot:", sysRoot},
               {u"UserSysWinTemp:", sysRoot + u"Temp"_s}};
  for (const auto& view : views)
    (void)StorageBase::FileView::CreateFileView(FILESYSTEM_WINDOWS, view.folder, QString::fromUtf16(view.name), 0, 0);
  ComPtr<IIMRegistry> registry;
  if (CsCmd::GetService(registry.Put()) && registry) {
    BStr path(root + u"global.db"_s);
    (void)registry->SetCurrentUserPath(path.get());
  }
}
