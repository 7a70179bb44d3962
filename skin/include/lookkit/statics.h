// Skinned labels: a link attached to an existing window (coloured text, underline on hover,
// a hand cursor; a click opens an address or tells the parent), a text static with its own
// colours and font, and an image static that paints a texture.
#pragma once

#include <memory>
#include <optional>

#include <QPointer>
#include <QString>

#include "lookkit/texture.h"
#include "port/hresult.h"
#include "port/ui/gdi.h"
#include "port/ui/wnd.h"
#include "port/visibility.h"

class QObject;
struct IBuffer;

class CHyperLink {
 public:
  static constexpr int kMaxText = 1024;

  ZV_API CHyperLink();
  ZV_API ~CHyperLink();
  CHyperLink(const CHyperLink&) = delete;
  CHyperLink& operator=(const CHyperLink&) = delete;

  // Takes over the window's painting and mouse input. Underline mode 1: always underlined;
  // -1: while the mouse is over it; other values: never. FALSE for a null or unknown window
  // or when a window is already attached.
  ZV_API BOOL Attach(HWND window, int underline);
  // Gives the window back; null when nothing was attached.
  ZV_API HWND Detach();
  ZV_API void SetCorlor(COLORREF normal, COLORREF hover, COLORREF background);
  // A background picture stretched over the control; a file that does not load keeps the old.
  ZV_API void SetBkBmp(const QString& path);
  // The link font becomes 12 pixels of "宋体".
  void SetFont();
  // With notify on, a click sends `message` to the parent instead of opening the address.
  ZV_API void SetNotify(int notify, UINT message, UINT wParam);
  // FALSE (nothing changed) when either text has kMaxText or more characters.
  ZV_API BOOL SetLink(const QString& text, const QString& url, int redraw);
  HWND GetHwnd() const { return m_hWnd; }
  bool IsHovering() const { return m_hovering; }
  // The font the link paints with now.
  const CFont& LinkFont() const { return m_font; }

 private:
  class Filter;
  friend class Filter;
  void Paint(QWidget* widget);
  void Click();
  void SetHovering(bool hovering);
  void RebuildFont(bool underline, int height = 0, const QString& face = {});

  bool m_hovering = false;
  HWND m_hWnd = nullptr;
  QPointer<QWidget> m_widget;
  CFont m_font;
  int m_notify = 0;
  UINT m_notifyMessage = 0;
  UINT m_notifyWParam = 0;
  int m_underline = 0;
  COLORREF m_hoverColour = RGB(255, 0, 0);
  COLORREF m_normalColour = RGB(0, 0, 255);
  COLORREF m_bkColour = 0;  // none: the link lies on its window's background
  CBitmap m_bkBitmap;
  QString m_text;
  QString m_url;
  std::unique_ptr<Filter> m_filter;
};

class ZV_API CStaticText : public CWnd {
 public:
  explicit CStaticText(BOOL autoDelete = FALSE);
  ~CStaticText() override;

  BOOL Create(const QString& text, DWORD style, const RECT& rect, CWnd* parent, UINT id);
  void SetStyle(COLORREF text, COLORREF unused, BOOL bold, BOOL underline);
  ZV_LOCAL void SetDefaultADStyle();
  // The font becomes a third larger.
  void SetBigFont() { m_bigFont = TRUE; }
  void SetDrawTextFormat(DWORD format) { m_format = format; }
  DWORD GetDrawTextFormat() const { return m_format; }
  // The background colour, repainted at once; until it is set, the label paints on the
  // background its parent gives (WM_CTLCOLORSTATIC), transparent when the parent gives none.
  void SetDefaultBrush(COLORREF colour);
  // A click opens the address.
  void SetLink(const QString& url);
  void SetHandCursor() { m_handCursor = TRUE; }
  // The font derived from the control's font on first paint (null before).
  const CFont* DerivedFont() const { return m_derived.get(); }

  ZV_LOCAL LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  ZV_LOCAL void Paint(CDC* dc);
  COLORREF m_textColour = RGB(0, 0, 0);
  std::optional<COLORREF> m_bkColour;
  BOOL m_bold = FALSE;
  BOOL m_bigFont = FALSE;
  BOOL m_underline = FALSE;
  DWORD m_format = 0;
  BOOL m_link = FALSE;
  QString m_url;
  BOOL m_handCursor = FALSE;
  std::unique_ptr<CFont> m_derived;
  BOOL m_autoDelete;
  std::unique_ptr<QObject> m_deleteGuard;
};

class ZV_API CImageStatic : public CWnd {
 public:
  CImageStatic();
  ZV_LOCAL ~CImageStatic() override;

  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

  ZV_LOCAL HRESULT put_mask(COLORREF mask);
  ZV_LOCAL HRESULT get_mask(COLORREF* mask) const;
  ZV_LOCAL HRESULT put_trans(BOOL transparent);
  ZV_LOCAL HRESULT get_trans(BOOL* transparent) const;
  ZV_LOCAL HRESULT put_gray(BOOL gray);
  ZV_LOCAL HRESULT get_gray(BOOL* gray) const;
  // Resolves path aliases, then shows the file.
  HRESULT put_file(const QString& path);
  ZV_LOCAL HRESULT get_file(QString* path) const;
  ZV_LOCAL HRESULT put_texCoord(const RECT& rect);
  ZV_LOCAL HRESULT get_texCoord(RECT* rect) const;
  ZV_LOCAL HRESULT put_internalMargins(const RECT& margins);
  ZV_LOCAL HRESULT get_internalMargins(RECT* margins) const;
  ZV_LOCAL HRESULT put_smooth(BOOL smooth);
  ZV_LOCAL HRESULT get_smooth(BOOL* smooth) const;
  ZV_LOCAL HRESULT put_drawMode(EGFTextureDrawMode mode);
  ZV_LOCAL HRESULT get_drawMode(EGFTextureDrawMode* mode) const;
  ZV_LOCAL HRESULT put_coordMode(EGFTextureCoordMode mode);
  ZV_LOCAL HRESULT get_coordMode(EGFTextureCoordMode* mode) const;
  // An encoded image shown instead of the file.
  ZV_LOCAL HRESULT SetTextureBuf(IBuffer* buffer);
  // Not supported.
  ZV_LOCAL HRESULT CalcClientSize(SIZE* size);
  CTexture* Texture() const { return m_texture.get(); }

  ZV_LOCAL LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  std::unique_ptr<CTexture> m_texture;
};
