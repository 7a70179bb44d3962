// Ending the program while its worker still runs: the upgrade did not finish, and the exit
// status says so to whoever started the program.
#pragma once

namespace renewkit {

inline constexpr int kUnfinishedExitStatus = 1;

// Logs the end and ends the process at once, with whatever its threads are doing.
[[noreturn]] void EndUnfinished();

}  // namespace renewkit
