// A gallery of the skin library's controls with the default skin, for people to look at:
// one skinned dialog whose pages hold every control of the library in its states, with a
// menu and the message boxes a button away.
//
//   lookkit_gallery                      shows the gallery
//   lookkit_gallery --screenshot DIR     writes one picture per page, of the open menu and of
//                                        each kind of message box into DIR, and exits
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QMenu>
#include <QPainter>

#include "gallery_dialog.h"
#include "lookkit/menu_xp.h"
#include "lookkit/message_box.h"
#include "pictures.h"
#include "port/post_to_main.h"
#include "port/ui/desktop.h"
#include "port/ui/message_box.h"

using namespace Qt::StringLiterals;

namespace {

// The window's picture with pop-ups (menus, lists) drawn where they lie on the screen.
QImage composed(QWidget* window, const std::vector<QWidget*>& popups) {
  const QImage base = window->grab().toImage();
  QRect area(window->geometry());
  for (QWidget* popup : popups) area |= popup->geometry();
  const qreal ratio = base.devicePixelRatio();
  QImage picture((area.size() + QSize(8, 8)) * ratio, QImage::Format_ARGB32_Premultiplied);
  picture.setDevicePixelRatio(ratio);
  picture.fill(QColor(96, 104, 120));
  QPainter painter(&picture);
  const QPoint origin = area.topLeft() - QPoint(4, 4);
  painter.drawImage(window->geometry().topLeft() - origin, base);
  for (QWidget* popup : popups) painter.drawImage(popup->geometry().topLeft() - origin, popup->grab().toImage());
  return picture;
}

class Screenshots {
 public:
  Screenshots(GalleryDialog& dialog, const QString& folder) : m_dialog(dialog), m_folder(folder) {}

  // Every picture; false when one could not be written.
  bool take() {
    bool written = QDir().mkpath(m_folder);
    for (int i = 0; i < m_dialog.pageCount(); ++i) {
      m_dialog.showPage(i);
      written &= save(u"%1-%2"_s.arg(i + 1, 2, 10, QLatin1Char('0')).arg(m_dialog.pageName(i)),
                      m_dialog.Widget()->grab().toImage());
    }
    m_dialog.showPage(0);
    written &= menu();
    const struct {
      UINT kind;
      const char16_t* name;
      const char16_t* caption;
      const char16_t* text;
    } boxes[] = {{MB_OK | MB_ICONINFORMATION, u"information", u"提示", u"文件已发送完毕。"},
                 {MB_YESNO | MB_ICONQUESTION, u"question", u"删除帐号", u"确定要删除这个帐号吗？"},
                 {MB_OKCANCEL | MB_ICONWARNING, u"warning", u"提示", u"Zorvik程序正在运行中，请从托盘区打开主界面。"},
                 {MB_RETRYCANCEL | MB_ICONERROR, u"error", u"登录失败", u"网络连接失败，请检查网络设置后重试。"}};
    for (const auto& box : boxes)
      written &= messageBox(box.kind, QString::fromUtf16(box.name), QString::fromUtf16(box.caption),
                            QString::fromUtf16(box.text));
    return written;
  }

 private:
  bool save(const QString& name, const QImage& picture) { return picture.save(m_folder + u'/' + name + u".png"_s); }

  bool menu() {
    QMenu* shown = m_dialog.menu().QtMenu();
    const CPoint at = m_dialog.menuPoint();
    shown->popup(QPoint(at.x, at.y));
    shown->setActiveAction(shown->actions().value(0));
    QApplication::processEvents();
    const bool written = save(u"menu"_s, composed(m_dialog.Widget(), {shown}));
    shown->close();
    return written;
  }

  // Shows a box; while it runs, its picture is taken and it is closed.
  bool messageBox(UINT kind, const QString& name, const QString& caption, const QString& text) {
    bool written = false;
    port::PostToMain(qApp, [&](QCoreApplication&) {
      QWidget* box = QApplication::activeModalWidget();
      if (!box) return;
      QApplication::processEvents();
      written = save(u"box-"_s + name, box->grab().toImage());
      if (CWnd* window = port::ui::WindowOf(box)) window->SendMessage(WM_CLOSE);
    });
    (void)MessageBox(m_dialog.m_hWnd, text, caption, kind);
    return written;
  }

  GalleryDialog& m_dialog;
  QString m_folder;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  port::ui::SetUpDesktop();
  lookkit::InstallSkinMessageBoxes();
  CMenuWndHook::InstallHook(nullptr);
  QCommandLineParser parser;
  parser.addHelpOption();
  const QCommandLineOption screenshot(u"screenshot"_s, u"Write pictures of the gallery into <folder> and exit."_s,
                                      u"folder"_s);
  parser.addOption(screenshot);
  parser.process(app);

  Pictures pictures;
  GalleryDialog dialog(pictures);
  if (!dialog.Create(1)) return 1;
  dialog.ShowWindow(SW_SHOW);
  if (parser.isSet(screenshot)) {
    int result = 1;
    port::PostToMain(&app, [&](QApplication&) {
      result = Screenshots(dialog, parser.value(screenshot)).take() ? 0 : 1;
      QApplication::quit();
    });
    app.exec();
    return result;
  }
  return app.exec();
}
