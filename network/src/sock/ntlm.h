// NTLM authentication messages (NTLMv2 responses): the negotiate message, the reader of the
// server's challenge and the authenticate message computed from the user's password.
#pragma once

#include <QByteArray>
#include <QString>

#include "port/types.h"
#include "port/visibility.h"

namespace netsock::ntlm {

struct Challenge {
  DWORD flags = 0;
  QByteArray serverChallenge;  // 8 bytes
  QByteArray targetInfo;
};

// Type 1 message.
QByteArray NegotiateMessage();

// Reads a type 2 message; false when it is not one or a field points outside it.
ZV_TEST_API bool ParseChallenge(const QByteArray& message, Challenge& challenge);

// Type 3 message answering `challenge`; empty when the hashes are not available.
// `clientChallenge` (8 bytes) and `timestamp` (100 ns since 1601) are drawn by the caller.
QByteArray AuthenticateMessage(const Challenge& challenge, const QString& userName, const QString& domain,
                               const QString& password, const QByteArray& clientChallenge, quint64 timestamp);

// The authenticate message with a fresh client challenge and the current time.
QByteArray AuthenticateMessage(const Challenge& challenge, const QString& userName, const QString& domain,
                               const QString& password);

// NTOWFv2: HMAC-MD5 under MD4(password) of the upper-cased user name and the domain. Empty
// when the hashes are not available.
ZV_TEST_API QByteArray NtOwfV2(const QString& userName, const QString& domain, const QString& password);
QByteArray HmacMd5(const QByteArray& key, const QByteArray& data);

}  // namespace netsock::ntlm
