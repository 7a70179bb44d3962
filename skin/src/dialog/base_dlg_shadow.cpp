// Translucency and drop shadow of the skinned dialogs, with the parameters all dialogs share.
#include "lookkit/base_dlg.h"
#include "lookkit/shadow_image.h"

namespace {

// Applies the shared translucency and shadow values to one dialog or to all registered ones. The
// darkness that reaches a shadow through the darkness and translucency updates is derived from the
// shared base and the current percentage. _UpdateShadowDarkness is their common step: it creates
// the shadow window when first needed and hides it at zero. UpdateShadow copies the remaining
// shared values into the dialog's m_shadow and renders it again if one changed.
HINSTANCE g_shadowInstance = nullptr;

// Constant alpha of a translucency percentage (0 opaque, 100 invisible).
BYTE translucencyAlpha(UINT percent) { return BYTE(double(100 - std::min(percent, 100u)) * 255.0 / 100.0); }

}  // namespace

BOOL CBaseDlg::InitializeShadowWnd(HINSTANCE hInst) {
  // Composition never switches shadows off here: the shadow is a translucent top-level
  // window of its own.
  g_shadowInstance = hInst;
  return TRUE;
}

void CBaseDlg::AlphaUpdateWnd(UINT uPerAlpha) {
  if (!m_bAlpha) return;
  m_uPerAlpha = uPerAlpha;
  if (uPerAlpha == 0) {
    SetLayeredWindowAttributes(RGB(255, 22, 255), 255, LWA_ALPHA);
    ModifyStyleEx(WS_EX_LAYERED, 0);
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    return;
  }
  ModifyStyleEx(0, WS_EX_LAYERED);
  SetLayeredWindowAttributes(RGB(255, 22, 255), translucencyAlpha(uPerAlpha), LWA_ALPHA);
}

BOOL CBaseDlg::AlphaUpdateWnd_All(UINT uPerAlpha) {
  for (CBaseDlg* dialog : dialogs()) {
    if (!dialog->m_hWnd) continue;
    dialog->AlphaUpdateWnd(uPerAlpha);
    // Uses the shared percentage, not the argument: the two differ when no dialog so far has
    // accepted the new value.
    dialog->_UpdateShadowDarkness(UINT(lookkit::derivedDarkness(m_uPerAlpha, UINT(m_nDarkness))));
  }
  return TRUE;
}

BOOL CBaseDlg::_UpdateShadowDarkness(UINT n) {
  if (n == 0) {
    if (CWnd* shadow = m_shadow.window()) shadow->ShowWindow(SW_HIDE);
    return FALSE;
  }
  _TryCreateShadow();
  CWnd* shadow = m_shadow.window();
  if (shadow && !shadow->IsWindowVisible()) shadow->ShowWindow(SW_SHOWNA);
  if (n <= 255) {
    m_shadow.m_darkness = BYTE(n);
    // A hidden shadow only stores the new darkness; it isn't rendered here.
    if (m_shadow.status() & CDropShadow::kVisible) m_shadow.Render(this);
  }
  return TRUE;
}

BOOL CBaseDlg::UpdateShadowDarkness(UINT n) {
  m_nDarkness = int(n);
  return _UpdateShadowDarkness(UINT(lookkit::derivedDarkness(m_uPerAlpha, n)));
}

BOOL CBaseDlg::UpdateShadowDarkness_All(UINT n) {
  for (CBaseDlg* dialog : dialogs()) {
    if (!dialog->m_hWnd) continue;
    // Stored inside the loop, so the shared base stays as it was when no dialog with a window is
    // registered.
    m_nDarkness = int(n);
    dialog->_UpdateShadowDarkness(UINT(lookkit::derivedDarkness(m_uPerAlpha, n)));
  }
  return TRUE;
}

void CBaseDlg::_TryCreateShadow() {
  // Does nothing once a shadow window exists, so it can be called on every update; the dialog's
  // own window must exist first.
  if (m_bShadow && !m_shadow.window() && m_hWnd) m_shadow.Create(this);
}

void CBaseDlg::UpdateShadow() {
  if (!m_bShadow) return;
  if (!_UpdateShadowDarkness(UINT(m_nSharpness))) return;
  CDropShadow& s = m_shadow;
  bool changed = false;
  const auto apply = [&changed](auto& field, auto value) {
    if (field != value) changed = true;
    field = value;
  };
  if (m_nSize >= -20 && m_nSize <= 20) apply(s.m_size, static_cast<signed char>(m_nSize));
  if (UINT(m_nSharpness) <= 20) apply(s.m_sharpness, BYTE(m_nSharpness));
  if (UINT(m_nDarkness) <= 255) apply(s.m_darkness, BYTE(m_nDarkness));
  if (m_nPosX >= -20 && m_nPosX <= 20 && m_nPosY >= -20 && m_nPosY <= 20) {
    apply(s.m_xOffset, static_cast<signed char>(m_nPosX));
    apply(s.m_yOffset, static_cast<signed char>(m_nPosY));
  }
  apply(s.m_colour, RGB(BYTE(m_nColorR), BYTE(m_nColorG), BYTE(m_nColorB)));
  if (changed && (s.status() & CDropShadow::kVisible)) s.Render(this);
}
