#include "toolkit/rotatelabel.h"

namespace brikx {

RotateLabel::RotateLabel(QWidget* parent) : EffectLabel(parent)
{
    // Messages sit over the playfield; clicks belong to what lies beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

}  // namespace brikx
