// The small pictures of the two buttons, drawn in code: each has a normal
// and a greyed glyph; and the program's icon.
#pragma once

#include <QIcon>

namespace quorvel::ui {

QIcon OpenCobGlyphs();  // an opening folder
QIcon SaveBosGlyphs();  // a disk
// The window's icon, from data/icons: the same pictures as the installed
// icon theme holds.
QIcon QuorvelIcon();

}  // namespace quorvel::ui
