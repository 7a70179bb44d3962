/*
 * Judges account texts, strips control characters, opens registry keys and finds where multi-byte
 * text may be cut. The functions share no state. An account passes if either the number check or
 * the e-mail check accepts it.
 */
#include "kernel/web/misc_util_kernel.h"

#include <algorithm>

#include "interfaces/storage_registry.h"
#include "mbcs_cut.h"
#include "port/bstr.h"

using namespace Qt::StringLiterals;

namespace MiscUtilKernel {

namespace {

bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool IsLowerLetter(QChar c) { return c >= u'a' && c <= u'z'; }
bool AllDigits(const QString& text) { return std::all_of(text.begin(), text.end(), IsDigit); }

}  // namespace

// Gives 0 for a usable number, 1 for a character that is not a digit, 2 for empty or over 11
// characters, and 3 for a value outside 1 to 0xFFFFFFFF. The length limit also keeps the
// conversion from overflowing: 4294967296 has ten digits, converts, and gives 3.
int CheckNumericAccount(const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty() || trimmed.size() > 11) return 2;
  if (!AllDigits(trimmed)) return 1;
  const qulonglong value = trimmed.toULongLong();
  return value >= 1 && value <= 0xFFFFFFFFull ? 0 : 3;
}

BOOL IsDigitString(const QString& text) {
  const QString trimmed = text.trimmed();
  return trimmed.size() >= 5 && AllDigits(trimmed);
}

BOOL IsEmailAddress(const QString& text) {
  const QString lower = text.toLower();
  if (lower.size() < 5) return FALSE;
  if (!IsDigit(lower[0]) && !IsLowerLetter(lower[0])) return FALSE;
  const qsizetype at = lower.indexOf(u'@');
  if (at <= 0 || at == lower.size() - 1 || lower.indexOf(u'@', at + 1) >= 0) return FALSE;
  for (qsizetype i = 1; i < at; ++i) {
    const QChar c = lower[i];
    if (!IsLowerLetter(c) && !IsDigit(c) && c != u'-' && c != u'_' && c != u'.') return FALSE;
  }
  const QString domain = lower.mid(at + 1);
  for (const QChar c : domain)
    if (!IsLowerLetter(c) && !IsDigit(c) && c != u'.') return FALSE;
  if (domain.contains(u".."_s)) return FALSE;
  const qsizetype dot = domain.indexOf(u'.');
  return dot >= 0 && dot != domain.size() - 1;
}

BOOL IsValidAccount(const QString& text) { return CheckNumericAccount(text) == 0 || IsEmailAddress(text); }

void StripControlChars(QString& text) {
  text.removeIf([](QChar c) { return (c.unicode() >= 7 && c.unicode() <= 13) || c.unicode() == 0xB4; });
}

// Creates the key when it cannot be opened. On TRUE the caller owns one reference in *out; after a
// failure *out is null.
BOOL OpenRegistryKey(const ServiceSource& services, const QString& domain, const QString& key, IIMRegistryKey** out) {
  if (!out) return FALSE;
  *out = nullptr;
  const auto registry = FindService<IIMRegistry>(services);
  if (!registry) return FALSE;
  ComPtr<IIMRegistryKey> root;
  if (FAILED(registry->RegisterDomain(BStr(domain).get(), 0, 0, root.Put())) || !root) return FALSE;
  ComPtr<IIMRegistryKey> sub;
  const BStr name(key);
  if (FAILED(root->OpenKey(name.get(), sub.Put())) || !sub) {
    sub = nullptr;
    if (FAILED(root->CreateKey(name.get(), sub.Put())) || !sub) return FALSE;
  }
  *out = sub.Detach();
  return TRUE;
}

QString GetLoginBufferHex(const QString&) { return {}; }

QString GetValueAddedSignature() { return GetLoginBufferHex(u"buf32ByteValueAddedSignature"_s); }

// Steps over whole characters, two bytes for a lead byte of 0x80 or more, so that the cut does not
// split a pair. With limit 4 and the bytes 41 D6 D0 D6 D0, pos goes 0, 1, 3; the pair at 3 would
// also need byte 4, so the result is 3.
int GetMbcsCutLength(const BYTE* bytes, int length, int limit) {
  if (limit >= length) return length;
  int pos = 0;
  while (pos + 1 < limit) pos += bytes[pos] >= 0x80 ? 2 : 1;
  return pos < limit && bytes[pos] < 0x80 ? pos + 1 : pos;
}

}  // namespace MiscUtilKernel
