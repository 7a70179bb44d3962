// Controls that more than one scenario drives, by their ids.
#pragma once

namespace e2e {

// The chat window's message view and input box.
constexpr int kMessageView = 533;
constexpr int kInputBox = 538;
// The group window's.
constexpr int kGroupMessageView = 659;
constexpr int kGroupInputBox = 661;
// The main window's tab of groups.
constexpr int kTabGroups = 103;
// The own-stock list sheet of the main window's stock page.
constexpr int kOwnStockSheet = 26113;
// The question centre's list of questions.
constexpr int kQuestionList = 9005;

}  // namespace e2e
