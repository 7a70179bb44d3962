// The call-back objects through which the stock service's notices reach a panel or a chart
// page: the stock login's progress, day K-lines, minute records and diagnosis scores. Each
// forwards to one member function of its owner until the owner cuts it loose
// (ReleaseCallbackSink).
#pragma once

#include "interfaces/stock.h"
#include "shared/member_sink.h"

namespace homedeck::stock {

template <typename Owner>
class CStockLoginSink final : public CMemberSink<CStockLoginSink<Owner>, IStockLoginEvent, Owner, MemberCall<Owner>,
                                                 MemberCall<Owner>, MemberCall<Owner, LONG, LONG>> {
 public:
  HRESULT OnLoginStart() override { return this->Forward(this->m_callback1); }
  HRESULT OnLoginEnd() override { return this->Forward(this->m_callback2); }
  HRESULT OnLoginSucceeded(LONG reserved, LONG times) override {
    return this->Forward(this->m_callback3, reserved, times);
  }

 private:
  ~CStockLoginSink() = default;
};

template <typename Owner>
class CDayKLineSink final : public CMemberSink<CDayKLineSink<Owner>, IStkDayKLineSink, Owner,
                                               MemberCall<Owner, WORD, DWORD, DWORD, IBaseArray*>> {
 public:
  HRESULT OnDayKLineDataUpdate(WORD stockIndex, DWORD firstDate, DWORD lastDate, IBaseArray* records) override {
    return this->Forward(this->m_callback1, stockIndex, firstDate, lastDate, records);
  }

 private:
  ~CDayKLineSink() = default;
};

template <typename Owner>
class CMinuteSink final
    : public CMemberSink<CMinuteSink<Owner>, IStockMinuteEvent, Owner, MemberCall<Owner, DWORD, IBaseArray*>> {
 public:
  HRESULT OnMinuteDataUpdated(DWORD stockIndex, IBaseArray* records) override {
    return this->Forward(this->m_callback1, stockIndex, records);
  }

 private:
  ~CMinuteSink() = default;
};

template <typename Owner>
class CRadarSink final
    : public CMemberSink<CRadarSink<Owner>, IStockRadarChartSink, Owner, MemberCall<Owner, IBaseArray*>> {
 public:
  HRESULT OnRadarChartDataUpdate(IBaseArray* indexes) override { return this->Forward(this->m_callback1, indexes); }

 private:
  ~CRadarSink() = default;
};

}  // namespace homedeck::stock
