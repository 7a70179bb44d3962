/*
 * Runs the quickbar's tools against an input box: it finds the service or opens the dialog, then
 * puts the result into the box. The font, picture and capture tools run a nested loop during which
 * the owner window may be destroyed. They therefore check OwnerGone before touching the box again
 * and return the loop's end, so that the caller can make the same check. The face picker is handed
 * to its service and does not wait for a choice here.
 */
#include "window/input_tools.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTextCursor>
#include <QTextEdit>

#include "interfaces/camera.h"
#include "interfaces/custom_face.h"
#include "interfaces/talkpane_setting.h"
#include "kernel/contacts/contact_util.h"
#include "kernel/messages/char_format.h"
#include "kernel/messages/msg_util.h"
#include "port/ui/dialog_service.h"
#include "port/ui/nested_loop.h"
#include "sundrix/app_util.h"
#include "talkpane/messageview/chat_rich_edit.h"
#include "talkpane/messageview/rich_edit_ops.h"
#include "toolbars/input_quick_bar.h"
#include "window/chat_dlg.h"

using namespace Qt::StringLiterals;

namespace talkpane {
namespace {

constexpr int kFacePickerWidth = 424;
constexpr int kFacePickerHeight = 300;
// Every picture kind the filter names is matched, *.jpeg too.
constexpr char16_t kPictureFilter[] = u"图片文件(*.bmp;*.jpg;*.gif;*.jpeg)|*.bmp;*.rle;*.gif;*.jpg;*.jpeg||";

}  // namespace

POINT FacePickerOrigin(POINT cursor, SIZE screen) {
  LONG left = cursor.x - kFacePickerWidth / 2;
  // The picker is centred on the cursor and sits above it: a cursor at (500, 400) on a 1920 x 1080
  // screen gives the origin (288, 100).
  if (left < 1) left = 0;
  LONG top = cursor.y - kFacePickerHeight;
  // With no room above, the picker opens downwards from the cursor: at y 200 the top would be -100
  // and becomes 200.
  if (top < 1) top = cursor.y;
  // The right and bottom limits come last and so take precedence; on a screen smaller than the
  // picker the origin turns negative.
  if (left + kFacePickerWidth > screen.cx) left = screen.cx - kFacePickerWidth;
  if (top + kFacePickerHeight > screen.cy) top = screen.cy - kFacePickerHeight;
  return {left, top};
}

port::ui::LoopEnd ChooseInputFont(const ServiceSource& services, CChatRichEdit& input, HWND owner) {
  QTextCharFormat format = input.GetDefaultCharFormat();
  const auto chosen = port::ui::ChooseFont(owner, format);
  // The order matters: when the owner is gone, `input` may be gone with it. A cancelled dialog or
  // an exiting application leaves both the box and the stored format unchanged.
  if (chosen.OwnerGone() || !*chosen || AppUtil::QueryExitState()) return chosen;
  input.SetDefaultCharFormat(format);
  if (const auto settings = FindService<ITalkpaneSetting>(services))
    (void)settings->SetCharFormat(ContactUtil::GetSelfUin(services), MsgUtil::FromTextCharFormat(format));
  return chosen;
}

bool OpenFacePicker(const ServiceSource& services, CWnd* owner) {
  const auto faces = FindService<ICustomFaceMgr>(services);
  if (!faces) return false;
  POINT cursor{};
  (void)GetCursorPos(&cursor);
  // Without a primary screen the picker's own size stands in for the screen, which pushes the
  // origin to (0, 0).
  SIZE screen{kFacePickerWidth, kFacePickerHeight};
  if (const QScreen* s = QGuiApplication::primaryScreen()) screen = {s->geometry().width(), s->geometry().height()};
  const POINT origin = FacePickerOrigin(cursor, screen);
  (void)faces->ShowFacePicker(origin.x, origin.y, origin.x + kFacePickerWidth, origin.y + kFacePickerHeight, owner);
  return true;
}

void CloseFacePicker(const ServiceSource& services) {
  if (const auto faces = FindService<ICustomFaceMgr>(services)) (void)faces->CloseFacePicker();
}

port::ui::LoopEnd InsertChosenPicture(CChatRichEdit& input, HWND owner) {
  const auto chosen = port::ui::OpenFiles(owner, QString::fromUtf16(kPictureFilter), false);
  if (chosen.OwnerGone()) return chosen;
  QTextEdit* edit = input.GetTextEdit();
  // The cursor goes to the end even when the dialog was cancelled, so typing continues there.
  if (edit) edit->moveCursor(QTextCursor::End);
  if (!chosen->isEmpty()) (void)RichEditInsertPicture(input, u"OSRoot:"_s + chosen->first());
  // The insertion may leave the cursor before the picture, so it is moved to the end once more.
  if (edit) edit->moveCursor(QTextCursor::End);
  return chosen;
}

port::ui::LoopEnd CaptureIntoInput(const ServiceSource& services, CChatRichEdit& input, CWnd* owner) {
  const auto camera = FindService<ICameraMgr>(services);
  if (!camera) return port::ui::LoopEnd(true);
  const auto captured = port::ui::RunNested(owner, [&camera] { return camera->StartCapture(); });
  // Results other than 1 paste nothing, so an abandoned capture does not insert an older bitmap.
  if (!captured.OwnerGone() && *captured == 1) (void)RichEditPasteBitmap(input);
  return captured;
}

void ReleaseQuickBarButton(CInputQuickBar* bar, UINT tool) {
  if (!bar || !bar->m_hWnd) return;
  bar->SetButtonChecked(bar->CommandToIndex(int(tool)), FALSE);
  bar->Invalidate();
}

}  // namespace talkpane
