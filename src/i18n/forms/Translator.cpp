/*
 * Walks a window's object tree and replaces its target texts with dictionary translations, keeping
 * a table of native texts so that a later pass can start from them again. The first Translate
 * binds and opens a dictionary, notes the native font, runs a pass and only then marks the
 * translator active; after that, dictionary changes lead to new passes. A pass applies the
 * language font, translates children before their parents, sets the reading direction and finally
 * renews the size hints. Each text goes through TranslateText, which finds its native form in the
 * table, and TranslateNative, which looks that up. Restoring is the same pass with no dictionary
 * bound.
 */
#include "i18n/forms/Translator.h"

#include "i18n/Dictionaries.h"
#include "i18n/Dictionary.h"
#include "i18n/IvErrors.h"
#include "i18n/forms/Modules.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QFileDialog>
#include <QGroupBox>
#include <QLayout>
#include <QLabel>
#include <QListWidget>
#include <QMetaProperty>
#include <QTabBar>
#include <QTreeWidget>

namespace ovd {

namespace {

const QString kCaption = QStringLiteral("Caption");
const QString kHint = QStringLiteral("Hint");
const QString kTitle = QStringLiteral("Title");
const QString kFilter = QStringLiteral("Filter");
const QString kTabs = QStringLiteral("Tabs");
const QString kItems = QStringLiteral("Items");

// A child window translates itself; popups (menus) and tool windows belong to their window.
bool IsChildWindow(const QObject* child)
{
    // The window type is compared whole, not as a bit: Qt::Popup and Qt::Tool contain the Window
    // bit too, and a bit test would cut menus and tool windows out of the walk. Objects that are
    // not widgets, such as actions, give false and are walked.
    const auto* w = qobject_cast<const QWidget*>(child);
    return w && (w->windowType() == Qt::Window || w->windowType() == Qt::Dialog);
}

// Controls measured their native texts, which a translation may lengthen. A combo box keeps the
// width of its first showing until its policy is set again, and a layout the hints it last asked
// for; a window that already has its size only grows, and one of fixed size keeps it.
void TakeNewSizeHints(QWidget* root)
{
    for (QComboBox* combo : root->findChildren<QComboBox*>()) {
        const QComboBox::SizeAdjustPolicy policy = combo->sizeAdjustPolicy();
        // Setting the policy a combo box already has does nothing, so another one is set first and
        // then the old one put back.
        combo->setSizeAdjustPolicy(policy == QComboBox::AdjustToContents ? QComboBox::AdjustToContentsOnFirstShow
                                                                         : QComboBox::AdjustToContents);
        combo->setSizeAdjustPolicy(policy);
    }
    for (QWidget* widget : root->findChildren<QWidget*>())
        widget->updateGeometry();
    root->updateGeometry();
    if (QLayout* layout = root->layout())
        layout->activate();
    // A window neither shown nor resized yet is left alone, as Qt sizes it from the fresh hints
    // when it is first shown.
    const bool sized = root->isVisible() || root->testAttribute(Qt::WA_Resized);
    // Equal minimum and maximum sizes mean a fixed size. Otherwise each dimension grows on its
    // own: 400x300 with a hint of 460x280 becomes 460x300, cut to the maximum size.
    if (root->isWindow() && sized && root->minimumSize() != root->maximumSize())
        root->resize(root->size().expandedTo(root->sizeHint()).boundedTo(root->maximumSize()));
}

// Qt's own classes end the chain of dictionary contexts, as the form class did.
bool IsToolkitClass(const QString& className)
{
    return className.startsWith(QLatin1Char('Q'));
}

}  // namespace

QString IvClassName(const QMetaObject* metaObject)
{
    // Takes the part after the last "::", so "ovd::TMainForm" gives "TMainForm"; a name without a
    // namespace comes back whole.
    return QString::fromLatin1(metaObject->className()).section(QLatin1String("::"), -1);
}

QString IvClassName(const QObject* object)
{
    return IvClassName(object->metaObject());
}

// Removes one ampersand at most: "&File" becomes "File", and "Save && Exit" becomes "Save & Exit".
QString StripFirstAmpersand(const QString& s)
{
    QString result = s;
    const auto at = result.indexOf(QLatin1Char('&'));
    if (at >= 0)
        result.remove(at, 1);
    return result;
}

TIvTranslator::TIvTranslator(QWidget* owner) : FOwner(owner) {}

TIvTranslator::~TIvTranslator()
{
    Deactivate();
}

void TIvTranslator::SetDictionary(TIvDictionary* dictionary)
{
    // Binding the same dictionary again must not restore the texts or end the active state.
    if (dictionary == FDictionary)
        return;
    // RestoreNative unregisters from the old dictionary itself, so the other branch is needed only
    // while inactive. Either way the new dictionary is merely bound; its translations appear at
    // the next Translate.
    if (FActive)
        RestoreNative();
    else if (FDictionary)
        FDictionary->UnregisterTranslator(this);
    Bind(dictionary);
}

void TIvTranslator::Bind(TIvDictionary* dictionary)
{
    // Registered while bound, not only while active: a dictionary that goes away first unbinds
    // the translator instead of leaving it a dangling pointer.
    FDictionary = dictionary;
    if (FDictionary)
        FDictionary->RegisterTranslator(this);
}

// While active this is just another pass. Otherwise it looks for a dictionary by DictionaryName
// and falls back to the first one, throwing EIvMulti only if there is none at all. If the
// dictionary cannot be opened or there are no targets, it returns quietly, still inactive but
// bound, and a later call tries again.
void TIvTranslator::Translate()
{
    if (FActive) {
        TranslateAll();
        return;
    }
    if (!FRoot)
        FRoot = FOwner;
    if (!FDictionary) {
        if (TIvDictionaries::Count() == 0)
            throw EIvMulti(QStringLiteral("No dictionary has been assigned to the translator component (%1 on \"%2\" form)")
                               .arg(Name, FRoot ? FRoot->objectName() : QString()));
        TIvDictionary* found = TIvDictionaries::FindByName(DictionaryName);
        Bind(found ? found : TIvDictionaries::First());
    }
    if (!FDictionary->CanOpen() || Targets.IsEmpty())
        return;
    if (!FDictionary->GetActive())
        FDictionary->Open();
    // Must be read before the first pass, because ApplyLanguageFont overwrites the root's font and
    // needs these values for languages that name none.
    if (FRoot && FRoot->isWindow()) {
        FNativeFontFamily = FRoot->font().family();
        FNativeFontSize = FRoot->font().pointSizeF();
    }
    TranslateAll();
    LanguageChanged(true, true);  // not active yet: raises only the events
    FActive = true;
}

// When already active, this moves the translator to the given form, and later language changes
// follow that form only.
void TIvTranslator::TranslateForm(QWidget* form)
{
    FRoot = form;
    Translate();
}

void TIvTranslator::TranslateAll()
{
    if (!FRoot)
        return;
    // The visited set holds for one pass; left over, it would make TranslateObject skip everything
    // in the next.
    FVisited.clear();
    if (OnBeforeTranslate)
        OnBeforeTranslate(*this);
    if (Options.testFlag(TIvTranslatorOption::ivtoCheckFont) && FRoot->isWindow())
        ApplyLanguageFont();
    TranslateComponent(FRoot);
    if (Options.testFlag(TIvTranslatorOption::ivtoMirrorBiDirectional))
        UpdateReadingOrder();
    if (OnAfterTranslate)
        OnAfterTranslate(*this);
    // Comes last because the hints depend on the new font, texts and direction. The root is tested
    // again since a handler may have deleted the window during the pass.
    if (FRoot)
        TakeNewSizeHints(FRoot);
}

void TIvTranslator::LanguageChanged(bool languageChanged, bool localeChanged)
{
    // The pass runs before the events, so their handlers find the window already in the new
    // language.
    if (FActive && Options.testFlag(TIvTranslatorOption::ivtoAutoTranslate))
        Translate();
    if (languageChanged && OnLanguageChange)
        OnLanguageChange();
    if (localeChanged && OnLocaleChange)
        OnLocaleChange();
}

void TIvTranslator::DictionaryChanged(bool languageChanged, bool localeChanged)
{
    if (FActive)
        LanguageChanged(languageChanged, localeChanged);
}

// Leaves the texts as they are shown and forgets their native forms. A later Translate would
// therefore take the shown texts as native; use RestoreNative first where the native ones are
// wanted back.
void TIvTranslator::Deactivate()
{
    if (FDictionary)
        FDictionary->UnregisterTranslator(this);
    FDictionary = nullptr;
    ForgetEverything();
}

// The dictionary is unbound before the pass, so TranslateNative returns each native text
// unchanged, and the table is cleared only afterwards because the pass reads it. Targets and
// OnRestrictProperty still apply: a property that is no longer a target keeps its translation.
void TIvTranslator::RestoreNative()
{
    if (!FActive)
        return;
    if (FDictionary)
        FDictionary->UnregisterTranslator(this);
    FDictionary = nullptr;
    // A pass without a dictionary writes every remembered native text back.
    TranslateAll();
    ForgetEverything();
}

void TIvTranslator::ForgetEverything()
{
    FActive = false;
    FMirrored = false;
    FTable.clear();
    FRoot = nullptr;
}

bool TIvTranslator::IsTarget(QObject* object, const QString& propertyName) const
{
    if (!Targets.IsTarget(IvClassName(object), propertyName))
        return false;
    return !OnRestrictProperty || OnRestrictProperty(object, propertyName);
}

bool TIvTranslator::IsTargetClassOrAncestor(QObject* object, const QString& propertyName) const
{
    // The first class in the chain that is a target settles the matter; if the handler then
    // refuses, no further base class is tried.
    for (const QMetaObject* mo = object->metaObject(); mo; mo = mo->superClass()) {
        if (Targets.IsTarget(IvClassName(mo), propertyName))
            return !OnRestrictProperty || OnRestrictProperty(object, propertyName);
    }
    return false;
}

void TIvTranslator::TranslateComponent(QObject* component)
{
    for (QObject* child : component->children()) {
        // Tested before IsChildWindow, which would skip a file dialog as the dialog window it is.
        if (qobject_cast<QFileDialog*>(child))
            TranslateObject(child);  // only its title and filters: the rest is the toolkit's
        else if (!IsChildWindow(child))
            TranslateComponent(child);
    }
    TranslateObject(component);
    TranslateSpecial(component);
    if (OnTranslate)
        OnTranslate(*this, component);
    if (auto* w = qobject_cast<QWidget*>(component))
        w->update();
}

void TIvTranslator::TranslateObject(QObject* o)
{
    if (FVisited.contains(o))
        return;
    FVisited.insert(o);
    if (Options.testFlag(TIvTranslatorOption::ivtoUpdateLocaleProperty))
        UpdateLocaleProperty(o);

    // A file dialog that is itself the root goes on to the widget part below, where its title
    // counts as "Caption".
    if (auto* dialog = qobject_cast<QFileDialog*>(o); dialog && dialog != FRoot) {
        TranslateString(o, kTitle, dialog->windowTitle(), [=](const QString& s) { dialog->setWindowTitle(s); });
        QStringList filters = dialog->nameFilters();
        // The lines are changed in a copy, which is then handed to the dialog in one call.
        TranslateLines(o, kFilter, static_cast<int>(filters.size()), [&](int i) { return filters[i]; },
                       [&](int i, const QString& s) { filters[i] = s; });
        dialog->setNameFilters(filters);
        return;
    }
    if (auto* action = qobject_cast<QAction*>(o)) {
        TranslateString(o, kCaption, action->text(), [=](const QString& s) { action->setText(s); }, true);
        TranslateString(o, kHint, action->statusTip(), [=](const QString& s) { action->setStatusTip(s); });
        return;
    }
    auto* widget = qobject_cast<QWidget*>(o);
    if (!widget)
        return;
    if (widget == FRoot || qobject_cast<QDockWidget*>(o))
        TranslateString(o, kCaption, widget->windowTitle(), [=](const QString& s) { widget->setWindowTitle(s); });
    TranslateString(o, kHint, widget->toolTip(), [=](const QString& s) { widget->setToolTip(s); });
    if (auto* button = qobject_cast<QAbstractButton*>(o))
        TranslateString(o, kCaption, button->text(), [=](const QString& s) { button->setText(s); });
    else if (auto* label = qobject_cast<QLabel*>(o))
        TranslateString(o, kCaption, label->text(), [=](const QString& s) { label->setText(s); });
    else if (auto* group = qobject_cast<QGroupBox*>(o))
        TranslateString(o, kCaption, group->title(), [=](const QString& s) { group->setTitle(s); });
    else if (auto* tabs = qobject_cast<QTabBar*>(o))
        TranslateLines(o, kTabs, tabs->count(), [=](int i) { return tabs->tabText(i); },
                       [=](int i, const QString& s) { tabs->setTabText(i, s); });
    else if (auto* combo = qobject_cast<QComboBox*>(o)) {
        // A combo box hidden during the pass keeps its lines; a later pass that finds it shown
        // translates them.
        if (!combo->isHidden())
            TranslateLines(o, kItems, combo->count(), [=](int i) { return combo->itemText(i); },
                           [=](int i, const QString& s) { combo->setItemText(i, s); });
    } else if (auto* list = qobject_cast<QListWidget*>(o)) {
        // A sorted list is unsorted during the pass and sorted again in the new language.
        const bool sorting = list->isSortingEnabled();
        // In a sorted list a changed text can move its row at once, so the loop by index would
        // miss some lines and meet others twice.
        list->setSortingEnabled(false);
        TranslateLines(o, kItems, list->count(), [=](int i) { return list->item(i)->text(); },
                       [=](int i, const QString& s) { list->item(i)->setText(s); });
        list->setSortingEnabled(sorting);
        if (sorting)
            list->sortItems(Qt::AscendingOrder);
    } else if (auto* tree = qobject_cast<QTreeWidget*>(o)) {
        // The column captions are the tree's collection of columns.
        QTreeWidgetItem* header = tree->headerItem();
        // All columns are remembered under the tree and "Caption" together; TranslateText tells
        // them apart by their last text.
        for (int c = 0; header && c < header->columnCount(); ++c)
            TranslateString(o, kCaption, header->text(c), [=](const QString& s) { header->setText(c, s); });
    }
}

void TIvTranslator::TranslateSpecial(QObject* object)
{
    TIvModules::TranslateControl(*this, object);
}

void TIvTranslator::UpdateLocaleProperty(QObject* object)
{
    const QMetaObject* mo = object->metaObject();
    for (int i = 0; i < mo->propertyCount(); ++i) {
        const QMetaProperty p = mo->property(i);
        // The type test leaves QWidget's own "locale" alone, which is a QLocale; only integer
        // properties of that name are written, with 0 when no dictionary is bound.
        if (qstricmp(p.name(), "locale") == 0 && p.metaType().id() == QMetaType::Int && p.isWritable())
            p.write(object, FDictionary ? FDictionary->LocaleId() : 0);
    }
}

// An empty font name or a size of 0 means the native one. With a native size of 9, a language
// asking for 12 sets 12, and changing to one with 0 brings back 9.
void TIvTranslator::ApplyLanguageFont()
{
    if (!FDictionary || !FDictionary->GetActive())
        return;
    const TIvLanguage& language = FDictionary->CurrentLanguage();
    QFont font = FRoot->font();
    const QString family = language.FontName.isEmpty() ? FNativeFontFamily : language.FontName;
    const qreal size = language.FontSize == 0 ? FNativeFontSize : language.FontSize;
    if (!family.isEmpty() && font.family() != family)
        font.setFamily(family);
    // A font sized in pixels reports a point size of -1, which must not be set.
    if (size > 0 && font.pointSizeF() != size)
        font.setPointSizeF(size);
    if (font != FRoot->font())
        FRoot->setFont(font);
}

void TIvTranslator::UpdateReadingOrder()
{
    // Qt mirrors a window's layouts and controls through its layout direction.
    const bool rightToLeft = FDictionary && FDictionary->GetActive() && FDictionary->IsRightToLeft();
    const Qt::LayoutDirection language = rightToLeft ? Qt::RightToLeft : Qt::LeftToRight;
    // Mirrored means different from NativeLayout, not right to left as such. The direction is set
    // only when this state changes.
    const bool mirrored = language != NativeLayout;
    if (mirrored == FMirrored)
        return;
    FMirrored = mirrored;
    FRoot->setLayoutDirection(language);
}

// Tries the root's class first, then its base classes up to the first toolkit class: a TEditForm
// derived from TBaseForm and QDialog is looked up in TEditForm, then TBaseForm. Menu items are
// also tried without their ampersand, in each context and then without one. Empty translations
// count as not found, and the dictionary's general Translate decides last. With a dictionary
// bound, FRoot must be set.
QString TIvTranslator::TranslateNative(const QString& native, const QString& componentName, bool menuItem) const
{
    if (!FDictionary)
        return native;
    const QString bare = StripFirstAmpersand(native);
    QString text;
    for (const QMetaObject* mo = FRoot->metaObject(); mo; mo = mo->superClass()) {
        const QString context = IvClassName(mo);
        if (IsToolkitClass(context))
            break;
        if (FDictionary->LookupInContext(native, context, text, componentName) && !text.isEmpty())
            return text;
        if (menuItem && FDictionary->LookupInContext(bare, context, text, componentName) && !text.isEmpty())
            return text;
    }
    if (menuItem && FDictionary->Lookup(bare, text) && !text.isEmpty())
        return text;
    return FDictionary->Translate(native);
}

QString TIvTranslator::TranslateText(QObject* object, const QString& propertyName, const QString& text, bool menuItem)
{
    const QString compared = menuItem ? StripFirstAmpersand(text) : text;
    for (auto& item : FTable) {
        // Recognises a text by what the last pass left there. An action "&Open" shown as "&Abrir"
        // is stored with Last "Abrir"; the next pass strips the shown text, finds the entry and
        // translates from "&Open" again, not from "&Abrir". The stripping keeps the match when the
        // ampersand has moved or gone.
        if (item.Object == object && item.PropertyName == propertyName && item.Last == compared) {
            const QString result = TranslateNative(item.Native, item.ComponentName, menuItem);
            item.Last = menuItem ? StripFirstAmpersand(result) : result;
            return result;
        }
    }
    // A text that code changed since the last pass is a new native text.
    const QString result = TranslateNative(text, object->objectName(), menuItem);
    // The object is held by a QPointer, so the entry of a deleted object cannot match a new one at
    // the same address. The name is stored as well, so later lookups use the one the object had at
    // first.
    FTable.push_back(TTableItem{object, object->objectName(), propertyName, text, StripFirstAmpersand(text),
                                menuItem ? StripFirstAmpersand(result) : result});
    return result;
}

void TIvTranslator::TranslateString(QObject* object, const QString& propertyName, const QString& value,
                                    const std::function<void(const QString&)>& set, bool menuItem)
{
    if (value.isEmpty() || !IsTarget(object, propertyName))
        return;
    const QString translated = TranslateText(object, propertyName, value, menuItem);
    // An unchanged text is not set, which spares the control needless updates.
    if (translated != value)
        set(translated);
}

void TIvTranslator::TranslateLines(QObject* object, const QString& propertyName, int count,
                                   const std::function<QString(int)>& get,
                                   const std::function<void(int, const QString&)>& set)
{
    if (!IsTarget(object, propertyName))
        return;
    // The count is taken before the loop, so the setter must not add, remove or move lines.
    for (int i = 0; i < count; ++i) {
        const QString line = get(i);
        if (line.isEmpty())
            continue;
        const QString translated = TranslateText(object, propertyName, line);
        if (translated != line)
            set(i, translated);
    }
}

}  // namespace ovd
