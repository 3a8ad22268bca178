#pragma once
// The rules that enable the Kemba's midpoint and generator command buttons ("Clear String Fail",
// the fuel history's "Clear", the manual run's "Start" and "Cancel") and the hint each then shows.
// The page gathers what the rules look at; the rules decide.

#include "app/pages/CommandCheck.h"

#include <QString>

namespace ovd {

enum class TKembaCommand { ClearStringFail, ClearFuelHistory, StartManualRun, CancelManualRun };

struct TKembaCommandInput {
    // The device's interface offers the command's objects.
    bool Available = false;
    // The base page's verdict on the command's action and its refusal.
    bool BaseAllowed = false;
    QString BaseRefusal;
    bool Registered = false;
    // The generator state's value (-1 without one) and whether the remaining run time holds its
    // not-available code.
    int GeneratorState = -1;
    bool RunTimeNotAvailable = false;
    // The hint of an allowed command: the description of its object in the interface.
    QString Description;
};

// The action in lower case, untranslated, as refusals quote it ("start manual run").
const char* KembaCommandAction(TKembaCommand command);
// The action as the confirmation asks it, untranslated ("Start manual run").
const char* KembaCommandQuestion(TKembaCommand command);
TCommandCheck KembaCommandCheck(TKembaCommand command, const TKembaCommandInput& in);

}  // namespace ovd
