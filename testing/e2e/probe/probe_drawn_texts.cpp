/*
 * Walks the widget tree from the chosen window downwards and turns the texts recorded for each
 * visited widget into JSON entries. Recording must be on before the paints of interest, since the
 * walk only reads what was kept.
 */
#include "probe_drawn_texts.h"

#include <QJsonArray>
#include <QWidget>

#include "port/ui/drawn_texts.h"
#include "port/ui/wnd.h"
#include "probe_windows.h"

using namespace Qt::StringLiterals;

namespace zv_probe {
namespace {

void collect(QWidget* root, QWidget* window, QJsonArray& out) {
  const CWnd* owner = port::ui::WindowOf(window);
  const int id = owner ? owner->GetDlgCtrlID() : 0;
  for (const port::ui::DrawnText& drawn : port::ui::DrawnTexts(window)) {
    // Places are given in the root's coordinates: a text at (5, 3) in a child lying at (10, 20) is
    // reported at (15, 23).
    const QRect r(window->mapTo(root, drawn.rect.topLeft()), drawn.rect.size());
    out.append(QJsonObject{
        {u"text"_s, drawn.text}, {u"rect"_s, QJsonArray{r.x(), r.y(), r.width(), r.height()}}, {u"id"_s, id}});
  }
  for (QWidget* child : window->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    if (!child->isWindow() && child->isVisibleTo(root)) collect(root, child, out);
}

}  // namespace

void startRecordingDrawnTexts() { port::ui::RecordDrawnTexts(true); }

QJsonObject drawnTexts(const QJsonObject& request) {
  QWidget* window = findWindow(request.value(u"window"_s).toString());
  if (!window) return failure(u"no window"_s);
  if (request.contains(u"id"_s)) {
    // The control becomes the root of the walk, so rectangles are then relative to it.
    window = port::ui::FindChildById(window, request.value(u"id"_s).toInt());
    if (!window) return failure(u"no control"_s);
  }
  QJsonArray texts;
  collect(window, window, texts);
  return {{u"ok"_s, true}, {u"texts"_s, texts}};
}

}  // namespace zv_probe
