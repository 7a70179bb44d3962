// The name of a stored conversation as record headings show it: the contact's, group's or
// discussion's name, or the system-message category.
#pragma once

#include <QString>

#include "port/types.h"
#include "shared/service_source.h"

namespace homedeck::records {

QString ConversationTitle(const ServiceSource& services, const QString& aspect, LONG key);

}  // namespace homedeck::records
