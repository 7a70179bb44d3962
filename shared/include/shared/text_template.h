// Texts with named placeholders: "$NAME$" is replaced by the value of NAME, "$$" gives one
// dollar sign, and "$N<" ... "$>" marks the text between them as segment number N.
#pragma once

#include <map>
#include <vector>

#include <QString>

class CTextTemplate {
 public:
  struct Segment {
    QString text;
    qint32 number = 0;

    friend bool operator==(const Segment&, const Segment&) = default;
  };

  // The values placeholders are replaced by, by name (case-sensitive). Set entries directly.
  std::map<QString, QString> values;

  // Expands the template; the result stays readable through Result() until the next expansion.
  const QString& Expand(const QString& text);
  // The same expansion, also giving the text split into its numbered segments (empty
  // segments are left out).
  const QString& ExpandSegments(const QString& text, std::vector<Segment>& segments);

  const QString& Result() const { return m_result; }

 private:
  QString m_result;
};
