// The call-back object of the login calls: hands Kernel's answer to the dialog that is still
// its owner; after the dialog let it go, answers reach nobody.
#pragma once

#include "interfaces/callback_sinks.h"

class CLoginDlg;

namespace homedeck::login {

class LoginCallback final : public ComObject<LoginCallback, SingleThreadCount, ISinkHelper> {
 public:
  explicit LoginCallback(CLoginDlg* owner) : m_owner(owner) {}
  void Detach() { m_owner = nullptr; }
  HRESULT OnResult(LONG code, IBaseData* data) override;

 private:
  CLoginDlg* m_owner;
  ~LoginCallback() = default;
};

}  // namespace homedeck::login
