// Stand-ins for the small dialogs' services: a remark service keeping records and the
// uploads it was asked for, counters for the question services, and modal runs that record
// each box and answer it as the test says.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <QString>
#include <QTimer>

#include "dialogs/dialog_services.h"
#include "dialogs/message_dlg.h"
#include "interfaces/callback_sinks.h"
#include "interfaces/contact_remark.h"
#include "shared/base_data.h"
#include "testing/stubs/fake_remarks.h"

namespace dialogs_test {

using testing_stubs::FakeRemarks;

class FakeDialogServices final : public homedeck::dialogs::DialogServices {
 public:
  struct Box {
    QString caption;
    QString text;
    BYTE kind;
    int inputMode;
  };
  ComPtr<FakeRemarks> remarkService = FakeRemarks::Make();
  bool remarksPresent = true;
  int questionsMarked = 0;
  std::vector<BYTE> questionCentres;
  std::vector<Box> boxes;
  // How a modal run goes: by default a message box is recorded and answered with IDOK
  // without being shown; any other dialog runs for real.
  std::function<INT_PTR(CDialog&)> modal;

  ComPtr<IContactRemarkMgr> Remarks() override {
    return remarksPresent ? ComPtr<IContactRemarkMgr>(remarkService.get()) : ComPtr<IContactRemarkMgr>();
  }
  void MarkQuestionsRead() override { ++questionsMarked; }
  void ShowQuestionCentre(BYTE answered) override { questionCentres.push_back(answered); }
  INT_PTR RunModal(CDialog& dialog) override {
    if (auto* box = dynamic_cast<CMessageDlg*>(&dialog))
      boxes.push_back({box->Caption(), box->Text(), box->Kind(), box->InputMode()});
    if (modal) return modal(dialog);
    return dynamic_cast<CMessageDlg*>(&dialog) ? IDOK : *dialog.DoModal();
  }
};

// Runs the dialog modally; once it is up, `act` works on it.
inline INT_PTR RunWith(CDialog& dialog, std::function<void(CDialog&)> act) {
  QTimer::singleShot(0, [&dialog, act] { act(dialog); });
  return *dialog.DoModal();
}

inline void Click(CWnd& dialog, int id) { (void)dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

}  // namespace dialogs_test
