// The network errors of platform/network_errors.h on Windows: Winsock's error numbers.

#include "platform/network_errors.h"

#include <winsock2.h>

namespace orgvizor {

bool IsNoNetworkError(long osError) {
    return osError == WSAENETUNREACH || osError == WSAENETDOWN || osError == WSAEHOSTUNREACH;
}

}  // namespace orgvizor
