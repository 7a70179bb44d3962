/*
 * Implements a dialog whose background and outline both come from one nine-part texture.
 * SetBackground should run before the dialog is initialised, because OnInitDialog cuts the window
 * region from the texture and SetBackground does not refresh it.
 */
#include "lookkit/rgn_dialog.h"

#include "lookkit/texture.h"

// Util::GUI::GetTextureRgn lives with the library's drawing functions (draw2/regions.cpp).

CRgnDialog::CRgnDialog() : CRgnDialog(0, nullptr) {}

CRgnDialog::CRgnDialog(UINT nIDTemplate, CWnd* pParentWnd) : CDialog(nIDTemplate, pParentWnd) {
  // Without caption or border, client and window coordinates coincide, so a region sized from the
  // client area fits the window.
  m_templateStyle = WS_POPUP;
}

CRgnDialog::~CRgnDialog() {
  if (m_hWnd) DestroyWindow();
}

void CRgnDialog::SetBackground(const QString& file) {
  auto texture = std::make_unique<CTexture>();
  texture->put_file(file);
  texture->put_drawMode(TextureDrawNinePart);
  texture->put_coordMode(TextureCoordAbsolute);
  texture->put_internalMargins(34, 31, 36, 32);
  m_pTexture = std::move(texture);
}

BOOL CRgnDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  UpdateDialogRgn();
  return TRUE;
}

void CRgnDialog::UpdateDialogRgn() {
  CRect client;
  GetClientRect(&client);
  const std::unique_ptr<CRgn> region = Util::GUI::GetTextureRgn(m_pTexture.get(), client.Size(), false);
  // The unique_ptr still owns the CRgn and frees it on return.
  SetWindowRgn(region.get(), TRUE);
}

BOOL CRgnDialog::OnEraseBkgnd(CDC* pDC) {
  // TRUE without a texture means nothing is painted here and no default erase follows.
  if (!m_pTexture || !pDC) return TRUE;
  CRect client;
  GetClientRect(&client);
  m_pTexture->Draw(pDC, client);
  return TRUE;
}

LRESULT CRgnDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_ERASEBKGND) return OnEraseBkgnd(reinterpret_cast<CDC*>(wParam));
  return CDialog::WindowProc(message, wParam, lParam);
}
