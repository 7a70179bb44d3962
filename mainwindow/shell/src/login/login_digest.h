// The password digest of a sign-in and the pieces of a command-line sign-in: the digest is
// MD5 over at most the first 32 bytes of the password in code page 936; a command-line
// sign-in names the account on the command line and hands the digest's 32 hexadecimal
// digits over standard input.
#pragma once

#include <optional>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "port/visibility.h"

namespace homedeck::login {

inline constexpr int kDigestSize = 16;
// The bytes of the password that take part in the digest.
inline constexpr int kDigestedPasswordBytes = 32;

// The 16-byte digest of the password. The password text and its converted copy are
// overwritten with zeros afterwards.
ZV_TEST_API QByteArray PasswordDigest(QString& password);

// The 16 bytes that 32 hexadecimal digits (either case) encode; nothing for any other text.
ZV_TEST_API std::optional<QByteArray> DecodeSignature(const QString& text);

// The value after the first occurrence of `name` (compared without case); nothing when the
// name is missing or last.
ZV_TEST_API std::optional<QString> ArgumentValue(const QStringList& arguments, const QString& name);
// The first occurrence of `name` (compared without case) is present.
ZV_TEST_API bool HasArgument(const QStringList& arguments, const QString& name);

// Fills `bytes` with zeros and empties it.
void Wipe(QByteArray& bytes);
void Wipe(QString& text);

}  // namespace homedeck::login
