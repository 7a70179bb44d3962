// The stock-question events reach a window through this sink while the window is there; the
// window detaches it before it goes, so a late event reaches nobody.
#pragma once

#include "interfaces/stock_question.h"

namespace homedeck::questions {

class QuestionEvents {
 public:
  virtual void OnQuestionCounts(DWORD, IBaseArray*, DWORD, IBaseArray*) {}
  virtual void OnNewQuestion(IBaseData*) {}
  virtual void OnQuestionProcessed(IBaseData*) {}
  virtual void OnQuestionListUpdated() {}

 protected:
  ~QuestionEvents() = default;
};

class QuestionEventSink final : public ComObject<QuestionEventSink, SingleThreadCount, IStockQuestionEventSink> {
 public:
  explicit QuestionEventSink(QuestionEvents* owner) : m_owner(owner) {}
  void Detach() { m_owner = nullptr; }

  HRESULT OnQuestionCountChanged(DWORD userTotal, IBaseArray* userGroups, DWORD adminTotal,
                                 IBaseArray* adminGroups) override {
    if (m_owner) m_owner->OnQuestionCounts(userTotal, userGroups, adminTotal, adminGroups);
    return S_OK;
  }
  HRESULT OnNewStockQuestion(DWORD, IBaseData* notice) override {
    if (m_owner) m_owner->OnNewQuestion(notice);
    return S_OK;
  }
  HRESULT OnStockQuestionAnswered(DWORD, IBaseData* notice) override {
    if (m_owner) m_owner->OnQuestionProcessed(notice);
    return S_OK;
  }
  HRESULT OnStockQuestionsReloaded() override {
    if (m_owner) m_owner->OnQuestionListUpdated();
    return S_OK;
  }

 private:
  ~QuestionEventSink() = default;
  QuestionEvents* m_owner;
};

}  // namespace homedeck::questions
