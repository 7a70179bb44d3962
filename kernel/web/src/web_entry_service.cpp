/*
 * Turns an entry type and a parameter record into a complete address: base, query, and a key
 * derived from the service ticket. OnStart has to accept a base address first, since GetEntryUrl
 * fails without one. OpenEntry builds its address through GetEntryUrl and hands it to the browser
 * shortcut.
 */
#include "web_entry_service.h"

#include <algorithm>

#include <QUrl>

#include "interfaces/service_ticket.h"
#include "kernel/contacts/contact_util.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "shared/module_log.h"
#include "storage/config.h"
#include "web_entry_url.h"

using namespace Qt::StringLiterals;

namespace web_entry {

namespace {

bool IsWebScheme(const QUrl& url) { return url.scheme() == u"http"_s || url.scheme() == u"https"_s; }

// The leading decimal number of the type text (white space and zeros skipped).
quint64 TypeNumber(const QString& type) {
  quint64 number = 0;
  for (const QChar c : type.trimmed()) {
    if (c < u'0' || c > u'9') break;
    // Capping at every step keeps a long digit string from overflowing back to 0, which
    // GetEntryUrl would take for a type error. "12ab" gives 12, "ab" gives 0.
    number = std::min<quint64>(number * 10 + (c.unicode() - u'0'), 0xFFFFFFFFull);
  }
  return number;
}

// The bytes of the type-1 service ticket; empty without one.
QByteArray TicketBytes(const ServiceSource& services) {
  const auto tickets = FindService<IServiceTicketMgr>(services);
  ComPtr<IBaseData> ticket;
  if (!tickets || FAILED(tickets->GetTicket(1, ticket.Put())) || !ticket) return {};
  ComPtr<IBuffer> buffer;
  BYTE* data = nullptr;
  DWORD size = 0;
  if (FAILED(ticket->GetMem(u"bufTicketData", buffer.Put())) || !buffer || FAILED(buffer->GetData(&data)) ||
      FAILED(buffer->GetSize(&size)) || !data)
    return {};
  return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

}  // namespace

bool CIWebEntryService::SetBaseUrl(const QString& base) {
  const QUrl url(base, QUrl::StrictMode);
  // A query is refused because GetEntryUrl adds its own '?', and a fragment because the query
  // would end up inside it. A refused base leaves the earlier one in place.
  if (base.isEmpty() || !url.isValid() || !IsWebScheme(url) || url.host().isEmpty() || url.hasQuery() ||
      url.hasFragment())
    return false;
  m_base = base;
  return true;
}

HRESULT CIWebEntryService::OnStart() { return SetBaseUrl(DOR::LoadStringW(u"WebEntryInterface"_s)) ? S_OK : E_FAIL; }

HRESULT CIWebEntryService::GetEntryUrl(BSTR type, IBaseData* params, BSTR* url) {
  if (!url || !type) return E_INVALIDARG;
  *url = nullptr;
  const QString typeText = ToQString(type, true);
  if (TypeNumber(typeText) == 0) {
    ModuleLog::Write(u"-", __LINE__, u"--", 2, u"DORASSERT", u"%s", u"type error!");
    return E_FAIL;
  }
  // A record passed in is used directly, not copied, so the caller finds the added "uin" in it
  // afterwards.
  ComPtr<IBaseData> record(params);
  if (!record && (!BaseData::CreateData(record.Put()) || !record)) return E_FAIL;
  QString uin;
  if (!BaseData::GetStr(record.get(), u"uin", uin))
    record->SetStr(u"uin", BaseData::Wide(QString::number(ContactUtil::GetSelfUin(m_services))));

  const QString query = BuildQuery(typeText, record.get());
  // "type=" alone is five characters long, so a usable query must be longer.
  if (m_base.isEmpty() || query.size() <= 5) return E_FAIL;
  QString address = m_base + u'?' + query;
  // The key covers the type and uin parts, so it can be made only once the query is finished.
  // Without a ticket the address simply goes out without a key.
  const QString key = MakeClientKey(TicketBytes(m_services), ClientKeyPart(query));
  if (!key.isEmpty()) address += u"&clinetkey="_s + key;
  if (!QUrl(address, QUrl::StrictMode).isValid()) return E_FAIL;
  *url = SysAllocString(reinterpret_cast<const char16_t*>(address.utf16()));
  // The caller owns the string and frees it.
  return *url ? S_OK : E_OUTOFMEMORY;
}

HRESULT CIWebEntryService::OpenEntry(BSTR type, IBaseData* params) {
  BStr url;
  if (const HRESULT hr = GetEntryUrl(type, params, url.Put()); FAILED(hr)) return hr;
  return Util::Web::GotoUrl(url.ToQString());
}

}  // namespace web_entry
