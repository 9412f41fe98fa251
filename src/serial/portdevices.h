#pragma once

// The ports in one include: listing them, choosing the device behind each button, and the
// texts shown about them.
#include "portchoice.h"
#include "portlisting.h"
#include "porttexts.h"
