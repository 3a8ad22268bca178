#pragma once
// Translates a window: walks the window and every object it owns, replaces the texts of the
// target properties by their translations and remembers each native text, so that the window
// can be translated again into another language later.
//
// The translator's property names and what they are on this platform:
//   Caption  the root window's title, a button's or label's text, a group box's title, an
//            action's text (a menu item: compared and looked up without its first "&"), the
//            column captions of a tree widget
//   Hint     a widget's tool tip, an action's status tip
//   Title    a file dialog's title            Filter  a file dialog's name filters
//   Tabs     a tab bar's tab texts            Items   a list widget's or combo box's lines
// Tree-widget items ("Items") and the fixed cells of a table widget ("Cells") are the control
// module's. The walk follows the QObject children and stops at child windows, which translate
// themselves; a file dialog is a component of the window that owns it.

#include "i18n/DictionaryObserver.h"
#include "i18n/forms/TargetProperties.h"

#include <QFlags>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

namespace ovd {

class TIvDictionary;

enum class TIvTranslatorOption {
    ivtoAutoTranslate = 0x001,
    ivtoCheckFont = 0x002,
    ivtoScaleMultiByte = 0x004,  // windows are never scaled here
    ivtoMirrorBiDirectional = 0x008,
    ivtoAutoOpen = 0x010,  // windows are built in code: there is no loading to follow
    ivtoTranslateSystemMenu = 0x020,  // the window manager owns the system menu here
    ivtoTranslateOCX = 0x040,  // there are no hosted ActiveX controls
    ivtoUpdateLocaleProperty = 0x080,
    ivtoChangeFontCharset = 0x100,  // not acted upon
    ivtoForceCharsetChange = 0x200,  // not acted upon
};
Q_DECLARE_FLAGS(TIvTranslatorOptions, TIvTranslatorOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TIvTranslatorOptions)

constexpr TIvTranslatorOptions kDefaultTranslatorOptions = TIvTranslatorOptions(0x07F);

// The class name of an object without its namespace: the dictionary's context.
QString IvClassName(const QObject* object);
QString IvClassName(const QMetaObject* metaObject);
QString StripFirstAmpersand(const QString& s);

class TIvTranslator : public IIvDictionaryObserver {
public:
    explicit TIvTranslator(QWidget* owner);
    ~TIvTranslator() override;
    TIvTranslator(const TIvTranslator&) = delete;
    TIvTranslator& operator=(const TIvTranslator&) = delete;

    QString Name = QStringLiteral("Translator");
    QString DictionaryName;
    TIvTargetProperties Targets;
    TIvTranslatorOptions Options = kDefaultTranslatorOptions;
    Qt::LayoutDirection NativeLayout = Qt::LeftToRight;

    std::function<void(TIvTranslator&)> OnBeforeTranslate;
    std::function<void(TIvTranslator&)> OnAfterTranslate;
    std::function<void(TIvTranslator&, QObject*)> OnTranslate;
    std::function<void()> OnLanguageChange;
    std::function<void()> OnLocaleChange;
    // Returns false to keep the property of the object untranslated.
    std::function<bool(QObject*, const QString& propertyName)> OnRestrictProperty;

    TIvDictionary* Dictionary() const { return FDictionary; }
    // Binding another dictionary first writes the native texts back and deactivates.
    void SetDictionary(TIvDictionary* dictionary);
    bool Active() const { return FActive; }
    QWidget* Root() const { return FRoot; }
    bool Mirrored() const { return FMirrored; }

    // Sets up and translates the first time, translates again afterwards.
    void Translate();
    void TranslateForm(QWidget* form);
    void TranslateAll();
    void LanguageChanged(bool languageChanged, bool localeChanged);
    void Deactivate();
    void RestoreNative();

    // The target test on the object's own class name, and the owner's restriction.
    bool IsTarget(QObject* object, const QString& propertyName) const;
    // The target test on the object's class or any class it derives from (the modules' rule).
    bool IsTargetClassOrAncestor(QObject* object, const QString& propertyName) const;
    // Translates one text of the object through the table of native texts.
    QString TranslateText(QObject* object, const QString& propertyName, const QString& text,
                          bool menuItem = false);

    void DictionaryChanged(bool languageChanged, bool localeChanged) override;
    void DictionaryClosing() override { Deactivate(); }

private:
    struct TTableItem {
        QPointer<QObject> Object;
        QString ComponentName;
        QString PropertyName;
        QString Native;
        QString NativeWithoutAmpersand;
        QString Last;
    };

    void TranslateComponent(QObject* component);
    void TranslateObject(QObject* object);
    void TranslateSpecial(QObject* object);
    void UpdateLocaleProperty(QObject* object);
    void ApplyLanguageFont();
    void UpdateReadingOrder();
    QString TranslateNative(const QString& native, const QString& componentName, bool menuItem) const;
    void TranslateString(QObject* object, const QString& propertyName, const QString& value,
                         const std::function<void(const QString&)>& set, bool menuItem = false);
    void TranslateLines(QObject* object, const QString& propertyName, int count,
                        const std::function<QString(int)>& get, const std::function<void(int, const QString&)>& set);
    void Bind(TIvDictionary* dictionary);
    void ForgetEverything();

    QWidget* FOwner;
    QPointer<QWidget> FRoot;
    TIvDictionary* FDictionary = nullptr;
    bool FActive = false;
    bool FMirrored = false;
    QString FNativeFontFamily;
    qreal FNativeFontSize = 0;
    QSet<QObject*> FVisited;
    std::vector<TTableItem> FTable;
};

}  // namespace ovd
