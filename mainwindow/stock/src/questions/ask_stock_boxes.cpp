/*
 * Keeps the ask dialog apart from the stock controls: a maker installed beforehand is what later
 * builds the boxes.
 */
#include "questions/ask_stock_boxes.h"

#include "charts/installed_maker.h"

namespace homedeck::questions {

AskStockBoxes::~AskStockBoxes() = default;

void SetAskStockBoxesMaker(AskStockBoxesMaker maker) {
  stock::InstalledMaker<AskStockBoxesMaker>::Install(std::move(maker));
}

std::unique_ptr<AskStockBoxes> MakeAskStockBoxes() { return stock::InstalledMaker<AskStockBoxesMaker>::Make(); }

}  // namespace homedeck::questions
