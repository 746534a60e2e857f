#pragma once

// Lengths of the battle's phases, in seconds.
inline constexpr float kResultPhaseSeconds = 10.0f;  // the results are shown this long
inline constexpr float kStartCountdownSeconds = 3.0f;
inline constexpr float kLeaveSeconds = 3.0f;          // from the end of a game until the stage is left
inline constexpr float kLadderReportSeconds = 300.0f;
