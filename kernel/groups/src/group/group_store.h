// Opening an aspect of the signed-in user's information store.
#pragma once

#include <QString>

#include "port/com.h"

struct IIMInfoAspect;

namespace groups {
// The aspect `aspect` of the domain `domain`; null without the storage service.
ComPtr<IIMInfoAspect> OpenAspect(const QString& domain, const QString& aspect);
}  // namespace groups
