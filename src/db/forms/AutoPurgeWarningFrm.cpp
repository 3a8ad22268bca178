/*
 * Fills the shared countdown dialog with the purge's texts and result codes, and gives the purger
 * a hook that shows it modally and returns the code it closed with. The constructor sets the fixed
 * texts, then AfterTranslate builds the delay caption and lays the controls out.
 */
#include "db/forms/AutoPurgeWarningFrm.h"

#include "core/AppConfig.h"
#include "core/Translations.h"
#include "db/purge/AutoPurger.h"

#include <QLabel>
#include <QPushButton>

namespace ovd {

TAutoPurgeWarningFM::TAutoPurgeWarningFM(QWidget* parent)
    : TCountdownWarningForm({.Now = kAutoPurgeWarningPurgeNow,
                             .Delay = kAutoPurgeWarningDelay,
                             .Cancel = kAutoPurgeWarningCancel,
                             .Close = kAutoPurgeWarningCancel},
                            parent)
{
    setObjectName(QStringLiteral("AutoPurgeWarningFM"));
    setWindowTitle(QStringLiteral("Automatic Purge Warning"));
    Label1->setText(QStringLiteral("An automatic data purge will start in"));
    PurgeNowBtn = NowBtn;
    PurgeNowBtn->setObjectName(QStringLiteral("PurgeNowBtn"));
    PurgeNowBtn->setText(QStringLiteral("&Purge now"));
    DelayBtn->setObjectName(QStringLiteral("DelayBtn"));
    // Until this call the delay button has no caption and nothing has been placed.
    AfterTranslate();
}

void TAutoPurgeWarningFM::AfterTranslate()
{
    // The delay's caption carries the configured number, so it is built from its template.
    const int minutes = GetAppConfig().GetAutoPurgeSimultaneousExecutionDelay();
    // One minute has a text of its own; a setting of 5 gives "&Delay by 5 minutes".
    DelayBtn->setText(minutes == 1 ? TranslateText(QStringLiteral("&Delay by 1 minute"))
                                   : TranslateFormat(QStringLiteral("&Delay by %d minutes"), {minutes}));
    // Must follow the new caption, since the button and window widths are measured from it.
    Arrange();
}

void RegisterAutoPurgeWindows()
{
    SetAutoPurgeWarningHook([] {
        auto form = CreateForm<TAutoPurgeWarningFM>(ApplicationMainForm());
        return form->exec();
    });
}

}  // namespace ovd
