// The type faces the windows name, on a Linux desktop. The Windows faces are not there; their
// metric twins from fonts-liberation are, so a caption keeps the width the window was laid out
// for. "Times New Roman" finds Liberation Serif through fontconfig already; the others need
// Qt's substitution table, which install() fills.
#pragma once

#include <QFont>
#include <QString>

namespace brikx::fonts {

// Starts reading the machine's font set-up (fontconfig's files and caches) on a thread of its
// own that takes only idle time, so that on a machine with a core to spare it is ready when
// the first window asks for a font. Call before the QApplication is made; nothing waits for it.
void prepare();

// Maps the Windows faces the programs name ("MS Sans Serif", "Small Fonts", "Times New Roman",
// "Arial", "Courier New") to their Liberation twins. Call once after the QApplication exists
// and before any window is made; calling it again changes nothing.
void install();

enum Style : unsigned { Regular = 0, Bold = 1, Italic = 2, Underline = 4 };

// FACE at a character height of PIXELS (the em, as a negative Windows font height gives it),
// with the STYLE bits.
QFont pixelFont(const QString& face, int pixels, unsigned style = Regular);

}  // namespace brikx::fonts
