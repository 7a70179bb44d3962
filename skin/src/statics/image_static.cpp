/*
 * Shows an image in a static window by handing all image work to one CTexture, created with the
 * object and owned by it. The put and get methods are thin forwards that report E_FAIL when there
 * is no texture. Some setters also mark the texture dirty or invalidate the window; the others
 * leave repainting to the caller or the texture. Settings go straight to the texture and need no
 * window, but the setters that invalidate act on the window too. WM_PAINT then draws the texture
 * over the client area.
 */
#include "lookkit/statics.h"
#include "storage/file_view.h"

using namespace Qt::StringLiterals;

namespace {

// A texture value read into `value` (when given); E_FAIL while the static has no texture.
template <typename Value>
HRESULT ReadTexture(const CTexture* texture, Value (CTexture::*read)() const, Value* value) {
  if (!texture) return E_FAIL;
  // The texture is checked before the pointer, so a null value still returns S_OK when a texture
  // exists.
  if (value) *value = (texture->*read)();
  return S_OK;
}

}  // namespace

CImageStatic::CImageStatic() : m_texture(std::make_unique<CTexture>()) {}

CImageStatic::~CImageStatic() {
  // The window is destroyed while this class's members still exist, because WindowProc reads the
  // texture.
  if (m_hWnd) DestroyWindow();
}

BOOL CImageStatic::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateEx(0, u"Static"_s, {}, style, rect, parent, id);
}

HRESULT CImageStatic::put_mask(COLORREF mask) {
  if (!m_texture) return E_FAIL;
  m_texture->put_mask(mask);
  // Marks the texture as changed after the new mask is stored; no repaint is requested here.
  m_texture->SetDirty();
  return S_OK;
}

HRESULT CImageStatic::get_mask(COLORREF* mask) const { return ReadTexture(m_texture.get(), &CTexture::get_mask, mask); }

HRESULT CImageStatic::put_trans(BOOL transparent) {
  if (!m_texture) return E_FAIL;
  return m_texture->put_trans(transparent);
}

HRESULT CImageStatic::get_trans(BOOL* transparent) const {
  return ReadTexture(m_texture.get(), &CTexture::get_trans, transparent);
}

HRESULT CImageStatic::put_gray(BOOL gray) {
  if (!m_texture) return E_FAIL;
  m_texture->put_gray(gray);
  m_texture->SetDirty();
  // Unlike the mask setter, this one also asks for a repaint, so the switch shows without further
  // calls.
  Invalidate(TRUE);
  return S_OK;
}

HRESULT CImageStatic::get_gray(BOOL* gray) const { return ReadTexture(m_texture.get(), &CTexture::get_gray, gray); }

HRESULT CImageStatic::put_file(const QString& path) {
  if (!m_texture) return E_FAIL;
  // The path is converted by the storage layer first. The repaint is requested whether or not
  // loading worked, and the loading result is what the caller gets.
  const HRESULT result = m_texture->put_file(StorageBase::File::ConvertToPureFile(path));
  Invalidate(TRUE);
  return result;
}

HRESULT CImageStatic::get_file(QString* path) const {
  if (!m_texture) return E_FAIL;
  return m_texture->get_file(path);
}

HRESULT CImageStatic::put_texCoord(const RECT& rect) {
  if (!m_texture) return E_FAIL;
  return m_texture->put_texCoord(rect);
}

HRESULT CImageStatic::get_texCoord(RECT* rect) const {
  if (!m_texture) return E_FAIL;
  return m_texture->get_texCoord(rect);
}

HRESULT CImageStatic::put_internalMargins(const RECT& margins) {
  if (!m_texture) return E_FAIL;
  // The rectangle carries four distances, not corners, and they are passed as left, top, right,
  // bottom.
  return m_texture->put_internalMargins(margins.left, margins.top, margins.right, margins.bottom);
}

HRESULT CImageStatic::get_internalMargins(RECT* margins) const {
  if (!m_texture) return E_FAIL;
  return m_texture->get_internalMargins(margins);
}

HRESULT CImageStatic::put_smooth(BOOL smooth) {
  if (!m_texture) return E_FAIL;
  m_texture->put_smooth(smooth);
  return S_OK;
}

HRESULT CImageStatic::get_smooth(BOOL* smooth) const {
  return ReadTexture(m_texture.get(), &CTexture::get_smooth, smooth);
}

HRESULT CImageStatic::put_drawMode(EGFTextureDrawMode mode) {
  if (!m_texture) return E_FAIL;
  (void)m_texture->put_drawMode(mode);
  // The switch is re-applied under the new mode.
  return m_texture->put_trans(m_texture->get_trans());
}

HRESULT CImageStatic::get_drawMode(EGFTextureDrawMode* mode) const {
  return ReadTexture(m_texture.get(), &CTexture::get_drawMode, mode);
}

HRESULT CImageStatic::put_coordMode(EGFTextureCoordMode mode) {
  if (!m_texture) return E_FAIL;
  return m_texture->put_coordMode(mode);
}

HRESULT CImageStatic::get_coordMode(EGFTextureCoordMode* mode) const {
  return ReadTexture(m_texture.get(), &CTexture::get_coordMode, mode);
}

HRESULT CImageStatic::SetTextureBuf(IBuffer* buffer) {
  if (!m_texture) return E_FAIL;
  return m_texture->SetTextureBuf(buffer);
}

HRESULT CImageStatic::CalcClientSize(SIZE*) { return E_FAIL; }

LRESULT CImageStatic::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // wParam carries a CDC pointer in this port. With a texture the message ends here even if
  // drawing fails; without one the base class paints.
  if (message == WM_PAINT && m_texture) {
    CRect client;
    GetClientRect(&client);
    (void)m_texture->Draw(reinterpret_cast<CDC*>(wParam), client);
    return 0;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
