// A plain window of one colour, centred on the primary screen and kept above every other
// window, for scenarios whose clients grab the screen: `zv_e2e_colour_window <#rrggbb> <width>
// <height>`. Prints "shown" once it is shown; runs until it is ended.
#include <cstdio>

#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QStringList args = QApplication::arguments();
  if (args.size() != 4) return 2;
  const QColor colour(args[1]);
  const QSize size(args[2].toInt(), args[3].toInt());
  if (!colour.isValid() || size.isEmpty()) return 2;

  // No window manager stacks it: it bypasses one and raises itself above windows mapped later.
  QWidget window(nullptr, Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint | Qt::WindowStaysOnTopHint);
  window.setAutoFillBackground(true);
  QPalette palette = window.palette();
  palette.setColor(QPalette::Window, colour);
  window.setPalette(palette);
  QRect place(QPoint(), size);
  place.moveCenter(QGuiApplication::primaryScreen()->geometry().center());
  window.setGeometry(place);
  window.show();

  QTimer raise;
  QObject::connect(&raise, &QTimer::timeout, &window, &QWidget::raise);
  raise.start(100);
  QTimer::singleShot(0, &window, [] {
    std::puts("shown");
    std::fflush(stdout);
  });
  return QApplication::exec();
}
