// Until the own-profile dialog, the message manager and the add-own-stock dialog are
// connected, the main window's requests for them open nothing.
#include "window/main_dialogs.h"

namespace homedeck {

namespace {

class PlaceholderDialogs final : public MainDialogs {
 public:
  void ShowOwnProfile() override {}
  void ForgetOwnProfile() override {}
  CWnd* NewMessageManager() override { return nullptr; }
  void SelectConversation(CWnd*, const QString&, LONG) override {}
  CWnd* NewStockPrecaution() override { return nullptr; }
  void SetStockPrecautionMode(CWnd*, LONG) override {}
};

}  // namespace

std::unique_ptr<MainDialogs> NewPlaceholderMainDialogs() { return std::make_unique<PlaceholderDialogs>(); }

}  // namespace homedeck
