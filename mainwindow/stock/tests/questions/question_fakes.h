// Fakes of the question windows' services: a stock-question service that records each
// request and keeps its call-back, and the rest answered from tables.
#pragma once

#include <map>
#include <vector>

#include <QStringList>

#include "interfaces/callback_sinks.h"
#include "interfaces/stock_question.h"
#include "questions/question_services.h"
#include "shared/base_data.h"
#include "shared/field_read.h"

namespace questions_test {

using namespace Qt::StringLiterals;

// Accepts requests without answering them. A test picks the stored call-back from asks or answers
// and invokes it when it wants the reply to arrive, so the state between request and reply can be
// checked.
class FakeQuestionMgr final : public ComObject<FakeQuestionMgr, SingleThreadCount, IStockQuestionMgr> {
 public:
  struct Request {
    DWORD group;
    // Counted pointers keep the data and the call-back alive after the request has returned, even
    // when the window that sent them is gone.
    ComPtr<IBaseData> data;
    ComPtr<ISinkHelper> callback;
  };
  // Keyed by identity, one list for the asker's side and one for the administrator's.
  std::map<BYTE, ComPtr<IBaseArray>> lists;
  std::vector<Request> asks;
  std::vector<Request> answers;
  int markedRead = 0;

  HRESULT GetStockQuestionList(BYTE identity, IBaseArray** list) override {
    const auto found = lists.find(identity);
    // An identity without a list fails, and the output pointer is left as it was. On success the
    // caller receives its own reference and has to release it.
    if (found == lists.end() || !list) return E_FAIL;
    *list = found->second.get();
    (*list)->AddRef();
    return S_OK;
  }
  HRESULT GetQuestionCount(DWORD*, IBaseArray**, DWORD*, IBaseArray**) override { return E_NOTIMPL; }
  HRESULT UserAskStockQuestion(DWORD group, IBaseData* question, ISinkHelper* callback) override {
    asks.push_back({group, question, callback});
    return S_OK;
  }
  HRESULT AdmAnswerStockQuestion(DWORD group, IBaseData* answer, ISinkHelper* callback) override {
    answers.push_back({group, answer, callback});
    return S_OK;
  }
  HRESULT UserMarkQuestionReadFlag(ISinkHelper*) override {
    ++markedRead;
    return S_OK;
  }
  HRESULT UpdateAllStockQuestion(ISinkHelper*) override { return E_NOTIMPL; }
  HRESULT UpdateQuestionCount(ISinkHelper*) override { return E_NOTIMPL; }

 private:
  // Private, so an instance cannot live on the stack or be deleted directly; it is made with
  // Make() and ends with its last reference.
  ~FakeQuestionMgr() = default;
};

class FakeServices final : public homedeck::questions::QuestionServices {
 public:
  ComPtr<FakeQuestionMgr> questions = FakeQuestionMgr::Make();
  // When set, the service the windows use in place of the fake.
  ComPtr<IStockQuestionMgr> service;
  std::map<DWORD, QString> names;
  std::map<DWORD, std::vector<DWORD>> admins;
  ComPtr<IBaseArray> hits;
  QStringList boxes;
  std::vector<ComPtr<IBaseData>> handedOver;
  std::vector<LONG> closed;
  std::vector<IUnknown*> sinks;

  ComPtr<IStockQuestionMgr> Questions() override {
    // Both branches need the same interface pointer type, so the fake is wrapped explicitly.
    return service ? service : ComPtr<IStockQuestionMgr>(questions.get());
  }
  // A fixed number for the user, distinct from the default asker 2000 and the processor 3000 used
  // in the records below.
  DWORD SelfUin() override { return 1000; }
  QString ContactName(DWORD uin) override {
    const auto found = names.find(uin);
    // An unknown contact gives an empty name, not an error.
    return found == names.end() ? QString() : found->second;
  }
  QString GroupName(DWORD group) override { return u"群%1"_s.arg(group); }
  // Looking up a group with no entry creates an empty one, so the result is an empty list.
  std::vector<DWORD> Administrators(DWORD group) override { return admins[group]; }
  ComPtr<IBaseArray> SearchStocks(const QString&) override { return hits; }
  void ShowMessageBox(const QString& text) override { boxes << text; }
  void AddQuestionToCentre(IBaseData* question) override { handedOver.emplace_back(question); }
  void CloseQuestionDialog(LONG kind) override { closed.push_back(kind); }
  // Sinks are kept as plain pointers without a reference, so each must unregister before it is
  // destroyed. Tests check for an empty vector to prove that.
  void RegisterQuestionSink(IUnknown* sink) override { sinks.push_back(sink); }
  void UnregisterQuestionSink(IUnknown* sink) override { std::erase(sinks, sink); }

  // The registered event sinks.
  std::vector<IStockQuestionEventSink*> eventSinks() const {
    std::vector<IStockQuestionEventSink*> found;
    // Casts without QueryInterface, which holds as long as every registered pointer was converted
    // from an IStockQuestionEventSink.
    for (IUnknown* sink : sinks) found.push_back(static_cast<IStockQuestionEventSink*>(sink));
    return found;
  }
};

// A question record as the service stores it.
struct QuestionFields {
  // The defaults describe an open question of group 10 from asker 2000, so tests name just the
  // fields they care about.
  DWORD index = 0;
  DWORD group = 10;
  DWORD asker = 2000;
  BYTE type = 1;
  BYTE flag = 0;  // btProcessFlg
  BYTE priority = 0;
  DWORD appointed = 0;
  QString desc = u"问"_s;
  QString answer;
};

// Writes each field under the name and width that the readers expect, so a byte must not be stored
// as a DWORD. A nonzero flag also sets the processor to 3000, while an unprocessed question gets
// 0. The stock is the same for every record.
inline ComPtr<IBaseData> Question(const QuestionFields& f) {
  ComPtr<IBaseData> data;
  (void)BaseData::CreateData(data.Put());
  (void)data->SetDword(u"dwQuestIndex", f.index);
  (void)data->SetDword(u"dwQuestionGroupId", f.group);
  (void)data->SetDword(u"dwAskerUin", f.asker);
  (void)data->SetByte(u"btStockQuestType", f.type);
  (void)data->SetByte(u"btProcessFlg", f.flag);
  (void)data->SetByte(u"btPriorityFlag", f.priority);
  (void)data->SetDword(u"dwAppointAdmUin", f.appointed);
  (void)data->SetDword(u"dwProcessUin", f.flag ? 3000 : 0);
  (void)data->SetStr(u"strStockCode", u"600000");
  (void)data->SetStr(u"strStockName", u"浦发银行");
  (void)data->SetStr(u"strQuestionDesc", BaseData::Wide(f.desc));
  (void)data->SetStr(u"strProcessDesc", BaseData::Wide(f.answer));
  return data;
}

// Keeps the order of the given fields. The list window shows the highest index first, so tests
// that pass ascending indexes see them reversed.
inline ComPtr<IBaseArray> Questions(const std::vector<QuestionFields>& fields) {
  ComPtr<IBaseArray> array;
  (void)BaseData::CreateArray(array.Put());
  for (const QuestionFields& f : fields) (void)array->AddData(Question(f).get());
  return array;
}

// n questions of group 10, indexes 1..n in stored (ascending) order.
inline ComPtr<IBaseArray> NumberedQuestions(int n) {
  std::vector<QuestionFields> fields;
  for (int i = 1; i <= n; ++i) fields.push_back({.index = DWORD(i)});
  return Questions(fields);
}

}  // namespace questions_test

#include "testing/recorded_message_boxes.h"

namespace questions_test {

// A result object of the service.
inline ComPtr<IBaseData> Result(std::initializer_list<std::pair<const char16_t*, DWORD>> dwords,
                                std::initializer_list<std::pair<const char16_t*, QString>> texts = {}) {
  // Numbers are stored as DWORDs here. A reply that needs the byte btProcessFlg has to add it with
  // SetByte afterwards, as the list tests do.
  ComPtr<IBaseData> data;
  (void)BaseData::CreateData(data.Put());
  for (const auto& [name, value] : dwords) (void)data->SetDword(name, value);
  for (const auto& [name, value] : texts) (void)data->SetStr(name, BaseData::Wide(value));
  return data;
}

}  // namespace questions_test
