/*
 * Checks that the selection follows both setItemIndex() and a click on a button, and that an index
 * without an item clears it.
 */
#include "toolkit/radiogroup.h"

#include <QRadioButton>

#include <gtest/gtest.h>

using namespace brikx;

TEST(RadioGroup, ItemIndexSelectsOneItemOrNone)
{
    RadioGroup group;
    group.setTitle("Music Menu");
    group.setItems({"Music On", "Music Off"});
    EXPECT_EQ(group.itemIndex(), -1);
    // The 7 comes after 1 so that there is a selection to clear; the last 0 shows that selecting
    // still works afterwards.
    const int indices[] = {0, 1, 7, 0};
    const int selected[] = {0, 1, -1, 0};  // 7 names no item
    for (int i = 0; i < 4; ++i) {
        group.setItemIndex(indices[i]);
        EXPECT_EQ(group.itemIndex(), selected[i]) << "after setting " << indices[i];
    }
}

TEST(RadioGroup, UserPickSelectsAndReportsAClick)
{
    RadioGroup group;
    group.setItems({"Sound On", "Sound Off"});
    group.setItemIndex(0);
    int clicks = 0;
    QObject::connect(&group, &RadioGroup::clicked, [&] { ++clicks; });
    const auto buttons = group.findChildren<QRadioButton*>();
    ASSERT_EQ(buttons.size(), 2);
    buttons[1]->click();
    EXPECT_EQ(group.itemIndex(), 1);
    EXPECT_EQ(clicks, 1);
}
