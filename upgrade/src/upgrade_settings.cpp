/*
 * Works out the upgrade's folders and fills its settings from an ini file and a texts file. The
 * folders come from the program's own path and are created on the way. Both readers write into the
 * same settings object, and a file that can't be read leaves most values as they were.
 */
#include "renewkit/upgrade_settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "ini_reader.h"
#include "port/ini_file.h"

namespace renewkit {

namespace {

constexpr int kProfileCapacity = 260;

QString EnsureFolder(const QString& folder) {
  // A failed creation is not reported; the path is returned either way.
  if (!QFileInfo(folder).isDir()) (void)QDir().mkpath(folder);
  return folder;
}

// The value of "KEY"=str:"value" in a texts file, the line indented or not; empty when absent.
QString TextValue(const QByteArray& content, const char* key) {
  // The key goes into the pattern as it is, so it must hold no regular expression characters. The
  // value runs to the last quote on the line and is not unescaped, and the trailing \s* also takes
  // a carriage return.
  const QRegularExpression line(QStringLiteral("^\\s*\"%1\"=str:\"(.*)\",?\\s*$").arg(QString::fromLatin1(key)),
                                QRegularExpression::MultilineOption);
  const QRegularExpressionMatch match = line.match(QString::fromUtf8(content));
  return match.hasMatch() ? match.captured(1) : QString();
}

}  // namespace

// For "/opt/zv/upgrade/run" the program folder is "/opt/zv/upgrade" and the install root
// "/opt/zv". The working folder is "/data/ZV/ZV/Temp" with a data home of "/data", and
// "/opt/zv/ZV/Temp" without one.
UpgradeFolders UpgradeFolders::ForProgram(const QString& programFile, const QString& dataHome) {
  UpgradeFolders folders;
  folders.program = QFileInfo(programFile).absolutePath();
  folders.installRoot = QFileInfo(folders.program).absolutePath();
  if (!dataHome.isEmpty()) {
    folders.working =
        EnsureFolder(EnsureFolder(EnsureFolder(dataHome) + QStringLiteral("/ZV")) + QStringLiteral("/ZV")) +
        QStringLiteral("/Temp");
  } else {
    folders.working = EnsureFolder(folders.installRoot + QStringLiteral("/ZV")) + QStringLiteral("/Temp");
  }
  (void)EnsureFolder(folders.working);
  return folders;
}

void UpgradeSettings::ReadSettingsFile(const QString& path) {
  {
    CIniFile ini;
    if (ini.Load(path, false)) {
      int value = 0;
      (void)ini.GetString("System", "Server", server);
      (void)ini.GetString("System", "VerInfoObjectName", verInfoObjectName);
      (void)ini.GetInt("System", "Port", value);
      // Stored before the next read, which reuses value.
      port = static_cast<quint16>(value);
      (void)ini.GetInt("System", "SegmentNum", value);
    }
  }
  // Every download runs with one segment, whatever the file asks for.
  segmentNum = 1;
  // The file is loaded a second time through port::IniFile for the two patch values; if that fails
  // they keep their earlier contents.
  const std::optional<port::IniFile> profile = port::IniFile::Load(path);
  if (!profile) return;
  patchUrl = profile->ReadString(QStringLiteral("System"), QStringLiteral("PatchURL"), QString(), kProfileCapacity);
  patchVer = profile->ReadString(QStringLiteral("System"), QStringLiteral("PatchVer"), QString(), kProfileCapacity);
}

void UpgradeSettings::ReadPlatformTexts(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return;
  const QByteArray content = file.readAll();
  // An empty value counts as absent, here and for the keys below, so a texts file can replace a
  // setting but not blank it.
  if (const QString password = TextValue(content, "UPGRADE_LAUNCH_PASSWORD"); !password.isEmpty()) {
    launchPassword = password;
  }
  if (const QString key = TextValue(content, "UPGRADE_CIPHER_KEY"); !key.isEmpty()) cipherKey = key;
  if (const QString ca = TextValue(content, "UPGRADE_CA_FILE"); !ca.isEmpty()) extraCaFile = ca;
  if (const QString site = TextValue(content, "UPGRADE_SITE_URL"); !site.isEmpty()) siteUrl = site;
}

}  // namespace renewkit
