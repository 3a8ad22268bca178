#pragma once
// Every page of a device's node tree drawn to a PNG file in the folder that OVD_RENDER_DIR names
// (nothing without it), so that a change to the page kit can be compared picture by picture:
// `OVD_RENDER_DIR=/tmp/before ctest -R Render`, the change, again into another folder, `cmp -r`.

#include "app/model/RpsRootNode.h"
#include "app/pages/SystemFrm.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QStringList>
#include <QWidget>
#include <memory>

namespace ovd::test {

inline QString PageRenderDir()
{
    return QString::fromLocal8Bit(qgetenv("OVD_RENDER_DIR"));
}

// The pages of node and of every node below it, each in a panel of that size, as
// "<prefix>-<captions from the root>.png"; the number of pages drawn.
inline int RenderPageTree(TNode& node, const QString& prefix, QSize panelSize = {900, 700})
{
    const QString dir = PageRenderDir();
    if (dir.isEmpty())
        return 0;
    QDir().mkpath(dir);
    int drawn = 0;
    if (auto* pageNode = dynamic_cast<TRpsNode*>(&node); pageNode && pageNode->PageFormClass) {
        auto panel = std::make_unique<QWidget>();
        panel->resize(panelSize);
        pageNode->PageFormClass(nullptr, *pageNode, panel.get());
        panel->show();
        QCoreApplication::processEvents();
        panel->grab().save(dir + QLatin1Char('/') + prefix + QStringLiteral(".png"));
        ++drawn;
    }
    for (int i = 0; i < node.GetChildCount(); ++i) {
        TNode& child = *node.GetChild(i);
        const QString name = QString(child.Caption).remove(QLatin1Char(' ')).replace(QLatin1Char('/'), QLatin1Char('_'));
        drawn += RenderPageTree(child, prefix + QLatin1Char('-') + QString::number(i) + name, panelSize);
    }
    return drawn;
}

// The choices (combo boxes) in sight on the pages of node and of every node below it that show
// nothing, as "<captions from the root>: <control>"; seen counts the choices in sight.
inline QStringList BlankChoices(TNode& node, int& seen, const QString& path = QString())
{
    QStringList blank;
    if (auto* pageNode = dynamic_cast<TRpsNode*>(&node); pageNode && pageNode->PageFormClass) {
        auto panel = std::make_unique<QWidget>();
        panel->resize(900, 700);
        pageNode->PageFormClass(nullptr, *pageNode, panel.get());
        panel->show();
        QCoreApplication::processEvents();
        for (const QComboBox* combo : panel->findChildren<QComboBox*>()) {
            if (!combo->isVisibleTo(panel.get()))
                continue;
            ++seen;
            if (combo->currentText().isEmpty())
                blank << path + QStringLiteral(": ") + combo->objectName();
        }
    }
    for (int i = 0; i < node.GetChildCount(); ++i) {
        TNode& child = *node.GetChild(i);
        blank << BlankChoices(child, seen, path + QLatin1Char('/') + child.Caption);
    }
    return blank;
}

}  // namespace ovd::test
