/*
 * Reads the service's loopback ports and key text from a settings file, and writes the settings
 * file a client uses to find the service. Reading parses the text into a settings object and takes
 * each address and port pair through one helper; an address that is present but not loopback fails
 * the whole read. Writing builds the text by hand, adds the optional blocks whose values are set,
 * and replaces the target file in one step.
 */
#include "service_settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "shared/base_data.h"
#include "storage/config.h"

using namespace Qt::StringLiterals;

namespace platform_service {

namespace {

constexpr char16_t kLoopback[] = u"127.0.0.1";

// A missing address gives port 0, even when a port is set, so the system chooses. Another address
// gives null and fills the error. With the loopback address, a missing or unreadable port also
// counts as 0.
std::optional<WORD> portOf(IBaseData* settings, const char16_t* addressKey, const char16_t* portKey, QString* error) {
  QString address;
  if (!BaseData::GetStr(settings, addressKey, address)) return WORD(0);
  if (address != QStringView(kLoopback)) {
    if (error) *error = u"%1 is %2: the service serves on 127.0.0.1 only"_s.arg(QStringView(addressKey), address);
    return std::nullopt;
  }
  WORD port = 0;
  if (FAILED(settings->GetWord(portKey, &port))) port = 0;
  return port;
}

}  // namespace

std::optional<ServiceSettings> ReadServiceSettings(const QString& path, QString* error) {
  QFile file(path);
  ComPtr<IBaseData> settings;
  if (!file.open(QIODevice::ReadOnly) ||
      FAILED(BaseDataUtil::TextStrToBaseData(QString::fromUtf8(file.readAll()), settings.Put())) || !settings) {
    if (error) *error = u"cannot read the settings in %1"_s.arg(path);
    return std::nullopt;
  }
  ServiceSettings out;
  const auto balance = portOf(settings.get(), u"NET_LOGIN_IP_0", u"NET_LOGIN_PORT_0", error);
  const auto session = portOf(settings.get(), u"IM_SESSION_IP_0", u"IM_SESSION_PORT_0", error);
  // Both pairs are read before either is checked, so when both addresses are wrong the error names
  // the session one.
  if (!balance || !session) return std::nullopt;
  out.balancePort = *balance;
  out.sessionPort = *session;
  QString keyText;
  if (BaseData::GetStr(settings.get(), u"LOGIN_KEY_TEXT", keyText)) out.keyText = keyText.toUtf8();
  return out;
}

bool WriteClientSettings(const QString& path, const ServiceSettings& settings) {
  // QSaveFile does not create missing folders, so the path is made first.
  QDir().mkpath(QFileInfo(path).absolutePath());
  // The text goes to a temporary file that replaces the target only at commit, so a client never
  // reads a half-written one.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  QString text =
      u"// Written by the local platform service for tests and trials: the client finds it\n"
      u"// here. Delete this file to use the installation's servers again.\n{\n"_s;
  text += u"  \"NET_LOGIN_IP_0\"=str:\"127.0.0.1\",\n  \"NET_LOGIN_PORT_0\"=word:\"%1\",\n"_s.arg(settings.balancePort);
  // This entry ends without a comma; every optional block below starts with one, so each
  // combination of blocks stays well formed.
  text += u"  \"IM_SESSION_IP_0\"=str:\"127.0.0.1\",\n  \"IM_SESSION_PORT_0\"=word:\"%1\""_s.arg(settings.sessionPort);
  // Both relay servers of the settings are the service's, so no default host is looked up.
  if (settings.relayPort != 0)
    for (const char16_t* number : {u"1", u"2"})
      text +=
          u",\n  \"LONGCONN_SERVER_TCPRELAYSERVER%1\"=str:\"127.0.0.1\",\n"
          u"  \"LONGCONN_SERVER_TCPRELAYSERVER%1PORT\"=word:\"%2\""_s.arg(QStringView(number))
              .arg(settings.relayPort);
  if (settings.stockMarketPort != 0 && settings.stockRebuildPort != 0)
    text +=
        u",\n  \"StockMarketIP\"=str:\"127.0.0.1\",\n  \"StockMarketPort\"=word:\"%1\",\n"
        u"  \"StockRebuildIP\"=str:\"127.0.0.1\",\n  \"StockRebuildPort\"=word:\"%2\""_s.arg(settings.stockMarketPort)
            .arg(settings.stockRebuildPort);
  // Backslashes are doubled before quotes are escaped. In the other order the backslash added for
  // a quote would be doubled too, and the quote would end the string early.
  if (!settings.keyText.isEmpty())
    text += u",\n  \"LOGIN_KEY_TEXT\"=str:\"%1\""_s.arg(
        QString::fromUtf8(settings.keyText).replace(u'\\', u"\\\\"_s).replace(u'"', u"\\\""_s));
  if (!settings.upgradeAuthority.isEmpty())
    text += u",\n  \"UPGRADE_CA_FILE\"=str:\"%1\""_s.arg(settings.upgradeAuthority);
  text += u"\n}\n"_s;
  file.write(text.toUtf8());
  // The commit fails when an earlier write failed, which is why the result of the write is not
  // looked at.
  return file.commit();
}

}  // namespace platform_service
