#include <gtest/gtest.h>

#include <QTextDocument>

#include "port/ui/tooltip.h"

using namespace Qt::StringLiterals;

namespace {

// Whatever a tip text holds, the tip shows exactly those characters.
TEST(TipText, OutsideTextNeverBecomesMarkup) {
  const QString texts[] = {u"<b>bold</b>"_s, u"a & b <img src=x>"_s, u"line one\nline two"_s, u"普通"_s};
  for (const QString& text : texts) {
    QTextDocument shown;
    shown.setHtml(port::ui::PlainTipText(text));
    EXPECT_EQ(shown.toPlainText(), text) << text.toStdString();
  }
  EXPECT_TRUE(port::ui::PlainTipText(QString()).isEmpty());
}

}  // namespace
