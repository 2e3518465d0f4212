#pragma once

// Exit statuses of tastoria-server's commands.
namespace tastoria::server {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1; // some item could not be done; the others were
inline constexpr int kExitUsage = 2;

} // namespace tastoria::server
