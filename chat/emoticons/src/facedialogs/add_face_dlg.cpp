/*
 * Runs a modeless form that collects a picture file, a shortcut and a name and passes them to the
 * emoticon store. A picture comes from the file chooser or is preset before the window opens; both
 * go through SetPicture, which fills the edits and turns the preview on. Confirming reads the
 * edits back, calls AddCustomFace and looks the result up in a table that gives the message and
 * decides whether the window closes. SetPresetPicture has to come before Open, because the preset
 * is read only while the window is being created.
 */
#include "facedialogs/add_face_dlg.h"

#include <algorithm>
#include <utility>

#include <QImage>
#include <QWidget>

#include "facedialogs/face_messages.h"
#include "interfaces/custom_face.h"
#include "port/ui/commctrl.h"
#include "port/ui/dialog_service.h"
#include "port/ui/gdi.h"
#include "storage/file_view.h"

using namespace Qt::StringLiterals;
using namespace facedialogs;

namespace {

constexpr UINT kAddFaceTemplate = 612;
constexpr int kWidth = 320;
constexpr int kHeight = 170;
constexpr COLORREF kAddFaceBackground = RGB(240, 244, 247);
const RECT kPreviewFrame{10, 50, 80, 120};
const RECT kPreviewPicture{20, 60, 70, 110};

const QString kPictureFilter =
    u"图片文件(*.jpg,*.jpeg,*.bmp,*.rle,*.gif,*.png)|*.jpg;*.jpeg;*.bmp;*.rle;*.gif;*.png|所有文件(*.*)|*.*||"_s;

// The store's answers and what the dialog says to them: caption, text, and whether it closes.
struct AddAnswer {
  HRESULT result;
  const char16_t* caption;
  const char16_t* text;
  bool closes;
};
constexpr AddAnswer kAnswers[] = {
    {S_OK, u"提示", u"表情添加成功!", true},
    {kAddFaceTooLarge, u"错误提示", u"图片太大，无法添加!", false},
    {kAddFaceMissing, u"错误提示", u"指定的图片不存在!", false},
    {kAddFaceExists, u"提示", u"表情已经存在!", false},
    {kAddFaceShortcutTaken, u"提示", u"该快捷键已经被其他表情占用，请设置其他快捷键!", false},
    {kAddFaceNoPicture, u"错误提示", u"无法识别的图片格式!", false},
};

}  // namespace

// For "C:\pics\wave.hand.gif" the file part is "wave.hand.gif" and the first point is at 4, so the
// stem is "wave", the name "wave.hand.gif" and the shortcut "wave". Only the stem is cut, so a
// long stem gives 16 characters plus the extension. "readme" keeps its name whole and gets an
// empty shortcut.
ProposedFace facedialogs::ProposeFace(const QString& path) {
  const QString file = path.mid(std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/')) + 1);
  const qsizetype point = file.indexOf(u'.');
  const QString stem = point < 0 ? QString() : file.left(point);
  const QString extension = point < 0 ? file : file.mid(point);
  return {stem.left(kNameLimit) + extension, stem.left(kShortcutLimit)};
}

CAddFaceDlg::CAddFaceDlg(ServiceSource services) : CDialog(kAddFaceTemplate), m_services(std::move(services)) {
  m_templateSize = CSize(kWidth, kHeight);
}

// Destroying the window here, not in the base destructor, lets its last messages still reach this
// class's overrides and members.
CAddFaceDlg::~CAddFaceDlg() {
  if (GetSafeHwnd()) DestroyWindow();
}

void CAddFaceDlg::SetPresetPicture(const QString& path) { m_preset = path; }

void CAddFaceDlg::Open() {
  if (!GetSafeHwnd() && !Create(kAddFaceTemplate, nullptr)) return;
  ShowWindow(SW_SHOW);
}

void CAddFaceDlg::Raise() {
  ShowWindow(SW_SHOW);
  if (QWidget* window = Widget()) {
    window->raise();
    window->activateWindow();
  }
}

BOOL CAddFaceDlg::OnInitDialog() {
  SetWindowText(u"添加表情"_s);
  const DWORD edit = WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL;
  const DWORD button = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
  (void)m_pathEdit.Create(edit, RECT{10, 15, 230, 37}, this, kAddFacePathId);
  (void)m_browse.Create(u"浏览..."_s, button, RECT{238, 14, 308, 38}, this, kAddFaceBrowseId);
  (void)m_shortcutLabel.Create(u"快捷键："_s, WS_CHILD | WS_VISIBLE, RECT{95, 55, 150, 75}, this);
  (void)m_shortcutEdit.Create(edit, RECT{150, 52, 308, 74}, this, kAddFaceShortcutId);
  (void)m_nameLabel.Create(u"名称："_s, WS_CHILD | WS_VISIBLE, RECT{95, 88, 150, 108}, this);
  (void)m_nameEdit.Create(edit, RECT{150, 85, 308, 107}, this, kAddFaceNameId);
  m_shortcutEdit.SetLimitText(kShortcutLimit);
  m_nameEdit.SetLimitText(kNameLimit);
  RECT client;
  GetClientRect(&client);
  // In a client area of 320 by 170 the buttons start at y 141, Cancel spanning x 243 to 313 and OK
  // 169 to 239.
  const int top = client.bottom - 29;
  (void)m_cancel.Create(u"取消"_s, button, RECT{client.right - 77, top, client.right - 7, top + 24}, this,
                        kAddFaceCancelId);
  (void)m_ok.Create(u"确定"_s, button, RECT{client.right - 151, top, client.right - 81, top + 24}, this, kAddFaceOkId);
  SetDefID(kAddFaceOkId);
  // This has to follow the creation of the edits, since SetPicture writes into them.
  if (!m_preset.isEmpty()) {
    m_browse.EnableWindow(FALSE);
    SetPicture(m_preset);
  }
  return TRUE;
}

// Two forms of the path are kept: the plain one for Qt to load in Paint, and the one as given in
// the edit, which OnOK reads back.
void CAddFaceDlg::SetPicture(const QString& path) {
  m_picture = StorageBase::File::ConvertToPureFile(path);
  m_pathEdit.SetWindowText(path);
  const ProposedFace proposed = ProposeFace(path);
  m_nameEdit.SetWindowText(proposed.name);
  m_shortcutEdit.SetWindowText(proposed.shortcut);
  m_chosen = true;
  Invalidate();
}

void CAddFaceDlg::Browse() {
  const auto chosen = port::ui::OpenFiles(nullptr, kPictureFilter, false);
  if (chosen.OwnerGone() || chosen->isEmpty()) return;
  // The prefix serves this check only; the edit gets the bare path, and AddCustomFace puts the
  // prefix on again.
  if (StorageBase::File::IsFileExist(u"OSRoot:"_s + chosen->front())) {
    SetPicture(chosen->front());
    return;
  }
  (void)ShowFaceMessage(m_services, u"警告"_s, u"指定的文件不存在!"_s, kBoxOk, this);
}

void CAddFaceDlg::OnOK() {
  // The edit decides, not m_picture, so a path typed by hand is the one added, while the preview
  // still shows the last picture set.
  const QString path = m_pathEdit.GetWindowText();
  if (path.isEmpty()) {
    (void)ShowFaceMessage(m_services, u"错误提示"_s, u"请指定图片后确认!"_s, kBoxOk, this);
    return;
  }
  const auto store = FindService<ICustomFaceMgr>(m_services);
  if (!store) {
    DestroyWindow();
    return;
  }
  BStr id;
  // The temporary BStr objects live until the whole call expression ends, so the raw pointers
  // taken from them hold during the call. The flag makes the store answer kAddFaceExists for a
  // picture it already has.
  const HRESULT result =
      store->AddCustomFace(id.Put(), nullptr, BStr(path).get(), BStr(m_shortcutEdit.GetWindowText()).get(),
                           BStr(m_nameEdit.GetWindowText()).get(), kAddFaceRefuseSame);
  // A result that is not in the table, such as E_FAIL, closes the dialog without a message. Listed
  // refusals keep it open so the entries can be corrected.
  bool closes = true;
  for (const AddAnswer& answer : kAnswers) {
    if (answer.result != result) continue;
    (void)ShowFaceMessage(m_services, QString::fromUtf16(answer.caption), QString::fromUtf16(answer.text), kBoxOk,
                          this);
    closes = answer.closes;
  }
  if (closes) DestroyWindow();
}

void CAddFaceDlg::OnCancel() { DestroyWindow(); }

BOOL CAddFaceDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  switch (LOWORD(wParam)) {
    case kAddFaceBrowseId:
      Browse();
      return TRUE;
    case kAddFaceOkId:
      OnOK();
      return TRUE;
    case kAddFaceCancelId:
      OnCancel();
      return TRUE;
    default:
      return CDialog::OnCommand(wParam, lParam);
  }
}

void CAddFaceDlg::Paint(CDC* dc) {
  RECT client;
  GetClientRect(&client);
  dc->FillSolidRect(client, kAddFaceBackground);
  // The black square is filled first and a white one inset by a pixel laid over it, which leaves a
  // one-pixel border.
  dc->FillSolidRect(kPreviewFrame, RGB(0, 0, 0));
  dc->FillSolidRect(
      RECT{kPreviewFrame.left + 1, kPreviewFrame.top + 1, kPreviewFrame.right - 1, kPreviewFrame.bottom - 1},
      RGB(255, 255, 255));
  if (!m_chosen) return;
  const QImage picture(m_picture);
  // A file Qt cannot decode gives a null image, and the white square stays empty.
  if (!picture.isNull()) dc->DrawImage(kPreviewPicture, picture);
}

LRESULT CAddFaceDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      // Paint covers the whole client area itself, so the background counts as erased already.
      return 1;
    case WM_PAINT:
      // The paint message carries the drawing context in wParam; without one nothing is drawn.
      if (auto* dc = reinterpret_cast<CDC*>(wParam)) Paint(dc);
      return 0;
    case WM_CLOSE:
      DestroyWindow();
      return 0;
    default:
      return CDialog::WindowProc(message, wParam, lParam);
  }
}
