// Not built: the layer check must refuse this include, since the structured
// translation uses nothing of the specified one.
#include "cob/cob_file.h"
#include "translate/walk.h"
