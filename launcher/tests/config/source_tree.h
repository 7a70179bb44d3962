// The project's own sources, read for the checks that compare what the code asks for with
// what the shipped files provide.
#pragma once

#include <map>
#include <vector>

#include <QString>
#include <QStringList>

#include "port/com.h"

namespace shipped {

struct SourceFile {
  QString path;  // relative to the source root, with '/'
  QString text;
  QList<QStringView> lines;  // views into text
};

// Every ".h" and ".cpp" below the folders (relative to the root), tests, fuzz targets and
// benchmarks left out; sorted by path.
std::vector<SourceFile> ReadSources(const QString& root, const QStringList& folders);

// The top-level folders of the root that hold C++ sources.
QStringList SourceFolders(const QString& root);

// The identifiers the sources name: interfaces by their declared "iid", and identifier
// constants ("constexpr IID IID_X = ..."), both by name.
struct Identifiers {
  std::map<QString, GUID> interfaces;
  std::map<QString, GUID> constants;
};
Identifiers ReadIdentifiers(const std::vector<SourceFile>& files);

// The name without namespaces ("ns::IFoo" gives "IFoo").
QString Unqualified(const QString& name);

// The function whose body holds line `index`: the nearest function head above it at a
// smaller indentation, or one on the line itself; "?" when none is found.
QString EnclosingFunction(const SourceFile& file, int index);

// A line that only holds a comment.
bool IsComment(QStringView line);

// The arguments of a call whose text starts right after its opening parenthesis, trimmed.
QStringList Arguments(const QString& text);

// The text of a call's arguments: the rest of the line and the next two.
QString CallText(const SourceFile& file, int index, qsizetype from);

// A place in the sources that a check cannot account for.
struct Unexplained {
  QString file;
  int line;
  QString function;
  QString text;
};

}  // namespace shipped
