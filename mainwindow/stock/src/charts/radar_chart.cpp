// The diagnosis radar of the intraday view.
#include "charts/radar_chart.h"

#include <algorithm>

#include <QPainter>
#include <QPolygon>

#include "port/ui/gdi.h"
#include "shared/base_data.h"

namespace stockcharts {

namespace {

constexpr int kCentreX = 143;
constexpr int kCentreY = 265;
constexpr QRgb kFill = 0x96D4F1F8;  // ARGB, alpha 150

// Limits the score while it is still unsigned, so a huge value cannot turn negative in the
// conversion. RadarPoints accepts scores that did not come through ReadRadarScores.
int Clamped(DWORD score) { return int(std::min<DWORD>(score, 100)); }

}  // namespace

RadarScores ReadRadarScores(IBaseData* record) {
  RadarScores scores;
  if (!record) return scores;
  const auto read = [&](LPCWSTR name, DWORD& score) {
    DWORD value = 0;
    // A field that cannot be read keeps its default of 0 without affecting the others.
    if (SUCCEEDED(record->GetDword(name, &value))) score = std::min<DWORD>(value, 100);
  };
  read(u"dwFinanceRisk", scores.financeRisk);
  read(u"dwPriceRisk", scores.priceRisk);
  read(u"dwAgencyRating", scores.agencyRating);
  read(u"dwCompanyOperation", scores.companyOperation);
  read(u"dwMoneyFlow", scores.moneyFlow);
  return scores;
}

// Each corner moves from the centre towards its full-score position in proportion to its score,
// with fractions cut off. A money flow of 50 gives x = 143 + 32 = 175 and y = 265 - 11 = 254. A
// score of 0 puts the corner on the centre itself.
std::array<POINT, 5> RadarPoints(const RadarScores& scores) {
  const int company = Clamped(scores.companyOperation);
  const int money = Clamped(scores.moneyFlow);
  const int finance = Clamped(scores.financeRisk);
  const int priceRisk = Clamped(scores.priceRisk);
  const int agency = Clamped(scores.agencyRating);
  return {{{kCentreX, kCentreY - 70 * company / 100},
           {kCentreX + 65 * money / 100, kCentreY - 22 * money / 100},
           {kCentreX + 41 * finance / 100, kCentreY + 55 * finance / 100},
           {kCentreX - 43 * priceRisk / 100, kCentreY + 55 * priceRisk / 100},
           {kCentreX - 66 * agency / 100, kCentreY - 22 * agency / 100}}};
}

void DrawRadar(CDC* dc, const RadarScores& scores) {
  const auto points = RadarPoints(scores);
  CPen pen(PS_SOLID, 1, 0x000000);
  CPen* old = dc->SelectObject(&pen);
  // Starting at the last corner makes the five lines close the outline.
  dc->MoveTo(points[4].x, points[4].y);
  for (const POINT& point : points) dc->LineTo(point.x, point.y);
  dc->SelectObject(old);

  QPolygon polygon;
  for (const POINT& point : points) polygon << QPoint(point.x, point.y);
  QPainter* painter = dc->GetPainter();
  // Without a painter the radar keeps its outline but gets no fill.
  if (!painter) return;
  // Saving and restoring keeps the pen and brush set here from affecting later drawing on the same
  // device context.
  painter->save();
  painter->setPen(Qt::NoPen);
  painter->setBrush(QColor::fromRgba(kFill));
  painter->drawPolygon(polygon, Qt::OddEvenFill);
  painter->restore();
}

}  // namespace stockcharts
