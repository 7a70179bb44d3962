// FFmpeg's messages go to the module log, not to the terminal.
#include <gtest/gtest.h>

extern "C" {
#include <libavutil/log.h>
}

#include <QStringList>

#include "port/standard_error.h"
#include "shared/libav_log.h"
#include "testing/captured_log.h"

using namespace Qt::StringLiterals;

namespace {

TEST(LibavLog, WarningsGoToTheLogAndNothingToTheTerminal) {
  testing_log::CapturedLog log;
  LibavLog::RouteToModuleLog();
  const QByteArray terminal = port::CaptureStandardError([] {
    av_log(nullptr, AV_LOG_WARNING, "broken ffmpeg default settings detected\n");
    av_log(nullptr, AV_LOG_ERROR, "%s %d\n", "could not open", 3);
    av_log(nullptr, AV_LOG_INFO, "frame I:1     Avg QP:20.00  size: 4242\n");
    av_log(nullptr, AV_LOG_DEBUG, "a detail FFmpeg keeps to itself\n");
  });
  av_log_set_callback(av_log_default_callback);
  EXPECT_EQ(terminal, QByteArray());
  QStringList lines;
  for (const auto& entry : log.entries())
    if (entry.tag == u"FFmpeg"_s) {
      EXPECT_EQ(entry.level, 2) << entry.text.toStdString();
      lines << entry.text;
    }
  // The statistics line is a detail, which the log keeps only when asked for more (/loglevel:3).
  EXPECT_EQ(lines, (QStringList{u"broken ffmpeg default settings detected"_s, u"could not open 3"_s}));
}

}  // namespace
