/*
 * Builds the query of an entry address and the digest that goes with it. ClientKeyPart picks its
 * text out of a finished query, and MakeClientKey hashes that text behind the ticket bytes.
 */
#include "web_entry_url.h"

#include <QCryptographicHash>

#include "kernel/web/url_encode.h"
#include "port/bstr.h"
#include "port/codepage.h"
#include "shared/base_data.h"

using namespace Qt::StringLiterals;

namespace web_entry {

QString EncodeValue(const QString& value) { return CURLEncode().Encode(value, TRUE, TRUE); }

QString BuildQuery(const QString& type, IBaseData* params) {
  QString query = u"type="_s + type;
  INT count = 0;
  if (!params || FAILED(params->GetCount(&count))) return query;
  for (INT i = 0; i < count; ++i) {
    BStr name;
    if (FAILED(params->GetName(i, name.Put()))) continue;
    const QString key = name.ToQString();
    QString value;
    if (key.isEmpty() || !BaseData::GetStr(params, BaseData::Wide(key), value) || value.isEmpty()) continue;
    query += u'&';
    // The part parameter is already in query form, so encoding it would destroy its '=' and '&'.
    query += key == u"ThePartParam"_s ? value : key + u'=' + EncodeValue(value);
  }
  return query;
}

QString ClientKeyPart(const QString& query) {
  QString part;
  // The type part needs a following '&'; "type=3" alone adds nothing. "type=3&uin=10001&gid=5"
  // gives "type=3&uin=10001".
  const qsizetype type = query.indexOf(u"type="_s);
  if (type >= 0) {
    const qsizetype amp = query.indexOf(u'&', type);
    if (amp >= 0) part = query.mid(type, amp - type + 1);
  }
  // A plain text search, so it also hits inside "touin=" if that comes first:
  // "type=3&touin=5&uin=7" gives "type=3&uin=5".
  const qsizetype uin = query.indexOf(u"uin="_s);
  if (uin >= 0) {
    const qsizetype amp = query.indexOf(u'&', uin);
    part += query.mid(uin, amp < 0 ? -1 : amp - uin);
  }
  return part;
}

QString MakeClientKey(const QByteArray& ticket, const QString& part) {
  if (ticket.isEmpty()) return {};
  QCryptographicHash md5(QCryptographicHash::Md5);
  md5.addData(ticket);
  md5.addData(port::ToCp936(part));
  return QString::fromLatin1(md5.result().toHex());
}

}  // namespace web_entry
