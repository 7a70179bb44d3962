/*
 * Runs an upgrade on a worker thread behind a dialog. Start launches RunWorker, which hands the
 * manager a WindowView; the view turns the worker's calls into window messages, and WindowProc
 * acts on them on the window's thread, where the controls live. Status and questions are sent and
 * hold the worker until handled, while the notice and the end of a run are posted. m_workerDone
 * tells the window's thread when the worker can be joined without a long wait. OnInitDialog
 * creates the view, so it has to run before Start.
 */
#include "upgrade_window.h"

#include <QDesktopServices>
#include <QUrl>

#include "port/messages.h"
#include "port/ui/gdi.h"
#include "port/ui/message_box.h"
#include "port/ui/winuser.h"
#include "upgrade_dialogs.h"
#include "upgrade_log.h"

namespace renewkit {

namespace {

constexpr int kRestartLimit = 4;
constexpr COLORREF kStatusColour = RGB(29, 116, 225);

// Runs of the worker that ended in an exception, over the whole process.
std::atomic<int> g_failures{0};

}  // namespace

// The worker's side: every call goes to the window's thread as the window's messages.
class CAutoCDDlg::WindowView : public UpgradeView {
 public:
  explicit WindowView(HWND window) : m_window(window) {}
  // Sent rather than posted: the message carries the address of text, which must stay alive until
  // the window has read it.
  void Report(int progress, const QString& text) override {
    (void)::SendMessage(m_window, kStatusMessage, WPARAM(progress), reinterpret_cast<LPARAM>(&text));
  }
  int Ask(int type, const QString& text) override {
    return static_cast<int>(::SendMessage(m_window, kAskMessage, WPARAM(type), reinterpret_cast<LPARAM>(&text)));
  }
  void OpenNotice() override { (void)::PostMessage(m_window, kNoticeMessage, 0, 0); }
  void Finished(bool success, bool cancelled) override {
    (void)::PostMessage(m_window, kFinishedMessage, success ? 1 : 0, cancelled ? 1 : 0);
  }

 private:
  HWND m_window;
};

CAutoCDDlg::CAutoCDDlg(CModulesManage& manager, const CommandLine& line, UpgradeActions actions, QString siteUrl)
    : CMyBaseDlg(kTemplate),
      m_manager(manager),
      m_line(line),
      m_actions(std::move(actions)),
      m_siteUrl(std::move(siteUrl)) {
  m_manager.Init(line);
  SetBackground(142);
}

CAutoCDDlg::~CAutoCDDlg() {
  // A window that never started a worker passes at once, because m_workerDone begins as true.
  WaitForWorker(kCloseWaitMs);
  if (!m_worker.joinable()) return;
  // The worker still uses the manager, the log and this window's view, which go with the
  // window: the program ends here and takes the worker with it.
  Log(QStringLiteral("升级线程未结束，程序直接退出"));
  if (m_actions.endProcess) m_actions.endProcess();
  // Should the program go on after all, nothing the worker uses goes before it ends.
  m_worker.join();
}

bool CAutoCDDlg::HiddenMode() const {
  return m_line.runMode == CModulesManage::kModeDownloadOnly || m_line.runMode == CModulesManage::kModeDownloadOnly2 ||
         m_line.runMode == CModulesManage::kModeSilentInstall;
}

BOOL CAutoCDDlg::OnInitDialog() {
  SetWindowText(QString::fromUtf16(kProgramTitle));
  m_view = std::make_unique<WindowView>(GetSafeHwnd());
  CRect client;
  GetClientRect(&client);
  m_status.Create(QString(), WS_CHILD | WS_VISIBLE, CRect(25, 50, client.right - 25, 80), this, kStatusStatic);
  m_progress.Create(QString(), WS_CHILD | WS_VISIBLE, CRect(25, 88, 312, 106), this, kProgressBar);
  m_start.Create(m_line.autoStart ? QStringLiteral("重试") : QStringLiteral("开始"), kChildButton,
                 CRect(160, 122, 231, 146), this, kStartButton);
  m_cancel.Create(QStringLiteral("取 消"), kChildButton, CRect(244, 122, 315, 146), this, IDCANCEL);
  SkinPushButton(m_start);
  SkinPushButton(m_cancel);
  AddCaptionButtons();
  // With autoStart the button serves as retry and stays disabled until a run has failed.
  m_start.EnableWindow(m_line.autoStart ? FALSE : TRUE);
  m_progress.SetPos(0);
  CenterWindow();
  if (m_line.autoStart) {
    SetTimer(kAutoStartTimer, 1000);
    Log(QStringLiteral("直接开始升级..."));
  }
  if (HiddenMode()) PostMessage(kHideMessage);
  return TRUE;
}

void CAutoCDDlg::Start() {
  m_start.EnableWindow(FALSE);
  Log(QStringLiteral("Start Run ......................."));
  m_manager.ResetFlags();
  WaitForWorker(kCloseWaitMs);
  // WaitForWorker may give up with the thread still running. It has to be joined before the
  // assignment below, since assigning to a joinable std::thread ends the program.
  if (m_worker.joinable()) m_worker.join();
  // Cleared before the thread exists, so it cannot overwrite the true that a quick worker stores
  // at its end.
  m_workerDone = false;
  m_worker = std::thread([this] {
    RunWorker();
    m_workerDone = true;
  });
}

// Runs the manager and calls itself again after an exception. With a limit of 4, failures 1 to 3
// are retried and the fourth posts kFinishedMessage with lParam 2. g_failures is not reset between
// runs, so failures of an earlier Start count towards the limit of a later one.
void CAutoCDDlg::RunWorker() {
  try {
    (void)m_manager.Run(m_view.get());
  } catch (...) {
    const int failures = ++g_failures;
    m_manager.Cancel();
    m_manager.ResetFlags();
    m_actions.sleep(1000);
    if (failures < kRestartLimit) {
      Log(QStringLiteral("出现异常，已经自动重试！(%1)").arg(failures));
      RunWorker();
      return;
    }
    // The window's thread shows the end of it.
    (void)::PostMessage(GetSafeHwnd(), kFinishedMessage, 0, 2);
  }
}

void CAutoCDDlg::OnFailureLimit() {
  if (HiddenMode()) {
    Log(QStringLiteral("在线升级出现异常，请到官方网站下载手工安装！"));
  } else {
    (void)::MessageBox(GetSafeHwnd(), QStringLiteral("在线升级失败，请到官方网站下载手工安装！"),
                       QString::fromUtf16(kProgramTitle), MB_OK | MB_TOPMOST);
    if (!m_siteUrl.isEmpty()) (void)QDesktopServices::openUrl(QUrl(m_siteUrl));
  }
  OnOK();
}

// Polls in steps of 50 ms because std::thread has no join with a timeout; 30000 ms make 600 steps.
// On a timeout the thread stays joinable and the caller decides: Start joins without a limit, the
// destructor ends the process.
void CAutoCDDlg::WaitForWorker(int timeoutMs) {
  for (int waited = 0; !m_workerDone && waited < timeoutMs; waited += 50) m_actions.sleep(50);
  if (m_workerDone && m_worker.joinable()) m_worker.join();
}

void CAutoCDDlg::OnCancel() {
  // The worker finishes the module it is installing, saves the state and stops.
  m_manager.Cancel();
  EndDialog(IDCANCEL);
}

const CBrush* CAutoCDDlg::OnCtlColor(CDC* dc, CWnd* control, UINT kind) {
  const CBrush* brush = CMyBaseDlg::OnCtlColor(dc, control, kind);
  if (control == &m_status) dc->SetTextColor(kStatusColour);
  return brush;
}

BOOL CAutoCDDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  switch (LOWORD(DWORD(wParam))) {
    case kStartButton:
      Log(QStringLiteral("用户单击按钮尝试重试升级..."));
      Start();
      return TRUE;
    default:
      return CMyBaseDlg::OnCommand(wParam, lParam);
  }
}

LRESULT CAutoCDDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_TIMER:
      if (wParam == kAutoStartTimer) {
        // The timer repeats until it is killed, so it goes first; otherwise it would start another
        // run a second later.
        KillTimer(kAutoStartTimer);
        Start();
        return 0;
      }
      break;
    case kStatusMessage: {
      const auto* text = reinterpret_cast<const QString*>(lParam);
      m_status.ShowWindow(SW_HIDE);
      m_status.SetWindowText(text && !text->isEmpty() ? *text : QStringLiteral("..."));
      m_status.ShowWindow(SW_SHOW);
      const int progress = static_cast<int>(static_cast<INT_PTR>(wParam));
      // A signal and not a percentage, so it is tested before the clamp to 0..100 could hide it.
      if (progress == UpgradeView::kRetryProgress) {
        m_progress.SetPos(0);
        m_start.EnableWindow(TRUE);
        m_start.SetFocus();
        // A hidden window has nobody to press retry: the run ends here.
        if (HiddenMode()) PostMessage(kFinishedMessage, 0, 0);
      } else {
        m_progress.SetPos(std::clamp(progress, 0, 100));
      }
      return 0;
    }
    case kAskMessage: {
      const auto* text = reinterpret_cast<const QString*>(lParam);
      return ShowUpgradeMessageBox(this, text ? *text : QString(), static_cast<int>(wParam));
    }
    case kNoticeMessage: {
      CNoticeDlg notice(m_manager, m_actions.sleep, this);
      if (*notice.DoModal() == IDCANCEL || notice.InstallNextTime()) {
        m_manager.Cancel();
        m_actions.sleep(1000);
        OnCancel();
      }
      return 0;
    }
    case kFinishedMessage:
      // Tested first, because the failure limit also arrives with wParam 0 and would pass for an
      // ordinary failure. After that a hidden window closes whatever the result, and a shown one
      // stays open for a retry unless the run succeeded.
      if (lParam == 2) {
        OnFailureLimit();
      } else if (HiddenMode()) {
        OnOK();
      } else if (wParam == 0) {
        m_start.EnableWindow(TRUE);
        m_start.SetFocus();
      } else {
        const QString text = QStringLiteral("正在拉起安装程序...");
        SendMessage(kStatusMessage, 100, reinterpret_cast<LPARAM>(&text));
        OnOK();
      }
      return 0;
    case kHideMessage:
      ShowWindow(SW_HIDE);
      return 0;
    default:
      break;
  }
  return CMyBaseDlg::WindowProc(message, wParam, lParam);
}

}  // namespace renewkit
