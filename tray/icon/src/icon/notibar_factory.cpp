/*
 * Creates a tray icon, binds it to the given sink and hands the caller a counted reference.
 */
#include "icon/notibar_factory.h"

#include "icon/notibar.h"

namespace notibar {

HRESULT CNotibarFactory::CreateTrayIcon(ITrayIconSink* sink, ITrayIcon** icon) {
  if (!icon) return E_POINTER;
  const ComPtr<CNotibar> made = CNotibar::Make();
  made->Create(sink);
  *icon = made.get();
  (*icon)->AddRef();
  return S_OK;
}

}  // namespace notibar
