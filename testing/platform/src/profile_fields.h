// A user's profile as the information fetch (command 17, sub-command 10) answers it: the
// name, face, gender, birth date and city the service holds, each under its field id.
#pragma once

#include <vector>

#include <QDate>

#include "platform_data.h"
#include "testing/login/fake_contact_info_service.h"

namespace platform_service {

// The birth date as it travels: the seconds from 1970-01-01 to the start of that day.
qint64 BirthSeconds(const QDate& birthday);

// The fields of `account` among `asked` (field ids), in the order of `asked`; a field the
// account has no value for is left out.
std::vector<testing_login::RichField> ProfileFields(const Account& account, const std::vector<WORD>& asked);

}  // namespace platform_service
