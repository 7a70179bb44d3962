// The about box: the client's version, a banner and a link to the maker's home page.
#pragma once

#include "lookkit/button_ex.h"
#include "lookkit/common_dlg.h"
#include "lookkit/statics.h"
#include "port/visibility.h"

namespace homedeck::dialogs {
inline constexpr int kIdAboutLink = 7308;
inline constexpr int kIdAboutVersion = 7309;
// The maker's home page the link opens.
inline constexpr char16_t kMakerHomePage[] = u"https://www.zorvik.com/";
inline constexpr COLORREF kAboutLinkColour = RGB(28, 116, 208);
// Where the banner is fitted, in client coordinates.
inline constexpr RECT kBannerBox{1, 34, 1 + 381, 34 + 70};
}  // namespace homedeck::dialogs

class ZV_TEST_API CDlgZVAbout : public CCommonDlg {
 public:
  CDlgZVAbout();
  ~CDlgZVAbout() override;

  BOOL OnInitDialog() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  void CloseDialog() override { CDialog::OnCancel(); }

 private:
  CButtonEx m_ok;
  CStaticText m_link;
  CStaticText m_version;
};
