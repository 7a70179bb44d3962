/*
 * Keeps a layered, click-through popup next to a parent window and paints a soft shadow into it.
 * Create makes the popup; after that the parent's messages have to reach ParentMessage, which
 * shows, moves, redraws or destroys it. The bits in m_status record whether the shadow is enabled
 * and visible, while m_updatePending puts a redraw off until the parent's next WM_PAINT. Render
 * gets the picture from lookkit::ComputeShadowImage.
 */
#include "lookkit/drop_shadow.h"

#include <QWidget>

#include "lookkit/shadow_image.h"

using namespace Qt::StringLiterals;

CDropShadow::~CDropShadow() = default;

void CDropShadow::Create(CWnd* parent) {
  if (!parent || !parent->m_hWnd) return;
  auto window = std::make_unique<CWnd>();
  if (!window->CreateEx(WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, u"VeskoShadowWnd"_s,
                        {}, WS_POPUP, RECT{}, parent, 0))
    return;
  // Clicks go through the shadow to whatever lies below it.
  if (QWidget* w = window->Widget()) {
    w->setAttribute(Qt::WA_TransparentForMouseEvents);
    w->setWindowFlag(Qt::WindowTransparentForInput);
    w->setWindowFlag(Qt::WindowDoesNotAcceptFocus);
  }
  // Stored only once creation has succeeded, so a failed Create leaves an earlier shadow and its
  // status as they were.
  m_window = std::move(window);
  m_status = kEnabled;
  Show(parent, FALSE);
}

void CDropShadow::Destroy() {
  if (m_window) m_window->DestroyWindow();
  m_window.reset();
  m_status = 0;
}

// Works out both visibility bits afresh; only the enabled and composition bits survive. A
// minimised or maximised parent sets kParentVisible but gets no shadow. ParentShown passes force
// because WM_SHOWWINDOW arrives before IsWindowVisible turns true.
void CDropShadow::Show(CWnd* parent, BOOL force) {
  m_status &= kEnabled | kDisabledByComposition;
  if ((m_status & kEnabled) && !(m_status & kDisabledByComposition)) {
    if (force || parent->IsWindowVisible()) {
      m_status |= kParentVisible;
      if (!parent->IsIconic() && !parent->IsZoomed()) m_status |= kVisible;
    }
  }
  if (!m_window) return;
  if (m_status & kVisible) {
    m_window->ShowWindow(SW_SHOWNA);
    Render(parent);
  } else {
    m_window->ShowWindow(SW_HIDE);
  }
}

void CDropShadow::ParentShown(CWnd* parent, BOOL shown) {
  if (shown) {
    m_updatePending = true;
    Show(parent, TRUE);
    return;
  }
  if (m_window) m_window->ShowWindow(SW_HIDE);
  m_status &= BYTE(~(kVisible | kParentVisible));
}

void CDropShadow::MoveBeside(CWnd* parent) {
  CRect rect;
  parent->GetWindowRect(&rect);
  // With left 100, offset 5 and size 8 the shadow starts at 97. Keep this in step with the point
  // used in Render. The caller must have checked m_window.
  m_window->SetWindowPos(static_cast<const CWnd*>(nullptr), rect.left + m_xOffset - m_size,
                         rect.top + m_yOffset - m_size, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CDropShadow::Render(CWnd* parent) {
  if (!parent || !m_window) return;
  CRect rect;
  parent->GetWindowRect(&rect);
  lookkit::ShadowParams params;
  params.sharpness = m_sharpness;
  params.darkness = m_darkness;
  // NOLINTBEGIN(bugprone-signed-char-misuse): small signed numbers, never characters
  params.size = m_size;
  params.offsetX = m_xOffset;
  params.offsetY = m_yOffset;
  // NOLINTEND(bugprone-signed-char-misuse)
  params.colour = m_colour;
  const QImage image =
      lookkit::ComputeShadowImage(QSize(rect.Width(), rect.Height()), parent->GetWindowRegion(), params);
  // A null image leaves the last picture in place.
  if (image.isNull()) return;
  m_window->UpdateLayeredWindow(image, POINT{rect.left + m_xOffset - m_size, rect.top + m_yOffset - m_size});
}

void CDropShadow::ParentMessage(CWnd* parent, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!m_window) return;
  const bool active = (m_status & kEnabled) && !(m_status & kDisabledByComposition);
  switch (message) {
    case WM_DESTROY:
    case lookkit::kWmNcDestroy:
      // This frees m_window, so whichever of the two messages comes second stops at the test
      // above.
      Destroy();
      break;
    case WM_MOVE:
      if (m_status & kVisible) MoveBeside(parent);
      break;
    case WM_SIZE: {
      if (!active) break;
      if (wParam == SIZE_MAXIMIZED || wParam == SIZE_MINIMIZED) {
        m_window->ShowWindow(SW_HIDE);
        m_status &= BYTE(~kVisible);
      } else if (parent->IsWindowVisible()) {
        m_status |= kParentVisible;
        if (!(m_status & kVisible)) {
          m_status |= kVisible;
          Render(parent);
          m_window->ShowWindow(SW_SHOWNA);
          m_updatePending = true;
        } else {
          // Growth in either direction waits for WM_PAINT: from 300x200 to 320x180 counts as
          // growing. An equal or smaller size is rendered at once.
          const bool grows =
              LOWORD(DWORD(lParam)) > LOWORD(DWORD(m_lastSize)) || HIWORD(DWORD(lParam)) > HIWORD(DWORD(m_lastSize));
          if (grows)
            m_updatePending = true;
          else
            Render(parent);
        }
      }
      m_lastSize = lParam;
      break;
    }
    case WM_PAINT:
      if (m_updatePending) {
        Render(parent);
        m_updatePending = false;
      }
      break;
    case WM_SHOWWINDOW:
      if (active) ParentShown(parent, BOOL(wParam));
      break;
    case lookkit::kWmExitSizeMove:
      if (m_status & kVisible) Render(parent);
      break;
    default:
      break;
  }
}
