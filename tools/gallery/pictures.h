// Pictures the gallery's controls take from their owners (icons, item-bar states, check-box
// textures, tab and progress faces), drawn once into a scratch folder.
#pragma once

#include <QColor>
#include <QString>
#include <QTemporaryDir>

class Pictures {
 public:
  Pictures();
  QString path(const QString& name) const;
  // A vertical two-colour picture of the size, with side borders when `framed`.
  QString gradient(const QString& name, int width, int height, QColor top, QColor bottom, bool framed = true) const;

 private:
  void bar(const QString& name, QColor top, QColor bottom, QColor border) const;
  void box(int state) const;
  QTemporaryDir m_dir;
};
