// The URL label: a transparent hyperlink label, an effect label with plain underlined text in
// blue by default. The pointer becomes a hand over it, its hint (tool tip) is its address unless
// another hint is set, and a click asks the desktop to open the address (in the user's web
// browser); clicked() follows. Whether the desktop manages is not checked.
#pragma once

#include "toolkit/effectlabel.h"

#include <QString>

namespace brikx {

class UrlLabel : public EffectLabel {
    Q_OBJECT

public:
    explicit UrlLabel(QWidget* parent = nullptr);

    QString url() const { return m_url; }
    void setUrl(const QString& url);

protected:
    TextLook look() const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString m_url;
    bool m_pressed = false;
};

}  // namespace brikx
