// The upgrade starter. The upgrade program is started as a separate process; the way it is
// started and how a running copy is found can be replaced (tests never start anything).
#pragma once

#include <functional>

#include <QString>
#include <QStringList>

#include "interfaces/auto_upgrade.h"
#include "interfaces/platform_core.h"
#include "port/visibility.h"

namespace kernel {

class ZV_TEST_API CAutoUpGrade final
    : public ComObject<CAutoUpGrade, SingleThreadCount, IAutoUpGrade, IAutoUpGradeStart, IdleIMObject> {
 public:
  // Starts `program` with `arguments` without waiting; false when it could not be started.
  using Starter = std::function<bool(const QString& program, const QStringList& arguments, bool hidden)>;
  // True when a copy of the upgrade program already runs (it then keeps the work).
  using RunningCopy = std::function<bool()>;

  // The upgrade program's file in the program folder.
  static constexpr char16_t kProgramName[] = u"renewkit";
  // The launch password the upgrade program expects, unless the configuration names another.
  static constexpr char16_t kDefaultLaunchPassword[] = u"wtpz";

  CAutoUpGrade();

  HRESULT StartPendingInstall() override;
  HRESULT SetPromptSink(IUpgradePromptSink* sink) override;
  HRESULT GetBuildNumber(DWORD* build) override;
  HRESULT GetVersionText(BSTR* text) override;

  HRESULT SetUpgradeInfo(IBaseData* order) override;
  HRESULT SetEventWindow(DWORD window) override;
  HRESULT WriteInstallPath() override;
  HRESULT StartUpgrader(BOOL hidden) override;
  HRESULT WriteUpgradeSettings() override;
  HRESULT GetUpgradeType(DWORD* type) override;
  LONG Prompt(IBaseData* data, LONG* answer) override;

  // The six arguments of the upgrade program, in order.
  QStringList UpgraderArguments() const;
  // The upgrade working folder ("<application data>/ZV/ZV/Temp/").
  const QString& TempFolder() const { return m_tempFolder; }
  const QString& ProgramFolder() const { return m_programFolder; }

  void SetStarter(Starter starter) { m_starter = std::move(starter); }
  void SetRunningCopy(RunningCopy check) { m_runningCopy = std::move(check); }
  void SetProgramFolderForTesting(const QString& folder) { m_programFolder = folder; }

 private:
  ~CAutoUpGrade() override;

  QString InstallFolder() const;

  // Held with a reference, so that a late Prompt never reaches a sink that has gone.
  ComPtr<IUpgradePromptSink> m_promptSink;
  QString m_patchUrl;
  DWORD m_upgradeType = 3;
  DWORD m_upgradeMode = UpgradeMode::kShown;
  DWORD m_eventWindow = 0;
  QString m_tempFolder;
  QString m_programFolder;
  Starter m_starter;
  RunningCopy m_runningCopy;
};

}  // namespace kernel
