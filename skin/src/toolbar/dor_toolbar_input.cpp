// Mouse input, notifications to the parent, checking, the extend menu and blinking.
#include <QPainter>

#include "lookkit/dor_toolbar_ctrl.h"
#include "port/ui/gdi.h"
#include "port/ui/image_list.h"
#include "port/ui/menu.h"

namespace {

constexpr DWORD kHoverBits = DTBB_HOT;
// Both bits are cleared together when the pointer leaves a button, so a press dragged off it is
// not left drawn.
constexpr DWORD kHoverPressedBits = DTBB_HOT | DTBB_PRESSED;

}  // namespace

// Main buttons come back as their nIndex, which buttonAtHit later uses as a position in m_buttons,
// so the two must agree. Entries of m_extendList are coded below zero: entry 0 gives -1 and entry
// 1 gives -2. Hidden buttons are passed over, since their rectangles may be left from an earlier
// layout.
int CDORToolBarCtrl::HitButtonTest(POINT point) {
  for (const auto& b : m_buttons)
    if (!IsButtonHided(b.get()) && CRect(b->rect).PtInRect(point)) return b->nIndex;
  for (std::size_t k = 0; k < m_extendList.size(); ++k) {
    const tagDORButtonInfo* b = m_extendList[k].get();
    if (!IsButtonHided(b) && CRect(b->rect).PtInRect(point)) return -1 - int(k);
  }
  return kDorNoButton;
}

// Undoes the coding of HitButtonTest: -1 gives 0 and -2 gives 1. kDorNoButton passes through
// unchanged, so callers must rule it out before indexing.
int CDORToolBarCtrl::GetButtonIndexFromeHitTestIndex(int hit) {
  if (hit == kDorNoButton || hit >= 0) return hit;
  return -1 - hit;
}

std::vector<std::unique_ptr<tagDORButtonInfo>>* CDORToolBarCtrl::GetButtonArrayFromHitTestIndex(int hit) {
  if (hit == kDorNoButton) return nullptr;
  if (hit >= 0) return validIndex(hit) ? &m_buttons : nullptr;
  const int entry = -1 - hit;
  return entry < int(m_extendList.size()) ? &m_extendList : nullptr;
}

// Gives null for kDorNoButton and for a remembered hit that is now out of range, so handlers can
// look up m_nHotIndex again instead of keeping pointers.
tagDORButtonInfo* CDORToolBarCtrl::buttonAtHit(int hit) {
  auto* list = GetButtonArrayFromHitTestIndex(hit);
  if (!list) return nullptr;
  return (*list)[std::size_t(GetButtonIndexFromeHitTestIndex(hit))].get();
}

// Sends synchronously, so the record can live on the stack; the parent must not keep its address.
// A rejected index or a missing parent gives 1 with nothing sent.
LRESULT CDORToolBarCtrl::NotifyEvent(int index, UINT code) {
  CWnd* parent = GetParent();
  if (!validIndex(index) || !parent) return 1;
  tagToolBarNotify record;
  record.hdr.hwndFrom = m_hWnd;
  record.hdr.idFrom = UINT_PTR(GetDlgCtrlID());
  record.hdr.code = code;
  record.nIndex = index;
  record.nCommand = m_buttons[std::size_t(index)]->nCommand;
  return parent->SendMessage(WM_NOTIFY, LOWORD(DWORD(GetDlgCtrlID())), reinterpret_cast<LPARAM>(&record));
}

void CDORToolBarCtrl::OnMouseMove(UINT flags, CPoint point) {
  // m_bTracking stays set until OnMouseLeave clears it, so one successful request serves the whole
  // visit; a failed one is tried again on the next move.
  if (!m_bTracking) {
    TRACKMOUSEEVENT request;
    request.dwFlags = TME_LEAVE | TME_HOVER;
    request.hwndTrack = m_hWnd;
    request.dwHoverTime = 100;
    m_bTracking = TrackMouseEvent(&request) != 0;
  }
  m_bMouseInside = true;
  const int hit = HitButtonTest(point);
  if (hit != m_nHotIndex) {
    if (tagDORButtonInfo* old = buttonAtHit(m_nHotIndex)) {
      old->dwFlags &= ~kHoverPressedBits;
      repaintButton(old);
      if (m_nHotIndex >= 0) NotifyEvent(m_nHotIndex, DTBN_MOUSELEAVE);
    }
    m_nHotIndex = hit;
    if (tagDORButtonInfo* now = buttonAtHit(hit)) {
      now->dwFlags |= (flags & MK_LBUTTON) ? kHoverPressedBits : kHoverBits;
      repaintButton(now);
    }
  }
}

LRESULT CDORToolBarCtrl::OnMouseLeave(WPARAM, LPARAM) {
  m_bTracking = false;
  // m_bMouseInside lets a repeated leave message skip the cleanup, so it sends no second
  // DTBN_MOUSELEAVE.
  if (m_bMouseInside) {
    m_bMouseInside = false;
    if (tagDORButtonInfo* hot = buttonAtHit(m_nHotIndex)) {
      hot->dwFlags &= ~kHoverPressedBits;
      if (m_nHotIndex >= 0) NotifyEvent(m_nHotIndex, DTBN_MOUSELEAVE);
    }
    m_nHotIndex = kDorNoButton;
    repaintButton(nullptr);
  }
  if (m_notifyWindow) ::PostMessage(m_notifyWindow, WM_DOR_TOOLBAR_MOUSELEAVE, 0, 0);
  return 0;
}

LRESULT CDORToolBarCtrl::OnMouseHover(WPARAM, LPARAM) {
  if (m_notifyWindow) ::PostMessage(m_notifyWindow, WM_DOR_TOOLBAR_MOUSEHOVER, 0, 0);
  return 0;
}

void CDORToolBarCtrl::OnLButtonDown(UINT, CPoint point) {
  const int hit = HitButtonTest(point);
  // Stored before any notification goes out, because OnLButtonUp compares the release with it to
  // decide whether this was a click.
  m_nPressedIndex = hit;
  if (hit >= 0) {
    NotifyEvent(hit, DTBN_LBUTTONDOWN);
    // The parent may have changed the buttons while handling the notification.
    tagDORButtonInfo* b = GetButton(hit);
    if (b) {
      CRect arrow;
      const bool split = GetDropDownSubButtonRect(hit, &arrow) != 0;
      // The body of a split button is only marked pressed. Its arrow, or a button without a split,
      // takes the drop-down branch, where DTBB_ARROWPRESSED stays set for as long as the parent
      // handles DTBN_DROPDOWN.
      if (split && !arrow.PtInRect(point)) {
        b->dwFlags |= DTBB_PRESSED;
        repaintButton(b);
      } else if (!(b->dwFlags & DTBB_DISABLED)) {
        b->dwFlags |= DTBB_ARROWPRESSED;
        repaintButton(b);
        NotifyEvent(hit, DTBN_DROPDOWN);
        if ((b = GetButton(hit))) {
          b->dwFlags &= ~DTBB_ARROWPRESSED;
          repaintButton(b);
        }
      }
    }
  } else if (tagDORButtonInfo* extend = buttonAtHit(hit)) {
    extend->dwFlags |= DTBB_PRESSED;
    repaintButton(extend);
  }
  // Making the pressed button the hot one lets the next move or release find it and clear its
  // bits.
  m_nHotIndex = m_nPressedIndex;
}

void CDORToolBarCtrl::OnLButtonUp(UINT, CPoint point) {
  if (tagDORButtonInfo* hot = buttonAtHit(m_nHotIndex)) {
    hot->dwFlags &= ~(DTBB_HOT | DTBB_PRESSED | DTBB_ARROWPRESSED);
    repaintButton(hot);
  }
  const int hit = HitButtonTest(point);
  m_nHotIndex = hit;
  if (tagDORButtonInfo* now = buttonAtHit(hit)) {
    now->dwFlags |= DTBB_HOT;
    repaintButton(now);
  }
  // A click needs press and release on the same hit. The check state changes first, then come
  // DTBN_LBUTTONUP and the command, so the parent's command handler already sees the new state.
  if (hit == m_nPressedIndex) {
    if (tagDORButtonInfo* b = GetButton(hit); b && (b->dwFlags & DTBB_CHECK)) {
      // A plain check button toggles, while a group button is set even if it is already checked,
      // so clicking the selected one can't leave the group empty.
      SetButtonChecked(hit, !(b->dwFlags & DTBB_CHECKED) || (b->dwFlags & DTBB_GROUP));
      repaintButton(b);
    }
    NotifyEvent(hit, DTBN_LBUTTONUP);
    ClickButton(m_nPressedIndex);
  } else {
    NotifyEvent(hit, DTBN_LBUTTONUP);
  }
  m_nPressedIndex = kDorNoButton;
  if (m_hWnd) repaintButton(nullptr);
}

void CDORToolBarCtrl::OnRButtonDown(UINT, CPoint point) { NotifyEvent(HitButtonTest(point), DTBN_RBUTTONDOWN); }

void CDORToolBarCtrl::ClickButton(int index) {
  // -1 is the first extend entry in the coding of HitButtonTest; anything lower or past the end is
  // ignored.
  if (index < -1 || index >= GetButtonCount()) return;
  if (index == -1) {
    ShowButtonMenu();
    return;
  }
  const tagDORButtonInfo* b = GetButton(index);
  if (b->dwFlags & DTBB_DISABLED) return;
  if (CWnd* parent = GetParent())
    parent->SendMessage(WM_COMMAND, LOWORD(DWORD(b->nCommand)), reinterpret_cast<LPARAM>(m_hWnd));
}

void CDORToolBarCtrl::SetButtonChecked(int index, BOOL check) {
  tagDORButtonInfo* b = GetButton(index);
  if (!b || !(b->dwFlags & DTBB_CHECK)) return;
  // All DTBB_GROUP buttons of the toolbar form one group, even with separators between them. Each
  // is cleared, this one included, before the new state is set, and the others lose their check
  // without a DTBN_CHECKCHANGED of their own.
  if (b->dwFlags & DTBB_GROUP) {
    for (auto& other : m_buttons)
      if (other->dwFlags & DTBB_GROUP) {
        other->dwFlags &= ~DTBB_CHECKED;
        repaintButton(other.get());
      }
  }
  if (check)
    b->dwFlags |= DTBB_CHECKED;
  else
    b->dwFlags &= ~DTBB_CHECKED;
  repaintButton(b);
  NotifyEvent(index, DTBN_CHECKCHANGED);
}

int CDORToolBarCtrl::GetSelectedButton() {
  constexpr DWORD wanted = DTBB_CHECK | DTBB_GROUP | DTBB_CHECKED;
  for (const auto& b : m_buttons)
    if ((b->dwFlags & wanted) == wanted) return b->nIndex;
  return -1;
}

void CDORToolBarCtrl::ShowButtonMenu() {
  CMenu menu;
  if (!menu.CreatePopupMenu()) return;
  for (const auto& b : m_buttons) {
    // CalcButtonRect skips hidden buttons without clearing their overflow bit, so that bit alone
    // is not enough here.
    if (!(b->dwFlags & DTBB_OVERFLOWED) || (b->dwFlags & DTBB_HIDDEN)) continue;
    QString text;
    if (b->nStringIndex >= 0 && b->nStringIndex < m_strings.size()) text = m_strings[b->nStringIndex];
    if (text.isEmpty()) text = b->strText;
    menu.AppendMenu(MF_STRING | ((b->dwFlags & DTBB_DISABLED) ? MF_GRAYED : 0), UINT_PTR(b->nCommand), text);
  }
  CPoint corner(extendButton().rect.right, extendButton().rect.top);
  ClientToScreen(&corner);
  (void)menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_LEFTBUTTON, corner.x, corner.y, this);
  menu.DestroyMenu();
}

// --- Extend images -----------------------------------------------------------------------

void CDORToolBarCtrl::SetExtendImageList(CImageList* list) {
  // A list passed in is only pointed to, so it must outlive its use here, and
  // SetExtendButtonBitmap then does nothing. Passing null returns to a list built by that method.
  m_ownedExtendList.reset();
  m_extendImageList = list;
  m_bOwnsExtendList = list == nullptr;
}

void CDORToolBarCtrl::SetExtendButtonBitmap(UINT id, COLORREF mask) {
  if (!m_bOwnsExtendList) return;
  const QImage picture = LibraryBitmap(id);
  if (picture.isNull()) return;
  // The first picture fixes the image size, and later calls append, so the call order sets the
  // image indexes.
  if (!m_ownedExtendList) {
    auto list = std::make_unique<CImageList>();
    if (!list->Create(picture.width(), picture.height(), ILC_MASK | ILC_COLORDDB, 1, 1)) return;
    m_ownedExtendList = std::move(list);
    m_extendImageList = m_ownedExtendList.get();
  }
  m_ownedExtendList->Add(picture, mask);
}

QImage CDORToolBarCtrl::LibraryBitmap(UINT id) {
  // Chevrons drawn in the toolbar's text colour on the magenta key: 101 and 102 are the
  // small pair (normal, hot), 104 to 106 the large set (normal, hot, pressed).
  int size = 0;
  QColor ink(0, 0, 0);
  switch (id) {
    case 101:
      size = 9;
      ink = QColor(40, 80, 160);
      break;
    case 102:
      size = 9;
      break;
    case 104:
      size = 13;
      ink = QColor(40, 80, 160);
      break;
    case 105:
      size = 13;
      break;
    case 106:
      size = 13;
      ink = QColor(20, 40, 100);
      break;
    default:
      return {};
  }
  QImage image(size, size, QImage::Format_RGB32);
  image.fill(QColor(255, 0, 255));
  QPainter painter(&image);
  painter.setPen(ink);
  // Two small '>' marks, one beside the other.
  const int mid = size / 2;
  // For size 9, mid is 4 and the marks start at x 1 and 5. The first runs from (1,2) and (1,6) to
  // its tip at (3,4).
  for (int start : {size / 2 - 3, size / 2 + 1}) {
    for (int i = 0; i < 3; ++i) {
      painter.drawPoint(start + i, mid - 2 + i);
      painter.drawPoint(start + i, mid + 2 - i);
    }
  }
  return image;
}

CImageList* CDORToolBarCtrl::GetToolBarExtendImageList(int kind) {
  // Built once per kind and kept for the program's lifetime, so every toolbar may keep it.
  static CImageList* lists[2] = {nullptr, nullptr};
  CImageList*& list = lists[kind == 0 ? 0 : 1];
  // A failed build leaves the slot null, so the next call tries again.
  if (list) return list;
  const std::vector<UINT> ids = kind == 0 ? std::vector<UINT>{102, 101} : std::vector<UINT>{105, 104, 106};
  const QImage first = LibraryBitmap(ids.front());
  auto created = std::make_unique<CImageList>();
  if (!created->Create(first.width(), first.height(), ILC_MASK | ILC_COLORDDB, 0, 1)) return nullptr;
  for (UINT id : ids) created->Add(LibraryBitmap(id), RGB(255, 0, 255));
  list = created.release();
  return list;
}

// --- Blinking ----------------------------------------------------------------------------

void CDORToolBarCtrl::AnimateButton(int index, BOOL on, BOOL withBackground) {
  tagDORButtonInfo* b = GetButton(index);
  if (b && on) {
    b->dwFlags |= DTBB_BLINK;
    if (withBackground)
      b->dwFlags |= DTBB_BLINKBACK;
    else
      b->dwFlags &= ~DTBB_BLINKBACK;
  } else if (b) {
    // nBlinkPhase can stay as it is, because PrepareButtonState reads it only while DTBB_BLINK is
    // set.
    b->dwFlags &= ~DTBB_BLINK;
    repaintButton(b);
  }
  // The timer serves every blinking button: it runs while any of them blinks.
  const bool anyBlinking =
      std::any_of(m_buttons.begin(), m_buttons.end(), [](const auto& button) { return button->dwFlags & DTBB_BLINK; });
  if (anyBlinking) {
    if (b && on) SetTimer(kDorBlinkTimer, 500);
  } else {
    KillTimer(kDorBlinkTimer);
  }
}

void CDORToolBarCtrl::OnTimer(UINT_PTR id) {
  if (id == kDorBlinkTimer) DoButtonAnimate();
}

void CDORToolBarCtrl::DoButtonAnimate() {
  for (auto& b : m_buttons) {
    if (!(b->dwFlags & DTBB_BLINK)) continue;
    // Phase -1 makes PrepareButtonState hide the image, so at 500 ms a tick one full blink takes a
    // second.
    b->nBlinkPhase = b->nBlinkPhase == 0 ? -1 : 0;
    repaintButton(b.get());
  }
}
