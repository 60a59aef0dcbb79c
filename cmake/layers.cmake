# The layers of src/ and, for each, the layers it may use besides its own
# (docs/architecture.md draws them). The build makes one library of each
# library layer, linked to the libraries of the layers it may use, and
# refuses a source that includes a header of any other layer
# (cmake/check_layers.cmake).
#
# The specified translation: cob, then translate, post and open above it.
set(QUORVEL_USES_cob "")
set(QUORVEL_USES_translate cob)
set(QUORVEL_USES_post cob translate)
set(QUORVEL_USES_open cob translate post)
# Beside it, and using nothing of translate, post or open: the compiler, and
# the structured translation, whose round trip the compiler proves.
set(QUORVEL_USES_compiler cob)
set(QUORVEL_USES_decompiler cob compiler)
# The front ends and tools, which are not libraries of the core.
set(QUORVEL_USES_compare cob compiler)
set(QUORVEL_USES_cli cob compiler decompiler compare open)
set(QUORVEL_USES_ui cob decompiler open)

set(QUORVEL_LIBRARY_LAYERS cob translate post open compiler decompiler)
set(QUORVEL_LAYERS ${QUORVEL_LIBRARY_LAYERS} compare cli ui)
