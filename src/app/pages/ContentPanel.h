#pragma once
// The content panel of a device page: one widget filling the page's scroll panel, which scrolls it
// when the page is smaller. A model's page supplies its name (tests and help find it by that) and
// gives it the layout of its rows.

class QWidget;

namespace ovd {

class TRPSForm;

QWidget* NewContentPanel(TRPSForm& form, const char* name);

}  // namespace ovd
