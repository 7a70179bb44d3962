// The service on the demo data, for the service's tests: the sign-in area is added, the caller
// adds the areas it tests and listens.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "login_area.h"
#include "platform_data.h"
#include "platform_server.h"
#include "shared/misc_util.h"

namespace platform_service::testclient {

// People and a group of the demo data.
inline constexpr DWORD kAlice = 10001;  // owner of Morning Market
inline constexpr DWORD kBob = 10002;    // member and manager of Morning Market
inline constexpr DWORD kCarol = 10003;  // member of Morning Market
inline constexpr DWORD kMorningMarket = 50001;

inline void StartDemoService(std::optional<PlatformServer>& server) {
  QString error;
  std::optional<PlatformData> data = LoadPlatformData(QStringLiteral(ZV_DEMO_PLATFORM), &error);
  ASSERT_TRUE(data) << error.toStdString();
  server.emplace(std::move(*data), MiscUtil::DefaultKeyText());
  server->addArea(std::make_unique<LoginArea>());
}

}  // namespace platform_service::testclient
