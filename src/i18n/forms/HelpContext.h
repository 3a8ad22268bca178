#pragma once
// Help-context numbers of windows and controls, and the one place that shows a help topic. The
// application shell registers how topics are shown; until then a request shows nothing.

#include <functional>

class QWidget;

namespace ovd {

void SetHelpContext(QWidget* widget, int context);
int HelpContextOf(const QWidget* widget);
void SetHelpTopicHandler(std::function<void(int context)> handler);
void ShowHelpTopic(int context);

}  // namespace ovd
