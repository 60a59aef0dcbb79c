// The small pictures of the two buttons, drawn in code: each has a normal
// and a greyed glyph.
#pragma once

#include <QIcon>

namespace quorvel::ui {

QIcon OpenCobGlyphs();  // an opening folder
QIcon SaveBosGlyphs();  // a disk

}  // namespace quorvel::ui
