// The form inside the contact-information dialog: the contact's profile as plain-text
// labels, filled from the cache for a buddy or from a server search for anyone else, with
// the user's remark for the contact and a button that edits it.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include <QString>

#include "lookkit/button_ex.h"
#include "port/com.h"
#include "port/ui/dialog.h"
#include "port/ui/gdi.h"
#include "port/ui/tooltip.h"
#include "port/visibility.h"

class CStaticText;
class ContactInfoEventSink;
struct IBaseData;

namespace homedeck::info {
class InfoServices;
class InfoReply;

// Control ids of the form; a label showing a field the profile pages edit carries "Label".
inline constexpr int kIdRemarkButton = 6002;
inline constexpr int kIdRemark = 6021;
inline constexpr int kIdRemarkCaption = 6102;
inline constexpr int kIdName = 6227;
inline constexpr int kIdLongNick = 6228;
inline constexpr int kIdGenderLabel = 6229;
inline constexpr int kIdAge = 6230;
inline constexpr int kIdZodiacAnimal = 6231;
inline constexpr int kIdStarSign = 6232;
inline constexpr int kIdBlood = 6233;
inline constexpr int kIdCareerLabel = 6234;
inline constexpr int kIdHometown = 6235;
inline constexpr int kIdCityLabel = 6236;
inline constexpr int kIdUin = 6237;
inline constexpr int kIdStockYears = 6238;
inline constexpr int kIdInvestExperience = 6239;
inline constexpr int kIdInvestLevelLabel = 6240;
inline constexpr int kIdSelStkMode = 6241;
inline constexpr int kIdOperateStyle = 6242;
inline constexpr int kIdEmail = 6243;  // to 6247: e-mail, mobile, phone, fax, address
inline constexpr UINT_PTR kCfaToolId = 19066;
}  // namespace homedeck::info

class ZV_TEST_API CFriendInfoView : public CDialog {
 public:
  static constexpr UINT kTemplate = 6027;
  static constexpr COLORREF kBackground = RGB(240, 250, 252);

  explicit CFriendInfoView(std::shared_ptr<homedeck::info::InfoServices> services);
  ~CFriendInfoView() override;

  // A visible child at `rect` of the parent.
  BOOL CreateView(CWnd* parent, const RECT& rect, UINT id);
  // Shows the Uin: from the cache for a buddy, else from a server search.
  void Fill(DWORD uin, int showRemark);
  // The remark and the remark button's caption (nothing without the remark service).
  void RefreshRemark();

  DWORD Uin() const { return m_uin; }
  bool IsCfa() const { return m_cfa; }
  CPoint CfaMark() const { return m_cfaMark; }
  // The label's text; empty for an unknown id.
  QString LabelText(int id) const;
  CToolTipCtrl& GetToolTip() { return m_tip; }

  BOOL OnInitDialog() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void CreateLabels();
  void SetText(int id, const QString& text);
  void SetName(const QString& name);
  void FillFromCache();
  void Search();
  void OnSearchResult(LONG code, IBaseData* result);
  void ShowBirthday(int year, int month, int day);
  void HideRemarkControls();

  std::shared_ptr<homedeck::info::InfoServices> m_services;
  DWORD m_uin = 0;
  int m_showRemark = 1;
  bool m_cfa = false;
  bool m_searching = false;
  bool m_registered = false;
  CPoint m_cfaMark;
  CBrush m_brush{kBackground};
  CToolTipCtrl m_tip;
  CButtonEx m_remarkButton;
  bool m_remarkButtonSkinned = false;
  std::map<int, std::unique_ptr<CStaticText>> m_labels;
  std::vector<std::unique_ptr<CStaticText>> m_captions;
  ComPtr<ContactInfoEventSink> m_events;
  ComPtr<homedeck::info::InfoReply> m_searchReply;
};
