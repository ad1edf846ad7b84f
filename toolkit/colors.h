// The named colours the windows are designed in. They are the classic sixteen of the Windows
// palette, which differ from Qt's colours of the same names (Qt::gray is not 128,128,128).
#pragma once

#include <QColor>

namespace brikx::colors {

inline const QColor kBlack{0, 0, 0};
inline const QColor kMaroon{128, 0, 0};
inline const QColor kGreen{0, 128, 0};
inline const QColor kOlive{128, 128, 0};
inline const QColor kNavy{0, 0, 128};
inline const QColor kPurple{128, 0, 128};
inline const QColor kTeal{0, 128, 128};
inline const QColor kGray{128, 128, 128};
inline const QColor kSilver{192, 192, 192};
inline const QColor kRed{255, 0, 0};
inline const QColor kLime{0, 255, 0};
inline const QColor kYellow{255, 255, 0};
inline const QColor kBlue{0, 0, 255};
inline const QColor kFuchsia{255, 0, 255};
inline const QColor kAqua{0, 255, 255};
inline const QColor kWhite{255, 255, 255};

// A colour value as the form designer stores it: blue in the high byte, red in the low one
// (8192026 is red 26, green 0, blue 125).
inline QColor fromColorRef(unsigned value)
{
    return QColor(value & 0xff, (value >> 8) & 0xff, (value >> 16) & 0xff);
}

}  // namespace brikx::colors
