#include "probe_drawn_texts.h"

#include <QJsonArray>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QWidget>

#include "probe_windows.h"

using namespace Qt::StringLiterals;

namespace zv_probe {

namespace {

// A paint engine that keeps the texts drawn through it, placed by the painter's transform, and
// draws nothing else. It claims every feature so that the painter hands it texts as texts.
class TextEngine final : public QPaintEngine {
 public:
  TextEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

  bool begin(QPaintDevice*) override { return true; }
  bool end() override { return true; }
  Type type() const override { return QPaintEngine::User; }
  void updateState(const QPaintEngineState& state) override {
    if (state.state() & QPaintEngine::DirtyTransform) m_transform = state.transform();
  }
  void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
  void drawPath(const QPainterPath&) override {}
  void drawTextItem(const QPointF& at, const QTextItem& item) override {
    const QPointF place = m_transform.map(at);
    m_texts.append(QJsonObject{{u"text"_s, item.text()}, {u"x"_s, qRound(place.x())}, {u"y"_s, qRound(place.y())}});
  }

  QJsonArray texts() const { return m_texts; }

 private:
  QTransform m_transform;
  QJsonArray m_texts;
};

class TextDevice final : public QPaintDevice {
 public:
  explicit TextDevice(QSize size) : m_size(size) {}
  QPaintEngine* paintEngine() const override { return &m_engine; }
  QJsonArray texts() const { return m_engine.texts(); }

 protected:
  int metric(PaintDeviceMetric metric) const override {
    switch (metric) {
      case PdmWidth:
        return m_size.width();
      case PdmHeight:
        return m_size.height();
      case PdmDepth:
        return 32;
      case PdmNumColors:
        return INT_MAX;
      case PdmDpiX:
      case PdmDpiY:
      case PdmPhysicalDpiX:
      case PdmPhysicalDpiY:
        return 96;
      case PdmDevicePixelRatio:
        return 1;
      case PdmDevicePixelRatioScaled:
        return int(devicePixelRatioFScale());
      default:
        return 0;
    }
  }

 private:
  QSize m_size;
  mutable TextEngine m_engine;
};

}  // namespace

QJsonObject drawnTexts(QWidget* control) {
  TextDevice device(control->size());
  control->render(&device);
  QJsonObject answer = success();
  answer[u"texts"_s] = device.texts();
  return answer;
}

}  // namespace zv_probe
