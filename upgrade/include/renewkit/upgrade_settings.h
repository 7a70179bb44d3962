// Where the upgrade works and what it is told: the program folder, the install root above
// it, the working folder in the user's data ("ZV/ZV/Temp"), and the values of Renewkit.ini
// and of the installation's "platform" texts that the upgrade reads.
#pragma once

#include <QString>

namespace renewkit {

struct UpgradeFolders {
  QString program;      // folder of the running program
  QString installRoot;  // its parent
  QString working;      // ".../ZV/ZV/Temp"

  // Folders of the running program: the working folder lies in the XDG data home, or beside
  // the install root when that is unknown. Missing folders are created.
  static UpgradeFolders ForProgram(const QString& programFile, const QString& dataHome);

  QString Download() const { return working + QStringLiteral("/RKDownload"); }
  QString LogFolder() const { return working + QStringLiteral("/log"); }
  QString SettingsFile() const { return working + QStringLiteral("/Renewkit.ini"); }
  QString VersionListFile() const { return working + QStringLiteral("/Renewkit.zip"); }
  QString PendingMarker() const { return working + QStringLiteral("/RKUpGradeNexInstall.tag"); }
  QString StateFile() const { return installRoot + QStringLiteral("/Data/RKVersion.dat"); }
  QString VersionTagFile() const { return installRoot + QStringLiteral("/Data/RKVersion.tag"); }
  QString GarbageList() const { return program + QStringLiteral("/RKGarbageFPN.dat"); }
  QString InstallationTexts() const { return installRoot + QStringLiteral("/Data/content.tdc"); }
};

// The settings of one run.
struct UpgradeSettings {
  static constexpr char16_t kDefaultLaunchPassword[] = u"wtpz";
  static constexpr char16_t kDefaultCipherKey[] = u"kt20486353";

  // From Renewkit.ini, section System.
  QString server;
  quint16 port = 0;
  QString verInfoObjectName;
  int segmentNum = 1;
  QString patchUrl;
  QString patchVer;
  // From the installation's "platform" texts, each with its built-in default.
  QString launchPassword = QString::fromUtf16(kDefaultLaunchPassword);
  QString cipherKey = QString::fromUtf16(kDefaultCipherKey);
  QString extraCaFile;  // a further certificate authority to trust (tests); empty: none
  QString siteUrl;      // the product's web site, opened when the upgrade keeps failing

  // Server, Port, VerInfoObjectName and SegmentNum through the upgrade's own reader (which
  // rewrites the file), PatchURL and PatchVer through the standard INI rules.
  void ReadSettingsFile(const QString& path);
  // UPGRADE_LAUNCH_PASSWORD, UPGRADE_CIPHER_KEY, UPGRADE_CA_FILE and UPGRADE_SITE_URL of a
  // texts file of the "platform" section, when it holds them.
  void ReadPlatformTexts(const QString& path);
};

}  // namespace renewkit
