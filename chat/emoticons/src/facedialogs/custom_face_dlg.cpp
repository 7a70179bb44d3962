/*
 * Shows the emoticons in a paged grid and reports the picked one to the window that opened the
 * picker. ReloadFaces fills two parallel lists, ids and first-frame pictures, with the system
 * faces in front; painting, hovering, clicking and the menu work with 1-based face numbers into
 * these lists. The store's change event runs ReloadFaces again, so a number holds only until the
 * next reload. Open records the window that a click reports to, and Close cuts the event sink off
 * before the windows go. A timer hides the picker once it has been active and loses activation.
 */
#include "facedialogs/custom_face_dlg.h"

#include <algorithm>
#include <utility>

#include <QWidget>

#include "facedialogs/add_face_dlg.h"
#include "facedialogs/face_messages.h"
#include "facestore/face_list.h"
#include "interfaces/custom_face.h"
#include "lookkit/menu_xp.h"
#include "objects/picture_frames.h"
#include "port/ui/gdi.h"
#include "shared/base_data.h"
#include "shared/cs_cmd.h"
#include "shared/path_util.h"
#include "storage/config.h"
#include "storage/file_view.h"
#include "talkpane/messageview/chat_rich_edit.h"
#include "talkpane/messageview/rich_edit_ops.h"

using namespace Qt::StringLiterals;
using namespace facedialogs;

namespace {

constexpr UINT kPickerTemplate = 643;
constexpr int kPickerWidth = 424;
constexpr int kPickerHeight = 300;
// The grid measures have to agree: 5 rows by 8 columns make the 40 faces of a page, and at 48
// pixels a cell they fill the 384 by 240 pixels of kGridRect exactly.
constexpr int kGridRows = 5;
constexpr int kStripFaces = 24;  // the first faces, previewed at their own size
constexpr COLORREF kCustomFaceBackground = RGB(240, 250, 252);
constexpr COLORREF kPreviewBackground = RGB(240, 244, 247);
constexpr COLORREF kGridLine = RGB(200, 200, 200);
constexpr COLORREF kHoverFrame = RGB(0, 0, 255);
constexpr COLORREF kOuterFrame = RGB(57, 130, 181);
constexpr int kPreviewSide = 96;
constexpr RECT kLeftPreview{21, 34, 21 + kPreviewSide, 34 + kPreviewSide};
constexpr RECT kRightPreview{308, 34, 308 + kPreviewSide, 34 + kPreviewSide};
constexpr RECT kTitleRect{1, 1, 423, 30};

// Row 1, column 2 gives left 20 + 96 = 116 and top 33 + 48 = 81, so the cell is {116, 81, 164,
// 129}.
RECT CellRect(int row, int column) {
  const int left = int(kGridRect.left) + column * kCellSide;
  const int top = int(kGridRect.top) + row * kCellSide;
  return {left, top, left + kCellSide, top + kCellSide};
}

// The four one-pixel bars lie inside the rectangle, so its right and bottom edges stay exclusive
// and the interior is untouched.
void Frame(CDC* dc, const RECT& rect, COLORREF colour) {
  dc->FillSolidRect(rect.left, rect.top, rect.right - rect.left, 1, colour);
  dc->FillSolidRect(rect.left, rect.bottom - 1, rect.right - rect.left, 1, colour);
  dc->FillSolidRect(rect.left, rect.top, 1, rect.bottom - rect.top, colour);
  dc->FillSolidRect(rect.right - 1, rect.top, 1, rect.bottom - rect.top, colour);
}

}  // namespace

// On page 1 the point (120, 90) lies in column 100 / 48 = 2 and row 57 / 48 = 1, which gives 40 +
// 8 + 2 + 1 = 51. The right and bottom edges count as outside. The number may lie beyond the last
// face, so callers compare it with m_faceTotal.
int facedialogs::FaceNumberAt(int page, POINT point) {
  if (point.x < kGridRect.left || point.x >= kGridRect.right || point.y < kGridRect.top || point.y >= kGridRect.bottom)
    return 0;
  const int column = int(point.x - kGridRect.left) / kCellSide;
  const int row = int(point.y - kGridRect.top) / kCellSide;
  return page * kFacesPerPage + row * kGridColumns + column + 1;
}

// 80 faces give 2 pages, 81 give 3 and none gives 0.
int facedialogs::PageCountFor(int faces) { return faces / kFacesPerPage + (faces % kFacesPerPage ? 1 : 0); }

// Reloads the picker when the store's custom faces change; quiet once the picker let it go.
class CCustomFaceDlg::ChangeSink final : public ComObject<ChangeSink, SingleThreadCount, ICustomFaceEvent> {
 public:
  explicit ChangeSink(CCustomFaceDlg* owner) : m_owner(owner) {}
  // Another holder's reference can keep the sink alive longer than the picker, so the back pointer
  // is cleared instead of counting on the sink's destruction.
  void Detach() { m_owner = nullptr; }
  HRESULT OnCustomFaceChanged() override {
    if (m_owner) m_owner->ReloadFaces();
    return S_OK;
  }

 private:
  ~ChangeSink() = default;
  CCustomFaceDlg* m_owner;
};

CCustomFaceDlg::CCustomFaceDlg(ServiceSource services) : CDialog(kPickerTemplate), m_services(std::move(services)) {
  m_templateSize = CSize(kPickerWidth, kPickerHeight);
  m_templateStyle = WS_POPUP;
}

// Close tests each window and the sink before touching them, so it may run again here after an
// explicit call.
CCustomFaceDlg::~CCustomFaceDlg() { Close(); }

void CCustomFaceDlg::Open(CWnd* requester, const RECT& rect) {
  // The handle is kept, not the CWnd pointer; without a requester it is null.
  m_requester = requester ? requester->GetSafeHwnd() : nullptr;
  // Cleared at each opening, so that the focus timer waits for the first activation before it may
  // hide the picker.
  m_wasActive = false;
  if (!GetSafeHwnd() && !Create(kPickerTemplate, nullptr)) return;
  // With SWP_NOSIZE the two zeros are ignored, and only the rectangle's left and top have an
  // effect.
  SetWindowPos(HWND_TOPMOST, rect.left, rect.top, 0, 0, SWP_NOSIZE);
  ShowWindow(SW_SHOW);
  if (QWidget* window = Widget()) window->activateWindow();
  PlaceButtons();
}

void CCustomFaceDlg::Close() {
  // The sink goes first, so that no change event can start a reload while the windows are being
  // taken down.
  if (m_sink) {
    (void)CsCmd::UnregisterExtension(uuidof<ICustomFaceEvent>(), m_sink.get());
    m_sink->Detach();
    m_sink.reset();
  }
  if (m_leftPreview && m_leftPreview->GetSafeHwnd()) m_leftPreview->DestroyWindow();
  if (m_rightPreview && m_rightPreview->GetSafeHwnd()) m_rightPreview->DestroyWindow();
  if (GetSafeHwnd()) DestroyWindow();
}

BOOL CCustomFaceDlg::OnInitDialog() {
  m_sink = ChangeSink::Make(this);
  (void)CsCmd::RegisterExtension(uuidof<ICustomFaceEvent>(), nullptr, m_sink.get());
  // The page is set before the reload, which pulls it back into range if need be. The page label
  // does not exist yet, so the reload's call of UpdatePageControls returns at once and the call
  // further down fills the controls.
  m_page = 0;
  ReloadFaces();
  // Both previews are created without WS_VISIBLE and stay hidden until the mouse rests on a face.
  m_leftPreview = std::make_unique<CLinkRichEdit>(m_services);
  m_rightPreview = std::make_unique<CLinkRichEdit>(m_services);
  (void)m_leftPreview->Create(WS_CHILD | ES_READONLY, kLeftPreview, this, kPickerLeftPreviewId);
  (void)m_rightPreview->Create(WS_CHILD | ES_READONLY, kRightPreview, this, kPickerRightPreviewId);
  m_leftPreview->SetBackgroundColor(kPreviewBackground);
  m_rightPreview->SetBackgroundColor(kPreviewBackground);
  (void)m_tip.Create(this);
  (void)m_tip.SetMaxTipWidth(40);
  const DWORD button = WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON;
  (void)m_add.Create(u"添加"_s, button, RECT{}, this, kPickerAddId);
  (void)m_prev.Create(u"上页"_s, button, RECT{}, this, kPickerPrevId);
  (void)m_next.Create(u"下页"_s, button, RECT{}, this, kPickerNextId);
  (void)m_pageLabel.Create(QString(), WS_CHILD | WS_VISIBLE, RECT{}, this, kPickerPageLabelId);
  // The buttons and the label were created with empty rectangles and get their place and size only
  // here.
  PlaceButtons();
  UpdatePageControls();
  SetTimer(kPickerFocusTimer, kPickerFocusPeriod);
  return FALSE;
}

void CCustomFaceDlg::PlaceButtons() {
  // Without the add button there is nothing to place yet.
  if (!m_add.GetSafeHwnd()) return;
  RECT client;
  GetClientRect(&client);
  // In a client area of 424 by 300 the row lies at y 277: Add at x 30, the page label at 173, Prev
  // at 273 and Next at 343, each 51 wide.
  const int top = int(client.bottom) - 23;
  const int nextLeft = int(client.right) - 81;
  m_add.MoveWindow(int(client.left) + 30, top, 51, 15);
  m_next.MoveWindow(nextLeft, top, 51, 15);
  m_prev.MoveWindow(nextLeft - 70, top, 51, 15);
  m_pageLabel.MoveWindow(nextLeft - 170, top, 51, 15);
}

void CCustomFaceDlg::ReloadFaces() {
  // Everything is emptied before the store is looked up, so without a store the picker shows no
  // faces and "0/0" and keeps no stale ones.
  m_faceIds.clear();
  m_images.clear();
  m_systemCount = 0;
  const auto store = FindService<ICustomFaceMgr>(m_services);
  ComPtr<IBaseArray> system;
  ComPtr<IBaseArray> custom;
  if (store) {
    (void)store->GetSysFaces(system.Put());
    (void)store->GetCustomFaces(custom.Put());
  }
  for (IBaseArray* list : {system.get(), custom.get()}) {
    UINT count = 0;
    // A list that is missing or fails is skipped by itself; the other one is still read.
    if (!list || FAILED(list->GetCount(&count))) continue;
    for (UINT i = 0; i < count; ++i) {
      ComPtr<IBaseData> face;
      if (FAILED(list->GetData(i, face.Put())) || !face) continue;
      const QString id = facestore::FaceText(face.get(), u"strFaceId");
      // Each face that is read adds one id here and one picture below, a null picture if decoding
      // fails, so that face - 1 indexes both lists.
      m_faceIds.push_back(id);
      // The system list is walked first, so m_systemCount marks a prefix of the lists;
      // IsSystemFace depends on that order.
      if (list == system.get()) {
        ++m_systemCount;
        m_images.push_back(pictures::DecodeFirstFrame(PathUtil::GetSkinDir() + u"Face/"_s + id +
                                                      facestore::FaceText(face.get(), u"strExtendName")));
      } else {
        // For custom faces the grid loads the small "fix.bmp" picture that the store makes when a
        // face is added, not the full one.
        m_images.push_back(pictures::DecodeFirstFrame(StorageBase::File::ConvertToPureFile(
            QString::fromUtf16(facestore::kCustomFaceFolder) + id + u"fix.bmp"_s)));
      }
    }
  }
  m_faceTotal = int(m_faceIds.size());
  m_pageCount = PageCountFor(m_faceTotal);
  // If the picker is on page 2 with 81 faces and one is deleted, 80 faces leave 2 pages; 3 > 2, so
  // the page falls back to 1. With no pages it becomes 0.
  if (m_page + 1 > m_pageCount) m_page = std::max(m_pageCount - 1, 0);
  UpdatePageControls();
  if (GetSafeHwnd()) Invalidate();
}

void CCustomFaceDlg::UpdatePageControls() {
  if (!m_pageLabel.GetSafeHwnd()) return;
  // Page 1 of 3 reads "2/3". With no pages the text is "0/0" and both buttons are disabled.
  m_pageLabel.SetWindowText(u"%1/%2"_s.arg(m_pageCount ? m_page + 1 : 0).arg(m_pageCount));
  m_prev.EnableWindow(m_page > 0);
  m_next.EnableWindow(m_page + 1 < m_pageCount);
}

void CCustomFaceDlg::TurnPage(int step) {
  const int page = m_page + step;
  if (page < 0 || page >= m_pageCount) return;
  m_page = page;
  // Paint takes the hovered number modulo the page size, so one left from the former page would
  // frame a cell on the new page.
  m_hovered = -1;
  UpdatePageControls();
  Invalidate();
}

// --- Painting ---------------------------------------------------------------------------------

void CCustomFaceDlg::Paint(CDC* dc) {
  RECT client;
  GetClientRect(&client);
  dc->FillSolidRect(client, kCustomFaceBackground);
  for (int row = 0; row < kGridRows; ++row) {
    for (int column = 0; column < kGridColumns; ++column) {
      const int shown = m_page * kFacesPerPage + row * kGridColumns + column;
      const std::size_t index = std::size_t(shown);
      // The last page may have fewer faces than cells, and a picture that failed to decode is
      // null; such cells stay empty but keep their place.
      if (index >= m_images.size() || m_images[index].isNull()) continue;
      const QImage& image = m_images[index];
      const RECT cell = CellRect(row, column);
      // Width and height are limited separately, and the result is centred: a 24 by 24 picture
      // sits 12 pixels in from the cell's edges, while a 60 by 30 one is drawn 48 by 30, 9 pixels
      // down.
      const QSize size = image.size().boundedTo(QSize(kCellSide, kCellSide));
      const int left = int(cell.left) + (kCellSide - size.width()) / 2;
      const int top = int(cell.top) + (kCellSide - size.height()) / 2;
      dc->DrawImage(RECT{left, top, left + size.width(), top + size.height()}, image);
    }
  }
  // Eight columns need nine lines, hence the <=, and the extra pixel of length closes the bottom
  // right corner. The lines come after the pictures and lie over their edges.
  for (int column = 0; column <= kGridColumns; ++column)
    dc->FillSolidRect(int(kGridRect.left) + column * kCellSide, int(kGridRect.top), 1, kGridRows * kCellSide + 1,
                      kGridLine);
  for (int row = 0; row <= kGridRows; ++row)
    dc->FillSolidRect(int(kGridRect.left), int(kGridRect.top) + row * kCellSide, kGridColumns * kCellSide + 1, 1,
                      kGridLine);
  // m_hovered may also stand for an empty cell or date from before a reload, so it is compared
  // with the current total.
  if (m_hovered > 0 && m_hovered <= m_faceTotal) {
    // Face 51 gives 50 % 40 = 10, which is row 1, column 2.
    const int onPage = (m_hovered - 1) % kFacesPerPage;
    Frame(dc, CellRect(onPage / kGridColumns, onPage % kGridColumns), kHoverFrame);
    for (CLinkRichEdit* preview : {m_leftPreview.get(), m_rightPreview.get()}) {
      if (!preview || !preview->GetSafeHwnd() || !preview->IsWindowVisible()) continue;
      RECT box;
      // The window rectangle is in screen coordinates and has to be converted before it is drawn
      // in client ones. The frame then lies one pixel outside the preview.
      preview->GetWindowRect(&box);
      ScreenToClient(&box);
      Frame(dc, RECT{box.left - 1, box.top - 1, box.right + 1, box.bottom + 1}, RGB(0, 0, 0));
      dc->FillSolidRect(box, kPreviewBackground);
    }
  }
  Frame(dc, client, kOuterFrame);
  dc->FillSolidRect(RECT{kTitleRect.left, kTitleRect.top, kTitleRect.right, kTitleRect.bottom}, kOuterFrame);
}

// --- Mouse ------------------------------------------------------------------------------------

void CCustomFaceDlg::HidePreviews() {
  if (m_leftPreview && m_leftPreview->GetSafeHwnd()) m_leftPreview->ShowWindow(SW_HIDE);
  if (m_rightPreview && m_rightPreview->GetSafeHwnd()) m_rightPreview->ShowWindow(SW_HIDE);
}

// m_hovered is -1 outside the grid and otherwise the number of the cell under the mouse, even an
// empty one past the last face. The picker is redrawn only when that value changes.
void CCustomFaceDlg::OnMouseMove(POINT point) {
  const int face = FaceNumberAt(m_page, point);
  if (face == 0) {
    HidePreviews();
    if (m_hovered != -1) Invalidate();
    m_hovered = -1;
    return;
  }
  // Without this return each small movement within a cell would empty and refill the preview.
  if (face == m_hovered) return;
  m_hovered = face;
  Invalidate();
  if (face > m_faceTotal) {
    HidePreviews();
    return;
  }
  ShowPreview(face, int(point.x - kGridRect.left) / kCellSide);
  UpdateTip(face);
}

// The id comes from the picker's own list and the extension from the store's record. The index is
// not checked, so the face must lie between 1 and m_faceTotal. The path is empty if the store or
// the record cannot be found.
QString CCustomFaceDlg::CustomPicture(int face) const {
  const auto store = FindService<ICustomFaceMgr>(m_services);
  ComPtr<IBaseData> record;
  const BStr id(m_faceIds[std::size_t(face - 1)]);
  if (!store || FAILED(store->FindFaceById(id.get(), nullptr, record.Put())) || !record) return {};
  return QString::fromUtf16(facestore::kCustomFaceFolder) + id.ToQString() +
         facestore::FaceText(record.get(), u"strExtendName");
}

void CCustomFaceDlg::ShowPreview(int face, int column) {
  if (!m_leftPreview || !m_leftPreview->GetSafeHwnd()) return;
  // The preview shows on the side away from the mouse.
  const bool right = column < 5;
  CLinkRichEdit& shown = right ? *m_rightPreview : *m_leftPreview;
  CLinkRichEdit& other = right ? *m_leftPreview : *m_rightPreview;
  // Both previews are emptied, so that no earlier face is left in the one that shows next.
  other.SetSel(0, -1);
  RichEditClearObjects(other);
  other.ShowWindow(SW_HIDE);
  shown.SetSel(0, -1);
  RichEditClearObjects(shown);
  const RECT box = right ? kRightPreview : kLeftPreview;
  // A system face's id is the text of its number, which the insert calls take as an index; custom
  // faces go by their picture path instead.
  const LONG faceIndex = IsSystemFace(face) ? m_faceIds[std::size_t(face - 1)].toInt() : -1;
  // Faces 1 to 24, the first three rows of page 0, get a box of one cell's size; later ones get
  // the full 96-pixel box.
  if (face > kStripFaces) {
    shown.MoveWindow(box);
    if (IsSystemFace(face))
      (void)RichEditInsertSysFaceFit(shown, faceIndex);
    else
      (void)RichEditInsertPictureFit(shown, CustomPicture(face));
  } else {
    // The small box stands at x 333 on the right or 45 on the left, and at y 57.
    const int left = right ? int(kGridRect.right) - 71 : int(kGridRect.left) + 25;
    shown.MoveWindow(left, int(kGridRect.top) + 24, kCellSide, kCellSide);
    (void)RichEditInsertSysFace(shown, faceIndex);
  }
  shown.ShowWindow(SW_SHOW);
}

void CCustomFaceDlg::UpdateTip(int face) {
  const auto store = FindService<ICustomFaceMgr>(m_services);
  ComPtr<IBaseData> record;
  if (!store || FAILED(store->FindFaceById(BStr(m_faceIds[std::size_t(face - 1)]).get(), nullptr, record.Put())) ||
      !record)
    return;
  const QString text = u"快捷键："_s + facestore::FaceText(record.get(), u"strShortCut") + u"\r\n名称："_s +
                       facestore::FaceText(record.get(), u"strFaceName");
  // One tool covers the whole picker: it is added for the first face and only its text changes
  // afterwards. If a face's record is not found, the earlier text stays.
  if (m_tip.GetToolCount() == 0)
    (void)m_tip.AddTool(this, text);
  else
    m_tip.UpdateTipText(text, this);
}

void CCustomFaceDlg::OnClick(POINT point) {
  const int face = FaceNumberAt(m_page, point);
  if (face == 0 || face > m_faceTotal) return;
  // The picker is hidden before the message is sent, because SendMessage returns only after the
  // receiver has handled it. No member is used after the send.
  HidePreviews();
  ShowWindow(SW_HIDE);
  if (IsSystemFace(face)) {
    (void)::SendMessage(m_requester, kMsgFacePicked, WPARAM(face), 0);
    return;
  }
  // The message carries a pointer into this local string, so the receiver has to copy the path if
  // it needs it after handling the message. Without a path nothing is sent.
  const QString path = CustomPicture(face);
  if (!path.isEmpty())
    (void)::SendMessage(m_requester, kMsgFacePicked, WPARAM(face), reinterpret_cast<LPARAM>(path.utf16()));
}

void CCustomFaceDlg::OnRightClick(POINT point) {
  HidePreviews();
  const int face = FaceNumberAt(m_page, point);
  // The menu command arrives later without a mouse point, so the face is remembered for
  // DeleteMenuFace.
  m_menuFace = face;
  if (face == 0 || face > m_faceTotal) return;
  CMenuXP menu;
  (void)menu.CreatePopupMenu();
  (void)menu.AppendODMenu(MF_STRING | (IsSystemFace(face) ? MF_GRAYED : 0),
                          new CMenuXPText(kPickerMenuDelete, DOR::LoadStringW(u"CustomFace_Del"_s)));
  (void)menu.AppendODMenu(MF_STRING, new CMenuXPText(kPickerMenuAdd, DOR::LoadStringW(u"CustomFace_Add"_s)));
  POINT screen = point;
  ClientToScreen(&screen);
  const auto command = menu.TrackPopupMenu(TPM_LEFTBUTTON | TPM_RETURNCMD, screen.x, screen.y, this);
  // TPM_RETURNCMD hands the chosen id back instead of sending it, so it is passed on to OnCommand
  // here. OwnerGone is asked first, because the picker may have been destroyed while the menu was
  // open; 0 means nothing was chosen.
  if (!command.OwnerGone() && *command) SendMessage(WM_COMMAND, *command, 0);
}

void CCustomFaceDlg::DeleteMenuFace() {
  // The number is checked again since a reload may have changed the totals while the menu was
  // open. The first test also turns away 0 and the system faces.
  if (m_menuFace <= m_systemCount || m_menuFace > m_faceTotal) return;
  // The faces may be read anew while the question is open: the face asked about goes by its id.
  const BStr id(m_faceIds[std::size_t(m_menuFace - 1)]);
  const auto confirmed = ShowFaceMessage(m_services, u"提示"_s, u"真的要删除该自定义表情吗?"_s, kBoxYesNo, this);
  // OwnerGone has to be asked before m_services is used, as the picker may be gone once the
  // question is answered.
  if (confirmed.OwnerGone() || !*confirmed) return;
  const auto store = FindService<ICustomFaceMgr>(m_services);
  // The grid needs no refresh here: a successful deletion announces the change, and the sink
  // reloads the faces.
  if (store) (void)store->DeleteCustomFace(id.get());
}

void CCustomFaceDlg::OpenAddDialog() {
  // Only one add dialog is open at a time. After its window has closed, the old object is
  // replaced, so the next one starts with empty fields.
  if (m_addDialog && m_addDialog->GetSafeHwnd()) {
    m_addDialog->Raise();
    return;
  }
  m_addDialog = std::make_unique<CAddFaceDlg>(m_services);
  m_addDialog->Open();
}

BOOL CCustomFaceDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  switch (LOWORD(wParam)) {
    case kPickerMenuDelete:
      DeleteMenuFace();
      return TRUE;
    case kPickerMenuAdd:
    case kPickerAddId:
      OpenAddDialog();
      return TRUE;
    case kPickerPrevId:
      TurnPage(-1);
      return TRUE;
    case kPickerNextId:
      TurnPage(+1);
      return TRUE;
    default:
      return CDialog::OnCommand(wParam, lParam);
  }
}

LRESULT CCustomFaceDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The coordinates are signed and have a meaning only in the mouse cases below.
  const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (message) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      if (auto* dc = reinterpret_cast<CDC*>(wParam)) Paint(dc);
      return 0;
    case WM_MOUSEMOVE:
      OnMouseMove(point);
      return 0;
    case WM_LBUTTONDOWN:
      OnClick(point);
      return 0;
    case WM_RBUTTONDOWN:
      OnRightClick(point);
      return 0;
    case WM_TIMER:
      if (wParam == kPickerFocusTimer) {
        // The picker gives way as soon as another window takes the focus; the window manager
        // activates it a moment after it shows.
        QWidget* window = Widget();
        // A hidden picker keeps its window and its timer, so the ticks that come meanwhile are
        // ignored.
        if (!window || !window->isVisible()) return 0;
        if (window->isActiveWindow())
          m_wasActive = true;
        else if (m_wasActive)
          ShowWindow(SW_HIDE);
        return 0;
      }
      break;
    default:
      break;
  }
  return CDialog::WindowProc(message, wParam, lParam);
}
