// VST2 interface: see fst_interface.h.
#pragma once
#include "fst_interface.h"
