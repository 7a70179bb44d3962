// How the box shows a new row: the conversation's name with its number, and its picture.
#pragma once

#include "msgbox/msg_rows.h"
#include "shared/service_source.h"

namespace notibar {

RowLooks PlatformRowLooks(ServiceSource lookUp);

}  // namespace notibar
