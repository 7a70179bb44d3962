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

inline void StartDemoService(std::optional<PlatformServer>& server) {
  QString error;
  std::optional<PlatformData> data = LoadPlatformData(QStringLiteral(ZV_DEMO_PLATFORM), &error);
  ASSERT_TRUE(data) << error.toStdString();
  server.emplace(std::move(*data), MiscUtil::DefaultKeyText());
  server->addArea(std::make_unique<LoginArea>());
}

}  // namespace platform_service::testclient
