/*
 * Implements the MainDialogs interface by passing each request to the own-profile window, the
 * message manager or the stock precaution opener. The first and last are members and live as long
 * as this object.
 */
#include "info/info_services.h"
#include "info/self_info_dlg.h"
#include "manager/msg_mgr_dlg.h"
#include "panel/precaution_opener.h"
#include "panels/main_dialogs_factory.h"

namespace homedeck {

namespace {

class ProgramMainDialogs final : public MainDialogs {
 public:
  explicit ProgramMainDialogs(std::shared_ptr<info::InfoServices> services) : m_ownProfile(std::move(services)) {}

  void ShowOwnProfile() override { m_ownProfile.Show(); }
  void ForgetOwnProfile() override { m_ownProfile.Forget(); }

  CWnd* NewMessageManager() override { return records::NewMessageManager(); }
  // `key` names the category and `kind` the conversation's number in it.
  void SelectConversation(CWnd* manager, const QString& key, LONG kind) override {
    // The cast yields null for a null pointer or another kind of window, and the request is then
    // ignored.
    if (auto* messages = dynamic_cast<CMsgMgrDlg*>(manager)) messages->LocateConversation(key, DWORD(kind));
  }
  CWnd* NewStockPrecaution() override { return m_precaution.New(); }
  void SetStockPrecautionMode(CWnd* dialog, LONG mode) override { m_precaution.SetMode(dialog, mode); }

 private:
  info::OwnProfileWindow m_ownProfile;
  stock::PrecautionOpener m_precaution;
};

}  // namespace

std::unique_ptr<MainDialogs> NewMainDialogs(std::shared_ptr<info::InfoServices> info) {
  // The parameter does not get in the way of the namespace of the same name: lookup before ::
  // ignores variables.
  if (!info) info = info::NewCoreInfoServices();
  return std::make_unique<ProgramMainDialogs>(std::move(info));
}

}  // namespace homedeck
