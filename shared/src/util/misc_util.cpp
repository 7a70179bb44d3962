/*
 * Parses GUID text, hands out ids, hashes the running program's own file and picks session keys
 * from a table of key text. InitKeyTable must have filled the table before PickSessionKey reads
 * from it. The picked key is four short pieces of that table, and the returned number holds their
 * offsets, so whoever has the same table can rebuild the key.
 */
#include "shared/misc_util.h"

#include <atomic>
#include <cstring>
#include <ctime>

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>

#include "port/messages.h"
#include "shared/buffer.h"
#include "shared/md5.h"

namespace MiscUtil {
namespace {

constexpr char kKeyText[] =
    "<rhTuvqCd|m;PG0tm}<KXPDZpAemm1za7>}_v0fH.hvjwdb)T2}H{wDq&zuM{14q"
    "HO-<X}H_{lpa&Bq*Cefuv(2F+SJghB>6h>>RLeos47wGJkcU#=~0XXk>H,G5q|~J"
    "wv\x1f"
    "1MkAuYVbpS0;Js;o2jK>F0.8*[mmf1*ULmm%cW3xv}Y2{7DfANu.Ro;se(62("
    "C>H=+N4X=DE&jG1^kZA|5kXXgwF@V>MAqTkN,p#vsgvbRy.s}U=iB9ozI}f]z3hl"
    "kV7)97";
static_assert(sizeof(kKeyText) - 1 == kKeyTextLength);

constexpr std::size_t kReadBlock = 16384;
// The bound is exclusive, so offsets run from 0 to 254 and fit one byte each; a four-byte read at
// 254 needs a table of at least 258 bytes.
constexpr DWORD kOffsetRange = 255;

std::uint32_t Seed() {
  return GetTickCount() + std::uint32_t(std::time(nullptr)) * std::uint32_t(QCoreApplication::applicationPid());
}

}  // namespace

HRESULT ParseGuid(const QString& text, GUID& out) {
  QString braced = text;
  if (text.size() == 36 && text[8] == u'-' && text[13] == u'-' && text[18] == u'-' && text[23] == u'-')
    braced = u'{' + text + u'}';
  const auto parsed = GUID::FromString(braced);
  if (!parsed) return CO_E_CLASSSTRING;
  out = *parsed;
  return S_OK;
}

int MakeUniqueId() {
  static std::atomic<std::uint32_t> g_state{Seed()};  // one per module: this library is linked into each
  std::uint32_t state = g_state.load(std::memory_order_relaxed);
  std::uint32_t next;
  // A failed exchange reloads state, so each retry computes next from the value another thread has
  // just stored.
  do {
    next = state * 214013u + 2531011u;
  } while (!g_state.compare_exchange_weak(state, next, std::memory_order_relaxed));
  // Keeps bits 16 to 30, so ids lie between 0 and 32767 and do repeat in time.
  return int((next >> 16) & 0x7FFF);
}

bool HashProgramFile(CBuffer& holder) {
  BYTE digest[Md5Digest::kSize] = {};
  QFile program(QCoreApplication::applicationFilePath());
  if (program.open(QIODevice::ReadOnly)) {
    Md5Digest md5;
    char block[kReadBlock];
    for (qint64 n; (n = program.read(block, sizeof block)) > 0;) md5.Add(block, std::size_t(n));
    md5.Finish(digest);
  }
  // When the program file cannot be opened, the digest stored is all zeros.
  return holder.SetData(digest, Md5Digest::kSize);
}

QByteArray DefaultKeyText() { return QByteArray(kKeyText, kKeyTextLength); }

BYTE* InitKeyTable(BYTE* table, const QByteArray& keyText) {
  std::memset(table, 'a', kKeyTableSize);
  const auto length = std::min<qsizetype>(keyText.size(), kKeyTextLength);
  std::memcpy(table, keyText.constData(), std::size_t(length));
  // The zero ends the key text; bytes after it keep the 'a' filling.
  table[length] = 0;
  return table;
}

DWORD PickSessionKey(const BYTE* table, BYTE* key) {
  DWORD packed = 0;
  for (int i = 0; i < 4; ++i) {
    const DWORD offset = QRandomGenerator::system()->bounded(kOffsetRange);
    std::memcpy(key + 4 * i, table + offset, 4);
    // The first offset ends in the top byte: offsets 1, 2, 3, 4 give 0x01020304.
    packed = (packed << 8) | offset;
  }
  return packed;
}

}  // namespace MiscUtil
