// Opening an aspect of the signed-in user's information store.
#pragma once

#include <QString>

#include "port/com.h"
#include "shared/service_source.h"

struct IIMInfoAspect;

namespace groups {
// The aspect `aspect` of the domain `domain`; null without the storage service.
ComPtr<IIMInfoAspect> OpenAspect(const ServiceSource& services, const QString& domain, const QString& aspect);
}  // namespace groups
