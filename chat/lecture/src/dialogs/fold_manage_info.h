// The modeless dialog "群信息" of one room: a page list on the left with the one page
// "群信息" (CRoomInfoDlg). OK hands an owner's or administrator's changes to the room tree
// window (message 2027) and closes; the object lives with the tree and makes its window
// again at the next opening.
#pragma once

#include <memory>
#include <vector>

#include <QString>

#include "dialogs/room_info_dlg.h"
#include "lookkit/button_ex.h"
#include "lookkit/common_dlg.h"
#include "lookkit/folder_list.h"
#include "port/visibility.h"

class ZV_TEST_API CFoldManageInfo : public CCommonDlg {
 public:
  CFoldManageInfo();
  ~CFoldManageInfo() override;

  void SetRoomData(const QString& name, const QString& password, WORD micOrderTime, WORD maxUsers, bool editable,
                   HWND target, DWORD roomId);
  // Makes the window (desktop parent), shows and centres it, and shows the first page.
  void Open();

  int CurrentPage() const { return m_current; }
  int PageCount() const { return int(m_pages.size()); }
  CRoomInfoDlg& InfoPage() { return m_infoPage; }
  CFolderList& PageList() { return m_pageList; }

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override { CloseDialog(); }
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  void CloseDialog() override;

 private:
  struct PageEntry {
    CSAPrefsSubDlg* page;
    UINT templateId;
    QString caption;
    QString secondText;
    DWORD key;  // the page list's item data
  };

  bool ShowPage(int index);
  void OnPageListSelection();

  CFolderList m_pageList;
  CButtonEx m_unused;
  CButtonEx m_ok;
  CButtonEx m_cancel;
  CRoomInfoDlg m_infoPage;
  std::vector<std::unique_ptr<PageEntry>> m_pages;
  DWORD m_nextKey = 1;
  int m_current = 0;
  int m_rememberedItem = 0;
  bool m_editable = false;
  HWND m_target = nullptr;
  DWORD m_roomId = 0;
};
