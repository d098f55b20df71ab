// The network errors of platform/network_errors.h on Linux: errno values.

#include "platform/network_errors.h"

#include <cerrno>

namespace orgvizor {

bool IsNoNetworkError(long osError) {
    return osError == ENETUNREACH || osError == ENETDOWN || osError == EHOSTUNREACH;
}

}  // namespace orgvizor
