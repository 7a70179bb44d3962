/*
 * Puts downloaded modules into the installation, either by unpacking an archive or by replacing a
 * single file. Install tries once, and if that fails it renames the old file out of the way, tries
 * again and restores the old file when the second try fails too. Files moved aside are remembered
 * in a garbage list that Begin loads and WriteGarbageList stores. Begin therefore comes before the
 * first Install, because it resets that list, and WriteGarbageList after the last.
 */
#include "module_installer.h"

#include <thread>

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "folder_tree.h"
#include "self_extractor.h"
#include "text_paths.h"
#include "upgrade_log.h"

namespace renewkit {

namespace {

constexpr int kAsideTries = 3;

void PauseMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// A plain file name: one step, nothing that leaves the folder.
bool PlainName(const QString& name) { return IsContainedName(name) && !name.contains(u'/') && !name.contains(u'\\'); }

// QSaveFile will not open over an existing file that is not writable, so the owner's write
// permission is added first. A missing file is left alone.
void MakeWritable(const QString& path) {
  QFile file(path);
  if (file.exists()) (void)file.setPermissions(file.permissions() | QFileDevice::WriteOwner);
}

// Writes `source` beside `destination` and renames it into place, so that a process that
// runs or maps the old file keeps its own copy and a write that fails half-way (a full disk)
// leaves the old file whole. A new file takes the permissions of `modeFrom` when that exists.
bool CopyOver(const QString& source, const QString& destination, const QString& modeFrom) {
  QFile in(source);
  if (!in.open(QIODevice::ReadOnly)) return false;
  const bool existed = QFileInfo::exists(destination);
  QSaveFile out(destination);
  if (!out.open(QIODevice::WriteOnly)) return false;
  while (!in.atEnd()) {
    const QByteArray chunk = in.read(1 << 16);
    // An empty chunk before the end of the file is a read error. Cancelling keeps the half-written
    // copy from replacing the destination.
    if (chunk.isEmpty() || out.write(chunk) != chunk.size()) {
      out.cancelWriting();
      return false;
    }
  }
  // QSaveFile carries over the permissions of a file it replaces, so only a new file needs them
  // from elsewhere, for instance to stay executable.
  if (!existed && QFileInfo::exists(modeFrom)) (void)out.setPermissions(QFile(modeFrom).permissions());
  return out.commit();
}

}  // namespace

// Strips slashes at both ends before the check, so "\bin\" becomes "bin" under the root, and a
// folder of slashes alone means the root itself. A name that IsContainedName rejects gives an
// empty string, which Install takes as a refusal.
QString InstallTarget(const QString& installRoot, const QString& installFolder) {
  if (installFolder.isEmpty()) return installRoot;
  QString relative = installFolder;
  while (relative.startsWith(u'\\') || relative.startsWith(u'/')) relative.remove(0, 1);
  while (relative.endsWith(u'\\') || relative.endsWith(u'/')) relative.chop(1);
  if (relative.isEmpty()) return installRoot;
  if (!IsContainedName(relative)) return QString();
  return installRoot + u'/' + ToDiskPath(relative);
}

ModuleInstaller::ModuleInstaller(const UpgradeFolders& folders, const QString& ownFile)
    : m_folders(folders), m_ownFile(ownFile) {}

QString ModuleInstaller::SelfRenamePath() const {
  return m_folders.program + QStringLiteral("/~") + QFileInfo(m_ownFile).fileName();
}

// Removes the renamed program file an earlier run may have left, then takes over the paths already
// listed, so that the next WriteGarbageList does not lose them. A missing list simply means no
// entries.
void ModuleInstaller::Begin() {
  m_garbage.clear();
  (void)QFile::remove(SelfRenamePath());
  QFile list(m_folders.GarbageList());
  if (!list.open(QIODevice::ReadOnly | QIODevice::Text)) return;
  while (!list.atEnd()) {
    const QString line = QString::fromLocal8Bit(list.readLine()).trimmed();
    if (!line.isEmpty()) m_garbage.append(line);
  }
}

bool ModuleInstaller::WriteGarbageList() const {
  // With nothing to remember the file is removed, since an old list left on disk would be read
  // again by the next Begin.
  if (m_garbage.isEmpty()) {
    (void)QFile::remove(m_folders.GarbageList());
    return true;
  }
  QFile list(m_folders.GarbageList());
  if (!list.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) return false;
  for (const QString& path : m_garbage) (void)list.write(path.toLocal8Bit() + '\n');
  return true;
}

bool ModuleInstaller::Attempt(const CModuleInfo& module, const QString& target, const QString& source) const {
  if (module.isCompress == u"1") {
    CSelfExtractor extractor;
    const bool ok = extractor.ExtractAll(target + u'/', source) == CSelfExtractor::kSuccess;
    PauseMs(2);
    return ok;
  }
  const QString destination = target + u'/' + FileNamePart(module.downAddress);
  MakeWritable(destination);
  PauseMs(2);
  // This is the first name MoveAside tries. On the second attempt the destination is gone, so the
  // new file takes its permissions from the old one moved here, or else from the renamed program
  // file.
  const QString aside = target + u'/' + FileNamePart(module.targetPath) + QStringLiteral(".~");
  const QString modeFrom = QFileInfo::exists(aside) ? aside : SelfRenamePath();
  return CopyOver(source, destination, modeFrom);
}

QString ModuleInstaller::MoveAside(const QString& blocking) {
  QString aside = blocking + QStringLiteral(".~");
  // For "a.so" the names tried are "a.so.~", "a.so.~.~" and "a.so.~.~.~"; one is taken when it is
  // free or its old file can be deleted. If all three are stuck, a fourth name goes to rename
  // unchecked, and QFile::rename does not overwrite an existing file.
  for (int i = 0; i < kAsideTries; ++i) {
    if (!QFileInfo::exists(aside) || QFile::remove(aside)) break;
    aside += QStringLiteral(".~");
  }
  const bool moved = QFile::rename(blocking, aside);
  Log(QStringLiteral("需要间接安装的文件(bmove:%1)：\n%2").arg(moved ? 1 : 0).arg(blocking));
  m_garbage.append(aside);
  return moved ? aside : QString();
}

void ModuleInstaller::PutBack(const QString& aside, const QString& blocking) {
  // The old file returns only when its place is still empty, so whatever the second attempt put
  // there is kept. Its garbage entry goes only after the rename worked, because the path then no
  // longer names a leftover.
  if (aside.isEmpty() || QFileInfo::exists(blocking) || !QFile::rename(aside, blocking)) return;
  m_garbage.removeOne(aside);
}

// Returns true at once when nothing is pending. The pending flag is not cleared here, so a second
// call with the same module installs it again.
bool ModuleInstaller::Install(CModuleInfo& module, bool self) {
  if (module.installPending == 0) return true;
  const QString fileName = FileNamePart(module.downAddress);
  const QString name = FileNamePart(module.targetPath);
  const QString target = InstallTarget(m_folders.installRoot, module.installFolder);
  // All three names are checked before any folder is created or file renamed, so a refused module
  // changes nothing on disk.
  if (target.isEmpty() || !PlainName(fileName) || !PlainName(name)) {
    Log(QStringLiteral("模块(%1)的安装目录或文件名不安全，拒绝安装").arg(module.name));
    return false;
  }
  CreateFolderTree(target);
  const QString source = m_folders.Download() + u'/' + fileName;
  // The running program is renamed first so that its own name is free for the new file. The
  // earlier copy has to go before that, as QFile::rename fails when the new name exists.
  if (self) {
    MakeWritable(SelfRenamePath());
    (void)QFile::remove(SelfRenamePath());
    PauseMs(100);
    (void)QFile::rename(m_ownFile, SelfRenamePath());
    PauseMs(100);
  }
  if (Attempt(module, target, source)) return true;
  // The file moved aside is named by targetPath, while a plain copy is written under the name from
  // downAddress; the two can differ.
  const QString blocking = target + u'/' + name;
  const QString aside = MoveAside(blocking);
  if (Attempt(module, target, source)) return true;
  // The module stays as it was rather than go missing.
  PutBack(aside, blocking);
  return false;
}

}  // namespace renewkit
