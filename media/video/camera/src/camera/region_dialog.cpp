/*
 * Runs the dialog that points the virtual camera at a desktop window. OnInitDialog builds the
 * controls and OnCommand routes their notifications; a click on the finder starts picking, during
 * which WindowProc turns mouse moves into picks until the left button goes up. The pick lives in
 * s_picked, outside the dialog object, and the frame on screen follows it. Confirm hands the pick
 * to the camera, while cancelling leaves the camera untouched but keeps the pick for a later run.
 */
#include "camera/region_dialog.h"

#include <QCursor>
#include <QWidget>

#include "capture/virtual_camera.h"
#include "interfaces/homedeck_setting.h"
#include "picture/image_format.h"
#include "port/ui/x11_windows.h"

using namespace Qt::StringLiterals;

namespace fauxcam {
namespace {

constexpr CSize kDialogSize{300, 150};
constexpr CSize kButtonSize{70, 24};
constexpr QPoint kFinderHotSpot{15, 18};
enum Kind { kFixedSize, kChosenWindow };

// Kept for the process: a later run confirms the window picked in an earlier one.
WId s_picked = 0;

}  // namespace

CDlgVirualVideoSetting::CDlgVirualVideoSetting(ServiceSource services, std::shared_ptr<VirtualCamera> camera,
                                               CWnd* parent)
    : CDialog(kTemplateId, parent), m_services(std::move(services)), m_camera(std::move(camera)) {
  m_templateSize = kDialogSize;
}

CDlgVirualVideoSetting::~CDlgVirualVideoSetting() {
  // Ending the pick releases the mouse grab through the widget, so it has to come before the
  // window is destroyed.
  if (m_picking) StopPicking();
  DestroyWindow();
}

WId CDlgVirualVideoSetting::PickedWindow() { return s_picked; }

BOOL CDlgVirualVideoSetting::OnInitDialog() {
  CDialog::OnInitDialog();
  SetWindowText(u"区域选择"_s);
  m_kinds.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(12, 12, 162, 36), this, kKindList);
  (void)m_kinds.AddString(u"固定大小"_s);
  (void)m_kinds.AddString(u"选定窗口"_s);
  (void)m_kinds.SetCurSel(kFixedSize);
  m_sizes.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(12, 48, 162, 72), this, kSizeList);
  for (const QString& size : {u"176*144"_s, u"256*210"_s, u"320*240"_s, u"640*480"_s}) (void)m_sizes.AddString(size);
  (void)m_sizes.SetCurSel(2);
  // Created without WS_VISIBLE: ShowKindControls decides whether it appears, and the fixed size is
  // selected at the start.
  m_finder.Create(QString(), WS_CHILD | BS_PUSHBUTTON, CRect(180, 12, 212, 44), this, kFinder);

  RECT client{};
  GetClientRect(&client);
  // Both buttons hang from the bottom right corner. In a client area of 300x150, Cancel spans 223
  // to 293 and OK 149 to 219, both from 121 to 145, which leaves 4 pixels between them.
  const CRect cancel(client.right - 7 - kButtonSize.cx, client.bottom - 5 - kButtonSize.cy, client.right - 7,
                     client.bottom - 5);
  m_cancel.Create(u"取消"_s, WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, cancel, this, kCancel);
  m_ok.Create(u"确定"_s, WS_CHILD | WS_VISIBLE | BS_OWNERDRAW,
              CRect(cancel.left - 74, cancel.top, cancel.left - 74 + kButtonSize.cx, cancel.bottom), this, kOk);
  m_ok.SetDefaultBitmaps();
  m_cancel.SetDefaultBitmaps();
  ShowKindControls();
  return TRUE;
}

// The finder serves only a chosen window, the size list only the fixed size.
void CDlgVirualVideoSetting::ShowKindControls() {
  const bool chosenWindow = m_kinds.GetCurSel() == kChosenWindow;
  m_finder.ShowWindow(chosenWindow ? SW_SHOW : SW_HIDE);
  m_sizes.EnableWindow(chosenWindow ? FALSE : TRUE);
}

BOOL CDlgVirualVideoSetting::OnCommand(WPARAM wParam, LPARAM lParam) {
  // The low word names the control and the high word its notification, so a selection change and a
  // click are told apart before the id is acted on.
  const WORD id = LOWORD(DWORD(wParam));
  const WORD code = HIWORD(DWORD(wParam));
  if (id == kKindList && code == CBN_SELCHANGE) {
    ShowKindControls();
    return TRUE;
  }
  if (code == BN_CLICKED) {
    switch (id) {
      case kFinder:
        StartPicking();
        return TRUE;
      case kOk:
        Confirm();
        return TRUE;
      case kCancel:
        EndDialog(IDCANCEL);
        return TRUE;
      default:
        break;
    }
  }
  return CDialog::OnCommand(wParam, lParam);
}

LRESULT CDlgVirualVideoSetting::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Picking only listens in: the message still goes on to the base class afterwards.
  if (m_picking && message == WM_MOUSEMOVE) PickUnderPointer();
  if (m_picking && message == WM_LBUTTONUP) StopPicking();
  return CDialog::WindowProc(message, wParam, lParam);
}

// The pointer goes onto the finder and the dialog takes every mouse move, over any program's
// windows, until the left button is released.
void CDlgVirualVideoSetting::StartPicking() {
  m_picking = true;
  if (QWidget* finder = m_finder.Widget()) QCursor::setPos(finder->mapToGlobal(kFinderHotSpot));
  Widget()->grabMouse(QCursor(Qt::CrossCursor));
}

void CDlgVirualVideoSetting::PickUnderPointer() {
  const WId window = port::ui::TopLevelWindowUnderPointer();
  // No window, the window already picked and the dialog's own windows leave both the pick and the
  // frame as they are, so moving about inside one window does no further work.
  if (!window || window == s_picked || IsOwnWindow(window)) return;
  const QRect area = port::ui::WindowScreenRect(window);
  // Checked before s_picked is written, so a window without an area on screen never replaces the
  // earlier pick.
  if (area.isEmpty()) return;
  s_picked = window;
  m_frame.Show(area);
}

void CDlgVirualVideoSetting::StopPicking() {
  m_picking = false;
  m_frame.Hide();
  Widget()->releaseMouse();
}

bool CDlgVirualVideoSetting::IsOwnWindow(WId window) const {
  return window == Widget()->window()->winId() || window == m_frame.Widget().winId();
}

// Without the camera the dialog stays open and nothing changes.
void CDlgVirualVideoSetting::Confirm() {
  if (!m_camera->Load()) return;
  m_camera->InputCatchWnd(s_picked);
  m_camera->SetCatchRect(kLargePicture.width, kLargePicture.height);
  // Storing the size mode is optional: without the settings service the dialog still ends with OK,
  // the camera being set already.
  if (const ComPtr<IHomedeckSetting> settings = FindService<IHomedeckSetting>(m_services))
    (void)settings->SetVideoWindowSize(kPickedWindowMode);
  EndDialog(IDOK);
}

}  // namespace fauxcam
