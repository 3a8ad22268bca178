/*
 * Translates texts that belong to items inside a control. TIvModules offers the control to each
 * module of a process-wide list; the control module recognises trees and tables, checks with the
 * translator that their items are targets, and replaces the texts in place.
 */
#include "i18n/forms/Modules.h"

#include "i18n/forms/Translator.h"

#include <QTableWidget>
#include <QTreeWidget>
#include <vector>

namespace ovd {

namespace {

// Built on the first call and kept for the whole process. The list is filled by push_back because
// an initializer list would have to copy the unique_ptrs.
std::vector<std::unique_ptr<TIvModule>>& ModuleList()
{
    static std::vector<std::unique_ptr<TIvModule>> modules = [] {
        std::vector<std::unique_ptr<TIvModule>> list;
        list.push_back(std::make_unique<TIvControlModule>());
        return list;
    }();
    return modules;
}

// Goes down through all levels. The tree is passed as the object because a tree item is not a
// QObject.
void TranslateTreeItem(TIvTranslator& translator, QTreeWidget* tree, QTreeWidgetItem* item)
{
    for (int c = 0; c < item->columnCount(); ++c)
        if (!item->text(c).isEmpty())
            item->setText(c, translator.TranslateText(tree, QStringLiteral("Items"), item->text(c)));
    for (int i = 0; i < item->childCount(); ++i)
        TranslateTreeItem(translator, tree, item->child(i));
}

void TranslateHeaderItem(TIvTranslator& translator, QTableWidget* table, QTableWidgetItem* item)
{
    // A header section that was given no item yields null.
    if (item && !item->text().isEmpty())
        item->setText(translator.TranslateText(table, QStringLiteral("Cells"), item->text()));
}

}  // namespace

bool TIvControlModule::TranslateControl(TIvTranslator& translator, QObject* control)
{
    if (auto* tree = qobject_cast<QTreeWidget*>(control)) {
        if (!translator.IsTargetClassOrAncestor(control, QStringLiteral("Items")))
            return false;
        // In a sorted tree a changed text can move its item at once, so a walk by index could miss
        // items or meet them twice. Restoring the setting sorts the tree by the new texts.
        const bool sorting = tree->isSortingEnabled();
        tree->setSortingEnabled(false);
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            TranslateTreeItem(translator, tree, tree->topLevelItem(i));
        tree->setSortingEnabled(sorting);
        return true;
    }
    if (auto* table = qobject_cast<QTableWidget*>(control)) {
        if (!translator.IsTargetClassOrAncestor(control, QStringLiteral("Cells")))
            return false;
        for (int c = 0; c < table->columnCount(); ++c)
            TranslateHeaderItem(translator, table, table->horizontalHeaderItem(c));
        // The cells of the table body are data and stay as they are.
        for (int r = 0; r < table->rowCount(); ++r)
            TranslateHeaderItem(translator, table, table->verticalHeaderItem(r));
        return true;
    }
    return false;
}

void TIvModules::TranslateControl(TIvTranslator& translator, QObject* control)
{
    for (const auto& module : ModuleList())
        if (module->TranslateControl(translator, control))
            return;
}

}  // namespace ovd
