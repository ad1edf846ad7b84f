/*
 * Keeps one radio button per item in an exclusive button group and stacks them in a column. Each
 * button's group id is its item's index, so selecting and reading the selection are plain id
 * lookups with no index stored here.
 */
#include "toolkit/radiogroup.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

namespace brikx {

RadioGroup::RadioGroup(QWidget* parent)
    : QGroupBox(parent), m_group(new QButtonGroup(this)), m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(8, 2, 8, 2);
    m_layout->setSpacing(0);
    // idClicked follows clicks, not setChecked(), so setItemIndex() stays silent.
    connect(m_group, &QButtonGroup::idClicked, this, [this] { emit clicked(); });
}

void RadioGroup::setItems(const QStringList& items)
{
    for (QAbstractButton* button : m_group->buttons()) {
        m_group->removeButton(button);
        delete button;
    }
    m_items = items;
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], this);
        m_group->addButton(button, i);
        m_layout->addWidget(button, 1);
    }
}

int RadioGroup::itemIndex() const
{
    // checkedId() is -1 when no button is checked, which is also the value for no selection.
    return m_group->checkedId();
}

void RadioGroup::setItemIndex(int index)
{
    if (QAbstractButton* button = m_group->button(index)) {
        button->setChecked(true);
        return;
    }
    // An exclusive group never lets its last checked button go; unchecking needs a pause in
    // the exclusivity.
    if (QAbstractButton* checked = m_group->checkedButton()) {
        m_group->setExclusive(false);
        checked->setChecked(false);
        m_group->setExclusive(true);
    }
}

}  // namespace brikx
