/*
 * Turns a typed password or a line of hexadecimal digits into the digest that a sign-in sends, and
 * looks up command-line arguments. PasswordDigest empties the caller's string, so a second call
 * with the same variable would digest an empty text.
 */
#include "login/login_digest.h"

#include <algorithm>
#include <cstring>

#include "shared/buffer.h"
#include "shared/md5.h"
#include "shared/str_util.h"

namespace homedeck::login {

void Wipe(QByteArray& bytes) {
  // data() detaches a shared array first, so wiping a copy leaves the array it was copied from
  // intact.
  if (!bytes.isEmpty()) std::memset(bytes.data(), 0, size_t(bytes.size()));
  bytes.clear();
}

void Wipe(QString& text) {
  if (!text.isEmpty()) text.fill(QChar(0));
  text.clear();
}

QByteArray PasswordDigest(QString& password) {
  QByteArray converted;
  (void)StrUtil::WideToAnsi(converted, password);
  // The cut counts bytes, not characters: 20 characters of two bytes each give 40 bytes, and only
  // the first 16 characters take part.
  const auto length = std::min<qsizetype>(converted.size(), kDigestedPasswordBytes);
  QByteArray digest(kDigestSize, '\0');
  Md5Digest::Digest(converted.constData(), size_t(length), reinterpret_cast<BYTE*>(digest.data()));
  Wipe(converted);
  Wipe(password);
  return digest;
}

std::optional<QByteArray> DecodeSignature(const QString& text) {
  CBuffer bytes;
  if (text.size() != 2 * kDigestSize || !StrUtil::HexToBytes(text, bytes)) return std::nullopt;
  QByteArray digest = bytes.ToByteArray();
  if (BYTE* data = bytes.GetData()) std::memset(data, 0, bytes.GetSize());
  return digest;
}

namespace {

qsizetype IndexOfArgument(const QStringList& arguments, const QString& name) {
  for (qsizetype i = 0; i < arguments.size(); ++i)
    if (arguments[i].compare(name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

}  // namespace

std::optional<QString> ArgumentValue(const QStringList& arguments, const QString& name) {
  const qsizetype at = IndexOfArgument(arguments, name);
  if (at < 0 || at + 1 >= arguments.size()) return std::nullopt;
  return arguments[at + 1];
}

bool HasArgument(const QStringList& arguments, const QString& name) { return IndexOfArgument(arguments, name) >= 0; }

}  // namespace homedeck::login
