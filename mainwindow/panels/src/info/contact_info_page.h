// The "联系方式" page of the my-profile dialog: e-mail, mobile, phone, fax and address.
#pragma once

#include <array>

#include "info/self_info_page.h"
#include "port/ui/edit.h"
#include "port/visibility.h"

// A forward declaration is enough for the caption pointers below, because the destructor is only
// declared here. Its definition needs the full type to delete them.
class CStaticText;

class ZV_TEST_API CContactInfoDlg : public CSelfInfoPage {
 public:
  static constexpr UINT kTemplate = 6025;

  struct Field {
    int id;
    const char16_t* key;
    UINT limit;
    const char16_t* caption;
  };
  // The ids are not in sequence, so a row's index has to be looked up, not computed from the id.
  // 6025 is both the template and the mobile edit, in separate id spaces.
  static constexpr std::array<Field, 5> kFields{{{6022, u"strEmail", 32, u"电子邮件："},
                                                 {6025, u"strMobile", 20, u"手机："},
                                                 {6021, u"strPhone", 20, u"电话："},
                                                 {6024, u"strFax", 20, u"传真："},
                                                 {6026, u"strAddress", 40, u"地址："}}};

  explicit CContactInfoDlg(std::shared_ptr<homedeck::info::InfoServices> services);
  ~CContactInfoDlg() override;

  bool CollectInfo(IBaseData* data) override;
  HRESULT LoadInfo() override;

  // The edit of the control id; null for another id.
  CEdit* GetEdit(int id);

  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  // Both arrays take their size from kFields, so a new row there also adds an edit and a string.
  std::array<CEdit, kFields.size()> m_edits;
  std::array<QString, kFields.size()> m_loaded;
  std::vector<std::unique_ptr<CStaticText>> m_captions;
  bool m_loading = false;
};
