// The anchor of the start-up benchmark: a Qt 6 program that shows one plain window and says so
// on its standard output the moment the window is shown.
#include <cstdio>

#include <QApplication>
#include <QWidget>

namespace {

class BareWindow : public QWidget {
 protected:
  void showEvent(QShowEvent* event) override {
    QWidget::showEvent(event);
    std::fputs("shown\n", stdout);
    std::fflush(stdout);
  }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  BareWindow window;
  window.setWindowTitle(QStringLiteral("bare"));
  window.resize(400, 300);
  window.show();
  return app.exec();
}
