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
// The own-stock list sheet of the main window's stock page, and its sort bar.
constexpr int kOwnStockSheet = 26113;
constexpr int kSortBar = 10086;
// The question centre's list of questions.
constexpr int kQuestionList = 9005;
// The main window's buttons of the settings and find windows.
constexpr int kSettingsButton = 6074;
constexpr int kFindButton = 6034;
// The settings window's buttons.
constexpr int kOkButton = 3674;
constexpr int kApplyButton = 3693;
// The find window's tab row, its tab of contacts and that tab's exact find.
constexpr int kFindTabs = 6018;
constexpr int kContactTab = 6001;
constexpr int kExactFind = 3628;

}  // namespace e2e
