/*
 * Carries one upgrade from the version list to the restart, with Run calling the other steps in
 * order. The records in m_modules tie the steps together: CompareVersions sets their pending
 * flags, DownloadModules and InstallModules clear them, and SaveState keeps them so that a later
 * run goes on where this one stopped. When the upgrade program itself has a new file,
 * m_selfPending narrows a run to that one module, and the relaunched program handles the rest.
 * Init must come before Run, because it stores the command line and clears the two flags through
 * which Cancel and Continue reach a run in progress.
 */
#include "modules_manage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "folder_tree.h"
#include "ini_reader.h"
#include "module_installer.h"
#include "state_files.h"
#include "text_paths.h"
#include "upgrade_log.h"
#include "upgrade_view.h"

namespace renewkit {

namespace {

// These count as a running client in IsClientRunning, and AskClientToExit kills them in both of
// its branches. The host below is looked for but not killed there.
const QStringList kCompanions = {QStringLiteral("Ombrix.exe"), QStringLiteral("Tellwa.exe"),
                                 QStringLiteral("Sendrow.exe")};
// The component host: it maps the client's libraries and ends a few seconds after the client.
const QString kHostProgram = QStringLiteral("spanhost");
// A pending module with one of these names is started after the install. The match is
// case-sensitive, unlike the one in IsSelf.
const QStringList kAssistTools = {QStringLiteral("MYRKAssTool.exe"), QStringLiteral("MYRKAssTool.bat")};
// These come on top of the first attempt, so a module is tried at most six times.
constexpr int kDownloadRetries = 5;
constexpr int kNoticePollMs = 500;
// How long a silent install waits for the client and the host to end.
constexpr int kClientEndWaitMs = 30000;
// Why a run stopped before anything was installed, when the reason is the address's safety.
constexpr char16_t kInsecureText[] = u"升级地址不是https，已停止升级！";
constexpr char16_t kCertificateText[] = u"服务器证书校验失败，已停止升级！";
constexpr char16_t kUnsafeListText[] = u"版本信息含有不安全的文件名，已停止升级！";

// Maps handled modules onto a stretch of the progress bar: with 1 of 4 done between 10 and 80,
// 0.25 * 70 = 17.5 is cut to 17 and gives 27. The cast to double keeps the fraction that an
// integer division would drop, and a count of zero returns before the division.
int ProgressAt(int from, int to, int handled, int count) {
  if (count <= 0 || to <= from) return from;
  return from + static_cast<int>(static_cast<double>(handled) / count * (to - from));
}

// Server-given names must stay in their folders: a plain module name, an install folder
// below the root and a plain file name at the end of the address.
bool SafeRecord(const CModuleInfo& m) {
  // Separators are refused on top of IsContainedName because the module name is appended to the
  // working folder and the address's last part to the download folder.
  const auto plain = [](const QString& name) {
    return IsContainedName(name) && !name.contains(u'/') && !name.contains(u'\\');
  };
  // The root passed here only serves the test: InstallTarget gives an empty result when the folder
  // would leave it.
  return plain(m.name) && plain(FileNamePart(m.downAddress)) &&
         !InstallTarget(QStringLiteral("/"), m.installFolder).isEmpty();
}

}  // namespace

// Missing arguments read as empty strings, so a short list does not run past its end.
CommandLine CommandLine::Parse(const QStringList& arguments) {
  CommandLine line;
  const auto at = [&](qsizetype i) { return i < arguments.size() ? arguments[i] : QString(); };
  line.clientProgram = at(0);
  line.starterProcessId = DecimalPrefix(at(1));
  line.password = at(2);
  line.autoStart = DecimalPrefix(at(3));
  line.clientWindow = static_cast<quint32>(DecimalPrefix(at(4)));
  line.runMode = DecimalPrefix(at(5));
  return line;
}

// Must keep the order that Parse reads, since Run hands this list to the relaunched upgrade
// program.
QStringList CommandLine::Arguments() const {
  return {clientProgram,
          QString::number(starterProcessId),
          password,
          QString::number(autoStart),
          QString::number(clientWindow),
          QString::number(runMode)};
}

// m_processes is built from the members, not from the parameters, which have been moved from by
// then. This works because members are initialised in declaration order, so m_processes must stay
// declared after m_folders and m_actions.
CModulesManage::CModulesManage(UpgradeFolders folders, UpgradeSettings settings, QString ownFile,
                               UpgradeActions actions)
    : m_folders(std::move(folders)),
      m_settings(std::move(settings)),
      m_ownFile(std::move(ownFile)),
      m_actions(std::move(actions)),
      m_processes(m_folders.installRoot, m_actions.sleep) {
  m_download.SetCaFile(m_settings.extraCaFile);
}

void CModulesManage::Init(const CommandLine& line) {
  ResetFlags();
  m_line = line;
  // A completed install deletes the download folder, so it is made again here.
  CreateFolderTree(m_folders.Download());
  // The password is never written to the log.
  Log(QStringLiteral("Praram: %1 %2 *** %3 %4 %5")
          .arg(line.clientProgram, QString::number(line.starterProcessId), QString::number(line.autoStart),
               QString::number(line.clientWindow), QString::number(line.runMode)));
}

// The flag is set before the transfer is stopped: the retry loop in DownloadModules tests it, and
// a download that fails because of the cancel must not be started again.
void CModulesManage::Cancel() {
  m_cancel = true;
  m_download.Cancel();
}

// Run does not clear these flags itself, so a cancelled manager needs this call or Init before it
// can run again.
void CModulesManage::ResetFlags() {
  m_cancel = false;
  m_continue = false;
}

void CModulesManage::Continue() { m_continue = true; }

// In these modes Run puts no closing question to the user; progress is still reported to a view if
// there is one.
bool CModulesManage::Hidden() const {
  return m_line.runMode == kModeDownloadOnly || m_line.runMode == kModeDownloadOnly2 ||
         m_line.runMode == kModeSilentInstall;
}

void CModulesManage::Report(int progress, const QString& text) const {
  Log(text);
  if (m_view) m_view->Report(progress, text);
}

void CModulesManage::Finish(bool success, bool cancelled) const {
  if (m_view) m_view->Finished(success, cancelled);
}

bool CModulesManage::SecureAddress(const QString& address) {
  return address.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive);
}

bool CModulesManage::IsSelf(const QString& name) const {
  return FileNamePart(name).compare(QFileInfo(m_ownFile).fileName(), Qt::CaseInsensitive) == 0;
}

// An address ending in "/x/tool.dll" gives tool.dll in the download folder. Without a usable
// separator the result is null, and CompareVersions then keeps the path the record already has.
QString CModulesManage::LocalPathOf(const QString& address) const {
  const qsizetype slash = address.lastIndexOf(u'/');
  if (slash > 0) return m_folders.Download() + u'/' + address.mid(slash + 1);
  const qsizetype backslash = address.lastIndexOf(u'\\');
  if (backslash >= 0) return m_folders.Download() + u'/' + address.mid(backslash + 1);
  return QString();
}

// Writes with the same key bytes that CompareVersions reads with; the two must stay alike or the
// saved flags are lost to the next run.
bool CModulesManage::SaveState() const {
  const QString path = m_folders.StateFile();
  CreateFolderTree(QFileInfo(path).path());
  if (WriteState(m_modules, path, nullptr, m_settings.cipherKey.toLocal8Bit())) return true;
  Log(QStringLiteral("保存工作状态到文件(%1)失败！").arg(path));
  return false;
}

bool CModulesManage::ConvertOldState() const {
  const QString path = m_folders.StateFile();
  if (!QFileInfo::exists(path) || HasStateHeader(path)) return true;
  // The older archive form is not read: such a file counts as damaged and every module as new.
  Log(QStringLiteral("本地文件(%1)异常，可能已损坏，系统将全面更新！\n").arg(QFileInfo(path).fileName()));
  if (!WriteState({}, path, nullptr, m_settings.cipherKey.toLocal8Bit())) {
    Log(QStringLiteral("保存为新格式到文件(%1)失败！").arg(path));
    return false;
  }
  m_actions.sleep(1000);
  return true;
}

// Replaces m_modules and m_versionText only after the whole list has been read and checked, so a
// failure leaves both as they were. m_failure is set when there is a specific reason to show;
// otherwise Run uses its general text.
bool CModulesManage::FetchVersionList() {
  // Read before the address check, so that the check covers the address really used.
  m_settings.ReadSettingsFile(m_folders.SettingsFile());
  if (!SecureAddress(m_settings.patchUrl)) {
    Log(QStringLiteral("版本信息地址不是https，拒绝下载：%1").arg(m_settings.patchUrl));
    m_failure = QString::fromUtf16(kInsecureText);
    return false;
  }
  // The list is described as a module so that the same downloader can fetch it, here in one
  // segment.
  CModuleInfo list;
  list.name = QStringLiteral("Renewkit.zip");
  list.isCompress = QStringLiteral("0");
  list.version = m_settings.patchVer;
  list.downAddress = m_settings.patchUrl;
  list.targetPath = m_folders.VersionListFile();
  list.localPath = m_folders.Download() + QStringLiteral("/Renewkit.zip");
  if (!m_download.Download(list, 1)) {
    if (CHttpDownload::IsCertificateError(m_download.LastError())) m_failure = QString::fromUtf16(kCertificateText);
    return false;
  }
  (void)QFile::remove(m_folders.VersionListFile());
  // QFile::rename refuses an existing destination, hence the removal first. If the old list could
  // not be removed, this fails and the old list is not read as the new one.
  if (!QFile::rename(list.localPath, m_folders.VersionListFile())) return false;
  ModuleList modules;
  QString text;
  if (!ReadVersionList(m_folders.VersionListFile(), text, modules, m_settings.cipherKey.toLocal8Bit())) return false;
  // One bad record rejects the whole list, before any name in it is used to build a path.
  for (const CModuleInfo& m : modules) {
    if (!SafeRecord(m)) {
      Log(QStringLiteral("版本信息中的模块(%1)名称或目录不安全，拒绝升级").arg(m.name));
      m_failure = QString::fromUtf16(kUnsafeListText);
      return false;
    }
  }
  m_modules = modules;
  m_versionText = text;
  return true;
}

// Returns how many modules need a download. Flags start as pending and are taken from the state
// file only when the version is equal. If 1.2 was saved as downloaded but not installed, a list
// with 1.2 needs just the install, while 1.3 needs both steps. Versions are compared for equality,
// not order, so a lower one also counts as a change.
int CModulesManage::CompareVersions() {
  ModuleList local;
  (void)ReadState(local, m_folders.StateFile(), nullptr, m_settings.cipherKey.toLocal8Bit());
  int count = 0;
  for (CModuleInfo& m : m_modules) {
    if (m_cancel) return 0;
    m.installPending = 1;
    m.downloadPending = 1;
    m.downloadState = 0;
    for (const CModuleInfo& known : local) {
      if (known.name.compare(m.name, Qt::CaseInsensitive) != 0) continue;
      if (known.version == m.version) {
        m.installPending = known.installPending;
        m.downloadPending = known.downloadPending;
        m.downloadState = known.downloadState;
      }
      // The first saved record with this name decides, even when its version differs.
      break;
    }
    m.targetPath = m_folders.working + u'/' + m.name;
    if (const QString path = LocalPathOf(m.downAddress); !path.isEmpty()) m.localPath = path;
    if (m.downloadPending) ++count;
    if (m.installPending) {
      if (IsSelf(m.name)) m_selfPending = true;
      if (kAssistTools.contains(m.name)) m_assistTools.append(m.name);
    }
  }
  return count;
}

// Stops at the first module that cannot be fetched. progress is kept current along the way, so
// that Run can report a failure at the point reached.
bool CModulesManage::DownloadModules(int count, int from, int to, int& progress) {
  progress = from;
  int handled = 0;
  for (CModuleInfo& m : m_modules) {
    if (m_cancel) return false;
    if (!m.downloadPending || m.downloadState == static_cast<qint32>(DownloadState::kDownloaded)) continue;
    // The other modules keep their pending flags, which the relaunched program finds in the state
    // file.
    if (m_selfPending && !IsSelf(m.name)) continue;
    Report(progress, QStringLiteral("下载 %1").arg(m.name));
    if (!SecureAddress(m.downAddress)) {
      Log(QStringLiteral("模块(%1)的地址不是https，拒绝下载：%2").arg(m.name, m.downAddress));
      m_failure = QString::fromUtf16(kInsecureText);
      return false;
    }
    bool ok = m_download.Download(m, m_settings.segmentNum);
    if (!ok) {
      Log(QStringLiteral("下载 %1  失败， 开始重试 ...").arg(m.name));
      for (int retry = 0; retry < kDownloadRetries && !ok && !m_cancel; ++retry) {
        ok = m_download.Download(m, m_settings.segmentNum);
        if (ok) Log(QStringLiteral("重试下载 %1  成功!").arg(m.name));
      }
      if (!ok) {
        Log(QStringLiteral("重试5次下载 %1  失败!").arg(m.name));
        if (CHttpDownload::IsCertificateError(m_download.LastError())) m_failure = QString::fromUtf16(kCertificateText);
        return false;
      }
    }
    m.downloadPending = 0;
    progress = ProgressAt(from, to, ++handled, count);
  }
  return true;
}

// Goes on after a failed module, so one blocked file does not hold up the others; the result is
// true only when no install failed and no cancel cut the loop short.
bool CModulesManage::InstallModules(int count, int from, int to, int& progress) {
  progress = from;
  ModuleInstaller installer(m_folders, m_ownFile);
  installer.Begin();
  bool allInstalled = true;
  int handled = 0;
  for (CModuleInfo& m : m_modules) {
    // A cancel (the window closing) lets the module being installed finish, then stops.
    if (m_cancel) {
      allInstalled = false;
      break;
    }
    if (!m.installPending || (m_selfPending && !IsSelf(m.name))) continue;
    Report(progress, QStringLiteral("安装 %1").arg(m.name));
    // m_selfPending can stand for "this is the own file" here, because the check above has skipped
    // the other modules in that case.
    if (installer.Install(m, m_selfPending)) {
      m.installPending = 0;
    } else {
      // The module is marked for a fresh download, so the next run does not reuse the file that
      // failed to install.
      m.downloadPending = 1;
      m.downloadState = 0;
      Log(QStringLiteral("安装模块(%1)失败！").arg(m.name));
      allInstalled = false;
    }
    progress = ProgressAt(from, to, ++handled, count);
  }
  (void)installer.WriteGarbageList();
  return allInstalled;
}

bool CModulesManage::IsClientRunning() const {
  if (!m_processes.Find(FileNamePart(m_line.clientProgram)).empty()) return true;
  if (!m_processes.Find(kHostProgram).empty()) return true;
  return std::any_of(kCompanions.begin(), kCompanions.end(),
                     [&](const QString& name) { return !m_processes.Find(name).empty(); });
}

// Looks before each sleep and once more after the last: 30000 / 500 gives 60 sleeps, and a client
// ending during the sixtieth still counts as gone.
bool CModulesManage::WaitForClientEnd() const {
  for (int waited = 0; IsClientRunning(); waited += kNoticePollMs) {
    if (waited >= kClientEndWaitMs) return false;
    m_actions.sleep(kNoticePollMs);
  }
  return true;
}

// With a window and no force, the client is only asked, and the result tells whether the request
// went out. Otherwise it is killed by name, and true does not confirm that it ended.
bool CModulesManage::AskClientToExit(bool force) const {
  if (!force && m_line.clientWindow != 0) {
    const bool posted = m_actions.requestExit && m_actions.requestExit(m_line.clientWindow);
    for (const QString& name : kCompanions) m_processes.Kill(name);
    return posted;
  }
  m_processes.Kill(FileNamePart(m_line.clientProgram));
  for (const QString& name : kCompanions) m_processes.Kill(name);
  return true;
}

// Uses only the file name of clientProgram and starts it from the program folder, without
// arguments.
void CModulesManage::RestartClient() const {
  const QString name = FileNamePart(m_line.clientProgram);
  if (name.isEmpty() || !m_actions.start) return;
  (void)m_actions.start(m_folders.program + u'/' + name, {});
}

// The file stays empty; its existence is the whole message.
void CModulesManage::CreatePendingMarker() const {
  QFile marker(m_folders.PendingMarker());
  (void)marker.open(QIODevice::WriteOnly | QIODevice::Truncate);
}

void CModulesManage::DeletePendingMarker() const { (void)QFile::remove(m_folders.PendingMarker()); }

// Each way out calls Finish, except a failed version list, which is reported with kRetryProgress
// alone.
bool CModulesManage::Run(UpgradeView* view) {
  (void)ConvertOldState();
  m_assistTools.clear();
  m_selfPending = false;
  m_view = view;
  m_modules.clear();
  m_failure.clear();
  if (!FetchVersionList()) {
    Report(UpgradeView::kRetryProgress, m_failure.isEmpty() ? QStringLiteral("从服务器取版本信息失败！") : m_failure);
    return false;
  }
  const int count = CompareVersions();
  if (m_cancel) {
    Finish(false, true);
    return false;
  }
  int progress = 80;
  if (count > 0) {
    Report(10, QStringLiteral("正在下载模块..."));
    // The state is saved on failure too, so modules that did arrive are not fetched again while
    // their version stays the same.
    if (!DownloadModules(count, 10, 80, progress)) {
      (void)SaveState();
      Report(progress, m_failure.isEmpty() ? QStringLiteral("模块下载失败！") : m_failure);
      Finish(false, false);
      return false;
    }
    Report(progress, QStringLiteral("模块下载完毕！"));
  }
  (void)SaveState();
  if (m_cancel) {
    Finish(false, true);
    return false;
  }
  Report(80, QStringLiteral("下载完毕，准备安装..."));
  const int mode = m_line.runMode;
  if (mode == kModeNormal) {
    // Replacing only the own file does not touch the client, so there is no need to wait for it
    // then.
    if (!m_selfPending && IsClientRunning()) {
      if (m_view) m_view->OpenNotice();
      // Only Continue or Cancel, called from outside this thread, ends the wait; the client is not
      // looked for again here.
      while (!m_continue) {
        if (m_cancel) {
          Finish(false, true);
          return false;
        }
        m_actions.sleep(kNoticePollMs);
      }
      m_actions.sleep(1000);
    }
  } else if ((mode == kModeDownloadOnly || mode == kModeDownloadOnly2) && !m_selfPending) {
    // Nothing is installed in these modes. When the own file is pending, this branch is skipped,
    // the program replaces itself first, and its relaunch comes back here for the rest.
    CreatePendingMarker();
    Report(80, QStringLiteral("下载完毕，下次登录将自动安装..."));
    Finish(true, false);
    return true;
  }
  if (m_cancel) {
    Finish(false, true);
    return false;
  }
  Report(80, QStringLiteral("正在安装..."));
  // A silent install follows the client's own exit: nothing is installed under a client or
  // host that is still there.
  const bool clientGone = mode != kModeSilentInstall || WaitForClientEnd();
  if (!clientGone) Log(QStringLiteral("客户端仍在运行，不能安装！"));
  if (!clientGone || !InstallModules(count, 80, 95, progress)) {
    (void)SaveState();
    Report(progress, QStringLiteral("安装失败！"));
    if (mode == kModeSilentInstall) {
      DeletePendingMarker();
      m_actions.sleep(1000);
      RestartClient();
    }
    Finish(false, false);
    return false;
  }
  DeletePendingMarker();
  Report(progress, QStringLiteral("安装完毕！"));
  if (m_cancel) {
    Finish(false, true);
    return false;
  }
  (void)SaveState();
  // After a self-replacement in the other modes the remaining modules are still to come, so the
  // version text is not yet written and their downloads are kept.
  if (!m_selfPending || mode == kModeSilentInstall) {
    (void)WriteVersionText(m_folders.VersionTagFile(), m_versionText);
    (void)DeleteFolderTree(m_folders.Download());
  }
  m_actions.sleep(2000);
  if (m_selfPending && mode != kModeSilentInstall) {
    Report(100, QStringLiteral("完成自身替换！"));
    m_actions.sleep(500);
    Log(QStringLiteral("呼起自身开始..."));
    // The new process gets the same arguments except autoStart. The state saved above no longer
    // lists the own module as pending, so that run moves on to the others.
    CommandLine relaunch = m_line;
    relaunch.autoStart = 1;
    if (m_actions.start) (void)m_actions.start(m_ownFile, relaunch.Arguments());
    Log(QStringLiteral("呼起自身结束..."));
    Finish(true, false);
    return true;
  }
  for (const QString& tool : m_assistTools) {
    if (m_cancel) {
      Finish(false, true);
      return false;
    }
    m_actions.sleep(1500);
    if (m_actions.start) (void)m_actions.start(m_folders.program + u'/' + tool, {});
  }
  Report(100, QStringLiteral("在线升级完毕！"));
  // Without a known client, or with one already running, there is nothing to start, and the user
  // is at most told of the end. A silent install restarts the client unasked.
  if (m_line.clientProgram.isEmpty() || IsClientRunning()) {
    if (!Hidden() && m_view) (void)m_view->Ask(UpgradeView::kOkOnly, QStringLiteral("在线升级完毕！"));
  } else if (mode == kModeSilentInstall) {
    RestartClient();
  } else if (!Hidden() && m_view &&
             m_view->Ask(UpgradeView::kYesNo, QStringLiteral("在线升级完毕，是否启动Zorvik？")) ==
                 UpgradeView::kAnswerYes) {
    RestartClient();
  }
  Finish(true, false);
  return true;
}

}  // namespace renewkit
