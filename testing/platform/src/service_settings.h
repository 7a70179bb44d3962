// Where the local platform service serves, in the form the client reads its servers: the
// settings file of the "platform" configuration (docs/servers.md). The service reads the
// addresses from such a file, or writes one for the client with the ports it chose.
#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

#include "port/types.h"

namespace platform_service {

struct ServiceSettings {
  WORD balancePort = 0;  // 0: the system chooses
  WORD sessionPort = 0;
  QByteArray keyText;        // empty: the built-in text
  WORD relayPort = 0;        // the peer connections' TCP relay server; 0: none written
  QString upgradeAuthority;  // the certificate authority of the upgrade's server; empty: none
  WORD stockMarketPort = 0;  // the stock servers; 0: none written
  WORD stockRebuildPort = 0;
};

// The first balance and session servers and the key text of a settings file. The addresses
// must be 127.0.0.1: the service never serves another. Null, with the reason, otherwise.
std::optional<ServiceSettings> ReadServiceSettings(const QString& path, QString* error);
// Writes the settings a client needs to reach the service (and its relay and stock servers,
// when it has them); false when the file cannot be written.
bool WriteClientSettings(const QString& path, const ServiceSettings& settings);

}  // namespace platform_service
