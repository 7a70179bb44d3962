// The parts of a web entry address: the query and its client key.
#pragma once

#include <QByteArray>
#include <QString>

#include "port/visibility.h"

struct IBaseData;

namespace web_entry {

// "type=" + type, then each non-empty text value of `params` in order as name=value with the
// value percent-encoded (UTF-8); "ThePartParam" goes in as it stands, without a name.
ZV_TEST_API QString BuildQuery(const QString& type, IBaseData* params);
// The text the client key covers: "type=..." up to and including the next '&', then the text
// from the first "uin=" up to the next '&'.
ZV_TEST_API QString ClientKeyPart(const QString& query);
// The MD5 digest of the ticket bytes followed by the part in code page 936, as lower-case
// hexadecimal; empty without ticket bytes.
ZV_TEST_API QString MakeClientKey(const QByteArray& ticket, const QString& part);
// A named value for a query, percent-encoded.
QString EncodeValue(const QString& value);

}  // namespace web_entry
