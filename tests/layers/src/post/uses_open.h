// Not built: the layer check must refuse this include, since the
// post-processing lies below the open command.
#include "open/open_command.h"
