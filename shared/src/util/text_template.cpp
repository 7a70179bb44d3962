/*
 * Expands a template in one pass over its characters, driven by a small state machine. "$$" gives
 * a dollar sign, "$name$" the entry found in values, and "$12<" starts a stretch of text numbered
 * 12 that "$>" ends. Each piece of output goes both to m_result and to the current segment, so the
 * segment texts joined together equal the result. The returned reference is to m_result, which the
 * next call overwrites; text must not be that same string, as it is cleared first.
 */
#include "shared/text_template.h"

namespace {

enum class State { Text, AfterDollar, Number, Name };

bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

}  // namespace

const QString& CTextTemplate::Expand(const QString& text) {
  std::vector<Segment> segments;
  return ExpandSegments(text, segments);
}

const QString& CTextTemplate::ExpandSegments(const QString& text, std::vector<Segment>& segments) {
  m_result.clear();
  m_result.reserve(text.size() * 2);
  segments.clear();
  Segment current;
  const auto flush = [&] {
    // Markers that follow each other directly leave no empty segment.
    if (current.text.isEmpty()) return;
    segments.push_back(current);
    current.text.clear();
  };
  const auto append = [&](const QString& piece) {
    m_result += piece;
    current.text += piece;
  };

  State state = State::Text;
  quint32 number = 0;  // wraps like the 32-bit number it stands for
  QString name;
  for (const QChar c : text) {
    switch (state) {
      case State::Text:
        if (c == u'$')
          state = State::AfterDollar;
        else
          append(QString(c));
        break;
      case State::AfterDollar:
        if (IsDigit(c)) {
          number = c.unicode() - u'0';
          state = State::Number;
        } else if (c.isLetter()) {
          name = c;
          state = State::Name;
        } else if (c == u'$') {
          append(QStringLiteral("$"));
          state = State::Text;
        } else if (c == u'>') {
          flush();
          current.number = 0;
          state = State::Text;
        }
        break;
      case State::Number:
        if (IsDigit(c)) {
          number = number * 10 + (c.unicode() - u'0');
        } else if (c == u'<') {
          flush();
          current.number = qint32(number);
          state = State::Text;
        }
        break;
      case State::Name:
        if (c.isLetter() || IsDigit(c) || c == u'.') {
          name += c;
        } else if (c == u'$') {
          // An unknown name expands to nothing.
          if (const auto it = values.find(name); it != values.end()) append(it->second);
          state = State::Text;
        }
        break;
    }
  }
  // Stores the tail; a marker still open here is dropped.
  flush();
  return m_result;
}
