// The text view of the tip window and of several dialogs: plain text and links to contacts
// and groups. A link carries its kind and id; a left-button press on it opens the contact's or
// the group's information dialog (through the owning window, which passes the view's link
// notifications back to OnLinkNotify).
#pragma once

#include <vector>

#include <QString>

#include "frame/module_services.h"
#include "port/guid.h"
#include "port/ui/richedit.h"
#include "port/ui/wnd.h"
#include "port/visibility.h"

class QTextBrowser;
struct IBaseData;

namespace sundrix::notices {

// Link kinds: the id names a contact or a group.
inline constexpr GUID kContactLink = "{1E3BFE24-6AE3-4B14-86EA-3FAA7794A655}"_guid;
inline constexpr GUID kGroupLink = "{7751D180-C082-459E-9468-EEA06648EB3F}"_guid;

// The background of tips and their views, RGB(240, 250, 252).
inline constexpr COLORREF kTipBackground = 0xFCFAF0;

class ZV_TEST_API CTipRichView : public CWnd {
 public:
  struct Link {
    LONG start = 0;
    LONG end = 0;
    GUID kind{};
    ComPtr<IBaseData> data;  // "key": the id as decimal text
  };

  CTipRichView();
  ~CTipRichView() override;

  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

  // Appends plain text in the view's font ("宋体", 10 points, black).
  void AppendText(const QString& text);
  // Appends the text underlined as a link of that kind and id; later text is plain again.
  void AppendLink(const QString& text, DWORD id, REFGUID kind);
  // Acts on a left-button press over links lying inside the notified range.
  void OnLinkNotify(const ENLINK& notify);
  // Forgets the links; the text stays.
  void ClearLinks();

  void SetBackgroundColor(COLORREF colour);
  void ShowVerticalScrollBar(bool show);
  DWORD GetEventMask() const { return m_eventMask; }
  const std::vector<Link>& Links() const { return m_links; }
  // The text widget (tests and drawing); null before creation.
  QTextBrowser* Browser() const { return m_browser; }

  void SetServiceSource(ServiceSource source) { m_services = std::move(source); }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  class MouseFilter;
  void CreateBrowser();
  // Tells the parent about a mouse message over the link at a document position.
  bool NotifyLink(UINT message, int position);

  QTextBrowser* m_browser = nullptr;
  MouseFilter* m_filter = nullptr;
  std::vector<Link> m_links;
  DWORD m_eventMask = 0;
  COLORREF m_background = kTipBackground;
  ServiceSource m_services = LookUpService;
};

}  // namespace sundrix::notices
