/*
 * Adapts the platform's settings and chat services to the HallServices interface; the implementing
 * class stays private to this file, and callers get it from the factory alone.
 */
#include "hall/hall_services.h"

#include <utility>

#include "interfaces/homedeck_setting.h"
#include "interfaces/sundrix.h"
#include "port/bstr.h"

namespace homedeck::hall {

namespace {

class PlatformHallServices final : public HallServices {
 public:
  explicit PlatformHallServices(ServiceSource services) : m_services(std::move(services)) {}

  QString GroupBoxUrl() override {
    const auto settings = FindService<IHomedeckSetting>(m_services);
    BStr url;
    // A missing service, a failed call and a null string all give the empty address, which
    // IsLoadableHallAddress rejects.
    if (!settings || FAILED(settings->GetGroupBoxUrl(url.Put())) || !url.get()) return {};
    return url.ToQString();
  }
  void OpenGroupChat(DWORD group, HWND parent) override {
    if (const auto misc = FindService<IMiscApp>(m_services)) (void)misc->OpenGroupChatSession(group, parent);
  }

 private:
  ServiceSource m_services;
};

}  // namespace

std::unique_ptr<HallServices> NewPlatformHallServices(ServiceSource services) {
  return std::make_unique<PlatformHallServices>(std::move(services));
}

}  // namespace homedeck::hall
