/*
 * Starts the follow-up work of a successful login. GetExtension offers this object as a login
 * sink; OnLoginSucc then asks PostLoginSteps which steps apply, runs those without delay directly
 * and hands the others to the task scheduler, which comes back to RunStep through m_stepSink.
 * Steps 8 and 9 have a second stage: their replies arrive in OnOwnInfoArrived and
 * OnBuddyInfoArrived, which start the head, nickname and remark updates. In RunStep, a service
 * that cannot be found just skips its part.
 */
#include "frame/post_login_flow.h"

#include "interfaces/black_list.h"
#include "interfaces/chat_session.h"
#include "interfaces/contact_folders.h"
#include "interfaces/contact_info.h"
#include "interfaces/contact_relation.h"
#include "interfaces/contact_remark.h"
#include "interfaces/contact_status.h"
#include "interfaces/custom_head.h"
#include "interfaces/gift_mgr.h"
#include "interfaces/group_finger.h"
#include "interfaces/homedeck.h"
#include "interfaces/hot_keys.h"
#include "interfaces/long_nick.h"
#include "interfaces/self_stock.h"
#include "interfaces/server_list.h"
#include "interfaces/service_ticket.h"
#include "interfaces/stock.h"
#include "interfaces/stock_question.h"
#include "interfaces/talkpane_setting.h"
#include "interfaces/task_scheduler.h"
#include "interfaces/tray.h"
#include "shared/base_data.h"
#include "shared/module_log.h"

namespace sundrix {

namespace {

constexpr DWORD kRelationBuddy = 1;
constexpr DWORD kRankOwnStocks = 1;

}  // namespace

CPostLoginFlow::CPostLoginFlow()
    : m_stepSink(OwnerTimerSink<CPostLoginFlow>::Make(this, &CPostLoginFlow::RunStep)),
      m_ownInfoSink(OwnerKeyedSink<CPostLoginFlow>::Make(this, &CPostLoginFlow::OnOwnInfoArrived)),
      m_buddyInfoSink(CEventSinkAdapter<CPostLoginFlow, ISinkHelper>::Make()) {
  // The adapter keeps a plain pointer to this object and does not keep it alive, which is why the
  // destructor must detach it.
  m_buddyInfoSink->Attach(this, &CPostLoginFlow::OnBuddyInfoArrived);
}

CPostLoginFlow::~CPostLoginFlow() {
  // The scheduler or an information request may still hold these sinks, for example while the
  // ranking step waits out its 2 seconds. Once detached, they no longer lead back here.
  m_stepSink->Detach();
  m_ownInfoSink->Detach();
  m_buddyInfoSink->Detach();
}

HRESULT CPostLoginFlow::GetExtension(REFGUID pointId, REFGUID, IBaseData*, IUnknown** provider) {
  // Only the login events' point gets a sink; for other points the null leads to E_NOINTERFACE.
  // The cast selects the IUnknown of the login sink base.
  IUnknown* sink = pointId == uuidof<IIMLoginEventSink>() ? static_cast<IIMLoginEventSink*>(this) : nullptr;
  return ProvideExtension(sink, provider, E_NOINTERFACE);
}

HRESULT CPostLoginFlow::OnLoginSucc(LONG relogin, LONG) {
  const auto scheduler = FindService<IIMTaskScheduler>(m_env.lookUp);
  // Checked before any step runs, so a failure here leaves no marks and the next login selects the
  // same steps.
  if (!scheduler) return E_FAIL;
  const DWORD account = m_env.selfUin ? m_env.selfUin() : 0;
  for (const UINT step : m_steps.Select(account, relogin != 0)) {
    // The step number is the table index, the task id and the argument of RunStep at once. Step 9
    // has a delay of 1000, so it is queued under id 9 and later arrives as RunStep(9).
    const DWORD delay = PostLoginSteps::Table()[step].delayMs;
    if (delay == 0)
      (void)RunStep(step);
    else if (FAILED(scheduler->AddTask(m_stepSink.get(), step, LONG(delay))))
      continue;  // refused: a later login tries it again
    // A step run directly is marked whatever RunStep returned; only a refused AddTask leaves it
    // unmarked.
    m_steps.MarkStarted(account, step);
  }
  return S_OK;
}

HRESULT CPostLoginFlow::RunStep(UINT step) {
  const ServiceSource& services = m_env.lookUp;
  // The case numbers are the row indexes of PostLoginSteps::Table, so a row and its case must move
  // together. A missing service still gives S_OK.
  switch (step) {
    case 0:
      if (const auto centre = FindService<IStockCenter>(services)) {
        // Logs in only when the stock service reports itself offline; otherwise the step just
        // writes a log line.
        if (centre->IsStockOffline())
          (void)centre->Login(nullptr);
        else
          ModuleLog::Write(u"-", __LINE__, u"--", 2, u"StockLog", u"IM上线了，但Stock没掉线就不必再次登陆了");
      }
      break;
    case 1:
      if (const auto stocks = FindService<ISelfStockMgr>(services)) (void)stocks->UpdateAllSelfStock(nullptr);
      break;
    case 2:
      if (const auto homedeck = FindService<IHomedeckMgr>(services)) {
        (void)homedeck->EnterMainWindow();
        (void)homedeck->Reserved0(1);
      }
      break;
    case 3:
      if (const auto hotKeys = FindService<IHotKeyMgr>(services)) (void)hotKeys->RegisterHotKeys();
      break;
    case 4:
      if (const auto rights = FindService<IRightInfoMgr>(services)) (void)rights->SyncBlackList(nullptr);
      break;
    case 5:
      if (const auto tickets = FindService<IServiceTicketMgr>(services)) {
        (void)tickets->UpdateTicket(0);
        (void)tickets->UpdateTicket(1);
      }
      if (const auto servers = FindService<IServerListMgr>(services))
        for (const BYTE kind : {BYTE(6), BYTE(5), BYTE(4)}) (void)servers->RequestServerList(kind, nullptr);
      break;
    case 6:
      if (const auto statuses = FindService<IContactStatusMgr>(services)) (void)statuses->UpdateBuddyStatus(nullptr);
      break;
    case 7:
      if (const auto folders = FindService<IContactFolderMgr>(services)) (void)folders->RefreshFolders(nullptr);
      break;
    case 8: {
      const DWORD self = m_env.selfUin ? m_env.selfUin() : 0;
      // The reply comes back through OnOwnInfoArrived, which updates the own head picture.
      if (const auto info = FindService<IContactInfoCore>(services))
        (void)info->UpdateRichInfo(self, m_ownInfoSink.get());
      ComPtr<IBaseArray> uins;
      // The nickname request takes a list, so the single own Uin is wrapped in an array.
      if (const auto nicks = FindService<ILongNickName>(services); nicks && BaseData::CreateArray(uins.Put())) {
        uins->AddDword(self);
        (void)nicks->UpdateLongNicks(uins.get(), nullptr);
      }
      break;
    }
    case 9:
      // Only the request is sent here; the work on the whole buddy list waits for
      // OnBuddyInfoArrived.
      if (const auto info = FindService<IContactInfoCore>(services))
        (void)info->RequestAllBuddyInfo(0, m_buddyInfoSink.get());
      break;
    // Does nothing, but the table has a row 10, and without this case it would end in E_FAIL.
    case 10:
      break;
    case 11:
      if (const auto ranking = FindService<ISelfStkRank>(services))
        (void)ranking->UpdateSelfStkRank(kRankOwnStocks, nullptr);
      break;
    case 12:
      if (const auto questions = FindService<IStockQuestionMgr>(services))
        (void)questions->UpdateAllStockQuestion(nullptr);
      break;
    case 13:
      if (const auto questions = FindService<IStockQuestionMgr>(services))
        (void)questions->UpdateQuestionCount(nullptr);
      break;
    case 14:
      if (const auto gifts = FindService<IGiftMgr>(services)) (void)gifts->UpdateGiftsInfo(nullptr, FALSE);
      break;
    default:
      return E_FAIL;
  }
  return S_OK;
}

HRESULT CPostLoginFlow::OnOwnInfoArrived(LONG, DWORD, IBaseData*) {
  const auto heads = FindService<ICustomHeadMgr>(m_env.lookUp);
  // Without the head service the account is not recorded either. The reply's code is not looked
  // at.
  if (!heads) return E_FAIL;
  (void)heads->UpdateSelfHead(TRUE, nullptr);
  if (m_env.recordAccount && m_env.selfUin) m_env.recordAccount(m_env.selfUin());
  return S_OK;
}

HRESULT CPostLoginFlow::OnBuddyInfoArrived(LONG, IBaseData*) {
  const auto heads = FindService<ICustomHeadMgr>(m_env.lookUp);
  // The head service is required for everything below; each later service is optional.
  if (!heads) return E_FAIL;
  (void)heads->UpdateAllHeads(nullptr);
  const auto relations = FindService<IIMContactRelationMgr>(m_env.lookUp);
  const auto nicks = FindService<ILongNickName>(m_env.lookUp);
  ComPtr<IBaseArray> buddies;
  // The order matters: the buddy list is fetched only when both services exist, and is passed on
  // only when it is non-null.
  if (relations && nicks && SUCCEEDED(relations->GetContactsByRelation(kRelationBuddy, buddies.Put())) && buddies)
    (void)nicks->UpdateLongNicks(buddies.get(), nullptr);
  if (const auto remarks = FindService<IContactRemarkMgr>(m_env.lookUp)) (void)remarks->UpdateAllRemarks(nullptr);
  // Uses query, unlike the look-ups above, so the main window's manager is not created just to
  // expand its folders.
  if (const auto homedeck = FindService<IHomedeckMgr>(m_env.query)) (void)homedeck->ExpandDefaultFolders();
  return S_OK;
}

}  // namespace sundrix
