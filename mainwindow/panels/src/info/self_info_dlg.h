// The modeless "我的资料" dialog: a page list beside three profile pages, the own head picture
// with links to the head upload page, and the save of the long nickname and of all other
// fields, each through its own Kernel upload. One instance, owned by the main window.
#pragma once

#include <memory>
#include <vector>

#include <QString>

#include "homedeck/header_static.h"
#include "info/basic_info_page.h"
#include "info/contact_info_page.h"
#include "info/rich_info_page.h"
#include "lookkit/button_ex.h"
#include "lookkit/common_dlg.h"
#include "lookkit/folder_list.h"
#include "lookkit/statics.h"
#include "port/visibility.h"

class QObject;

namespace homedeck::info {
class InfoReply;
inline constexpr int kIdPageList = 6002;
inline constexpr int kIdApply = 6003;
inline constexpr int kIdUploadHeadLink = 6089;
inline constexpr int kIdModifyHeadLink = 6090;
inline constexpr int kIdOwnHead = 6091;
// Selects a page in the list and shows it (wParam = page index).
inline constexpr UINT UM_SELECT_PAGE = 2339;
// Shows a page (wParam = page index).
inline constexpr UINT UM_SHOW_PAGE = 32868;
inline constexpr UINT UM_HEAD_LINK_CLICKED = 1337;
}  // namespace homedeck::info

class ZV_TEST_API CSelfInfoDlg : public CCommonDlg {
 public:
  static constexpr CSize kSize{560, 420};
  static constexpr CRect kPageArea{147, 34, 556, 374};

  explicit CSelfInfoDlg(std::shared_ptr<homedeck::info::InfoServices> services);
  ~CSelfInfoDlg() override;

  // Shows page n; false when n is out of range or its window cannot be made.
  bool ShowPage(int n);
  // Apply mode 1 or OK's save (mode 0).
  void Save();
  // Asks to save unsaved changes, else lets the owner delete the dialog.
  void Close();

  bool InfoChanged() const { return m_infoChanged; }
  bool LongNickChanged() const { return m_longNickChanged; }
  int CurrentPage() const { return m_current; }
  CSelfInfoPage* GetPage(int n) const;
  CBasicInfoDlg& BasicPage() { return m_basic; }
  CRichInfoDlg& RichPage() { return m_rich; }
  CContactInfoDlg& ContactPage() { return m_contact; }
  CFolderList& PageList() { return m_pageList; }
  CButtonEx& ApplyButton() { return m_apply; }
  CHeaderStatic& GetHead() { return m_head; }
  QObject* LifeGuard() const { return m_guard.get(); }

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override { Close(); }
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  void CloseDialog() override { Close(); }

 private:
  struct PageEntry {
    CSelfInfoPage* page;
    QString title;
    QString picture;
  };
  void BuildPageList();
  void CreateControls();
  void OnInfoUploaded(LONG code, IBaseData* reply);
  void OnLongNickUploaded(LONG code, IBaseData* reply);
  // Ends a save whose uploads have all succeeded: Apply greyed in apply mode, else closed.
  void FinishIfDone();
  void PaintHeadBand(CDC* dc);

  std::shared_ptr<homedeck::info::InfoServices> m_services;
  CBasicInfoDlg m_basic;
  CRichInfoDlg m_rich;
  CContactInfoDlg m_contact;
  std::vector<PageEntry> m_pageTable;
  std::vector<CSelfInfoPage*> m_pageOrder;
  int m_current = -1;
  int m_initialPage = 0;
  CFolderList m_pageList;
  CHeaderStatic m_head;
  CStaticText m_uploadLabel;
  CStaticText m_modifyLabel;
  CHyperLink m_uploadLink;
  CHyperLink m_modifyLink;
  CButtonEx m_ok;
  CButtonEx m_cancel;
  CButtonEx m_apply;
  bool m_infoChanged = false;
  bool m_longNickChanged = false;
  int m_applyMode = 0;
  ComPtr<homedeck::info::InfoReply> m_infoUpload;
  ComPtr<homedeck::info::InfoReply> m_longNickUpload;
  ComPtr<homedeck::info::InfoReply> m_infoRequest;
  ComPtr<homedeck::info::InfoReply> m_longNickFetch;
  CFont m_font;
  std::unique_ptr<QObject> m_guard;
};

namespace homedeck::info {

// The main window's single own-profile dialog: made on first use and shown (raised when it
// exists); Forget takes the window down now and deletes the object once the message being
// handled has returned, since the dialog asks for it from its own handlers.
class ZV_TEST_API OwnProfileWindow {
 public:
  explicit OwnProfileWindow(std::shared_ptr<InfoServices> services);
  OwnProfileWindow();
  ~OwnProfileWindow();

  void Show();
  void Forget();
  CSelfInfoDlg* GetDialog() const { return m_dialog.get(); }

 private:
  std::shared_ptr<InfoServices> m_services;
  std::unique_ptr<CSelfInfoDlg> m_dialog;
};

}  // namespace homedeck::info
