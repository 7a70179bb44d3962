/*
 * Collects yes/no answers about how a routed message item is to be presented. The receiver object
 * takes an item from the route and forwards it to the helper, which asks the configured source for
 * each behavior and writes the answers into the caller's record. The helper then passes the item
 * on along the route. The receiver is reference counted and may outlive the helper, so the helper
 * cuts the link before it lets go.
 */
#include "kernel/web/msg_behavior.h"

#include <utility>

#include <QString>

#include "interfaces/data_route.h"
#include "services/service_source.h"
#include "shared/base_data.h"

using namespace Qt::StringLiterals;

// The route receiver a helper hands out: forwards each routed item to its owner until the
// owner cuts it loose.
class CMsgBehaviorReceiver : public ComObject<CMsgBehaviorReceiver, SingleThreadCount, IIMDataRouteReceiver> {
 public:
  explicit CMsgBehaviorReceiver(CMsgBehaviorHelper* owner) : m_owner(owner) {}

  // The extra object doubles as the answer record if it offers IBaseData. If it does not, answer
  // stays null and the helper returns E_NOINTERFACE without passing the item on.
  HRESULT OnRouteData(LPCWSTR route, IBaseData* item, IUnknown* extra) override {
    if (!m_owner) return S_OK;
    ComPtr<IBaseData> answer;
    if (extra) (void)extra->QueryInterface(uuidof<IBaseData>(), reinterpret_cast<void**>(answer.Put()));
    return m_owner->QueryMsgBehavior(route, item, answer.get());
  }

  void Detach() { m_owner = nullptr; }

 private:
  // Not counted, since the helper already holds the receiver; null once the helper has been
  // cleared.
  CMsgBehaviorHelper* m_owner;

 protected:
  ~CMsgBehaviorReceiver() = default;
};

namespace {

constexpr const char16_t* kBehaviors[] = {u"bMsgBehavior_PlaySound", u"bMsgBehavior_ShowTip", u"bMsgBehavior_Dispose",
                                          u"bMsgBehavior_AddTray"};
constexpr const char16_t* kMainTypes[] = {u"buddy", u"group", u"discuss", u"system", u"mobile"};

bool IsKnownMainType(LPCWSTR mainType) {
  if (!mainType) return false;
  const QString type = QString::fromUtf16(mainType);
  for (const char16_t* known : kMainTypes)
    if (type == QStringView(known)) return true;
  return false;
}

}  // namespace

CMsgBehaviorHelper::CMsgBehaviorHelper() : CMsgBehaviorHelper(kernel::PlatformService) {}

CMsgBehaviorHelper::CMsgBehaviorHelper(ServiceSource services) : m_services(std::move(services)) {
  ComPtr<CMsgBehaviorReceiver> receiver = CMsgBehaviorReceiver::Make(this);
  // The reference moves into the raw member; Clear gives it back with Release.
  m_queryObject = receiver.Detach();
}

CMsgBehaviorHelper::~CMsgBehaviorHelper() { Clear(); }

void CMsgBehaviorHelper::Clear() {
  SetConfig(nullptr);
  if (m_queryObject) {
    // Detaching comes before the release because others may still hold the receiver and route
    // items to it.
    m_queryObject->Detach();
    m_queryObject->Release();
    m_queryObject = nullptr;
  }
}

IIMDataRouteReceiver* CMsgBehaviorHelper::GetQueryObject() const { return m_queryObject; }

void CMsgBehaviorHelper::SetConfig(IMsgBehaviorQuery* source) {
  if (source == m_source) return;
  // The new source is counted before the old one is released, in case the old one held the last
  // reference to it.
  if (source) source->AddRef();
  if (m_source) m_source->Release();
  m_source = source;
}

HRESULT CMsgBehaviorHelper::ReadBehavior(LPCWSTR mainType, LPCWSTR subType, LPCWSTR key, IBaseData* item,
                                         IBaseData* answer) {
  if (!m_source || !answer) return S_OK;
  for (const char16_t* name : kBehaviors) {
    const LPCWSTR behavior = name;
    BOOL settled = FALSE;
    // A behavior that is already TRUE is not asked about again. Answers are only ever raised to
    // TRUE here, so one set earlier on the route survives.
    if (SUCCEEDED(answer->GetBool(behavior, &settled)) && settled) continue;
    BOOL wanted = FALSE;
    if (SUCCEEDED(m_source->QueryMsgBehavior(mainType, subType, key, behavior, &wanted, item)) && wanted)
      (void)answer->SetBool(behavior, TRUE);
  }
  return S_OK;
}

HRESULT CMsgBehaviorHelper::QueryMsgBehavior(LPCWSTR mainType, IBaseData* item, IBaseData* answer) {
  if (!item || !answer || !m_source) return E_NOINTERFACE;
  QString key;
  QString subType;
  (void)BaseData::GetStr(item, u"key", key);
  (void)BaseData::GetStr(item, u"subtype", subType);
  // An item of another main type skips the source but still travels on through Next. The result of
  // ReadBehavior is dropped for the same reason: it must not stop the route.
  if (IsKnownMainType(mainType))
    (void)ReadBehavior(mainType, BaseData::Wide(subType), BaseData::Wide(key), item, answer);
  const auto center = FindService<IIMDataRouteCenter>(m_services);
  if (!center) return E_FAIL;
  return center->Next(mainType, item, answer);
}
