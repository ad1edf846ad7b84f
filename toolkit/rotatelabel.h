// The rotate label: a caption in embossed (raised) letters on a transparent background, drawn
// at any angle: an effect label that cannot be clicked. The game writes its messages into two
// of them and moves them about, so the label takes the size of its caption, from its top-left
// corner, unless auto-size is turned off.
#pragma once

#include "toolkit/effectlabel.h"

namespace brikx {

class RotateLabel : public EffectLabel {
    Q_OBJECT

public:
    explicit RotateLabel(QWidget* parent = nullptr);
};

}  // namespace brikx
