#include "hall/hall_services.h"

#include "interfaces/homedeck_setting.h"
#include "interfaces/sundrix.h"
#include "port/bstr.h"
#include "shared/cs_cmd.h"

namespace homedeck::hall {

namespace {

class PlatformHallServices final : public HallServices {
 public:
  QString GroupBoxUrl() override {
    ComPtr<IHomedeckSetting> settings;
    BStr url;
    if (!CsCmd::GetService(settings.put()) || !settings || FAILED(settings->GetGroupBoxUrl(url.put())) || !url.get())
      return {};
    return url.toQString();
  }
  void OpenGroupChat(DWORD group, HWND parent) override {
    ComPtr<IMiscApp> misc;
    if (CsCmd::GetService(misc.put()) && misc) (void)misc->OpenGroupChatSession(group, parent);
  }
};

}  // namespace

std::unique_ptr<HallServices> NewPlatformHallServices() { return std::make_unique<PlatformHallServices>(); }

}  // namespace homedeck::hall
