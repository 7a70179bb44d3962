/*
 * Walks a data object through the receivers of a route. Route gathers and ranks the matching
 * agents and stores a Delivery in m_routes under the route and the object's address; Deliver then
 * offers the object until a receiver returns success, which pauses the walk. Next resumes it one
 * place further on, Cancel ends it early, and both ends go through Finish. A receiver may call
 * back into the centre while it is being offered the data, so the shared Delivery is checked again
 * after a failed offer.
 */
#include "data_route_center.h"

#include <algorithm>
#include <optional>

#include "data_route_filter.h"
#include "shared/base_data.h"

namespace core {

namespace {

// The leading decimal number of the text, as the C runtime reads it; 0 when there is none.
double LeadingNumber(const QString& text) {
  const QByteArray bytes = text.toLatin1();
  qsizetype i = 0;
  while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t')) ++i;
  const qsizetype start = i;
  if (i < bytes.size() && (bytes[i] == '+' || bytes[i] == '-')) ++i;
  // Counts the digits on both sides of the point, so ".5" is a number while "." or "-" alone gives
  // 0.
  qsizetype digits = 0;
  while (i < bytes.size() && std::isdigit(uchar(bytes[i]))) ++i, ++digits;
  if (i < bytes.size() && bytes[i] == '.') {
    ++i;
    while (i < bytes.size() && std::isdigit(uchar(bytes[i]))) ++i, ++digits;
  }
  if (digits == 0) return 0;
  // The exponent is taken only when a digit follows: "3e2" reads as 300, but "3e+" stops before
  // the 'e' and reads as 3.
  if (i < bytes.size() && (bytes[i] == 'e' || bytes[i] == 'E')) {
    qsizetype j = i + 1;
    if (j < bytes.size() && (bytes[j] == '+' || bytes[j] == '-')) ++j;
    if (j < bytes.size() && std::isdigit(uchar(bytes[j]))) {
      while (j < bytes.size() && std::isdigit(uchar(bytes[j]))) ++j;
      i = j;
    }
  }
  return bytes.mid(start, i - start).toDouble();
}

// A null route and an empty one name the same route.
QString RouteName(LPCWSTR route) { return QString::fromUtf16(route ? route : u""); }

}  // namespace

std::vector<ComPtr<IIMExtensionAgent>> CIMDataRouteCenter::ReceiversFor(const QString& route, IBaseData* data) {
  std::vector<std::pair<double, ComPtr<IIMExtensionAgent>>> ranked;
  ComPtr<IIMPlatformCore> platform;
  ComPtr<IIMExtensionPoint> point;
  ComPtr<IBaseArray> agents;
  UINT count = 0;
  auto filter = CIMDataRouteFilterMatch::Make(route, data);
  // A failure anywhere in this chain leaves the list empty, which Route reports as E_FAIL.
  if (PlatformCore::GetCore(platform.Put()) &&
      SUCCEEDED(platform->GetExtensionPoint(uuidof<IIMDataRouteReceiver>(), point.Put())) && point &&
      SUCCEEDED(point->GetAgents(filter.get(), agents.Put())) && agents && SUCCEEDED(agents->GetCount(&count))) {
    for (UINT i = 0; i < count; ++i) {
      ComPtr<IIMExtensionAgent> agent;
      if (FAILED(agents->GetUnknown(i, uuidof<IIMExtensionAgent>(), agent.PutVoid())) || !agent) continue;
      ComPtr<IBaseData> config;
      QString level;
      if (FAILED(agent->GetConfig(config.Put())) || !BaseData::GetStr(config.get(), u"level", level)) continue;
      // A level that does not start with a number ranks as 0, so "high" comes after "1" and before
      // "-1".
      ranked.emplace_back(LeadingNumber(level), agent);
    }
  }
  // Equal levels keep the order in which the point listed the agents.
  std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<ComPtr<IIMExtensionAgent>> receivers;
  for (auto& [level, agent] : ranked) receivers.push_back(std::move(agent));
  return receivers;
}

// Looks up without adding an entry. Null means that no such delivery was started or that it has
// ended, which Deliver relies on after a failed offer.
std::shared_ptr<CIMDataRouteCenter::Delivery> CIMDataRouteCenter::Pending(const QString& route, IBaseData* data) {
  const auto routeIt = m_routes.find(route);
  if (routeIt == m_routes.end()) return nullptr;
  const auto it = routeIt->second.find(data);
  return it == routeIt->second.end() ? nullptr : it->second;
}

HRESULT CIMDataRouteCenter::Route(LPCWSTR rawRoute, IBaseData* data, IUnknown* extra, IIMDataRouteReceiver* done) {
  if (!data) return E_FAIL;
  const QString route = RouteName(rawRoute);
  Deliveries& deliveries = m_routes[route];
  auto receivers = ReceiversFor(route, data);
  // Tested before the pending delivery is looked up, so a repeated call also fails once no
  // receiver matches; the stored delivery is left alone.
  if (receivers.empty()) return E_FAIL;

  if (auto current = Pending(route, data)) {
    // One delivery per data object and route. A second call with a completion call-back of
    // its own is refused, so that its caller is not left waiting for an end it never hears.
    if (done && done != current->done.get()) return E_PENDING;
    // The stored delivery keeps its own list and position, so the data goes again to the receiver
    // at the current position and the list gathered above is dropped.
    return Deliver(route, current, extra);
  }

  auto delivery = std::make_shared<Delivery>();
  delivery->data = data;
  delivery->receivers = std::move(receivers);
  delivery->done = done;
  // Stored before the first offer, because a receiver may call Next or Cancel from inside
  // OnRouteData and both look the delivery up here.
  deliveries[data] = delivery;
  return Deliver(route, delivery, extra);
}

HRESULT CIMDataRouteCenter::Next(LPCWSTR rawRoute, IBaseData* data, IUnknown* extra) {
  const QString route = RouteName(rawRoute);
  auto delivery = Pending(route, data);
  if (!delivery) return E_FAIL;
  // Steps past the receiver that kept the data. With levels 30, 20 and 10 and position 0, the data
  // goes to level 20 next; from position 2 the step gives 3, the loop in Deliver does not run and
  // the delivery ends.
  ++delivery->position;
  return Deliver(route, delivery, extra);
}

// The completion call-back is called just as when the list runs out; only the extra argument could
// tell it the difference.
HRESULT CIMDataRouteCenter::Cancel(LPCWSTR rawRoute, IBaseData* data, IUnknown* extra) {
  const QString route = RouteName(rawRoute);
  auto delivery = Pending(route, data);
  if (!delivery) return E_FAIL;
  Finish(route, delivery, extra);
  return S_OK;
}

HRESULT CIMDataRouteCenter::Deliver(const QString& route, const std::shared_ptr<Delivery>& delivery, IUnknown* extra) {
  // Kept for the walk: a receiver may release the last outside reference to the centre.
  ComPtr<CIMDataRouteCenter> keep(this);
  while (delivery->position < delivery->receivers.size()) {
    // Remembered for the check after the call. If the receiver calls Next itself and then fails,
    // position has already gone from 0 to 1, and another step here would pass over a receiver.
    const std::size_t position = delivery->position;
    ComPtr<IIMDataRouteReceiver> receiver;
    if (SUCCEEDED(delivery->receivers[position]->GetProvider(receiver.Put())) && receiver) {
      const HRESULT hr = receiver->OnRouteData(BaseData::Wide(route), delivery->data.get(), extra);
      // The receiver keeps the data; the entry stays in m_routes until Next or Cancel moves it on,
      // or a repeated Route offers it again.
      if (SUCCEEDED(hr)) return S_OK;
      // The receiver may have moved or ended the delivery itself before failing.
      if (Pending(route, delivery->data.get()) != delivery || delivery->position != position) return S_OK;
    }
    ++delivery->position;
  }
  Finish(route, delivery, extra);
  // Also S_OK when no receiver kept the data; the caller learns of the end through its completion
  // call-back.
  return S_OK;
}

void CIMDataRouteCenter::Finish(const QString& route, const std::shared_ptr<Delivery>& delivery, IUnknown* extra) {
  const ComPtr<IBaseData> data = delivery->data;
  // Taken out of the delivery, so that the call-back is not made a second time for it.
  const ComPtr<IIMDataRouteReceiver> done = std::move(delivery->done);
  const auto routeIt = m_routes.find(route);
  if (routeIt != m_routes.end()) {
    const auto it = routeIt->second.find(data.get());
    // The slot may by now hold a newer delivery of the same data object, which must stay.
    if (it != routeIt->second.end() && it->second == delivery) routeIt->second.erase(it);
  }
  // Called after the entry is gone, so the call-back can route the same data object again as a
  // fresh delivery.
  if (done) (void)done->OnRouteData(BaseData::Wide(route), data.get(), extra);
}

}  // namespace core
