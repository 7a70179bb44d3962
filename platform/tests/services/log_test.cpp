// The log file as a reader sees it: filtering, buffering, rolling, the record layout and
// reading records back.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

#include "common/log_file_format.h"
#include "logger.h"
#include "port/messages.h"
#include "testing/log_reader.h"

using namespace Qt::StringLiterals;
using services::Logger;
using services::LogOptions;

namespace {

// Drives a Logger on a file in a temporary directory and reads the result back, either with the
// testing_log decoder or with Log::ReadRecords. The fixture opens loggers with chosen switches,
// and write() puts records through the level check first, while some tests call Write directly to
// control every field. A logger can hold records in memory, so a test closes it, flushes it or
// reaches the buffer limit before it expects them in the file.
tagLogRecord recordAt(LONG level, LONG line = 1) {
  tagLogRecord r;
  r.level = level;
  r.line = line;
  r.threadId = GetCurrentThreadId();
  r.tick = GetTickCount();
  r.time = 1700000000;
  r.sourceFile = u"-";
  r.function = u"--";
  return r;
}

class LogFileTest : public ::testing::Test {
 protected:
  // The leading "zv" fills the place the program name has in an argument list, so the switches
  // start at the second entry. The command window is turned off here; the last test builds its own
  // Logger because it needs that window.
  std::unique_ptr<Logger> open(QStringList switches = {}, bool noLog = false) {
    LogOptions options;
    options.filePath = path;
    options.arguments = QStringList{u"zv"_s} + switches;
    options.noLog = noLog;
    options.commandWindow = false;
    return std::make_unique<Logger>(std::move(options));
  }
  // Writes as Log::WriteLine does once a record passes the level.
  static void write(Logger& log, LONG level, const QString& tag, const QString& text) {
    // utf16() points into tag's own terminated buffer, which outlives the call.
    if (log.Passes(level)) log.Write(recordAt(level), reinterpret_cast<const char16_t*>(tag.utf16()), text);
  }
  // A missing file counts as no entries. A file that exists must decode right to its end, so a
  // torn last record fails the calling test.
  std::vector<testing_log::LogEntry> entries() {
    bool complete = false;
    auto all = testing_log::readLogFile(path, &complete);
    EXPECT_TRUE(complete || !QFile::exists(path));
    return all;
  }

  // Must stay above path, whose initializer calls dir.filePath(): members are built in the order
  // of declaration. The directory and the logs in it are deleted with the fixture.
  QTemporaryDir dir;
  QString path = dir.filePath(u"zv.KVQ"_s);
};

struct LevelCase {
  QStringList switches;
  std::vector<LONG> written;  // of levels 0..5
};

class LogLevels : public LogFileTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(LogLevels, SwitchesChooseWhichLevelsPass) {
  {
    // The logger is destroyed at the end of this block, which brings buffered records into the
    // file before entries() reads it.
    auto log = open(GetParam().switches);
    for (LONG level = 0; level <= 5; ++level) write(*log, level, u"T"_s, QString::number(level));
  }
  std::vector<LONG> levels;
  for (const auto& e : entries()) levels.push_back(e.level);
  EXPECT_EQ(levels, GetParam().written);
}

// Without switches the threshold is 2, and /4 raises it to 4, so level 5 is left out. A level of
// -1 stops everything, and an absent number counts as 0. The later switch wins: /loglevel:3
// followed by /0 leaves level 0 alone. Neither /45 nor /x is taken as a level, so the threshold
// stays at 2.
INSTANTIATE_TEST_SUITE_P(CommandLine, LogLevels,
                         ::testing::Values(LevelCase{{}, {0, 1, 2}}, LevelCase{{u"/4"_s}, {0, 1, 2, 3, 4}},
                                           LevelCase{{u"/loglevel:-1"_s}, {}},
                                           LevelCase{{u"/loglevel:3"_s, u"/0"_s}, {0}},
                                           LevelCase{{u"/loglevel:"_s}, {0}},
                                           LevelCase{{u"/45"_s, u"/x"_s}, {0, 1, 2}}));

TEST_F(LogFileTest, BufferLimitDecidesWhenTheFileIsWritten) {
  {
    // A limit of 1 means no buffering, so each record can be read from the file while the logger
    // is still open.
    auto log = open({u"/logbuf:1"_s});
    EXPECT_FALSE(log->Buffered());
    write(*log, 2, u"T"_s, u"one"_s);
    EXPECT_EQ(entries().size(), 1u);
    write(*log, 2, u"T"_s, u"two"_s);
    EXPECT_EQ(entries().size(), 2u);
  }
  // The second half counts from an empty file.
  QFile::remove(path);
  {
    auto log = open({u"/logbuf:50"_s});
    // 49 records stay in memory, one short of the limit; the fiftieth sends all 50 to the file
    // together.
    for (int i = 0; i < 49; ++i) write(*log, 2, u"T"_s, QString::number(i));
    EXPECT_EQ(entries().size(), 0u);
    write(*log, 2, u"T"_s, u"49"_s);
    EXPECT_EQ(entries().size(), 50u);

    // With automatic flushing off, 120 more records go past the limit of 50 and still stay in
    // memory. Flush then writes them all: 50 + 120 = 170.
    log->SetAutoFlush(FALSE);
    for (int i = 0; i < 120; ++i) write(*log, 2, u"T"_s, QString::number(i));
    EXPECT_EQ(entries().size(), 50u) << "no flush at the limit";
    log->Flush();
    EXPECT_EQ(entries().size(), 170u);
  }
}

TEST_F(LogFileTest, RecordsKeepTheirFieldsAndScrambleTheirTexts) {
  {
    auto log = open();
    tagLogRecord r = recordAt(2, 42);
    // Both kinds of separator appear on purpose: the stored name starts after the last one of
    // either kind, which leaves session.cpp.
    r.sourceFile = u"C:\\src\\net/session.cpp";
    r.function = u"Connect";
    // Blanks and tabs around the tag and the text are dropped when the record is stored, while
    // those inside the text are kept.
    log->Write(r, u"  CSLog \t", u" login 中文 ok  "_s);
    log->Write(recordAt(1), u"Empty", QString());
  }
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray raw = file.readAll();
  const QString plain = u"login"_s;
  // Looks for the UTF-16 bytes of the word, ten for its five letters, since a search for
  // single-byte letters would miss a text stored unscrambled.
  EXPECT_FALSE(raw.contains(QByteArray(reinterpret_cast<const char*>(plain.utf16()), plain.size() * 2)));

  const auto all = testing_log::decodeLog(raw);
  ASSERT_EQ(all.size(), 2u);
  const auto& e = all[0];
  // Records are padded to a multiple of four bytes.
  EXPECT_EQ(e.length % 4, 0u);
  EXPECT_EQ(e.tag, u"CSLog"_s);
  EXPECT_EQ(e.text, u"login 中文 ok"_s);
  EXPECT_EQ(e.function, u"Connect"_s);
  EXPECT_EQ(e.sourceFile, u"session.cpp"_s);
  EXPECT_EQ(e.line, 42);
  EXPECT_EQ(e.level, 2);
  EXPECT_EQ(e.threadId, GetCurrentThreadId());
  EXPECT_EQ(e.time, 1700000000);
  EXPECT_EQ(e.processId, static_cast<std::uint32_t>(QCoreApplication::applicationPid()));
  EXPECT_NE(e.runId, 0u);
  // Both records came from one Logger, and the run identifier belongs to the logger, not to the
  // record.
  EXPECT_EQ(all[1].runId, e.runId);
  EXPECT_TRUE(all[1].text.isEmpty());
  // An empty text is a lone scrambled terminator.
  const std::uint16_t terminator = qFromLittleEndian<std::uint16_t>(raw.constData() + e.length + LogFile::kTextOffset);
  // The second record starts at e.length, and the text offset read above counts from there.
  // Scrambling turns a zero in the first position into kScramble[0] itself.
  EXPECT_EQ(qFromLittleEndian<std::uint16_t>(raw.constData() + e.length + terminator), LogFile::kScramble[0]);
}

TEST_F(LogFileTest, OversizedTextIsCutBelowTheLengthLimit) {
  {
    auto log = open();
    // 40000 characters need 80000 bytes in UTF-16, while 65535 bytes hold at most 32767
    // characters. The lower bound of 30000 checks that the text is shortened to nearly what fits
    // and not dropped.
    log->Write(recordAt(2), u"T", QString(40000, u'x'));
  }
  const auto all = entries();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_LE(all[0].length, 65535u);
  EXPECT_GT(all[0].text.size(), 30000);
}

TEST_F(LogFileTest, RollsOnlyAboveFiveMebibytes) {
  // Returns void because the ASSERT macros need that; a failed one leaves the lambda, not the
  // test.
  auto makeFile = [](const QString& name, qint64 size) {
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_TRUE(f.resize(size));
  };
  makeFile(path, LogFile::kRollSize);
  // Rolling happens on opening, so the logger can be closed again without writing. A file of
  // exactly kRollSize is left alone.
  open().reset();
  EXPECT_FALSE(QFile::exists(path + u".1"_s));

  makeFile(path, LogFile::kRollSize + 1);
  makeFile(path + u".1"_s, 7);
  makeFile(path + u".2"_s, 3);
  open().reset();
  // The log became .1, and the former .1 with its 7 bytes replaced the 3-byte .2. No record was
  // written, so there is no new log file yet.
  EXPECT_FALSE(QFile::exists(path));
  EXPECT_EQ(QFileInfo(path + u".1"_s).size(), LogFile::kRollSize + 1);
  EXPECT_EQ(QFileInfo(path + u".2"_s).size(), 7);
}

TEST_F(LogFileTest, NoLogProgramWritesNothingAndKeepsOldFiles) {
  QFile big(path);
  ASSERT_TRUE(big.open(QIODevice::WriteOnly));
  // Large enough to be rolled by a logger that writes, so an unchanged size and an absent .1 show
  // that opening left the file alone.
  ASSERT_TRUE(big.resize(LogFile::kRollSize + 10));
  big.close();
  {
    auto log = open({u"/logbuf:0"_s}, true);
    EXPECT_TRUE(log->IsOff());
    write(*log, 2, u"T"_s, u"dropped"_s);
  }
  EXPECT_EQ(QFileInfo(path).size(), LogFile::kRollSize + 10);
  EXPECT_FALSE(QFile::exists(path + u".1"_s));
}

TEST_F(LogFileTest, ReadRecordsSelectsByRunTagAndCount) {
  DWORD runId = 0;
  {
    auto log = open();
    runId = log->RunId();
    for (int i = 0; i < 10; ++i) {
      write(*log, 2, u"NetLog"_s, QString::number(i));
      write(*log, 2, u"Other"_s, QString::number(i));
    }
  }
  {
    auto later = open();  // another run appends to the same file
    write(*later, 2, u"NetLog"_s, u"later run"_s);
  }
  QByteArray result;
  // "Net" is enough to select the tag "NetLog". Of that run's ten matches the last three are
  // returned, in file order: 7, 8 and 9. The later run's record has the same tag and is left out
  // by its run identifier.
  Log::ReadRecords(result, path, runId, u"Net"_s, 3);
  auto picked = testing_log::decodeLog(result);
  ASSERT_EQ(picked.size(), 3u);
  EXPECT_EQ(picked[0].text, u"7"_s);
  EXPECT_EQ(picked[2].text, u"9"_s);

  // An empty tag selects every tag, so the run's 10 + 10 records come back, fewer than the 1000
  // allowed.
  Log::ReadRecords(result, path, runId, QString(), 1000);
  EXPECT_EQ(testing_log::decodeLog(result).size(), 20u);
  // No run has identifier 0. The array still held 20 records, so this also shows that it is
  // cleared and not appended to.
  Log::ReadRecords(result, path, 0, QString(), 1000);
  EXPECT_TRUE(result.isEmpty());
  Log::ReadRecords(result, dir.filePath(u"missing"_s), runId, QString(), 5);
  EXPECT_TRUE(result.isEmpty());
}

TEST_F(LogFileTest, ReadRecordsStopsAtDamage) {
  DWORD runId = 0;
  {
    auto log = open();
    runId = log->RunId();
    for (int i = 0; i < 4; ++i) write(*log, 2, u"T"_s, QString::number(i));
  }
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  QByteArray raw = file.readAll();
  // The length of the first record is also the offset of the second.
  const auto first = testing_log::decodeLog(raw)[0].length;
  // offset counts from the start of the second record, and width is the number of bytes
  // overwritten there.
  struct Damage {
    int offset;
    std::uint32_t value;
    int width;
  };
  // Second record: a bad length, a text offset past the record, a record shorter than a header.
  for (const Damage d : {Damage{0, 70000, 4}, Damage{LogFile::kTextOffset, 0xFFF0, 2}, Damage{0, 8, 4}}) {
    // Writing through data() detaches this copy, so raw stays intact for the next case.
    QByteArray damaged = raw;
    if (d.width == 4)
      qToLittleEndian<std::uint32_t>(d.value, damaged.data() + first + d.offset);
    else
      qToLittleEndian<std::uint16_t>(static_cast<std::uint16_t>(d.value), damaged.data() + first + d.offset);
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(damaged);
    out.close();
    QByteArray result;
    Log::ReadRecords(result, path, runId, QString(), 100);
    // Reading ends at the damaged record: the intact third and fourth are not looked for, and the
    // first alone is returned.
    EXPECT_EQ(testing_log::decodeLog(result).size(), 1u) << "damage at " << d.offset;
  }
  // A file cut inside a record keeps what came before.
  QFile out(path);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
  // The cut falls inside the fourth record, leaving three whole ones.
  out.write(raw.left(raw.size() - 6));
  out.close();
  QByteArray result;
  Log::ReadRecords(result, path, runId, QString(), 100);
  EXPECT_EQ(testing_log::decodeLog(result).size(), 3u);
}

TEST_F(LogFileTest, CommandWindowChangesLevelAndBuffering) {
  LogOptions options;
  options.filePath = path;
  options.arguments = {u"zv"_s};
  // commandWindow keeps its default here, and with it the logger creates the window looked up
  // next.
  auto log = std::make_unique<Logger>(std::move(options));
  const HWND window = FindMessageWindow(u"DORLOGWND");
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(SendMessage(window, services::kLogCommandMessage, services::kCmdGetLevel, 0), 2);
  EXPECT_EQ(SendMessage(window, services::kLogCommandMessage, services::kCmdSetLevel, 4), 1);
  EXPECT_TRUE(log->Passes(4));
  // Buffering is on until this command turns it off. The set commands answer 1, the get commands
  // the current value.
  EXPECT_EQ(SendMessage(window, services::kLogCommandMessage, services::kCmdSetBuffered, 0), 1);
  EXPECT_EQ(SendMessage(window, services::kLogCommandMessage, services::kCmdGetBuffered, 0), 0);
  EXPECT_EQ(SendMessage(window, services::kLogCommandMessage, 0x1234, 0), 1);
  // The window belongs to the logger and must go with it; the handle is kept to check that.
  log.reset();
  EXPECT_FALSE(IsWindow(window));
}

}  // namespace
