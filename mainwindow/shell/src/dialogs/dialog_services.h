// What the small dialogs of the main window need from outside: the contact-remark service,
// the question services behind a pop-up notice, and modal runs of the boxes they open. The
// program reaches them through the platform core; tests hand in their own.
#pragma once

#include <memory>

#include "manager/homedeck_service.h"
#include "port/com.h"
#include "port/visibility.h"

class CDialog;
struct IContactRemarkMgr;

namespace homedeck::dialogs {

class ZV_TEST_API DialogServices {
 public:
  virtual ~DialogServices();

  // The contact-remark service, looked up now; null when missing.
  virtual ComPtr<IContactRemarkMgr> Remarks() = 0;
  // Marks the question notices read; nothing without the question service.
  virtual void MarkQuestionsRead() = 0;
  // Opens the question centre on the answered (1) or asked (0) questions; nothing without
  // the manager.
  virtual void ShowQuestionCentre(BYTE answered) = 0;
  // Runs a dialog modally and answers how it ended.
  virtual INT_PTR RunModal(CDialog& dialog) = 0;
};

// The program's services, through `services` (the platform core's when none is given).
std::shared_ptr<DialogServices> CoreDialogServices(ServiceSource services = PlatformService);

}  // namespace homedeck::dialogs
