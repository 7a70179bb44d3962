// Sinks of the main window itself: the account signed in elsewhere, the session lost, a
// sign-in, and the stock-question counts.
#pragma once

#include "interfaces/im_center.h"
#include "interfaces/stock_question.h"
#include "shared/member_sink.h"

namespace homedeck::events {

// The account was signed in elsewhere, and the session was lost; a restored network is not
// handled.
template <typename Owner>
class CKickOffSink final : public CMemberSink<CKickOffSink<Owner>, IIMNetEventSink, Owner, MemberCall<Owner, BSTR>,
                                              MemberCall<Owner, LONG*>, MemberCall<Owner, LONG*>> {
 public:
  HRESULT OnKicked(BSTR prompt) override { return this->Forward(this->m_callback1, prompt); }
  HRESULT OnNetLost(LONG* relogin) override { return this->Forward(this->m_callback2, relogin); }
  HRESULT OnNetRestored(LONG* reserved) override { return this->Forward(this->m_callback3, reserved); }

 private:
  ~CKickOffSink() = default;
};

// Only a sign-in that succeeded is handled.
template <typename Owner>
class CSignInSink final
    : public CMemberSink<CSignInSink<Owner>, IIMLoginEventSink, Owner, MemberCall<Owner, LONG, LONG>> {
 public:
  HRESULT OnLoginStart() override { return S_OK; }
  HRESULT OnLoginEnd() override { return S_OK; }
  HRESULT OnLoginSucc(LONG offlineUse, LONG successCount) override {
    return this->Forward(this->m_callback1, offlineUse, successCount);
  }

 private:
  ~CSignInSink() = default;
};

// Only the first operation (the question counts) is handled.
template <typename Owner>
class CQuestionCountSink final : public CMemberSink<CQuestionCountSink<Owner>, IStockQuestionEventSink, Owner,
                                                    MemberCall<Owner, DWORD, IBaseArray*, DWORD, IBaseArray*>> {
 public:
  HRESULT OnQuestionCountChanged(DWORD userTotal, IBaseArray* userGroups, DWORD adminTotal,
                                 IBaseArray* adminGroups) override {
    return this->Forward(this->m_callback1, userTotal, userGroups, adminTotal, adminGroups);
  }
  HRESULT OnNewStockQuestion(DWORD, IBaseData*) override { return S_OK; }
  HRESULT OnStockQuestionAnswered(DWORD, IBaseData*) override { return S_OK; }
  HRESULT OnStockQuestionsReloaded() override { return S_OK; }

 private:
  ~CQuestionCountSink() = default;
};

}  // namespace homedeck::events
