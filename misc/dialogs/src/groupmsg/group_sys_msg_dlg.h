// One group system message in a window of its own: a request to join a group or an invitation
// into one, answered with accept or reject and a reason; any other group notice only shown.
// The window deletes itself when it closes.
#pragma once

#include "frame/module_services.h"
#include "lookkit/button_ex.h"
#include "lookkit/flat_edit.h"
#include "modeless/self_deleting_dlg.h"
#include "notices/tip_rich_view.h"
#include "port/ui/button.h"
#include "port/visibility.h"

struct IIMMsgPack;

namespace sundrix::dialogs {

class ReplySink;

inline constexpr UINT kGroupSysMsgTemplate = 3798;
inline constexpr int kIdSysMsgText = 3815;
inline constexpr int kIdAccept = 3801;
inline constexpr int kIdReject = 3802;
inline constexpr int kIdRejectReason = 3804;
inline constexpr int kIdSysMsgOk = 3678;
inline constexpr int kIdSysMsgClose = 3685;
inline constexpr UINT_PTR kSysMsgCloseTimer = 1001;
inline constexpr UINT kRejectReasonLimit = 50;

// The kinds that are answered: a join request (8) and invitations (14, 15).
inline constexpr int kSysMsgJoinRequest = 8;
ZV_TEST_API bool IsAnsweredKind(int kind);

// The texts of the pack's text elements, "\r\n" shown as a blank, each with its link.
struct PackText {
  QString text;
  GUID linkKind{};  // zero: plain text
  DWORD uin = 0;
};
ZV_TEST_API std::vector<PackText> PackTexts(IIMMsgPack* pack);

class ZV_TEST_API CGoupSysMsgDlg : public CSelfDeletingDlg {
 public:
  // Opens the window for a copy of the record ("nGroupSysType", "iMsgData", "iMsgPack").
  static CGoupSysMsgDlg* Open(IBaseData* record, ServiceSource lookUp = LookUpService);

  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  notices::CTipRichView& View() { return m_view; }

 private:
  CGoupSysMsgDlg(ComPtr<IBaseData> record, ServiceSource lookUp);
  ~CGoupSysMsgDlg() override;
  void Answer();
  void OnAnswer(LONG code, IBaseData* reply);
  void ShowText();
  void ChooseReject(bool reject);

  ServiceSource m_lookUp;
  ComPtr<IBaseData> m_record;
  ComPtr<IBaseData> m_facts;
  ComPtr<IIMMsgPack> m_pack;
  int m_kind = 0;
  DWORD m_groupId = 0;
  ComPtr<ReplySink> m_joinSink;
  ComPtr<ReplySink> m_invitationSink;
  notices::CTipRichView m_view;
  CButton m_accept;
  CButton m_reject;
  CFlatEdit m_reason;
  CButtonEx m_ok;
  CButtonEx m_close;
};

}  // namespace sundrix::dialogs
