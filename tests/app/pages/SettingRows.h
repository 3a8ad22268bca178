#pragma once
// The check that a page's setting rows each show their own object: given distinct values, every
// edit reads its object's text and no two read alike. A row bound to a neighbour's object reads the
// same kind of number and would pass a check of any one row alone.

#include "mib/MibObject.h"

#include <QLineEdit>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <utility>

#include <gtest/gtest.h>

namespace ovd::test {

using TSettingRow = std::pair<QLineEdit*, TMibObject*>;

// poll gives an object its value as a poll does, and the page hears of it.
inline void ExpectSettingsShowTheirOwnObjects(std::initializer_list<TSettingRow> rows,
                                              const std::function<void(TMibObject*, const QString&)>& poll)
{
    int value = 51;
    for (const auto& [edit, obj] : rows) {
        ASSERT_NE(obj, nullptr) << edit->objectName().toStdString();
        poll(obj, QString::number(value++));
    }
    QStringList shown;
    for (const auto& [edit, obj] : rows) {
        SCOPED_TRACE(edit->objectName().toStdString());
        EXPECT_EQ(edit->text(), obj->GetValueAsString());
        shown << edit->text();
    }
    shown.removeDuplicates();
    EXPECT_EQ(shown.size(), static_cast<int>(rows.size()));
}

}  // namespace ovd::test
