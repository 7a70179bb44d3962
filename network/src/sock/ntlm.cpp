/*
 * Builds and reads the three NTLM handshake messages as little-endian byte arrays. The negotiate
 * message goes out first, ParseChallenge extracts the server's answer, and AuthenticateMessage
 * turns that plus the user's credentials into the NTLMv2 reply. Hash failures travel as empty
 * arrays, from Md4Of through HmacMd5 and NtOwfV2 up to an empty authenticate message, so callers
 * must check for emptiness.
 */
#include "ntlm.h"

#include <cstring>
#include <mutex>

#include <QDateTime>
#include <QtEndian>
#include <openssl/evp.h>
#include <openssl/provider.h>
#include <openssl/rand.h>

namespace netsock::ntlm {

namespace {

constexpr char kSignature[] = "NTLMSSP";  // with its NUL, 8 bytes
constexpr DWORD kNegotiateUnicode = 0x00000001;
constexpr DWORD kNegotiateOem = 0x00000002;
constexpr DWORD kRequestTarget = 0x00000004;
constexpr DWORD kNegotiateNtlm = 0x00000200;
constexpr DWORD kAlwaysSign = 0x00008000;
constexpr DWORD kExtendedSessionSecurity = 0x00080000;
constexpr DWORD kNegotiateTargetInfo = 0x00800000;
constexpr DWORD kNegotiate128 = 0x20000000;
constexpr DWORD kNegotiate56 = 0x80000000;
constexpr DWORD kOurFlags = kNegotiateUnicode | kNegotiateOem | kRequestTarget | kNegotiateNtlm | kAlwaysSign |
                            kExtendedSessionSecurity | kNegotiate128 | kNegotiate56;
// Signature 8, type 4, six 8-byte fields from 12 to 59 and flags 4 make 64; the payload starts
// right after.
constexpr int kAuthenticateHeader = 64;
// Seconds between 1601-01-01 and 1970-01-01.
constexpr quint64 kEpochDifference = 11644473600ull;

// MD4 lives in OpenSSL's legacy provider; it is loaded into a library context of our own so
// that the process's default context stays as it is.
EVP_MD* Md4() {
  static std::once_flag once;
  static EVP_MD* digest = nullptr;
  // Runs once per process; if a provider fails to load, digest stays null and later calls do not
  // retry.
  std::call_once(once, [] {
    OSSL_LIB_CTX* context = OSSL_LIB_CTX_new();
    if (!context) return;
    if (!OSSL_PROVIDER_load(context, "legacy") || !OSSL_PROVIDER_load(context, "default")) return;
    digest = EVP_MD_fetch(context, "MD4", nullptr);
  });
  return digest;
}

QByteArray Utf16le(const QString& text) {
  QByteArray out;
  out.reserve(text.size() * 2);
  for (const QChar c : text) {
    // The low byte goes first whatever the host's byte order, so 'A' (0x0041) becomes 41 00. No
    // terminator is added.
    out.append(char(c.unicode() & 0xFF));
    out.append(char(c.unicode() >> 8));
  }
  return out;
}

// These four helpers do no bounds check; the caller must ensure that the 2 or 4 bytes at `at`
// exist.
void PutWord(QByteArray& out, int at, WORD value) { qToLittleEndian<quint16>(value, out.data() + at); }
void PutDword(QByteArray& out, int at, DWORD value) { qToLittleEndian<quint32>(value, out.data() + at); }

WORD ReadWord(const QByteArray& in, int at) { return qFromLittleEndian<quint16>(in.constData() + at); }
DWORD ReadDword(const QByteArray& in, int at) { return qFromLittleEndian<quint32>(in.constData() + at); }

// Appends `data` to the message and writes its length, length and offset at `field`.
void AppendField(QByteArray& message, int field, const QByteArray& data) {
  PutWord(message, field, WORD(data.size()));
  PutWord(message, field + 2, WORD(data.size()));
  // The offset is the size before the append, so it must be written first. In the authenticate
  // message the first field gets offset 64 and, being 24 bytes long, puts the second at 88.
  PutDword(message, field + 4, DWORD(message.size()));
  message.append(data);
}

QByteArray Md4Of(const QByteArray& data) {
  EVP_MD* digest = Md4();
  if (!digest) return {};
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned size = 0;
  if (EVP_Digest(data.constData(), size_t(data.size()), out, &size, digest, nullptr) != 1) return {};
  return QByteArray(reinterpret_cast<const char*>(out), int(size));
}

}  // namespace

QByteArray HmacMd5(const QByteArray& key, const QByteArray& data) {
  // An empty key means the MD4 step failed, and returning empty passes that on. An empty password
  // still hashes to 16 bytes, so it does not end up here.
  if (key.isEmpty()) return {};
  unsigned char out[EVP_MAX_MD_SIZE];
  size_t size = 0;
  if (!EVP_Q_mac(nullptr, "HMAC", nullptr, "MD5", nullptr, key.constData(), size_t(key.size()),
                 reinterpret_cast<const unsigned char*>(data.constData()), size_t(data.size()), out, sizeof out, &size))
    return {};
  return QByteArray(reinterpret_cast<const char*>(out), qsizetype(size));
}

QByteArray NtOwfV2(const QString& userName, const QString& domain, const QString& password) {
  // Only the user name is upper-cased; the domain enters the hash exactly as given.
  return HmacMd5(Md4Of(Utf16le(password)), Utf16le(userName.toUpper() + domain));
}

QByteArray NegotiateMessage() {
  QByteArray message(32, '\0');
  std::memcpy(message.data(), kSignature, 8);
  PutDword(message, 8, 1);
  PutDword(message, 12, kOurFlags);
  // Empty domain and workstation fields point at the end of the message.
  PutDword(message, 20, 32);
  PutDword(message, 28, 32);
  return message;
}

bool ParseChallenge(const QByteArray& message, Challenge& challenge) {
  // 32 bytes cover everything read unconditionally: the flags at 20 and the server challenge at 24
  // to 31.
  if (message.size() < 32 || std::memcmp(message.constData(), kSignature, 8) != 0 || ReadDword(message, 8) != 2)
    return false;
  // The output is filled before the target info is checked, so its contents count only when the
  // result is true.
  challenge.flags = ReadDword(message, 20);
  challenge.serverChallenge = message.mid(24, 8);
  challenge.targetInfo.clear();
  // The target info field occupies bytes 40 to 47; a shorter message is accepted with empty target
  // info.
  if (message.size() >= 48) {
    const qint64 length = ReadWord(message, 40);
    const qint64 offset = ReadDword(message, 44);
    // The 64-bit sum cannot wrap: offset 0xFFFFFFFF with length 10 would be 9 in 32 bits and pass,
    // but here it exceeds the size and is refused.
    if (offset + length > message.size()) return false;
    if (length > 0 && offset < 48) return false;
    challenge.targetInfo = message.mid(qsizetype(offset), qsizetype(length));
  }
  return true;
}

QByteArray AuthenticateMessage(const Challenge& challenge, const QString& userName, const QString& domain,
                               const QString& password, const QByteArray& clientChallenge, quint64 timestamp) {
  const QByteArray key = NtOwfV2(userName, domain, password);
  if (key.isEmpty() || challenge.serverChallenge.size() != 8 || clientChallenge.size() != 8) return {};

  // Layout: two version bytes, the timestamp at 8, the client challenge at 16, four zeros at 24,
  // the target info from 28, then four more zeros.
  QByteArray blob(16, '\0');
  blob[0] = 0x01;
  blob[1] = 0x01;
  qToLittleEndian<quint64>(timestamp, blob.data() + 8);
  blob += clientChallenge;
  blob += QByteArray(4, '\0');
  blob += challenge.targetInfo;
  blob += QByteArray(4, '\0');
  // The proof covers the server challenge and the blob. The same blob must follow the proof in the
  // message, since the server recomputes the proof from it.
  const QByteArray proof = HmacMd5(key, challenge.serverChallenge + blob);
  const QByteArray lmProof = HmacMd5(key, challenge.serverChallenge + clientChallenge);
  if (proof.size() != 16 || lmProof.size() != 16) return {};

  QByteArray message(kAuthenticateHeader, '\0');
  std::memcpy(message.data(), kSignature, 8);
  PutDword(message, 8, 3);
  AppendField(message, 12, lmProof + clientChallenge);
  AppendField(message, 20, proof + blob);
  AppendField(message, 28, Utf16le(domain));
  AppendField(message, 36, Utf16le(userName));
  AppendField(message, 44, {});
  AppendField(message, 52, {});
  // Keeps the flags both sides know, forces Unicode because the names are sent as UTF-16, and
  // echoes the target info bit, which kOurFlags lacks. For example, 0x00810202 becomes 0x00800203.
  const DWORD flags =
      (challenge.flags & kOurFlags) | kNegotiateUnicode | kNegotiateNtlm | (challenge.flags & kNegotiateTargetInfo);
  PutDword(message, 60, flags);
  return message;
}

QByteArray AuthenticateMessage(const Challenge& challenge, const QString& userName, const QString& domain,
                               const QString& password) {
  QByteArray clientChallenge(8, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(clientChallenge.data()), 8) != 1) return {};
  // Milliseconds times 10000 give 100 ns units, and the epoch shift is scaled from seconds. One
  // second after 1970 yields 116444736010000000.
  const quint64 now = quint64(QDateTime::currentMSecsSinceEpoch()) * 10000ull + kEpochDifference * 10000000ull;
  return AuthenticateMessage(challenge, userName, domain, password, clientChallenge, now);
}

}  // namespace netsock::ntlm
