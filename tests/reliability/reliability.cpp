/*
 * Names the launcher that tests start instead of the show, whose own path follows "--".
 */
#include "reliability.hpp"

namespace reliability {

const char* launch_path()
{
    return RAILSHOW_LAUNCH;
}

} // namespace reliability
