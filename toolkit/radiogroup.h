// A captioned group of radio buttons, one of which (or none) is selected. Items share the
// area below the caption in equal rows, one column.
#pragma once

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QVBoxLayout;

namespace brikx {

class RadioGroup : public QGroupBox {
    Q_OBJECT

public:
    explicit RadioGroup(QWidget* parent = nullptr);

    // Replaces the items; none is selected afterwards.
    void setItems(const QStringList& items);
    QStringList items() const { return m_items; }

    // The selected item, -1 for none.
    int itemIndex() const;
    // Selects item INDEX; an index that names no item selects none. Emits nothing.
    void setItemIndex(int index);

signals:
    // The user picked an item (also when it was already selected).
    void clicked();

private:
    QStringList m_items;
    QButtonGroup* m_group;
    QVBoxLayout* m_layout;
};

}  // namespace brikx
