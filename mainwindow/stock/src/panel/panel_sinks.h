// The call-back objects of the stock panel and its parts: the search control's events, the
// Stock events the panel hands to the own-stock sheet (the login's progress with the chart
// pages' sinks in charts/stock_data_sinks.h), the folder change event and the
// current-folder question. Each forwards to one member function of its owner until the owner
// cuts it loose (ReleaseCallbackSink).
#pragma once

#include "charts/stock_data_sinks.h"
#include "interfaces/self_stock.h"
#include "interfaces/stock.h"
#include "interfaces/stock_reference.h"
#include "interfaces/stock_search_callback.h"
#include "panel/self_stock_cur_folder.h"
#include "shared/member_sink.h"

namespace homedeck::stock {

template <typename Owner>
class CSearchEventSink final
    : public CMemberSink<CSearchEventSink<Owner>, ICallback, Owner, MemberCall<Owner, int, IBaseData*>> {
 public:
  HRESULT OnEvent(int event, IBaseData* data) override { return this->Forward(this->m_callback1, event, data); }

 private:
  ~CSearchEventSink() = default;
};

template <typename Owner>
class CMarketSink final
    : public CMemberSink<CMarketSink<Owner>, IStockMarketEvent, Owner, MemberCall<Owner, IBaseArray*>> {
 public:
  HRESULT OnMarketDataUpdated(IBaseArray* indexes) override { return this->Forward(this->m_callback1, indexes); }

 private:
  ~CMarketSink() = default;
};

template <typename Owner>
class CStockStatusSink final
    : public CMemberSink<CStockStatusSink<Owner>, IStockStatusEvent, Owner, MemberCall<Owner, BOOL, BOOL, BOOL, BOOL>> {
 public:
  HRESULT OnStatusChanged(BOOL onlineOld, BOOL online, BOOL initOld, BOOL init) override {
    return this->Forward(this->m_callback1, onlineOld, online, initOld, init);
  }

 private:
  ~CStockStatusSink() = default;
};

template <typename Owner>
class CReferenceSink final
    : public CMemberSink<CReferenceSink<Owner>, IStockReferenceEvent, Owner, MemberCall<Owner, BOOL, IBaseArray*>> {
 public:
  HRESULT OnReferenceUpdated(BOOL changed, IBaseArray* indexes) override {
    return this->Forward(this->m_callback1, changed, indexes);
  }

 private:
  ~CReferenceSink() = default;
};

template <typename Owner>
class COwnStockSink final
    : public CMemberSink<COwnStockSink<Owner>, ISelfStockListEvent, Owner, MemberCall<Owner, DWORD, IBaseArray*>> {
 public:
  HRESULT OnSelfStockChanged(DWORD folder, IBaseArray* keys) override {
    return this->Forward(this->m_callback1, folder, keys);
  }

 private:
  ~COwnStockSink() = default;
};

template <typename Owner>
class CFolderEventSink final
    : public CMemberSink<CFolderEventSink<Owner>, ISelfStockFolderSink, Owner, MemberCall<Owner, DWORD>> {
 public:
  HRESULT OnFolderChanged(DWORD folder) override { return this->Forward(this->m_callback1, folder); }

 private:
  ~CFolderEventSink() = default;
};

template <typename Owner>
class CCurFolderSink final
    : public CMemberSink<CCurFolderSink<Owner>, ISelfStockCurFolder, Owner, MemberCall<Owner, DWORD*>> {
 public:
  HRESULT GetCurFolderID(DWORD* folder) override { return this->Forward(this->m_callback1, folder); }

 private:
  ~CCurFolderSink() = default;
};

}  // namespace homedeck::stock
