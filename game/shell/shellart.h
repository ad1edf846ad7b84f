// The pictures the shell's windows carry: the main menu's logo (103 x 85) and the backdrop of
// the Options window's block preview.
#pragma once

#include <QPixmap>

namespace brikx::shellart {

QPixmap logo();
QPixmap previewBackdrop();

}  // namespace brikx::shellart
