// The rows of a find result: people or groups, one page at a time, 53 pixels each, drawn by
// the list from the records it keeps; or one message row when there is nothing to show. A
// click on the action adds the person or joins the group; a click on name or head shows the
// information; a double click opens a person's web page or a group's information.
#pragma once

#include <map>
#include <memory>

#include "frame/module_services.h"
#include "port/ui/image_list.h"
#include "port/ui/list_ctrl.h"
#include "port/visibility.h"

class ContactInfoEventSink;
struct IContactIMInfoEvt;

namespace sundrix::dialogs {

class CAddGroupDlg;

inline constexpr int kFindRowHeight = 53;

struct FoundContact {
  DWORD uin = 0;
  WORD status = 0;
  QString name;
  BYTE sex = 0;
  INT64 birth = 0;
  DWORD area = 0;
  DWORD stockYear = 0;
  DWORD headIndex = 0;
  bool cfa = false;
  QString longNick;
};

struct FoundGroup {
  DWORD id = 0;
  DWORD groupClass = 0;
  DWORD face = 0;
  WORD members = 0;
  QString name;
  QString introduction;
  DWORD option = 0;  // 3: nobody may join
  DWORD owner = 0;
};

// The records of a reply's person or group object.
ZV_TEST_API FoundContact ReadFoundContact(IBaseData* data);
ZV_TEST_API FoundGroup ReadFoundGroup(IBaseData* data);

// The long nickname Kernel holds for the person; empty when none.
QString LongNickOf(const ServiceSource& lookUp, DWORD uin);

// What a click on a person's or group's action does, as the list decides it.
struct FindRowActions {
  std::function<DWORD()> selfUin;
  std::function<DWORD(DWORD)> relationType;  // 1 a buddy
  std::function<bool(DWORD)> isGroupMember;
  std::function<QString(DWORD)> contactName;
};

// The actions as the running program takes them, over the helpers' look-up through `lookUp`.
FindRowActions PlatformRowActions(const ServiceSource& lookUp);

class ZV_TEST_API CFindResultList : public CListCtrl {
 public:
  CFindResultList(ServiceSource lookUp, FindRowActions actions);
  ~CFindResultList() override;

  BOOL Create(const RECT& rect, CWnd* parent, UINT id);
  // Rows shown: people (kinds 0, 1) or groups (kinds 2, 3), in page order.
  void ShowContacts(std::vector<FoundContact> rows);
  void ShowGroups(std::vector<FoundGroup> rows);
  void ShowMessage(const QString& text);
  bool DataMode() const { return m_dataMode; }
  const QString& MessageText() const { return m_message; }
  int RowCount() const;
  const std::vector<FoundContact>& Contacts() const { return m_contacts; }
  const std::vector<FoundGroup>& Groups() const { return m_groups; }

  // The row's action: add the person or ask to join the group.
  void ActOn(int row);
  // A row's information: the contact or group dialog of the main window.
  void ViewInformation(int row);
  CAddGroupDlg& JoinDialog() { return *m_joinDialog; }

  // Contact-information events for the people shown: a new custom head redraws the row, a
  // new long nickname is read again. Registered with the core while the list lives.
  IContactIMInfoEvt* InfoSink();
  void OnContactInfo(LONG event, DWORD uin);

  void DrawItem(DRAWITEMSTRUCT* item) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void ResetRows(int count);
  void AddContact(const FoundContact& contact);
  void JoinGroup(const FoundGroup& group);
  void Message(const QString& text);
  int RowAt(POINT point);

  ServiceSource m_lookUp;
  FindRowActions m_actions;
  std::unique_ptr<CAddGroupDlg> m_joinDialog;
  ComPtr<ContactInfoEventSink> m_infoSink;
  CImageList m_rowHeight;
  bool m_dataMode = false;
  bool m_groupRows = false;
  QString m_message;
  std::vector<FoundContact> m_contacts;
  std::vector<FoundGroup> m_groups;
};

}  // namespace sundrix::dialogs
