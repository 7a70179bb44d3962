// The upgrade window: starts the worker that runs the upgrade, shows its status and
// progress, asks its questions and ends the program when it closes.
#pragma once

#include <atomic>
#include <thread>

#include "modules_manage.h"
#include "port/ui/static.h"
#include "skinned_dialog.h"
#include "upgrade_view.h"

namespace renewkit {

class CAutoCDDlg : public CMyBaseDlg {
 public:
  static constexpr UINT kTemplate = 131;
  static constexpr UINT kStatusMessage = 1324;
  static constexpr UINT kAskMessage = 1062;
  static constexpr UINT kNoticeMessage = 1063;
  static constexpr UINT kFinishedMessage = 1064;
  static constexpr UINT kHideMessage = 1068;
  static constexpr UINT kStartButton = 1012;
  static constexpr UINT kStatusStatic = 401;
  static constexpr UINT kProgressBar = 10001;
  static constexpr UINT_PTR kAutoStartTimer = 1001;
  // How long closing waits for the worker to finish the module it is installing.
  static constexpr int kCloseWaitMs = 30000;

  CAutoCDDlg(CModulesManage& manager, const CommandLine& line, UpgradeActions actions, QString siteUrl);
  ~CAutoCDDlg() override;

  BOOL OnInitDialog() override;
  void OnCancel() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  const CBrush* OnCtlColor(CDC* dc, CWnd* control, UINT kind) override;
  // Starts a run on the worker thread.
  void Start();

  QString StatusText() const { return m_status.GetWindowText(); }
  int Progress() const { return m_progress.GetPos(); }
  bool StartEnabled() const { return m_start.IsWindowEnabled() != 0; }

 private:
  class WindowView;
  void RunWorker();
  void OnFailureLimit();
  void WaitForWorker(int timeoutMs);
  bool HiddenMode() const;

  CModulesManage& m_manager;
  CommandLine m_line;
  UpgradeActions m_actions;
  QString m_siteUrl;
  std::unique_ptr<WindowView> m_view;
  std::thread m_worker;
  std::atomic<bool> m_workerDone{true};
  CButtonEx m_start;
  CButtonEx m_cancel;
  CStatic m_status;
  CBitmapProgress m_progress;
};

}  // namespace renewkit
