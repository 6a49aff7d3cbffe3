#pragma once
// The temporary folder moved to the helpers every test program shares.
#include "tests/support/TempFolder.h"
