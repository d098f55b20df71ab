#pragma once

namespace orgvizor {

// Whether the system's error number of a failed connect (libcurl's CURLINFO_OS_ERRNO: errno, or
// a Winsock error on Windows) says that the computer has no way to the network: the network is
// down or unreachable, or no route leads to the host. The system's side is in
// src/platform/network_errors_*.cpp.
bool IsNoNetworkError(long osError);

}  // namespace orgvizor
