// The hard limits of one level, which size the play scene's arrays and bound what the level
// reader accepts and the rules look at. Depends on nothing.
#pragma once

inline constexpr int kMaxObjects = 100;  // squares, blocks, machines and robots, each
inline constexpr int kMaxChains = 10;    // chain slots per chained block
