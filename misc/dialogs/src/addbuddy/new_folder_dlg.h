// Asks for the name of a new contact folder and creates it; runs modally from the new-folder
// buttons of the add-contact dialogs and ends with OK once the folder exists.
#pragma once

#include <QString>

#include "frame/module_services.h"
#include "lookkit/button_ex.h"
#include "port/ui/dialog.h"
#include "port/ui/edit.h"
#include "port/visibility.h"

namespace sundrix::dialogs {

class ReplySink;

inline constexpr UINT kNewFolderTemplate = 3656;
inline constexpr int kIdNewFolderName = 3653;

class ZV_TEST_API CCreateNewGroup : public CDialog {
 public:
  CCreateNewGroup(ServiceSource lookUp, CWnd* parent);
  ~CCreateNewGroup() override;

  BOOL OnInitDialog() override;
  void OnOK() override;

 private:
  void OnReply(LONG code);
  void Tell(const QString& text);

  ServiceSource m_lookUp;
  ComPtr<ReplySink> m_sink;
  CEdit m_name;
  CButtonEx m_ok;
  CButtonEx m_cancel;
};

// Runs the new-folder dialog over `parent`.
void RunNewFolderDialog(const ServiceSource& lookUp, CWnd* parent);

}  // namespace sundrix::dialogs
