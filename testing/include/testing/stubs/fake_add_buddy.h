// The add-contact dialogs as tests watch them: every request is recorded and answers S_OK.
// A test core can serve them as a component.
#pragma once

#include <vector>

#include <QString>

#include "interfaces/user_dialogs.h"
#include "port/bstr.h"
#include "shared/base_data.h"
#include "testing/stubs/served_component.h"

namespace testing_stubs {

class FakeAddBuddy final : public ComObject<FakeAddBuddy, SingleThreadCount, IAddBuddyMgr, ServedComponent> {
 public:
  struct ByOther {
    ComPtr<IBaseData> request;
    BOOL needsAnswer;
  };
  struct AddDialog {
    QString prompt;
    DWORD uin;
  };
  std::vector<ComPtr<IBaseData>> addedContacts;  // AddContact
  std::vector<AddDialog> addDialogs;             // ShowAddDlg
  std::vector<ByOther> byOther;                  // ShowAddByOtherDlg
  std::vector<QString> messages;                 // ShowMsgDlg

  HRESULT AddContact(IBaseData* contact) override {
    addedContacts.emplace_back(contact);
    return S_OK;
  }
  HRESULT ShowAddDlg(BSTR prompt, DWORD uin) override {
    addDialogs.push_back({ToQString(prompt), uin});
    return S_OK;
  }
  HRESULT ShowAddByOtherDlg(IBaseData* request, BOOL needsAnswer) override {
    byOther.push_back({ComPtr<IBaseData>(request), needsAnswer});
    return S_OK;
  }
  HRESULT ShowMsgDlg(BSTR text) override {
    messages.push_back(ToQString(text));
    return S_OK;
  }

 private:
  ~FakeAddBuddy() = default;
};

}  // namespace testing_stubs
