/*
 * Keeps the facts of an upgrade order, writes them to a settings file and starts the separate
 * upgrade program. SetUpgradeInfo fills the type, mode and patch address that WriteUpgradeSettings
 * and UpgraderArguments read later, so it has to run before them. StartPendingInstall is a second
 * way in: it sets the mode itself and starts the program when a marker file exists.
 */
#include "services/auto_upgrade.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include "kernel/answer_value.h"
#include "kernel/version.h"
#include "port/local_server.h"
#include "port/module.h"
#include "port/process_find.h"
#include "port/process_info.h"
#include "services/upgrade_files.h"
#include "shared/base_data.h"
#include "shared/module_log.h"
#include "shared/path_util.h"
#include "storage/config.h"

using namespace Qt::StringLiterals;

namespace kernel {

namespace {

// The first three names are joined to the temp folder, kGarbageList to the program folder.
constexpr char16_t kSettingsFile[] = u"Renewkit.ini";
constexpr char16_t kInstallPathFile[] = u"RKInstallPath.dat";
constexpr char16_t kPendingMarker[] = u"RKUpGradeNexInstall.tag";
constexpr char16_t kGarbageList[] = u"RKGarbageFPN.dat";
constexpr char16_t kSection[] = u"System";
// The configuration key (section "platform") that may name another launch password.
constexpr char16_t kLaunchPasswordKey[] = u"UPGRADE_LAUNCH_PASSWORD";

// The file is checked first, so a missing or non-executable program leaves a log line. True means
// only that the process was started; how the upgrade ends is not seen here.
bool StartDetached(const QString& program, const QStringList& arguments, bool) {
  const QFileInfo info(program);
  if (!info.isFile() || !info.isExecutable()) {
    ModuleLog::Write(u"-", __LINE__, u"--", 2, u"RKLog", u"upgrade program missing: %s",
                     reinterpret_cast<const char16_t*>(program.utf16()));
    return false;
  }
  // The upgrade program decides from its mode whether to show its window.
  return QProcess::startDetached(program, arguments, QString());
}

bool UpgraderRunning() { return !port::FindProcessesByProgram(QString::fromUtf16(CAutoUpGrade::kProgramName)).empty(); }

QString LaunchPassword() {
  const QString configured = DOR::LoadStringW(QString::fromUtf16(kLaunchPasswordKey));
  // An empty configured value counts as not set, so the configuration can replace the default but
  // not blank it.
  return configured.isEmpty() ? QString::fromUtf16(CAutoUpGrade::kDefaultLaunchPassword) : configured;
}

}  // namespace

// m_tempFolder ends with a slash, so file names are appended directly. cleanPath takes a trailing
// slash off m_programFolder, so names there are joined with one.
CAutoUpGrade::CAutoUpGrade()
    : m_tempFolder(PathUtil::GetCacheRoot() + u"Temp/"_s),
      m_programFolder(QDir::cleanPath(port::ProgramFolder())),
      m_starter(StartDetached),
      m_runningCopy(UpgraderRunning) {
  if (!QFileInfo(m_tempFolder).isDir()) (void)QDir().mkpath(m_tempFolder);
}

CAutoUpGrade::~CAutoUpGrade() = default;

// The parent of the program folder: "/opt/app/bin" gives "/opt/app". With a trailing slash path()
// would give "/opt/app/bin" instead, so the folder has to be stored without one.
QString CAutoUpGrade::InstallFolder() const { return QFileInfo(m_programFolder).path(); }

// The garbage list is worked off on every call, even when no install is pending. S_OK means that
// the marker was found, not that the program started.
HRESULT CAutoUpGrade::StartPendingInstall() {
  (void)upgrade::CleanGarbageList(m_programFolder + u'/' + QString::fromUtf16(kGarbageList), InstallFolder());
  if (!QFileInfo(m_tempFolder + QString::fromUtf16(kPendingMarker)).isFile()) return E_FAIL;
  // The mode stays set after the start, until SetUpgradeInfo gets a type from 1 to 4.
  m_upgradeMode = UpgradeMode::kPendingInstall;
  (void)StartUpgrader(TRUE);
  return S_OK;
}

HRESULT CAutoUpGrade::SetPromptSink(IUpgradePromptSink* sink) {
  m_promptSink = sink;
  return S_OK;
}

HRESULT CAutoUpGrade::GetBuildNumber(DWORD* build) { return AnswerValue(build, Version::GetBuildNumber()); }

HRESULT CAutoUpGrade::GetVersionText(BSTR* text) {
  if (!text) return E_POINTER;
  *text = ToBstr(Version::GetProductVersionText());
  return S_OK;
}

HRESULT CAutoUpGrade::SetUpgradeInfo(IBaseData* order) {
  if (!order) return E_POINTER;
  DWORD type = 0;
  if (FAILED(order->GetDword(u"dwUpgradeType", &type))) type = 0;
  m_upgradeType = type;
  // Types 1 to 3 select the shown mode and 4 the background mode. Any other type, such as the 0 of
  // an order without the field, is stored but leaves the earlier mode in force.
  if (type >= 1 && type <= 3) m_upgradeMode = UpgradeMode::kShown;
  if (type == 4) m_upgradeMode = UpgradeMode::kBackground;
  // Read into a fresh string, so an order without an address does not keep that of the order
  // before.
  QString url;
  (void)BaseData::GetStr(order, u"strURL", url);
  m_patchUrl = url;
  return S_OK;
}

HRESULT CAutoUpGrade::SetEventWindow(DWORD window) {
  m_eventWindow = window;
  return S_OK;
}

HRESULT CAutoUpGrade::WriteInstallPath() {
  (void)upgrade::WriteProfileString(m_tempFolder + QString::fromUtf16(kInstallPathFile), QString::fromUtf16(kSection),
                                    u"InstallPath"_s, InstallFolder());
  return S_OK;
}

// Built anew for each start, so the event window and the mode have to be set before StartUpgrader;
// a running program does not see later changes.
QStringList CAutoUpGrade::UpgraderArguments() const {
  return {QFileInfo(port::ProgramFilePath()).fileName(),
          QString::number(port::GetCurrentProcessId()),
          LaunchPassword(),
          u"1"_s,
          QString::number(m_eventWindow),
          QString::number(m_upgradeMode)};
}

HRESULT CAutoUpGrade::StartUpgrader(BOOL hidden) {
  // A visible start leaves the work to a copy that already runs.
  if (!hidden && m_runningCopy && m_runningCopy()) return S_OK;
  const QString program = m_programFolder + u'/' + QString::fromUtf16(kProgramName);
  // An empty starter is answered with E_FAIL, since calling an empty std::function throws. An
  // empty m_runningCopy counts as no copy running.
  if (!m_starter || !m_starter(program, UpgraderArguments(), hidden != 0)) return E_FAIL;
  return S_OK;
}

HRESULT CAutoUpGrade::WriteUpgradeSettings() {
  const QString path = m_tempFolder + QString::fromUtf16(kSettingsFile);
  const QString section = QString::fromUtf16(kSection);
  // The version is what follows the last slash of either kind: in "a/b/1.2" the cut is 3 and the
  // version "1.2". Without a slash the cut is -1 and the whole text is used.
  const qsizetype cut = std::max(m_patchUrl.lastIndexOf(u'/'), m_patchUrl.lastIndexOf(u'\\'));
  const QString version = cut < 0 ? m_patchUrl : m_patchUrl.mid(cut + 1);
  bool ok = upgrade::WriteProfileString(path, section, u"PatchURL"_s, m_patchUrl);
  // The write stands before "&& ok", so it runs even after an earlier one failed; the other way
  // round, one failure would skip the rest.
  ok = upgrade::WriteProfileString(path, section, u"PatchVer"_s, version) && ok;
  ok = upgrade::WriteProfileString(path, section, u"m_nFlag"_s, QString::number(m_upgradeType)) && ok;
  ok = upgrade::WriteProfileString(path, section, u"DUType"_s, QString::number(m_upgradeMode)) && ok;
  return ok ? S_OK : E_FAIL;
}

HRESULT CAutoUpGrade::GetUpgradeType(DWORD* type) { return AnswerValue(type, m_upgradeType); }

LONG CAutoUpGrade::Prompt(IBaseData* data, LONG* answer) {
  // Without a sink the result is 0 and *answer is left untouched, so the caller has to preset it.
  if (!m_promptSink) return 0;
  return m_promptSink->OnPrompt(data, answer);
}

}  // namespace kernel
