/*
 * Counts interest per stock, sends the changes to the server on commit and writes the pushed
 * scores into the user's info storage. A subscription is filed under a key, by which OnReply or
 * OnTimeOut later ends the wait of its sink. That reply brings no scores: they arrive through
 * RadarChartDataUpdate, which stores them and then tells listeners which stocks changed. OnStart
 * has to run first, since it opens the storage the pushes are written to.
 */
#include "stock_radar_chart.h"

#include "common/vec_sink.h"
#include "fast_body.h"
#include "interfaces/callback_sinks.h"
#include "interfaces/info_storage.h"
#include "kernel/cs_request.h"
#include "market_packets.h"
#include "shared/base_data.h"
#include "shared/field_read.h"
#include "stock_log.h"
#include "stock_request.h"
#include "stock_services.h"

namespace stock {
namespace {

constexpr SubscriptionKind kDiagnosesSubscription{STK_SUBSCRIBE_STOCK_DIAGNOSES, u"InternalActiveRadarChartToServer",
                                                  true};

}  // namespace
CStockRadarChart::CStockRadarChart()
    : m_services(PlatformService),
      m_replySink(
          CSReplyAdapter<CStockRadarChart>::Make(this, &CStockRadarChart::OnReply, &CStockRadarChart::OnTimeOut)) {}

CStockRadarChart::~CStockRadarChart() {
  // Cuts off answers before the sinks and the codec they would use are gone.
  m_replySink->Detach();
  m_sinks.Clear();
  m_codec.DestroyCodec();
}

HRESULT CStockRadarChart::OnStart() {
  m_aspect = OpenUserAspect(m_services, u"StockRadarChart");
  if (!m_aspect) return E_FAIL;
  // No score survives from an earlier run; the stocks that had one read as emptied.
  ComPtr<IBaseArray> ids;
  // The stocks are listed before RemoveAll, after which there would be none left to remember.
  if (SUCCEEDED(m_aspect->GetIdList(ids.Put())))
    for (DWORD index : BaseData::DwordsOf(ids.get())) m_emptiedAtStart.insert(index);
  (void)m_aspect->RemoveAll();
  (void)m_aspect->SetModified();
  return S_OK;
}

HRESULT CStockRadarChart::SubscribeRadarChart(WORD index, BOOL subscribe) {
  m_book.Count(index, subscribe);
  return S_OK;
}

// Passes neither sink nor key, so the caller learns whether sending worked but not how the server
// answered.
HRESULT CStockRadarChart::CommitRadarSubscription() {
  return SendChanges(m_book.TakeChanges(), [this](BYTE op, const std::vector<DWORD>& indexes) {
    return InternalActiveRadarChartToServer(op, indexes, nullptr, nullptr);
  });
}

// Commit and resend both come through here and share m_lastKey and m_sinks, so their answers are
// told apart by key.
HRESULT CStockRadarChart::InternalActiveRadarChartToServer(BYTE op, const std::vector<DWORD>& indexes, IUnknown* sink,
                                                           DWORD* outKey) {
  return SendSubscription<CSubscribeDiagnosesPacket>(m_services, kDiagnosesSubscription, m_replySink.get(), op, indexes,
                                                     {m_sinks, m_lastKey, sink, outKey});
}

HRESULT CStockRadarChart::InternalResetAllActiveRadarChartToServer(IUnknown* sink, DWORD* key) {
  return ResendActive(m_book, u"InternalResetAllActiveRadarChartToServer",
                      [&](BYTE op, const std::vector<DWORD>& indexes) {
                        return InternalActiveRadarChartToServer(op, indexes, sink, key);
                      });
}

HRESULT CStockRadarChart::OnReply(IBaseData* reply, IBaseData* request) {
  if (!request) return E_FAIL;
  if (!IsStockCommand(request, STK_SUBSCRIBE_STOCK_DIAGNOSES)) return 0;
  const DWORD key = AnswerKeyOf(request);
  // A failed answer is finished inside this call; going on would report Success for the same key.
  if (EndFailedAnswer(m_sinks, key, reply, u"STK_SUBSCRIBE_STOCK_DIAGNOSES返回失败！(%u,%s)\r\n")) return S_OK;
  m_sinks.CompleteKey(CallbackResult::Success, key, nullptr);
  StockTrace(u"STK_SUBSCRIBE_STOCK_DIAGNOSES成功！\r\n");
  return S_OK;
}

HRESULT CStockRadarChart::OnTimeOut(IBaseData* request) {
  EndTimedOutAnswer(m_sinks, request, STK_SUBSCRIBE_STOCK_DIAGNOSES);
  return S_OK;
}

HRESULT CStockRadarChart::RadarChartDataUpdate(WORD, IBaseData* push, IBaseData**, IUnknown**) {
  const QByteArray body = MemOf(push, u"bufBodyBuf");
  // Nothing follows the two leading bytes: no message to read.
  if (body.size() <= kPushPrefix) return S_FALSE;
  // Holds only stocks whose record could be fetched or made. A stock that occurs twice in one body
  // is listed twice.
  std::vector<DWORD> changed;
  const HRESULT hr = DecodeFastBody(m_codec, body.mid(kPushPrefix), kRadarChartDataUpdate, [&](const FastRecord& f) {
    const DWORD index = f.U32(1);
    ComPtr<IBaseData> record;
    // Only a stock that can be subscribed gets a record, so the cache stays bounded.
    if (index > kLargestWireIndex || !m_aspect || FAILED(m_aspect->GetOrCreateData(index, record.Put())) || !record)
      return;
    (void)record->SetDword(u"dwFinanceRisk", f.U32(2));
    (void)record->SetDword(u"dwPriceRisk", f.U32(3));
    (void)record->SetDword(u"dwAgencyRating", f.U32(4));
    (void)record->SetDword(u"dwCompanyOperation", f.U32(5));
    (void)record->SetDword(u"dwMoneyFlow", f.U32(6));
    changed.push_back(index);
  });
  // Records written before a decoding failure are kept and announced, so E_FAIL from this method
  // does not mean that nothing changed.
  if (!changed.empty()) {
    if (m_aspect) (void)m_aspect->SetModified();
    const ComPtr<IBaseArray> indexes = BaseData::DwordArray(changed);
    for (IStockRadarChartSink* sink : CVecSink<IStockRadarChartSink>())
      (void)sink->OnRadarChartDataUpdate(indexes.get());
  }
  return FAILED(hr) ? E_FAIL : S_OK;
}

HRESULT CStockRadarChart::GetRadarChartData(WORD index, IBaseData** data) {
  // Overwriting a pointer that already holds an object would lose the reference to it.
  if (!data || *data) return E_FAIL;
  ComPtr<IBaseData> record;
  if (m_aspect && SUCCEEDED(m_aspect->GetData(index, record.Put())) && record) {
    *data = record.Detach();
    return S_OK;
  }
  // A push does not take the stock out of m_emptiedAtStart. It need not, because a stored record
  // is found above first and the set counts only while there is none.
  return m_emptiedAtStart.count(index) ? S_OK : HRESULT(0x80070490);
}

}  // namespace stock
