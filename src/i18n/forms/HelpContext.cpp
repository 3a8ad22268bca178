/*
 * Stores a help number on a widget as a dynamic property and passes help requests to one
 * registered function.
 */
#include "i18n/forms/HelpContext.h"

#include <QVariant>
#include <QWidget>

namespace ovd {

namespace {

constexpr const char* kHelpContextProperty = "ovdHelpContext";

std::function<void(int)>& Handler()
{
    static std::function<void(int)> handler;
    return handler;
}

}  // namespace

void SetHelpContext(QWidget* widget, int context)
{
    widget->setProperty(kHelpContextProperty, context);
}

int HelpContextOf(const QWidget* widget)
{
    // A widget that was never given a number has no such property and yields 0.
    return widget->property(kHelpContextProperty).toInt();
}

void SetHelpTopicHandler(std::function<void(int)> handler)
{
    Handler() = std::move(handler);
}

void ShowHelpTopic(int context)
{
    if (Handler())
        Handler()(context);
}

}  // namespace ovd
