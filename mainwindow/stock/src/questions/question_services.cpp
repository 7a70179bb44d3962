/*
 * Answers the question windows by looking each core service up anew from the stored service source
 * on every call, so no service pointer is kept between calls. A missing service gives an empty
 * result or a skipped action instead of an error: the administrator list comes back empty, the
 * stock search null, and the box, the hand-over and the closing do nothing. Event registration
 * goes through CsCmd and not through the service source. The results of the manager and
 * registration calls are dropped, so callers can't tell from here whether they took effect.
 */
#include "questions/question_services.h"

#include <utility>

#include "interfaces/group.h"
#include "interfaces/group_mgr.h"
#include "interfaces/homedeck.h"
#include "interfaces/stock.h"
#include "interfaces/stock_question.h"
#include "kernel/contacts/contact_util.h"
#include "kernel/web/contact_queries.h"
#include "kernel/web/group_util.h"
#include "port/bstr.h"
#include "shared/base_data.h"
#include "shared/cs_cmd.h"
#include "shared/field_read.h"

using namespace Qt::StringLiterals;

namespace homedeck::questions {

QuestionServices::~QuestionServices() = default;

namespace {

class CoreServices final : public QuestionServices {
 public:
  explicit CoreServices(ServiceSource services) : m_services(std::move(services)) {}

  ComPtr<IStockQuestionMgr> Questions() override { return FindService<IStockQuestionMgr>(m_services); }
  DWORD SelfUin() override { return ContactUtil::GetSelfUin(m_services); }
  QString ContactName(DWORD uin) override { return ContactUtil::GetContactName(m_services, uin); }
  QString GroupName(DWORD group) override { return GroupUtil::GetGroupName(m_services, group); }

  std::vector<DWORD> Administrators(DWORD group) override {
    std::vector<DWORD> admins;
    const ComPtr<IGroupMgr> groups = FindService<IGroupMgr>(m_services);
    ComPtr<IGroup> object;
    ComPtr<IBaseArray> members;
    // The conditions run from left to right, each needing the pointer filled by the one before; a
    // call that succeeds but leaves its pointer null also ends in the empty list.
    if (!groups || FAILED(groups->GetGroup(group, object.Put())) || !object ||
        FAILED(object->GetMemberList(members.Put())) || !members)
      return admins;
    UINT count = 0;
    (void)members->GetCount(&count);
    for (UINT i = 0; i < count; ++i) {
      ComPtr<IBaseData> member;
      // A member that can't be read is skipped without ending the loop, so the others are still
      // found.
      if (FAILED(members->GetData(i, member.Put())) || !member) continue;
      // Any nonzero identity counts: of three members with 0, 1 and 2 the last two are added.
      if (BaseData::ReadDword(member.get(), u"dwGroupMemIdentity") != 0)
        admins.push_back(BaseData::ReadDword(member.get(), u"dwUin"));
    }
    return admins;
  }

  ComPtr<IBaseArray> SearchStocks(const QString& text) override {
    const ComPtr<IStockSearcher> searcher = FindService<IStockSearcher>(m_services);
    ComPtr<IBaseArray> hits;
    if (!searcher) return {};
    // A named local keeps the string alive until the search call has returned.
    BStr typed(text);
    if (FAILED(searcher->SearchStock(typed.get(), hits.Put()))) return {};
    return hits;
  }

  void ShowMessageBox(const QString& text) override {
    if (const ComPtr<IHomedeckMgr> manager = FindService<IHomedeckMgr>(m_services))
      (void)manager->ShowMessageBox(u"提示"_s, text, homedeck::kBoxOk, nullptr);
  }
  void AddQuestionToCentre(IBaseData* question) override {
    if (const ComPtr<IHomedeckMgr> manager = FindService<IHomedeckMgr>(m_services))
      (void)manager->AddQuestionRecord(question);
  }
  void CloseQuestionDialog(LONG kind) override {
    if (const ComPtr<IHomedeckMgr> manager = FindService<IHomedeckMgr>(m_services))
      (void)manager->CloseQuestionDialog(kind);
  }

  void RegisterQuestionSink(IUnknown* sink) override {
    (void)CsCmd::RegisterExtension(uuidof<IStockQuestionEventSink>(), nullptr, sink);
  }
  void UnregisterQuestionSink(IUnknown* sink) override {
    (void)CsCmd::UnregisterExtension(uuidof<IStockQuestionEventSink>(), sink);
  }

 private:
  ServiceSource m_services;
};

}  // namespace

std::shared_ptr<QuestionServices> CoreQuestionServices(ServiceSource services) {
  return std::make_shared<CoreServices>(std::move(services));
}

}  // namespace homedeck::questions
