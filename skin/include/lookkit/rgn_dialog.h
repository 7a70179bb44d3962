// The texture dialog: background and window shape from a nine-part texture, and the region
// of a texture laid out at a size (defined with the library's drawing functions).
#pragma once

#include <memory>

#include <QString>

#include "port/ui/dialog.h"
#include "port/ui/gdi.h"
#include "port/visibility.h"

class CTexture;

namespace Util::GUI {

// The shape of a nine-part texture (draw mode 1 or 2) laid out at `size`: corners keep the
// shape of their opaque pixels; null for a null texture or another draw mode.
ZV_TEST_API std::unique_ptr<CRgn> GetTextureRgn(CTexture* texture, SIZE size, bool solidEdges);

}  // namespace Util::GUI

class ZV_TEST_API CRgnDialog : public CDialog {
 public:
  CRgnDialog();
  explicit CRgnDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  ~CRgnDialog() override;

  // A new texture from the file: nine parts with margins 34, 31, 36, 32 (pixels).
  void SetBackground(const QString& file);
  CTexture* Texture() const { return m_pTexture.get(); }

 protected:
  BOOL OnInitDialog() override;
  void UpdateDialogRgn();
  BOOL OnEraseBkgnd(CDC* pDC);
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  std::unique_ptr<CTexture> m_pTexture;
};
