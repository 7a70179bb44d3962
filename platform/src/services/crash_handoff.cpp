/*
 * Prepares a block of process data in advance and completes it when a fatal signal arrives.
 * InstallCrashHandoff allocates and fills the block once; Handoff then adds thread, register and
 * exception data, runs the reporter with the block's address, flushes the log and ends the
 * process. The block and the reporter path are globals shared by both phases. Until the block
 * exists, SetCrashAccount does nothing and ReinstallCrashHandlers returns false.
 */
#include "crash_handoff.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include "common/log.h"
#include "port/child_handshake.h"
#include "port/fatal_signals.h"
#include "port/local_server.h"
#include "port/messages.h"
#include "port/process_info.h"

namespace services {

namespace {

// Byte offsets of the crash block.
constexpr int kSize = 0;
// These offsets are a binary layout, and neighbours depend on each other: the module path at 848
// takes 260 * 2 = 520 bytes and ends at 1368, where the module offset starts. Changing one size
// shifts everything after it.
constexpr int kStackBase = 8;
constexpr int kStackLimit = 12;
constexpr int kProcessId = 16;
constexpr int kInstallThread = 20;
constexpr int kCrashThread = 24;
constexpr int kUin = 28;
constexpr int kThreadBlock = 32;
constexpr int kValue11 = 36;
constexpr int kValue10 = 44;
constexpr int kExceptionRecord = 48;  // 80 bytes
constexpr int kContext = 128;         // 716 bytes, 32-bit x86 layout
constexpr int kExceptionPointers = 844;
constexpr int kModulePath = 848;  // 260 UTF-16 units
constexpr int kModulePathChars = 260;
constexpr int kModuleOffset = 1368;
constexpr int kAccount = 1372;  // 60 UTF-16 units
// Excludes the terminator, unlike kModulePathChars: 59 + 1 units are 120 bytes, from 1372 to 1492.
constexpr int kAccountChars = 59;
constexpr int kTextOffsets = 1492;  // five 32-bit offsets
constexpr int kValue5 = 1512;
constexpr int kValue6 = 1514;
constexpr int kValue7 = 1516;
constexpr int kFlag8 = 1520;
constexpr int kFlag9 = 1521;
constexpr int kReportText = 1524;
constexpr int kTexts = 1528;

// Offsets within the 32-bit x86 context record.
constexpr int kContextFlags = 0;
constexpr int kContextEbp = 0xB4;
constexpr int kContextEip = 0xB8;
constexpr int kContextEsp = 0xC4;

constexpr int kReporterWaitMs = 60000;

// Everything the handler touches is prepared here beforehand, so that it allocates nothing.
char* g_block = nullptr;
// Stays 0 until the block is allocated, which makes Put32 write nothing before then.
std::size_t g_blockSize = 0;
char* g_reporterPath = nullptr;  // null when no reporter is beside the program

// A write that would not fit is dropped silently.
void Put32(std::size_t offset, std::uint32_t value) {
  if (offset + 4 <= g_blockSize) std::memcpy(g_block + offset, &value, 4);  // little-endian host
}

// Clears the whole field first, so a shorter text leaves no remains of a longer one and a
// terminator always follows. With maxChars 59, a text of 3 units clears 120 bytes and copies 6.
// The field must lie inside the block, as no bound is checked here.
void PutWide(std::size_t offset, const QString& text, int maxChars) {
  const int n = std::min<int>(static_cast<int>(text.size()), maxChars);
  std::memset(g_block + offset, 0, static_cast<std::size_t>(maxChars + 1) * 2);
  std::memcpy(g_block + offset, text.utf16(), static_cast<std::size_t>(n) * 2);
}

// The block's address fields are 32 bits wide, so the upper half of a 64-bit value is lost:
// 0x7F0012345678 becomes 0x12345678.
std::uint32_t Low32(std::uintptr_t value) { return static_cast<std::uint32_t>(value); }

// Translates the signal kind to a Windows exception code, to suit the Windows-style exception
// record in the block.
std::uint32_t ExceptionCode(port::FatalKind kind) {
  switch (kind) {
    case port::FatalKind::kAccess:
      return 0xC0000005;  // access violation
    case port::FatalKind::kIllegalInstruction:
      return 0xC000001D;
    case port::FatalKind::kArithmetic:
      return 0xC0000094;  // integer divide by zero
    case port::FatalKind::kAbort:
      return 0x40000015;  // fatal application exit
    default:
      return 0xC0000409;  // fail fast
  }
}

// Async-signal-safe formatting into a fixed buffer.
char* AppendText(char* out, const char* text) {
  while (*text) *out++ = *text++;
  return out;
}

// Writes a fixed width with leading zeros, 16 digits for a 64-bit value: 0x2A ends in "002A". Like
// the other helpers it adds no terminator and returns the next free position.
char* AppendHex(char* out, std::uintptr_t value) {
  for (int shift = static_cast<int>(sizeof value * 8) - 4; shift >= 0; shift -= 4)
    *out++ = "0123456789ABCDEF"[(value >> shift) & 0xF];
  return out;
}

// Digits arise lowest first and are then written backwards; the do loop makes 0 come out as "0".
char* AppendDecimal(char* out, unsigned long value) {
  char digits[24];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value);
  while (n) *out++ = digits[--n];
  return out;
}

// Starts the reporter with "/buginfo:<event>:<process>:<block>:<pid>" and waits until it
// signals the event.
void RunReporter() {
  // Checked again at crash time, because the file may have changed since installation.
  if (!g_reporterPath || !port::IsExecutable(g_reporterPath)) return;
  port::ChildHandshake handshake;
  if (!handshake.IsReady()) return;
  const DWORD self = port::GetCurrentProcessId();
  // With 64-bit addresses the text needs at most 9 + 16 + 1 + 16 + 1 + 16 + 1 + 10 + 1 = 71
  // characters.
  char argument[200];
  char* p = AppendText(argument, "/buginfo:");
  p = AppendHex(p, handshake.EventForChild());
  *p++ = ':';
  p = AppendHex(p, static_cast<std::uintptr_t>(self));
  *p++ = ':';
  p = AppendHex(p, reinterpret_cast<std::uintptr_t>(g_block));
  *p++ = ':';
  p = AppendDecimal(p, static_cast<unsigned long>(self));
  *p = '\0';

  // The argument vector takes non-const pointers, so the name is a writable local array rather
  // than a literal.
  char name[] = "Crashpost";
  char* const argv[] = {name, argument, nullptr};
  (void)handshake.RunAndWait(g_reporterPath, argv, kReporterWaitMs);
}

// Runs on a fatal signal. The block must be complete before the reporter starts, and the log is
// flushed afterwards, so trouble in the flush cannot prevent the report.
void Handoff(const port::FatalSignal& fatal) {
  Put32(kCrashThread, fatal.threadId);
  Put32(kExceptionPointers, Low32(reinterpret_cast<std::uintptr_t>(fatal.details)));
  Put32(kThreadBlock, Low32(fatal.threadHandle));
  // Without known registers the context keeps its zeros, including the flags that would mark the
  // control registers as present.
  if (fatal.registersKnown) {
    Put32(kContext + kContextFlags, 0x00010001);  // control registers
    Put32(kContext + kContextEbp, Low32(fatal.framePointer));
    Put32(kContext + kContextEip, Low32(fatal.instruction));
    Put32(kContext + kContextEsp, Low32(fatal.stackPointer));
  }
  Put32(kExceptionRecord + 0, ExceptionCode(fatal.kind));
  Put32(kExceptionRecord + 4, 1);  // not continuable
  Put32(kExceptionRecord + 12, Low32(fatal.instruction));
  if (fatal.kind == port::FatalKind::kAccess) {
    // Two parameters follow: the first, at +20, keeps its zero from calloc, and the second, at
    // +24, is the fault address.
    Put32(kExceptionRecord + 16, 2);
    Put32(kExceptionRecord + 24, Low32(reinterpret_cast<std::uintptr_t>(fatal.faultAddress)));
  }
  RunReporter();
  Log::CrashFlush();
  port::ExitNow(kCrashExitCode);
}

bool InstallHandlers() { return port::CatchFatalSignals(&Handoff); }

}  // namespace

bool InstallCrashHandoff(const CrashInfo& info, const QString& reporterFolder) {
  const QString reporter = reporterFolder + QStringLiteral("/Crashpost");
  // Done before the check for an existing block, so a repeated call can switch to another reporter
  // folder.
  std::free(g_reporterPath);
  g_reporterPath = QFileInfo(reporter).isFile() ? ::strdup(QFile::encodeName(reporter).constData()) : nullptr;
  // A later call keeps the first call's block and ignores the new info apart from the reporter
  // path and handlers.
  if (g_block) return InstallHandlers();

  const QString texts[5] = {info.texts[0], info.texts[1], info.texts[2], info.texts[3], port::ProgramFilePath()};
  // Each text takes its units plus a terminator, two bytes each: five empty texts give 1528 + 5 *
  // 2 = 1538 bytes.
  std::size_t size = kTexts;
  for (const QString& text : texts) size += static_cast<std::size_t>(text.size() + 1) * 2;
  // Zeroed memory supplies the text terminators and the value of every field not written later.
  g_block = static_cast<char*>(std::calloc(1, size));
  if (!g_block) return false;
  g_blockSize = size;

  Put32(kSize, static_cast<std::uint32_t>(size));
  Put32(kProcessId, port::GetCurrentProcessId());
  Put32(kInstallThread, GetCurrentThreadId());
  Put32(kValue11, info.value11);
  Put32(kValue10, info.value10);
  // -1 stores offset 1 with an empty module path, and 0 leaves both fields zero. Any other address
  // is resolved to its module file and offset, which are recorded only if that file is not the
  // program itself.
  if (info.codeAddress == -1) {
    Put32(kModuleOffset, 1);
  } else if (info.codeAddress != 0) {
    std::uintptr_t offset = 0;
    const QString module = port::ModuleFileOfAddress(reinterpret_cast<const void*>(info.codeAddress), &offset);
    if (!module.isEmpty() && QFileInfo(module).canonicalFilePath() != port::ProgramFilePath()) {
      PutWide(kModulePath, module, kModulePathChars - 1);
      Put32(kModuleOffset, Low32(offset));
    }
  }
  std::size_t at = kTexts;
  for (int i = 0; i < 5; ++i) {
    Put32(kTextOffsets + 4 * i, static_cast<std::uint32_t>(at));
    // Copies without the terminator, which is already zero. The steps must equal those of the size
    // sum above: if the first text is "ab", it starts at 1528 and the second at 1534.
    std::memcpy(g_block + at, texts[i].utf16(), static_cast<std::size_t>(texts[i].size()) * 2);
    at += static_cast<std::size_t>(texts[i].size() + 1) * 2;
  }
  const WORD values[2] = {info.value5, info.value6};
  // These two fields are 16 bits wide and adjacent; a 32-bit write to the first would run into the
  // second.
  std::memcpy(g_block + kValue5, &values[0], 2);
  std::memcpy(g_block + kValue6, &values[1], 2);
  Put32(kValue7, info.value7);
  g_block[kFlag8] = info.flag8 ? 1 : 0;
  g_block[kFlag9] = info.flag9 ? 1 : 0;
  Put32(kReportText, 0);
  Put32(kStackBase, 0);
  Put32(kStackLimit, 0);
  return InstallHandlers();
}

bool ReinstallCrashHandlers() { return g_block && InstallHandlers(); }

void SetCrashAccount(DWORD uin, const QString& account) {
  if (!g_block) return;
  // Also puts the handlers back in place; the account is recorded whether or not that succeeds.
  InstallHandlers();
  Put32(kUin, uin);
  // An empty account leaves the earlier text in the block, although the number above has already
  // been replaced.
  if (!account.isEmpty()) PutWide(kAccount, account, kAccountChars);
}

// Returns a copy, so later writes to the block do not alter it.
QByteArray CrashBlockSnapshot() {
  return g_block ? QByteArray(g_block, static_cast<qsizetype>(g_blockSize)) : QByteArray();
}

}  // namespace services
