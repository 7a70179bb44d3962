// The message agent's two route receivers. Each owns a behaviour helper whose query object is
// registered on the routes; between OnStart and OnStop the helper asks the filter about each
// routed item.
//   CSoundFilter: plays the user's sound for buddy, group, discussion and system items.
//   CMsgChainFilter: shows the teaching platform's own notices (questions, answers, gifts,
//   deposits), queues disposed items in their message chain and announces them in the tray.
#pragma once

#include <QString>

#include "frame/module_services.h"
#include "frame/sundrix_object.h"
#include "interfaces/data_route.h"
#include "interfaces/message_agents.h"
#include "interfaces/platform_core.h"
#include "kernel/web/msg_behavior.h"
#include "port/visibility.h"

namespace sundrix::notices {

// What the two filters share: the helper, the component operations and the look-ups.
template <typename Class, typename Primary>
class CBehaviorFilter : public SundrixObject<Class, Primary, IMsgBehaviorQuery, DispatchStub<IIMComponent>> {
 public:
  HRESULT OnStart() override {
    m_helper.SetConfig(this);
    return S_OK;
  }
  HRESULT OnStop() override {
    m_helper.SetConfig(nullptr);
    return S_OK;
  }
  // The helper's route receiver for IMsgBehaviorReceiver; E_FAIL for any other identifier.
  HRESULT GetExtension(REFGUID pointId, REFGUID, IBaseData*, IUnknown** provider) override {
    IIMDataRouteReceiver* receiver = pointId == uuidof<IIMDataRouteReceiver>() ? m_helper.GetQueryObject() : nullptr;
    return ProvideExtension(receiver, provider, E_FAIL);
  }

  void SetServiceSource(ServiceSource source) { m_services = std::move(source); }

 protected:
  ~CBehaviorFilter() override { m_helper.Clear(); }

  const ServiceSource& Services() const { return m_services; }

 private:
  CMsgBehaviorHelper m_helper;
  ServiceSource m_services = LookUpService;
};

class ZV_TEST_API CSoundFilter : public CBehaviorFilter<CSoundFilter, ISoundFilter> {
 public:
  CSoundFilter() = default;

  HRESULT QueryMsgBehavior(LPCWSTR mainType, LPCWSTR subType, LPCWSTR key, LPCWSTR behavior, BOOL* answer,
                           IBaseData* item) override;

 protected:
  ~CSoundFilter() override = default;
};

class ZV_TEST_API CMsgChainFilter : public CBehaviorFilter<CMsgChainFilter, DispatchStub<IMsgChainFilter>> {
 public:
  CMsgChainFilter() = default;

  HRESULT QueryMsgBehavior(LPCWSTR mainType, LPCWSTR subType, LPCWSTR key, LPCWSTR behavior, BOOL* answer,
                           IBaseData* item) override;

 protected:
  ~CMsgChainFilter() override = default;

 private:
  void ShowAskNotice(IBaseData* facts) const;
  void ShowAnswerNotice(IBaseData* facts) const;
  void ShowGiftNotice(IBaseData* facts) const;
  void ShowDepositNotice(IBaseData* facts) const;
  void PopUp(DWORD msgId, const QString& title, const QString& text, const QString& link) const;
  void QueueAndAnnounce(const QString& mainType, const QString& subType, const QString& key, const QString& behavior,
                        IBaseData* item) const;
};

// A notice text cut to its first 15 characters followed by "..." when it is longer.
ZV_TEST_API QString CutNoticeText(const QString& text);

inline constexpr CLSID CLSID_CMsgChainFilter = "{116475A6-5079-4701-9231-86C4B47AC5CC}"_guid;
inline constexpr CLSID CLSID_CSoundFilter = "{99DD277F-6FAC-4E89-935D-FE95446E5E7C}"_guid;

}  // namespace sundrix::notices
